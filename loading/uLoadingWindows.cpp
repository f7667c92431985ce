#include "loading/uLoadingWindows.h"

#include "app/ZdkSlot.h"
#include "app/uMain.h"
#include "loading/uFullTestAPI.h"
#include "loading/uImportAPI.h"

#include <QAction>
#include <QMenu>

void RegisterLoadingWindows(TfrmMain &pMain)
{
    if (QAction *a = pMain.pmImport->findChild<QAction *>(QStringLiteral("mnuImportApi_All")))
        ZdkConnect(a, &QAction::triggered, &pMain, [] { ImportAPI(); });
    if (QAction *a = pMain.pmImport->findChild<QAction *>(QStringLiteral("mnuFullTestApi")))
        ZdkConnect(a, &QAction::triggered, &pMain, [] { FullTestAPI(); });
}
