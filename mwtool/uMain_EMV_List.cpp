// The list view: the ticked organisations' windows through the time filter,
// show, add, wizard, edit, refresh and the exports.
#include "mwtool/uMain_EMV.h"

#include "app/TCheckListEdit.h"
#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uAbout102.h"
#include "app/uExportEntries.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uExceptionalMaintenanceWindows.h"
#include "maintenance/uMaintenanceWindowsCreate.h"
#include "maintenance/uMaintenanceWindowsFilter.h"
#include "maintenance/uWizMaintenanceWindows.h"
#include "mwtool/uConfig_EMW.h"
#include "platform/GridSheet.h"
#include "platform/KnownFolders.h"
#include "ui_uMain_EMV.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Goes to both the memo and the status bar, because the memo is hidden once the list view is
// shown.
const QString cListingFailed =
    u"-> The maintenance windows could not be listed: the stored windows are shown and kept."_s;
} // namespace

QString EMV_ExportFolder()
{
    // The ending slash lets a file name be appended directly. documentsFolder() is joined without
    // a separator, so it has to bring its own.
    const QString lFolder = KnownFolders::documentsFolder() + u"Zendrak/zdkTessaroITSM/"_s;
    QDir().mkpath(lFolder);
    return lFolder;
}

bool EMV_Authorised(const tyOrganizations &pAuthorised, const tyName &pOrganization)
{
    // Both the list filter and MayWrite rest on this test. With id 5 \"North\" authorised, 5
    // \"NORTH\" matches, while 9 \"North\" and 5 \"South\" do not. An empty list authorises
    // nothing.
    for (const tyOrganization &lOrg : pAuthorised)
        if (lOrg.id == pOrganization.id && lOrg.name.compare(pOrganization.name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString EMV_TimezoneFromOrganization(const tyOrganizations &pOrganizations, int pId)
{
    QString lZone;
    for (const tyOrganization &lOrg : pOrganizations)
        if (lOrg.id == pId)
            lZone = lOrg.timeZone;
    SendDebugInformation(u"GetTimezoneFromOrganization("_s + QString::number(pId) + u") = "_s + lZone);
    return lZone;
}

tyExceptionalMaintenanceWindows EMV_KeepWindows(const tyExceptionalMaintenanceWindows &pListed,
                                                const tyOrganizations &pAuthorised, const QStringList &pTicked)
{
    // Names are case-folded once here, so each later test is a plain set lookup that ignores
    // capitals.
    QSet<QString> lTicked;
    for (const QString &lName : pTicked)
        lTicked.insert(lName.toCaseFolded());
    // The name alone let another organisation's windows in (same name in other
    // capitals): the id must be an authorised organisation's too.
    tyOrganizations lScope;
    for (const tyOrganization &lOrg : pAuthorised)
        if (lTicked.contains(lOrg.name.toCaseFolded()))
            lScope << lOrg;
    tyExceptionalMaintenanceWindows lKept;
    QSet<int> lTaken;
    for (const tyExceptionalMaintenanceWindow &lListed : pListed) {
        // With \"North\" ticked and authorised as id 5, a window of id 9 \"NORTH\" passes the name
        // lookup but fails the second test, as no entry of lScope has id 9.
        if (!lTicked.contains(lListed.organization.name.toCaseFolded()) ||
            !EMV_Authorised(lScope, lListed.organization))
            continue;
        if (lTaken.contains(lListed.id)) {
            SendDebugError(u"Duplicate maintence window: "_s + QString::number(lListed.id));
            continue;
        }
        // The id is noted only once a window is kept, so one that was filtered out does not make a
        // later one count as a repeat. Among repeats the first is kept.
        lTaken.insert(lListed.id);
        lKept << lListed;
        // Refers to the copy inside lKept, so the zone is filled in there and pListed stays
        // unchanged. The reference holds only until the next append.
        tyExceptionalMaintenanceWindow &lWindow = lKept.last();
        // The parentheses tell a zone taken from the organisation from the window's own. An
        // organisation without a zone gives \"()\".
        if (lWindow.timeZone.isEmpty())
            lWindow.timeZone = u'(' + EMV_TimezoneFromOrganization(pAuthorised, lWindow.organization.id) + u')';
    }
    return lKept;
}

void TfrmMainEMV::CreateListView()
{
    // The menus and grids made here have the window as parent, which deletes them; the raw
    // pointers in the class do not own them.
    pmAbout = new QMenu(this);
    pmAbout->setObjectName(u"pmAbout"_s);
    ZdkConnect(AddEntry(pmAbout, u"mnuLibrairies"_s, u"Librairies"_s), &QAction::triggered, this,
               &TfrmMainEMV::mnuLibrairiesClick);

    pmExport = new QMenu(this);
    pmExport->setObjectName(u"pmExport"_s);
    QMenu *lAdmin = AddSubmenu(pmExport, u"mnuExpAdministration"_s, u"Administration"_s);
    // The last number is the entry's tag, which mnuExpClick later looks up with FindExportEntry.
    // It must therefore agree with the export table.
    AddEntry(lAdmin, u"mnuExpOrganizations"_s, u"Organizations"_s, 1);
    QMenu *lMonitoring = AddSubmenu(pmExport, u"mnuExpMonitoring"_s, u"Monitoring"_s);
    AddEntry(lMonitoring, u"mnuExpMaintenanceWindows"_s, u"Maintenance windows"_s, 11);
    AddEntry(lMonitoring, u"mnuExpSupervisionChecks"_s, u"Supervision checks"_s, 12);
    QMenu *lInfra = AddSubmenu(pmExport, u"mnuExpInfrastructure"_s, u"Infrastructure"_s);
    AddEntry(lInfra, u"mnuExpServer"_s, u"Server"_s, 21);
    AddEntry(lInfra, u"mnuExpStorage"_s, u"Storage"_s, 22)->setEnabled(false);
    AddEntry(lInfra, u"mnuExpNetwork"_s, u"Network Components"_s, 23)->setEnabled(false);
    AddEntry(lInfra, u"mnuExpDatabase"_s, u"Database"_s, 24);
    AddEntry(lInfra, u"mnuExpSapSolution"_s, u"SAP Solution"_s, 25);
    AddEntry(lInfra, u"mnuExpApp"_s, u"App"_s, 26)->setEnabled(false);
    AddEntry(lInfra, u"mnuExpHci"_s, u"HCI platform"_s, 27)->setEnabled(false);
    AddEntry(lInfra, u"mnuExpOther"_s, u"Other"_s, 28)->setEnabled(false);
    // The search goes down into the submenus. The submenus' own actions carry no tag, read as 0,
    // and are left unconnected. The tag is captured by value, since the loop variable is gone when
    // the entry is clicked.
    for (QAction *a : pmExport->findChildren<QAction *>())
        if (const int lTag = a->data().toInt(); lTag > 0)
            ZdkConnect(a, &QAction::triggered, this, [this, lTag] { mnuExpClick(lTag); });

    AdvStringGrid_TessaroITSM = new TGridSheet(this);
    AdvStringGrid_TessaroITSM->setObjectName(u"AdvStringGrid_TessaroITSM"_s);
    AdvGridWorkbook_TessaroITSM = new TGridWorkbook(this);
    AdvGridWorkbook_TessaroITSM->setObjectName(u"AdvGridWorkbook_TessaroITSM"_s);

    ui->bbtAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->bbtConfig->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->bbtDatabase_Export->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->bbtAbout->setContextMenuPolicy(Qt::CustomContextMenu);
    ZdkConnect(ui->bbtAbout, &QWidget::customContextMenuRequested, this,
               [this](const QPoint &pPos) { pmAbout->popup(ui->bbtAbout->mapToGlobal(pPos)); });
    ZdkConnect(ui->bbtAbout, &QPushButton::clicked, this, &TfrmMainEMV::bbtAboutClick);
    ZdkConnect(ui->bbtConfig, &QPushButton::clicked, this, &TfrmMainEMV::bbtConfigClick);
    ZdkConnect(ui->bbtShow, &QPushButton::clicked, this, &TfrmMainEMV::bbtShowClick);
    ZdkConnect(ui->bbtAdd, &QPushButton::clicked, this, &TfrmMainEMV::bbtAddClick);
    ZdkConnect(ui->bbtWizzard, &QPushButton::clicked, this, &TfrmMainEMV::bbtWizzardClick);
    ZdkConnect(ui->bbtEdit, &QPushButton::clicked, this, &TfrmMainEMV::bbtEditClick);
    ZdkConnect(ui->bbtRefresh, &QPushButton::clicked, this, &TfrmMainEMV::bbtRefreshClick);
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, [this] { close(); });
    ZdkConnect(ui->bbtDatabase_Export, &QPushButton::clicked, this, &TfrmMainEMV::bbtDatabase_ExportClick);
    ZdkConnect(ui->cleOrganization, &TCheckListEdit::changed, this, &TfrmMainEMV::cleOrganizationChange);
    ZdkConnect(ui->cbMaintenances, &QComboBox::currentIndexChanged, this, &TfrmMainEMV::cbMaintenancesChange);
    // This selection model belongs to the grid's present model; giving the view another model
    // would replace it and lose the connection. An invalid index, when nothing is current, is
    // passed on as -1.
    ZdkConnect(ui->asgMW->selectionModel(), &QItemSelectionModel::currentChanged, this,
               [this](const QModelIndex &pCurrent) { asgMWSelectCell(pCurrent.isValid() ? pCurrent.row() : -1); });
    ui->cbMaintenances->setCurrentIndex(0);
    // An empty list until the first load.
    MaintenanceFilter_FillGrid(ui->asgMW->Sheet(), {}, 0, NowUTC());
}

void TfrmMainEMV::SetOrganizations(const tyOrganizations &pOrganizations)
{
    // InitializeProgram passes FOrganizations itself, so the parameter may be this very member.
    // Clearing the member before the assignment would empty the source as well.
    FOrganizations = pOrganizations;
    FOrganizations_Names.clear();
    QStringList lNames;
    for (const tyOrganization &lOrg : pOrganizations) {
        FOrganizations_Names << tyName{lOrg.id, lOrg.name};
        lNames << lOrg.name;
    }
    // The store is shared with the workbench: the exports leave out what this user
    // may not act for rather than the store losing it.
    TessaroITSM->Db_SetOrganizationScope(FOrganizations_Names);
    // Only the selector's names are sorted; FOrganizations and FOrganizations_Names keep the order
    // they were given.
    std::sort(lNames.begin(), lNames.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The selector is rebuilt with everything ticked, so earlier choices are lost. Outside the
    // initialisation, the changes this causes may reload the list through cleOrganizationChange.
    ui->cleOrganization->clearItems();
    for (const QString &lName : lNames)
        ui->cleOrganization->addCheckItem(lName, true);
}

QString TfrmMainEMV::GetTimezoneFromOrganization(int pOrganizationId) const
{
    return EMV_TimezoneFromOrganization(FOrganizations, pOrganizationId);
}

void TfrmMainEMV::GetMaintenanceWindows()
{
    QStringList lTicked;
    for (int i = 0; i < ui->cleOrganization->itemCount(); ++i)
        if (ui->cleOrganization->isChecked(i))
            lTicked << ui->cleOrganization->itemText(i);
    // LastCallOk, read on the next statement, describes the latest call, so nothing that talks to
    // the service may be placed between the two.
    const tyExceptionalMaintenanceWindows lListed = TessaroITSM->ListExceptionalMaintenanceWindow(1);
    // A failed listing is not "no windows": the stored ones are shown, and kept.
    const bool lListedOk = TessaroITSM->LastCallOk();
    // Stored windows pass through the same filter as listed ones, so a failed listing does not
    // show organisations that are unticked or not authorised.
    FMaintenanceWindows = EMV_KeepWindows(lListedOk ? lListed : TessaroITSM->Db_ListExceptionalMaintenanceWindow(),
                                          FOrganizations, lTicked);
    // The window holds only the ids of its checks; their details come from the store, which must
    // have been loaded before.
    for (tyExceptionalMaintenanceWindow &lWindow : FMaintenanceWindows)
        if (lWindow.disengagementMode == "CHECKS"_L1)
            TessaroITSM->Db_GetChecks(lWindow.checkIds, lWindow.Checks);
    // The return also keeps the save below from running, which would otherwise write back a list
    // already narrowed to the ticked organisations.
    if (!lListedOk) {
        AddLine(cListingFailed);
        statusBar()->showMessage(cListingFailed);
        return;
    }
    // Removes the failure message an earlier refresh may have left.
    statusBar()->clearMessage();
    TessaroITSM->Db_SaveExceptionalMaintenanceWindows(FMaintenanceWindows);
}

void TfrmMainEMV::ShowMaintenanceWindows()
{
    // Works on the windows already in memory, so GetMaintenanceWindows must run first for new data
    // to appear. The time filter is applied against the current UTC time at each fill.
    const int lRows = MaintenanceFilter_FillGrid(ui->asgMW->Sheet(), FMaintenanceWindows,
                                                 ui->cbMaintenances->currentIndex(), NowUTC());
    ui->bbtShow->setEnabled(lRows > 0);
    ui->bbtEdit->setEnabled(lRows > 0);
}

void TfrmMainEMV::ShowListView()
{
    ui->pnlClient_Init->hide();
    ui->pnlBottom_Init->hide();
    ui->pnlTop->show();
    ui->pnlClient->show();
    ui->pnlBottom->show();
}

void TfrmMainEMV::RefreshList()
{
    // Replaces FMaintenanceWindows, so a pointer obtained from SelectedWindow before this call
    // must not be used after it.
    GetMaintenanceWindows();
    ShowMaintenanceWindows();
}

const tyExceptionalMaintenanceWindow *TfrmMainEMV::SelectedWindow() const
{
    // The grid may have no current row; -1 then stands for it. The result points into
    // FMaintenanceWindows and does not outlive its next reload.
    const QModelIndex lCurrent = ui->asgMW->currentIndex();
    return MaintenanceFilter_WindowAt(ui->asgMW->Sheet(), lCurrent.isValid() ? lCurrent.row() : -1,
                                      FMaintenanceWindows);
}

bool TfrmMainEMV::MayWrite(const tyExceptionalMaintenanceWindow &pWindow) const
{
    // Tested against the organisations themselves rather than the ticked names, so unticking one
    // does not forbid writing for it. A refusal is only traced here; telling the user is left to
    // the caller.
    if (EMV_Authorised(FOrganizations, pWindow.organization))
        return true;
    SendDebugError(
        u"Maintenance window for organization %1 \"%2\" not sent: not authorized"_s.arg(pWindow.organization.id)
            .arg(pWindow.organization.name));
    return false;
}

void TfrmMainEMV::asgMWSelectCell(int pRow)
{
    // Row 0 does not stand for a window, and -1 means no row, so both disable the buttons.
    ui->bbtShow->setEnabled(pRow > 0);
    ui->bbtEdit->setEnabled(pRow > 0);
}

void TfrmMainEMV::bbtShowClick()
{
    // The dialog gets a copy, so nothing done in it reaches the list held here.
    if (const tyExceptionalMaintenanceWindow *lWindow = SelectedWindow())
        ShowExceptionalMaintenanceWindows(FOrganizations, tyExceptionalMaintenanceWindow(*lWindow), this);
}

void TfrmMainEMV::bbtAddClick()
{
    tyExceptionalMaintenanceWindow lWindow;
    if (!EditExceptionalMaintenanceWindows(FOrganizations, lWindow, this))
        return;
    // MayWrite comes first, so a refused window is not sent. A refusal and a failed creation give
    // the same box.
    if (MayWrite(lWindow) && MaintenanceWindows_Create(lWindow))
        MessageDlg(u"Maintenance window successfully created"_s, mtInformation, QMessageBox::Ok, this);
    else
        MessageDlg(u"Error creating the Maintenance Window."_s, mtError, QMessageBox::Ok, this);
    bbtRefreshClick();
}

void TfrmMainEMV::bbtWizzardClick()
{
    tyExceptionalMaintenanceWindows lWindows;
    if (!WizMaintenanceWindows(FOrganizations_Names, lWindows, this))
        return;
    // The wizard can yield several windows, so the authorisation test is handed over to be applied
    // to each rather than made once here.
    MaintenanceWindows_CreateAll(lWindows, this,
                                 [this](const tyExceptionalMaintenanceWindow &w) { return MayWrite(w); });
    RefreshList();
}

void TfrmMainEMV::bbtEditClick()
{
    const tyExceptionalMaintenanceWindow *lSelected = SelectedWindow();
    if (!lSelected)
        return;
    // Editing works on a copy: cancelling leaves the list as it was, and the copy does not depend
    // on lSelected staying valid while the dialog is open.
    tyExceptionalMaintenanceWindow lWindow = *lSelected;
    if (!EditExceptionalMaintenanceWindows(FOrganizations, lWindow, this))
        return;
    // A refused update used to pass unnoticed until the list showed the old values.
    if (!MayWrite(lWindow) || !TessaroITSM->UpdateExceptionalMaintenanceWindow(lWindow))
        MessageDlg(u"Error updating the Maintenance Window"_s, mtError, QMessageBox::Ok, this);
    // Reloads after a failure too, so that the grid shows what the service holds and not what was
    // typed.
    RefreshList();
}

void TfrmMainEMV::bbtRefreshClick()
{
    RefreshList();
}

void TfrmMainEMV::cleOrganizationChange()
{
    // The initialisation fills the selector entry by entry; without this test each entry could
    // start a full reload.
    if (!FInitialization)
        RefreshList();
}

void TfrmMainEMV::cbMaintenancesChange()
{
    // A new time filter asks the service again instead of just refilling the grid, so the windows
    // shown are fresh ones.
    if (!FInitialization)
        RefreshList();
}

void TfrmMainEMV::bbtDatabase_ExportClick()
{
    // The point (0, height) is the button's lower left corner, so the menu opens just under it.
    pmExport->popup(ui->bbtDatabase_Export->mapToGlobal(QPoint(0, ui->bbtDatabase_Export->height())));
}

void TfrmMainEMV::mnuExpClick(int pTag)
{
    // A tag without an entry in the export table does nothing. The two hidden grids are passed
    // along as the targets the export works with.
    if (const tyExportEntry *lEntry = FindExportEntry(pTag))
        RunExportEntry(this, *lEntry, EMV_ExportFolder(), AdvStringGrid_TessaroITSM, AdvGridWorkbook_TessaroITSM);
}

void TfrmMainEMV::bbtAboutClick()
{
    ShowAboutBox(this);
}

void TfrmMainEMV::mnuLibrairiesClick()
{
    ShowLibrairies(this);
}

void TfrmMainEMV::bbtConfigClick()
{
    // The dialog works on local copies of the environments and styles. Cancelling returns before
    // either is stored; on acceptance both are written back.
    tyEnvironments lEnvironments = TessaroITSM->Environments();
    tyStyles lStyles = TessaroITSM->Styles_Get();
    if (!ConfigEMV(FInstance, FEndUser, lEnvironments, lStyles, this))
        return;
    TessaroITSM->Styles_Save(lStyles);
    TessaroITSM->Db_UpdateEnvironments(lEnvironments);
}
