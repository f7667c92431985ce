/*
 * Finds the answer to a message in a fixed order: an answer queued beforehand comes first, then an
 * unattended run logs the text and settles the box itself, and otherwise a modal box is shown. The
 * queued answers and the texts they used up are kept for the whole file, so what one caller leaves
 * behind is met by the next.
 */
#include "app/uMessages.h"

#include "app/ZdkApplication.h"

#include <QApplication>
#include <QQueue>

namespace {
QQueue<QMessageBox::StandardButton> gAnswers;
QStringList gTexts;

QMessageBox::StandardButton Unanswered(QMessageBox::StandardButtons pButtons)
{
    // The order makes the least committing button win: for Ok | Cancel the result is Cancel, and
    // Ok is given only where neither No nor Cancel is offered.
    for (auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
        if (pButtons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}
} // namespace

QMessageBox::StandardButton MessageDlg(const QString &pText, TMsgDlgType pType, QMessageBox::StandardButtons pButtons,
                                       QWidget *pParent)
{
    if (!gAnswers.isEmpty()) {
        gTexts << pText;
        return gAnswers.dequeue();
    }
    if (TZdkApplication::Unattended()) {
        TZdkApplication::UnattendedFailure(QStringLiteral("Message in an unattended run: ") + pText);
        return Unanswered(pButtons);
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (pType) {
    case mtWarning:
        icon = QMessageBox::Warning;
        break;
    case mtError:
        icon = QMessageBox::Critical;
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        break;
    case mtCustom:
        break;
    }
    QMessageBox box(icon, QApplication::applicationDisplayName(), pText, pButtons, pParent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageDlgSetNextAnswer(QMessageBox::StandardButton pAnswer)
{
    gAnswers.enqueue(pAnswer);
}

QStringList MessageDlgTakeTexts()
{
    QStringList texts;
    texts.swap(gTexts);
    return texts;
}
