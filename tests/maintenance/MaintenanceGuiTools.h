#pragma once
// Driving the maintenance-window dialogs in the GUI tests (workbench tab and tool).
#include "AppTestTools.h"

#include "app/TGridView.h"

#include <QAbstractButton>
#include <QDialog>
#include <QtTest>

// The ids in column 0 of the grid's window rows.
inline QList<int> GridIds(const TGridView *pGrid)
{
    QList<int> lIds;
    for (int r = 1; r < pGrid->Sheet()->rowCount(); ++r)
        lIds << pGrid->Sheet()->displayText(0, r).toInt();
    return lIds;
}

// WhenModal, and the dialog closed when the answer stopped early on a failed check.
inline void Answer(std::function<void(QWidget *)> pAct)
{
    WhenModal([pAct](QWidget *pDialog) {
        pAct(pDialog);
        if (auto *lDialog = qobject_cast<QDialog *>(pDialog); lDialog && lDialog->isVisible())
            lDialog->reject();
    });
}

inline void Click(QWidget *pDialog, const char *pButton)
{
    auto *lButton = Child<QAbstractButton>(pDialog, pButton);
    QVERIFY2(lButton, pButton);
    QVERIFY2(lButton->isEnabled(), pButton);
    lButton->click();
}

// The progress window raises itself; the offscreen platform says it cannot, every time.
inline void SilenceRaiseWarnings()
{
    static QtMessageHandler sPrevious =
        qInstallMessageHandler([](QtMsgType pType, const QMessageLogContext &pContext, const QString &pText) {
            if (!pText.contains(QLatin1String("does not support raise()")))
                sPrevious(pType, pContext, pText);
        });
}
