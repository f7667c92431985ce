/*
 * Loads organisations, equipment and checks from the service into the local store and lists the
 * maintenance windows of the ticked organisations in the shared grid. A full run has three steps
 * that must keep their order: the refresh rewrites the store, the get step rebuilds the window
 * list from the service and the ticks, and the show step paints that list through the time filter.
 * FBusy stops a second run from starting while the first one pumps events, and FInit mutes the
 * organisation list while code fills it. FslOrganizations runs parallel to that list, entry i
 * holding the id of item i, so the two are cleared and filled together.
 */
#include "maintenance/uMain_MaintenanceWindows.h"

#include "app/TCheckListEdit.h"
#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uExceptionalMaintenanceWindows.h"
#include "maintenance/uGathered.h"
#include "maintenance/uMaintenanceWindowsCreate.h"
#include "maintenance/uMaintenanceWindowsFilter.h"
#include "maintenance/uMaintenanceWindows_EndUser.h"
#include "maintenance/uWizMaintenanceWindows.h"
#include "platform/Exceptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>

namespace {
// Searches children at any depth, since findChild is recursive. Throwing here means the members
// set from it are never null, and the handlers use them without a test.
template <class T> T *Control(QObject *pParent, const char *pName)
{
    T *lControl = pParent->findChild<T *>(QLatin1String(pName));
    if (!lControl)
        throw EZdkError(QStringLiteral("The main window has no control \"%1\".").arg(QLatin1String(pName)));
    return lControl;
}

// Logs at once but only collects the name in pKept; the refresh shows the collected names in one
// message at its end.
void KindNotSaved(QStringList &pKept, const QString &pKind)
{
    SendDebugWarning(QStringLiteral("%1: a request failed, the stored records are kept").arg(pKind));
    pKept << pKind;
}
} // namespace

TMaintenanceWindowsTab *InstallMaintenanceWindowsTab(TfrmMain *pMain)
{
    return new TMaintenanceWindowsTab(pMain);
}

// The controls are looked up in the initialisers, so a missing one throws before any handler has
// been bound to a half-built object.
TMaintenanceWindowsTab::TMaintenanceWindowsTab(TfrmMain *pMain)
    : QObject(pMain), FMain(pMain), cleOrganization(Control<TCheckListEdit>(pMain, "cleOrganization")),
      cbMaintenances(Control<QComboBox>(pMain, "cbMaintenances")), asgMain(Control<TGridView>(pMain, "asgMain")),
      bbtShow(Control<QAbstractButton>(pMain, "bbtMaintenanceWindows_Show")),
      bbtEdit(Control<QAbstractButton>(pMain, "bbtMaintenanceWindows_Edit"))
{
    setObjectName(QStringLiteral("MaintenanceWindowsTab"));
    pMain->SetTagHandler(61, [this](QWidget *pButton) { bbtRefreshClick(pButton); });
    pMain->SetTagHandler(62, [this](QWidget *) { bbtDisplayClick(); });
    pMain->SetTagHandler(63, [this](QWidget *) { bbtAddClick(); });
    pMain->SetTagHandler(64, [this](QWidget *) { bbtEndUserClick(); });
    pMain->SetTagHandler(65, [this](QWidget *) { bbtEditClick(); });
    for (QAction *lAction : pMain->pmMaintenanceRefresh->actions()) {
        if (lAction->isSeparator())
            continue;
        // The action's data is the refresh mode. Zero, which is also what an action without data
        // gives, only lists the windows again; another value refreshes the store first.
        const int lMode = lAction->data().toInt();
        if (lMode == 0)
            ZdkConnect(lAction, &QAction::triggered, this, &TMaintenanceWindowsTab::mnuMW_MWClick);
        else
            ZdkConnect(lAction, &QAction::triggered, this, [this, lMode] { mnuMWClick(lMode); });
    }
    ZdkConnect(cleOrganization, &TCheckListEdit::changed, this, &TMaintenanceWindowsTab::cleOrganizationChange);
    ZdkConnect(cbMaintenances, &QComboBox::currentIndexChanged, this, &TMaintenanceWindowsTab::cbMaintenancesChange);
}

// The result points into FOrganizations and dies with the next assignment to that list, so it is
// used at once and never kept.
const tyOrganization *TMaintenanceWindowsTab::MatchFavourite(const tyName &pFavourite) const
{
    const tyOrganization *lFound = nullptr;
    for (const tyOrganization &lOrg : FOrganizations)
        if (lOrg.id == pFavourite.id && lOrg.name == pFavourite.name)
            lFound = &lOrg;
    // Tested after the loop, on the last match only: with two entries of the same id and name, the
    // first with the module and the second without, the favourite is refused.
    if (lFound && !lFound->monitoringAndInfrastructureModuleEnabled)
        return nullptr;
    return lFound;
}

// Adds to both parallel lists. Callers hold FInit set meanwhile, so a change signal from the new
// item does not start a listing.
void TMaintenanceWindowsTab::AddOrganization(const tyOrganization &pOrganization)
{
    FslOrganizations << QString::number(pOrganization.id);
    cleOrganization->addCheckItem(pOrganization.name, true);
}

// Gathers everything first and saves afterwards, so the stored records stay in place during the
// long run of requests. Throws when the organizations cannot be listed, before anything is
// cleared.
void TMaintenanceWindowsTab::MaintenanceWindowsRefresh(int pMode)
{
    if (FBusy)
        return;
    FBusy = true;
    FInit = true;
    // Runs on the throw below as well; otherwise FBusy would stay set and the listing handlers
    // would return at once from then on.
    const auto lReset = qScopeGuard([this] {
        FInit = false;
        FBusy = false;
    });
    const TLoadingScope lLoading(2);
    const bool lChecks = pMode == 1 || pMode == 3;
    const bool lInfra = pMode == 2 || pMode == 3;

    const tyNames lExports = TessaroITSM->ListExports();
    int lExport = -1;
    for (int i = 0; i < lExports.size(); ++i)
        if (lExports.at(i).name == QLatin1String("Checks"))
            lExport = i;
    // Matters only when checks were asked for. In mode 3 the infrastructure is still refreshed and
    // the user hears of the missing export at the end.
    const bool lExportMissing = lChecks && lExport < 0;
    if (lExportMissing)
        SendDebugWarning(QStringLiteral("Export is missing"));

    tyOrganizations lOrganizations = TessaroITSM->ListOrganizations();
    // Without the organisations every favourite would look untaken and the
    // equipment would be replaced by empty lists.
    if (!TessaroITSM->LastCallOk())
        throw EZdkError(QStringLiteral("The organizations could not be listed: nothing was refreshed."));
    // Assigned only after the test above, so a failed call leaves the earlier list in use.
    FOrganizations = lOrganizations;
    const tyNames lFavourites = TessaroITSM->Favorites_Get();

    tyGathered<tyServers> lServers;
    tyGathered<tyStorages> lStorages;
    tyGathered<tyNetworks> lNetworks;
    tyGathered<tySpecificNodes> lSpecificNodes;
    tyGathered<tyHcis> lHcis;
    tyGathered<tyDatabases> lDatabases;
    tyGathered<tySAPSystems> lSapSystems;
    tyGathered<tyRows> lCheckRows;
    FslOrganizations.clear();
    cleOrganization->clearItems();
    // Counts the favourites that matched an organisation. At zero, an empty list of databases, SAP
    // systems or checks means nothing was asked, not that nothing exists.
    int lTaken = 0;

    for (const tyName &lFavourite : lFavourites) {
        LoadingSetTitle(lFavourite.name);
        const tyOrganization *lOrg = MatchFavourite(lFavourite);
        if (!lOrg)
            continue;
        ++lTaken;
        AddOrganization(*lOrg);
        const int lId = lFavourite.id;
        const QString &lName = lFavourite.name;
        if (lInfra) {
            LoadingSetTitle(lName + QStringLiteral(" - Servers"));
            // Take reads LastCallOk, which speaks of the latest request. The call in its argument
            // must therefore be the last one made before Take runs; no other request may slip in
            // between.
            lServers.Take(TessaroITSM->ListServersFromOrganization(lId));
            LoadingSetTitle(lName + QStringLiteral(" - Storages"));
            lStorages.Take(TessaroITSM->ListStoragesFromOrganization(lId, 1));
            LoadingSetTitle(lName + QStringLiteral(" - Networks"));
            lNetworks.Take(TessaroITSM->ListNetworksFromOrganization(lId, 1));
            LoadingSetTitle(lName + QStringLiteral(" - SpecificNnodes"));
            lSpecificNodes.Take(TessaroITSM->ListSpecificNodesFromOrganization(lId, 1));
            LoadingSetTitle(lName + QStringLiteral(" - HCIs"));
            lHcis.Take(TessaroITSM->ListHciFromOrganization(lId, 1));

            LoadingSetTitle(lName + QStringLiteral(" - Database"));
            // One request for the list, then one for each record. Two favourites with 3 and 4
            // databases cost 2 + 7 requests, and a single failure among them keeps the whole kind
            // from being saved, for both favourites.
            lDatabases.TakeDetailed(TessaroITSM->ListDatabasesFromOrganization(lId, 1),
                                    [](int pId) { return TessaroITSM->GetDatabase(pId); });
            LoadingSetTitle(lName + QStringLiteral(" - SAP Systems"));
            lSapSystems.TakeDetailed(TessaroITSM->ListSapSystemsFromOrganization(lId, 1),
                                     [](int pId) { return TessaroITSM->GetSapSystem(pId); });
        }
        // With checks wanted and the export not missing, lExport is a valid index, so at() stays
        // in range.
        if (lChecks && !lExportMissing) {
            LoadingSetTitle(lName + QStringLiteral(" - Checks"));
            // Retries the refused ("too many requests") answers itself, a bounded number of times.
            lCheckRows.Take(TessaroITSM->ExecuteChecksExport(lExports.at(lExport), lName).rows);
        }
    }

    // Each kind in one save, the first rows replacing the stored kind.
    QStringList lKept;
    // Skipped when no favourite was taken, so the stored records are not replaced by empty lists.
    if (lInfra && lTaken > 0) {
        if (lDatabases.Ok)
            TessaroITSM->Db_SaveDatabases(lDatabases.Items, nullptr, true);
        else
            KindNotSaved(lKept, QStringLiteral("Databases"));
        if (lSapSystems.Ok)
            TessaroITSM->Db_SaveSAPSystems(lSapSystems.Items, nullptr, true);
        else
            KindNotSaved(lKept, QStringLiteral("SAP systems"));
    }
    if (lChecks && !lExportMissing && lTaken > 0) {
        if (lCheckRows.Ok)
            TessaroITSM->Db_SaveChecks(lCheckRows.Items, nullptr, true);
        else
            KindNotSaved(lKept, QStringLiteral("Checks"));
    }
    if (lInfra) {
        // The generic parameter lets one body serve the five equipment lists, which differ in
        // type.
        const auto lSave = [&lKept](const auto &pGathered, const QString &pKind) {
            LoadingSetTitle(QStringLiteral("Save - ") + pKind);
            if (pGathered.Ok)
                TessaroITSM->Db_SaveEquipments(pGathered.Items, nullptr, true);
            else
                KindNotSaved(lKept, pKind);
        };
        lSave(lServers, QStringLiteral("Servers"));
        lSave(lStorages, QStringLiteral("Storages"));
        lSave(lNetworks, QStringLiteral("Networks"));
        lSave(lSpecificNodes, QStringLiteral("SpecificNodes"));
        lSave(lHcis, QStringLiteral("HCIs"));
    }
    TessaroITSM->Db_CleanTables();
    // Depends on the export alone: the stored checks are sorted again even when this run kept the
    // old ones.
    if (lChecks && !lExportMissing) {
        LoadingSetTitle(QStringLiteral("Sort checks"));
        LoadingSetAnimation(3);
        TessaroITSM->Db_SortChecks(true, frmLoading ? frmLoading->ProgressBar() : nullptr);
    }
    if (lExportMissing) {
        LoadingHide();
        MessageDlg(QStringLiteral("Export is missing"), mtError, QMessageBox::Ok, FMain);
    }
    // In mode 3 this message can follow the one about the export, as the two conditions are
    // independent.
    if (!lKept.isEmpty()) {
        LoadingHide();
        MessageDlg(QStringLiteral("A request failed: these kinds keep their stored records, not refreshed: %1")
                       .arg(lKept.join(QStringLiteral(", "))),
                   mtWarning, QMessageBox::Ok, FMain);
    }
}

// Fills the organisation list when it is empty, then asks for the windows and keeps those of the
// ticked organisations, completed with data from the local store.
void TMaintenanceWindowsTab::MaintenanceWindowsGet()
{
    if (FBusy)
        return;
    FBusy = true;
    const auto lReset = qScopeGuard([this] {
        FInit = false;
        FBusy = false;
    });
    FInit = true;
    // A filled list is kept as it is, which preserves the user's ticks between calls. New
    // favourites therefore show up only after a refresh, which empties and refills it.
    if (cleOrganization->itemCount() == 0) {
        FOrganizations = TessaroITSM->ListOrganizations();
        const tyNames lFavourites = TessaroITSM->Favorites_Get();
        FslOrganizations.clear();
        cleOrganization->clearItems();
        for (const tyName &lFavourite : lFavourites)
            if (const tyOrganization *lOrg = MatchFavourite(lFavourite))
                AddOrganization(*lOrg);
    }
    FInit = false;

    QSet<QString> lTicked;
    // The second bound keeps at() in range should the check list ever hold more items than there
    // are ids.
    for (int i = 0; i < cleOrganization->itemCount() && i < FslOrganizations.size(); ++i)
        if (cleOrganization->isChecked(i))
            lTicked.insert(FslOrganizations.at(i));

    // From here on, pointers obtained earlier from CurrentWindow are no longer valid.
    FMaintenanceWindows.clear();
    const tyExceptionalMaintenanceWindows lListed = TessaroITSM->ListExceptionalMaintenanceWindow(1);
    for (const tyExceptionalMaintenanceWindow &lListedWindow : lListed) {
        // Ids compared as decimal text, as the list keeps them.
        if (!lTicked.contains(QString::number(lListedWindow.organization.id)))
            continue;
        tyExceptionalMaintenanceWindow lWindow = lListedWindow;
        // A zone given by the service is kept. Otherwise the organisation's zone from the store is
        // put in parentheses: UTC becomes "(UTC)".
        if (lWindow.timeZone.isEmpty())
            lWindow.timeZone = QLatin1Char('(') +
                               TessaroITSM->DB_GetTimezoneFromOrganization(lWindow.organization.name) +
                               QLatin1Char(')');
        if (lWindow.disengagementMode == QLatin1String("CHECKS"))
            TessaroITSM->Db_GetChecks(lWindow.checkIds, lWindow.Checks);
        FMaintenanceWindows << lWindow;
        // User events can arrive here while the list is half built; FBusy turns away the handlers
        // that would rebuild or repaint it.
        PumpEvents();
    }
}

void TMaintenanceWindowsTab::MaintenanceWindowsShow()
{
    if (auto *lCards = FMain->findChild<QStackedWidget *>(QStringLiteral("cpMain"))) {
        if (QWidget *lGridCard = lCards->findChild<QWidget *>(QStringLiteral("crdGrid")))
            lCards->setCurrentWidget(lGridCard);
    }
    TGridSheet *lGrid = asgMain->Sheet();
    MaintenanceFilter_FillGrid(lGrid, FMaintenanceWindows, cbMaintenances->currentIndex(), NowUTC());
    // Row 0 is the header, so a window is listed only from two rows on.
    bbtShow->setEnabled(lGrid->rowCount() > 1);
    bbtEdit->setEnabled(bbtShow->isEnabled());
}

const tyExceptionalMaintenanceWindow *TMaintenanceWindowsTab::CurrentWindow() const
{
    const TGridSheet *lGrid = asgMain->Sheet();
    // -1 stands for no current row.
    const int lRow = asgMain->currentIndex().isValid() ? asgMain->currentIndex().row() : -1;
    // The shared grid may show another view: only a window row of this list counts.
    return MaintenanceFilter_WindowAt(lGrid, lRow, FMaintenanceWindows);
}

// The test is repeated here because the show step has none of its own: without it, a click during
// a run would paint a half-built list.
void TMaintenanceWindowsTab::mnuMWClick(int pMode)
{
    if (FBusy)
        return;
    MaintenanceWindowsRefresh(pMode);
    MaintenanceWindowsGet();
    MaintenanceWindowsShow();
}

void TMaintenanceWindowsTab::mnuMW_MWClick()
{
    if (FBusy)
        return;
    MaintenanceWindowsGet();
    MaintenanceWindowsShow();
}

// FInit covers the ticks set by code, FBusy those made by the user during a run.
void TMaintenanceWindowsTab::cleOrganizationChange()
{
    if (FInit || FBusy)
        return;
    MaintenanceWindowsGet();
    MaintenanceWindowsShow();
}

// A new time filter needs no request: the windows already held are painted again.
void TMaintenanceWindowsTab::cbMaintenancesChange()
{
    if (FBusy)
        return;
    MaintenanceWindowsShow();
}

void TMaintenanceWindowsTab::bbtRefreshClick(QWidget *pButton)
{
    // The point (0, height) in the button's own coordinates puts the menu under its lower left
    // corner.
    FMain->pmMaintenanceRefresh->popup(pButton->mapToGlobal(QPoint(0, pButton->height())));
}

void TMaintenanceWindowsTab::bbtDisplayClick()
{
    if (const tyExceptionalMaintenanceWindow *lWindow = CurrentWindow())
        ShowExceptionalMaintenanceWindows(FOrganizations, *lWindow, FMain);
}

void TMaintenanceWindowsTab::bbtEditClick()
{
    const tyExceptionalMaintenanceWindow *lWindow = CurrentWindow();
    if (!lWindow || FBusy)
        return;
    // The dialog works on a copy. While it is open other handlers may rebuild FMaintenanceWindows,
    // so lWindow is not used after this line.
    tyExceptionalMaintenanceWindow lCopy = *lWindow;
    if (!EditExceptionalMaintenanceWindows(FOrganizations, lCopy, FMain))
        return;
    if (!TessaroITSM->UpdateExceptionalMaintenanceWindow(lCopy))
        MessageDlg(QStringLiteral("Error updating the Maintenance Window"), mtError, QMessageBox::Ok, FMain);
    // Done after a failed update too, so the grid shows what the service holds rather than what
    // was typed.
    MaintenanceWindowsGet();
    MaintenanceWindowsShow();
}

void TMaintenanceWindowsTab::bbtAddClick()
{
    if (FBusy)
        return;
    tyNames lFavourites = TessaroITSM->Favorites_Get();
    // The list is still empty when nothing has been listed or refreshed yet.
    if (FOrganizations.isEmpty())
        FOrganizations = TessaroITSM->ListOrganizations();
    // Matched by id only here: a favourite lacking either module is left out,
    // one the service no longer lists stays.
    for (tyName &lFavourite : lFavourites)
        for (const tyOrganization &lOrg : std::as_const(FOrganizations))
            if (lOrg.id == lFavourite.id &&
                (!lOrg.monitoringAndInfrastructureModuleEnabled || !lOrg.ticketingModuleEnabled))
                lFavourite.name.clear();
    // Backwards, so a removal shifts only entries already visited: removing entry 1 of 3 moves
    // entry 2 to place 1, which is behind the loop.
    for (qsizetype i = lFavourites.size() - 1; i >= 0; --i)
        if (lFavourites.at(i).name.isEmpty())
            lFavourites.removeAt(i);

    tyExceptionalMaintenanceWindows lWindows;
    if (!WizMaintenanceWindows(lFavourites, lWindows, FMain))
        return;
    MaintenanceWindows_CreateAll(lWindows, FMain);
    MaintenanceWindowsGet();
    MaintenanceWindowsShow();
}

void TMaintenanceWindowsTab::bbtEndUserClick()
{
    GenerateEndUserKey4MaintenanceWindows(FMain);
}
