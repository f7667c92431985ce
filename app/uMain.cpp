#include "app/uMain.h"

TfrmMain::TfrmMain(QWidget *pParent) : QMainWindow(pParent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zendrak's Tessaro ITSM tool - "));
}
