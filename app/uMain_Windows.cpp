// The main window's buttons that open a window of their own, and the
// database-tool menu.
#include "app/ZdkSlot.h"
#include "app/uEnvironments.h"
#include "app/uFavoriteOrganizations.h"
#include "app/uInstanceParameters.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "app/uQuery.h"
#include "app/uTessaroITSM.h"
#include "core/dTessaroITSM.h"

#include <QAction>
#include <QMenu>

// Each case opens its window and returns true, which says that the tag was recognised and nothing
// about what the user did there. An unknown tag gives false, so the caller can tell that it was
// not handled.
bool TfrmMain::OpenWindowByTag(int pTag)
{
    switch (pTag) {
    case 12:
        ManageFavoriteOrganizations(this);
        return true;
    case 13:
        EditEnvironments(this);
        return true;
    case 32:
        ShowDbQuery(this);
        return true;
    case 41:
        ShowMetrics(this);
        return true;
    case 42:
        AfficheTessaroITSM(this);
        return true;
    case 43:
        ShowInstanceParameters(this);
        return true;
    default:
        return false;
    }
}

void TfrmMain::ConnectDbTools()
{
    // The search includes submenus. An action without a numeric tag reads as 0 and is left
    // unconnected, which rules out separators and untagged titles.
    for (QAction *a : pmDbTools->findChildren<QAction *>())
        if (a->data().toInt() > 0)
            ZdkConnect(a, &QAction::triggered, this, [this, a] { mnuDbToolsClick(a); });
}

void TfrmMain::mnuDbToolsClick(QAction *pAction)
{
    if (!TessaroITSM)
        return;
    // Filled by the first three tools and shown in the common box at the end.
    QStringList lResult;
    switch (pAction->data().toInt()) {
    case 1:
        TessaroITSM->Db_Analyze(lResult);
        break;
    case 2:
        TessaroITSM->Db_CheckOnly(lResult);
        break;
    case 3:
        TessaroITSM->Db_Sweep(lResult);
        break;
    case 4:
        // Gives no lines to show, so it has its own message and returns before the common box.
        TessaroITSM->Db_GetMD5Tables();
        MessageDlg(QStringLiteral("File updated"), mtInformation, QMessageBox::Ok, this);
        return;
    // An unknown tag ends here, without an empty box.
    default:
        return;
    }
    // One line each: run together they could not be read.
    MessageDlg(lResult.join(QLatin1Char('\n')), mtInformation, QMessageBox::Ok, this);
}
