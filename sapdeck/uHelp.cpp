/*
 * Shows a help text in a modal window whose two size buttons change the font. ShowHelp drops blank
 * texts, then builds the dialog on the stack, fills it and waits in exec(), so no size carries
 * over to the next opening. The label's own font is the only place where the current size is kept.
 */
#include "sapdeck/uHelp.h"

#include "app/ZdkSlot.h"
#include "ui_uHelp.h"

#include <QStyle>

namespace {
// Each opening starts from the form's size; there is no way back below one point.
constexpr int StartPointSize = 9;
constexpr int SmallestPointSize = 1;
} // namespace

TfrmHelp::TfrmHelp(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmHelp)
{
    ui->setupUi(this);
    ui->bbtMinus->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ui->bbtPlus->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    QFont font = ui->hlblHelp->font();
    font.setPointSize(StartPointSize);
    ui->hlblHelp->setFont(font);
    for (QPushButton *button : {ui->bbtMinus, ui->bbtPlus})
        ZdkConnect(button, &QPushButton::clicked, this, [this, button] { bbtSizeClick(button); });
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui::TfrmHelp to delete it, and the header
// only declares it.
TfrmHelp::~TfrmHelp() = default;

void TfrmHelp::SetHelp(const QString &pHelp)
{
    ui->hlblHelp->setHtml(pHelp);
}

int TfrmHelp::HelpPointSize() const
{
    return ui->hlblHelp->font().pointSize();
}

void TfrmHelp::bbtSizeClick(QObject *pSender)
{
    // A button without a Tag property gives 0 and changes nothing.
    const int step = pSender->property("Tag").toInt();
    QFont font = ui->hlblHelp->font();
    // At size 1 a step of -1 gives max(1, 0), so it stays at 1.
    font.setPointSize(std::max(SmallestPointSize, font.pointSize() + step));
    ui->hlblHelp->setFont(font);
    // The document keeps the font it was laid out with until it is told again.
    ui->hlblHelp->document()->setDefaultFont(font);
}

bool HelpIsBlank(const QString &pText)
{
    // A no-break space has code 160 and so counts as content.
    for (const QChar c : pText)
        if (c.unicode() > 32)
            return false;
    return true;
}

void ShowHelp(const QString &pHelp, QWidget *pParent)
{
    if (HelpIsBlank(pHelp))
        return;
    TfrmHelp help(pParent);
    help.SetHelp(pHelp);
    help.exec();
}
