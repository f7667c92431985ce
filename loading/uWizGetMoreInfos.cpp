/*
 * Guides the user from an instance to one of its organizations, then to databases, SAP systems and
 * an account for each, and writes the result as a workbook. Each choice empties and reloads what
 * hangs below it. FDb and FSap are the shared state: the check lists are filled in step with them
 * and matched by position, the account grids are drawn from their selected entries, and UpdExcel
 * rebuilds the workbook and its preview from them after a change. Requests and local tables go
 * through the global TessaroITSM, whose current instance the wizard switches. Start has to run
 * once before the dialog is shown.
 */
#include "loading/uWizGetMoreInfos.h"

#include "app/ZdkSlot.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uCollectorWorkbook.h"
#include "loading/uCheckList.h"
#include "platform/Exceptions.h"
#include "platform/XlsxWriter.h"
#include "ui_uWizGetMoreInfos.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QScopeGuard>

namespace {

// Search text for the account requests; it is also half of the key under which GetPwrdList keeps
// its answers.
const QString kSearchAdm = QStringLiteral("ADM");
// Card positions in cpWizard. The two account cards are the ones bbtNavClick may jump over, so
// these numbers must follow the order of the pages.
constexpr int kCardDbAccounts = 3;
constexpr int kCardSapAccounts = 5;
constexpr int kLastCard = 6;

// Makes a cell that can be selected but not typed in. The table that receives it through setItem
// owns it.
QTableWidgetItem *Fixed(const QString &pText)
{
    auto *it = new QTableWidgetItem(pText);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    return it;
}

// The "none chosen" value: id -1 is what reaches the workbook for an entry without an account.
tySecuredData NoAccount()
{
    tySecuredData s;
    s.id = -1;
    return s;
}

// The account of pList with that user name, the last one when several match.
tySecuredData AccountNamed(const tySecuredDatas &pList, const QString &pUserName)
{
    // Starting from NoAccount means that a name missing from the list gives id -1 rather than an
    // arbitrary account.
    tySecuredData lFound = NoAccount();
    for (const tySecuredData &s : pList)
        if (s.username == pUserName)
            lFound = s;
    return lFound;
}

// A drop-down of an empty entry and the accounts' user names, showing pChosen.
QComboBox *AccountCombo(const tySecuredDatas &pList, const QString &pChosen)
{
    // Created without a parent; setCellWidget hands it to the grid, which then owns it.
    auto *c = new QComboBox;
    c->addItem(QString());
    for (const tySecuredData &s : pList)
        c->addItem(s.username);
    // findText gives -1 for a name that is not in the list, and max turns that into 0, the empty
    // entry. A name found at 2 stays at 2.
    c->setCurrentIndex(std::max(0, c->findText(pChosen)));
    return c;
}

// The key of a SAP system in the grid, in the combo box handlers and in the workbook. All of them
// must get it from here to match: an empty uuid with id 12 gives "SAP-12".
QString SapUuid(const tySAPSystem &pSap)
{
    return pSap.uuid.isEmpty() ? QStringLiteral("SAP-%1").arg(pSap.id) : pSap.uuid;
}

} // namespace

// Lays out the grids and connects the controls but loads nothing; that is left to Start. The
// instance list is copied, so the wizard does not depend on the caller's list afterwards.
TfrmWizGetMoreInfos::TfrmWizGetMoreInfos(const tyTessaroItsmInstances &pInstances, const QString &pCurrent,
                                         const QString &pDocsPath, const QByteArray &pPassphrase, QWidget *pParent)
    : QDialog(pParent), ui(std::make_unique<Ui::TfrmWizGetMoreInfos>()), FInstances(pInstances), FCurrent(pCurrent),
      FDocsPath(pDocsPath), FPassphrase(pPassphrase), FBook(new TGridWorkbook(this))
{
    ui->setupUi(this);
    // An id of -1 means that no organization is chosen; SetNavBtnState tests it to keep Next
    // closed on card 1.
    FOrganization.id = -1;
    ui->cpWizard->setCurrentIndex(0);
    ui->agwMoreInfos->GridModel()->setEditable(true);
    ui->asgDatabase->setColumnCount(6);
    ui->asgDatabase->setHorizontalHeaderLabels({QStringLiteral("UUID DB"), QStringLiteral("Description"),
                                                QStringLiteral("UUID Server"), QStringLiteral("Srv name"),
                                                QStringLiteral("Srv description"), QStringLiteral("SIDADM")});
    ui->asgSap->setColumnCount(4);
    ui->asgSap->setHorizontalHeaderLabels({QStringLiteral("UUID"), QStringLiteral("Description"),
                                           QStringLiteral("ABAP\nSIDADM"), QStringLiteral("JAVA\nSIDADM")});
    const int lWidths[] = {100, 250, 100, 100};
    for (int c = 0; c < 4; ++c)
        ui->asgSap->setColumnWidth(c, lWidths[c]);

    ZdkConnect(ui->cbInstance, &QComboBox::currentIndexChanged, this, &TfrmWizGetMoreInfos::cbInstanceChange);
    ZdkConnect(ui->cbOrganization, &QComboBox::currentIndexChanged, this, &TfrmWizGetMoreInfos::cbOrganizationChange);
    // The three buttons share one slot, which tells them apart by their "tag" property.
    for (QPushButton *b : {ui->bbtDbNone, ui->bbtDbInvert, ui->bbtDbAll})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmWizGetMoreInfos::bbtDbClick);
    for (QPushButton *b : {ui->bbtSapNone, ui->bbtSapInvert, ui->bbtSapAll})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmWizGetMoreInfos::bbtSapClick);
    // itemChanged comes for each item whose tick changes, so code that ticks many items at once
    // has to block the list's signals and call the update itself.
    ZdkConnect(ui->clbDatabase, &QListWidget::itemChanged, this, &TfrmWizGetMoreInfos::UpdDbList);
    ZdkConnect(ui->clbSap, &QListWidget::itemChanged, this, &TfrmWizGetMoreInfos::UpdSapList);
    ZdkConnect(ui->bbtPrev, &QPushButton::clicked, this, &TfrmWizGetMoreInfos::bbtNavClick);
    ZdkConnect(ui->bbtNext, &QPushButton::clicked, this, &TfrmWizGetMoreInfos::bbtNavClick);
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmWizGetMoreInfos::bbtSaveClick);
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    ZdkConnect(ui->tbMoreInfos, &QTabBar::currentChanged, this, &TfrmWizGetMoreInfos::ShowSheet);
}

// Defined here and not in the header because deleting the ui object needs the full Ui class, which
// only ui_uWizGetMoreInfos.h supplies.
TfrmWizGetMoreInfos::~TfrmWizGetMoreInfos() = default;

int TfrmWizGetMoreInfos::Card() const
{
    return ui->cpWizard->currentIndex();
}

void TfrmWizGetMoreInfos::Start()
{
    {
        // The first item added to an empty combo box becomes current, which would run
        // cbInstanceChange before the right instance is selected. With signals blocked, the choice
        // runs once, below.
        QSignalBlocker lBlock(ui->cbInstance);
        ui->cbInstance->clear();
        // The settings hold no API user or password: an instance with its client id and secret will do.
        for (const tyTessaroItsmInstance &i : FInstances)
            if (!i.Instance.isEmpty() && !i.ClientID.isEmpty() && !i.ClientSecret.isEmpty())
                ui->cbInstance->addItem(i.DisplayName);
        // When FCurrent is not among the instances listed, findText gives -1 and nothing is
        // selected; cbInstanceChange then returns at once and the user has to choose.
        ui->cbInstance->setCurrentIndex(ui->cbInstance->findText(FCurrent));
    }
    cbInstanceChange();
    // Needed although cbInstanceChange ends with the same call, because that method returns early
    // when no instance is selected.
    SetNavBtnState();
}

// ---- A: instance -------------------------------------------------------------

void TfrmWizGetMoreInfos::cbInstanceChange()
{
    // The index is -1 when the combo box has no selection; the present state is then left as it
    // is.
    if (ui->cbInstance->currentIndex() < 0)
        return;
    const QString lName = ui->cbInstance->currentText();
    for (const tyTessaroItsmInstance &i : FInstances) {
        if (i.DisplayName != lName)
            continue;
        // Has to come before the calls below: UpdExcel takes the instance from TessaroITSM, not
        // from the combo box. The first instance with this display name is used.
        TessaroITSM->SetInstance(i);
        break;
    }
    // The organization, the candidates and the counts all belong to the former instance. Resetting
    // the id to -1 also closes Next on card 1 until a new organization is picked.
    FOrganization = tyOrganization();
    FOrganization.id = -1;
    FDb.clear();
    FSap.clear();
    FNbSelectedDb = 0;
    FNbSelectedSAP = 0;
    {
        // The lists are emptied together with FDb and FSap, since item i of a list stands for
        // entry i of its vector.
        QSignalBlocker lDb(ui->clbDatabase), lSap(ui->clbSap);
        ui->clbDatabase->clear();
        ui->clbSap->clear();
    }
    // FDb and FSap are empty here, so these two calls just remove the rows of both grids.
    Fill_asgDatabase();
    Fill_asgSap();
    FOrganizations = TessaroITSM->ListOrganizations();
    FillCombo_cbOrganization();
    // Gives a workbook for the new instance without any database or SAP rows, so the preview does
    // not show the former one's.
    UpdExcel();
    SetNavBtnState();
}

void TfrmWizGetMoreInfos::FillCombo_cbOrganization()
{
    // Without the block, adding the first name would make it current and start the downloads of
    // cbOrganizationChange for an organization nobody chose.
    QSignalBlocker lBlock(ui->cbOrganization);
    ui->cbOrganization->clear();
    for (const tyOrganization &o : FOrganizations)
        if (o.ticketingModuleEnabled && o.monitoringAndInfrastructureModuleEnabled)
            ui->cbOrganization->addItem(o.name);
    // Leaves no organization selected, so the first pick by the user is a change of index and is
    // signalled, even when it is the first entry.
    ui->cbOrganization->setCurrentIndex(-1);
}

// ---- B, C: organisation and candidates ------------------------------------------

void TfrmWizGetMoreInfos::cbOrganizationChange()
{
    // The text is empty when nothing is selected; the organization loaded before is then kept.
    const QString lName = ui->cbOrganization->currentText();
    if (lName.isEmpty())
        return;
    for (const tyOrganization &o : FOrganizations)
        if (o.name == lName) {
            // The name leads back to the full record, whose id serves the requests below and whose
            // name serves the candidate queries.
            FOrganization = o;
            break;
        }
    // Drops the account lists remembered by GetPwrdList, so that they are requested again for this
    // organization.
    FAdmUsers.clear();
    FNbSelectedDb = 0;
    FNbSelectedSAP = 0;
    SetNavBtnState();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back however the method is left, an exception from a request
    // included.
    const auto lRestore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TTessaroITSM &dm = *TessaroITSM;
    // Only a list fetched whole replaces the stored one: a failed call is not an empty organisation.
    const auto lKept = [&dm](const char *pKind) {
        // Reads the outcome of the latest call, so lKept must be asked straight after each list
        // request and before the next one. True means that the stored rows stay and the save is
        // skipped.
        if (dm.LastCallOk())
            return false;
        SendDebugWarning(QStringLiteral("%1 of the organization not saved: a request failed, the stored rows are kept")
                             .arg(QLatin1String(pKind)));
        return true;
    };
    FSrvOrg = dm.ListServersFromOrganization(FOrganization.id);
    if (!lKept("Servers"))
        dm.Db_SaveEquipments(FSrvOrg, nullptr, true);
    FDtbOrg = dm.ListDatabasesFromOrganization(FOrganization.id, 1);
    if (!lKept("Database servers"))
        dm.Db_SaveDatabases(FDtbOrg, nullptr, true);
    FSapOrg = dm.ListSapSystemsFromOrganization(FOrganization.id, 1);
    if (!lKept("SAP systems"))
        dm.Db_SaveSAPSystems(FSapOrg, nullptr, true);
    dm.Db_CleanTables();
    // The order matters: both fills query the local tables and look each row up in FSrvOrg,
    // FDtbOrg and FSapOrg, so these come first; the grids and the workbook then read the FDb and
    // FSap made here.
    FillCombo_clbDatabase();
    FillCombo_clbSap();
    Fill_asgDatabase();
    Fill_asgSap();
    UpdExcel();
}

// Linear search by id, nullptr when absent. The pointer leads into FDtbOrg and lasts only until
// that list is replaced, so the caller copies the record at once.
const tyDatabase *TfrmWizGetMoreInfos::FastGetDTB(int pId) const
{
    for (const tyDatabase &d : FDtbOrg)
        if (d.id == pId)
            return &d;
    return nullptr;
}

// Same contract as FastGetDTB: the result points into FSrvOrg, or is nullptr.
const tyServer *TfrmWizGetMoreInfos::FastGetSRV(int pId) const
{
    for (const tyServer &s : FSrvOrg)
        if (s.id == pId)
            return &s;
    return nullptr;
}

// Same contract as FastGetDTB: the result points into FSapOrg, or is nullptr.
const tySAPSystem *TfrmWizGetMoreInfos::FastGetSAP(int pId) const
{
    for (const tySAPSystem &s : FSapOrg)
        if (s.id == pId)
            return &s;
    return nullptr;
}

// Rebuilds the check list and FDb in one pass. An entry is added to both or to neither, which
// keeps the positions equal for UpdDbList.
void TfrmWizGetMoreInfos::FillCombo_clbDatabase()
{
    QSignalBlocker lBlock(ui->clbDatabase);
    ui->clbDatabase->clear();
    FDb.clear();
    auto q = TessaroITSM->DB_CreateQuery();
    // The conditions on E in the WHERE clause reject rows without a matching server, in spite of
    // the LEFT JOIN. A server whose environment is unknown still passes, with an empty Env.
    q->SetSQL(QStringList{
        QStringLiteral("  SELECT V.Name AS \"Env\", I.id AS \"dbId\", I.UUID, I.Description, E.Name, E.id AS "
                       "\"srvId\", E.uuid"),
        QStringLiteral("  FROM DB_Instances I"),
        QStringLiteral("  LEFT JOIN Equipment E ON E.id = I.equipment_id AND E.organization_name = "
                       "I.organization_name"),
        QStringLiteral("  LEFT JOIN Environment V ON V.Name = E.environment_name"),
        QStringLiteral("  WHERE I.dbDriver = 'hana'"),
        QStringLiteral("  AND E.organization_name = :organization_name"),
        QStringLiteral("  AND E.status_reference = 'Live'"),
        QStringLiteral("  ORDER BY V.Id, E.Name, I.Description"),
    }
                  .join(QLatin1Char('\n')));
    q->BindText("organization_name", FOrganization.name);
    q->Open();
    while (q->Next()) {
        const tyDatabase *lDb = FastGetDTB(q->Value("dbId").toInt());
        const tyServer *lSrv = FastGetSRV(q->Value("srvId").toInt());
        // A stored row that did not come from this download has nothing to offer.
        if (!lDb || !lSrv)
            continue;
        tyWizDB w;
        // Whole records are copied, so the entry stays valid when the downloaded lists are
        // replaced.
        w.DB = *lDb;
        w.SRV_DB = *lSrv;
        w.SIDADM = NoAccount();
        FDb.append(w);
        // The environment's name is selected as Env, which leaves Name for the server. A line
        // reads environment / server / description.
        CheckListAdd(ui->clbDatabase, q->Value("Env").toString() + QStringLiteral("  /  ") +
                                          q->Value("Name").toString() + QStringLiteral("  /  ") +
                                          q->Value("Description").toString());
    }
    q->Close();
}

// The SAP counterpart of FillCombo_clbDatabase, with the same rule: item i of clbSap is FSap[i].
void TfrmWizGetMoreInfos::FillCombo_clbSap()
{
    QSignalBlocker lBlock(ui->clbSap);
    ui->clbSap->clear();
    FSap.clear();
    auto q = TessaroITSM->DB_CreateQuery();
    // COALESCE takes the ABAP central service and falls back to the JAVA one when the first is
    // null, so a DUAL system with both is listed under its ABAP name. Systems of other stack types
    // are not offered.
    q->SetSQL(QStringList{
        QStringLiteral("  SELECT"),
        QStringLiteral("    S.id,"),
        QStringLiteral("    V.Name,"),
        QStringLiteral("    COALESCE(S.abapCentralService_name, S.javaCentralService_name) AS centralService_name,"),
        QStringLiteral("    S.stackType,"),
        QStringLiteral("    S.description"),
        QStringLiteral("  FROM SAP_Systems S"),
        QStringLiteral("  LEFT JOIN Environment V ON V.Name = S.environment_name"),
        QStringLiteral("  WHERE organization_name = :organization_name"),
        QStringLiteral("  AND stackType IN ('ABAP', 'DUAL', 'JAVA')"),
        QStringLiteral("  ORDER BY V.Id, S.description"),
    }
                  .join(QLatin1Char('\n')));
    q->BindText("organization_name", FOrganization.name);
    q->Open();
    while (q->Next()) {
        const tySAPSystem *lSap = FastGetSAP(q->Value("id").toInt());
        // Skipping before both the append and the list entry keeps the two in step.
        if (!lSap)
            continue;
        tyWizSAP w;
        w.SAP = *lSap;
        w.ABAP_SIDADM = NoAccount();
        w.JAVA_SIDADM = NoAccount();
        FSap.append(w);
        CheckListAdd(ui->clbSap, q->Value("Name").toString() + QStringLiteral("  /  ") +
                                     q->Value("centralService_name").toString() + QStringLiteral("  /  ") +
                                     q->Value("stackType").toString() + QStringLiteral("  /  ") +
                                     q->Value("description").toString());
    }
    q->Close();
}

// ---- D, E: selection and account lists ---------------------------------------

void TfrmWizGetMoreInfos::bbtDbClick()
{
    {
        // Marking 40 items would otherwise run UpdDbList up to 40 times, each time with a new grid
        // and workbook; blocked, it runs once below.
        QSignalBlocker lBlock(ui->clbDatabase);
        // sender() is the button that was clicked, so this method works only when a signal calls
        // it. The button's tag tells CheckListMarkAll what to do.
        CheckListMarkAll(ui->clbDatabase, sender()->property("tag").toInt());
    }
    UpdDbList();
}

// Same pattern as bbtDbClick: mark with the signals blocked, then update once.
void TfrmWizGetMoreInfos::bbtSapClick()
{
    {
        QSignalBlocker lBlock(ui->clbSap);
        CheckListMarkAll(ui->clbSap, sender()->property("tag").toInt());
    }
    UpdSapList();
}

// Carries the ticks over to FDb, counts them again from zero and gets the account list of each
// ticked entry before the grid and the workbook are redrawn.
void TfrmWizGetMoreInfos::UpdDbList()
{
    FNbSelectedDb = 0;
    for (int i = 0; i < FDb.size() && i < ui->clbDatabase->count(); ++i) {
        FDb[i].Selected = ui->clbDatabase->item(i)->checkState() == Qt::Checked;
        // An unticked entry keeps its account and its list, so ticking it again brings the earlier
        // choice back.
        if (!FDb[i].Selected)
            continue;
        ++FNbSelectedDb;
        // Accounts are looked up by the server, not by the database: two databases on one server
        // share a single remembered answer.
        FDb[i].PwrdList = GetPwrdList(FDb[i].SRV_DB.uuid, kSearchAdm);
    }
    Fill_asgDatabase();
    UpdExcel();
}

// Like UpdDbList, but with two account lists for each system, one for each central service.
void TfrmWizGetMoreInfos::UpdSapList()
{
    FNbSelectedSAP = 0;
    for (int i = 0; i < FSap.size() && i < ui->clbSap->count(); ++i) {
        FSap[i].Selected = ui->clbSap->item(i)->checkState() == Qt::Checked;
        if (!FSap[i].Selected)
            continue;
        ++FNbSelectedSAP;
        // Both lists are asked for whatever the stack type; Fill_asgSap decides which of them gets
        // a combo box.
        FSap[i].PwrdList_ABAP =
            GetPwrdList(QStringLiteral("SRV-%1").arg(FSap[i].SAP.abapCentralService.id), kSearchAdm);
        FSap[i].PwrdList_JAVA =
            GetPwrdList(QStringLiteral("SRV-%1").arg(FSap[i].SAP.javaCentralService.id), kSearchAdm);
    }
    Fill_asgSap();
    UpdExcel();
}

tySecuredDatas TfrmWizGetMoreInfos::GetPwrdList(const QString &pUuid, const QString &pSearch)
{
    // SplitUuid: the kind before the first "-", the id after it.
    const qsizetype lDash = pUuid.indexOf(QLatin1Char('-'));
    // "SRV-42" gives the prefix "SRV" and the id 42, "42" alone gives an empty prefix and 42, and
    // "SRV-x" fails to convert and ends as -1.
    const QString lPrefix = lDash < 0 ? QString() : pUuid.left(lDash);
    bool lOk = false;
    int lId = (lDash < 0 ? pUuid : pUuid.mid(lDash + 1)).toInt(&lOk);
    if (!lOk)
        lId = -1;
    // A SAP system without central-services server: nothing to ask.
    if (lId <= 0)
        return {};
    // An answer already held for the same uuid and search text is returned without a request. This
    // matters because each change of a tick asks again for all the ticked entries.
    for (qsizetype i = FAdmUsers.size() - 1; i >= 0; --i)
        if (FAdmUsers[i].UUID == pUuid && FAdmUsers[i].SearchString == pSearch)
            return FAdmUsers[i].PwrdList;
    tyAdmUser lEntry;
    lEntry.UUID = pUuid;
    lEntry.SearchString = pSearch;
    lEntry.PwrdList = TessaroITSM->ListSecDataFromSomething(lPrefix, lId, pSearch, 1);
    FAdmUsers.append(lEntry);
    return lEntry.PwrdList;
}

// ---- F: account grids ---------------------------------------------------------

void TfrmWizGetMoreInfos::Fill_asgDatabase()
{
    QTableWidget *g = ui->asgDatabase;
    // Removes the rows with their items and combo boxes; the choices themselves live in FDb and
    // are shown again from there.
    g->setRowCount(0);
    for (const tyWizDB &w : FDb) {
        if (!w.Selected)
            continue;
        const int r = g->rowCount();
        g->insertRow(r);
        // The combo box handler finds its entry by this key and not by row number, because rows
        // shift whenever a tick changes.
        const QString lUuid = QStringLiteral("DTB-%1").arg(w.DB.id);
        g->setItem(r, 0, Fixed(lUuid));
        g->setItem(r, 1, Fixed(w.DB.description));
        g->setItem(r, 2, Fixed(QStringLiteral("SRV-%1").arg(w.SRV_DB.id)));
        g->setItem(r, 3, Fixed(w.SRV_DB.name));
        g->setItem(r, 4, Fixed(w.SRV_DB.description));
        g->setItem(r, 5, new QTableWidgetItem(w.SIDADM.username));
        QComboBox *c = AccountCombo(w.PwrdList, w.SIDADM.username);
        c->setObjectName(QStringLiteral("SIDADM_") + lUuid);
        // textActivated comes only from a choice made by the user, so presetting a combo box in
        // code does not call the handler.
        ZdkConnect(c, &QComboBox::textActivated, this,
                   [this, lUuid](const QString &pText) { asgDatabaseComboObjectChange(lUuid, pText); });
        g->setCellWidget(r, 5, c);
    }
    g->resizeColumnsToContents();
    // Five pixels more than the contents need, so that the text does not touch the cell border.
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnWidth(c, g->columnWidth(c) + 5);
}

void TfrmWizGetMoreInfos::asgDatabaseComboObjectChange(const QString &pDbUuid, const QString &pText)
{
    for (tyWizDB &w : FDb) {
        if (QStringLiteral("DTB-%1").arg(w.DB.id) != pDbUuid)
            continue;
        // The empty entry clears the account to id -1; another name is resolved in the list that
        // filled the combo box.
        w.SIDADM = pText.isEmpty() ? NoAccount() : AccountNamed(w.PwrdList, pText);
        break;
    }
    // Only the workbook is rebuilt. Refilling the grid here would remove the combo box whose
    // signal is being handled.
    UpdExcel();
}

void TfrmWizGetMoreInfos::Fill_asgSap()
{
    QTableWidget *g = ui->asgSap;
    g->setRowCount(0);
    for (const tyWizSAP &w : FSap) {
        if (!w.Selected)
            continue;
        const int r = g->rowCount();
        g->insertRow(r);
        const QString lUuid = SapUuid(w.SAP);
        g->setItem(r, 0, Fixed(lUuid));
        g->setItem(r, 1, Fixed(w.SAP.description));
        g->setItem(r, 2, new QTableWidgetItem(w.ABAP_SIDADM.username));
        g->setItem(r, 3, new QTableWidgetItem(w.JAVA_SIDADM.username));
        // An ABAP stack has no JAVA account to choose, and the other way round.
        const auto Choice = [&](bool pJava, const tySecuredDatas &pList, const tySecuredData &pChosen) {
            // A DUAL system passes this test on both calls and gets two combo boxes. For the side
            // that returns here, the plain item set above remains.
            if (w.SAP.stackType == (pJava ? QLatin1String("ABAP") : QLatin1String("JAVA")))
                return;
            QComboBox *c = AccountCombo(pList, pChosen.username);
            c->setObjectName((pJava ? QStringLiteral("JAVA_") : QStringLiteral("ABAP_")) + lUuid);
            // The key and the side are captured by value, because the handler runs long after this
            // method has ended.
            ZdkConnect(c, &QComboBox::textActivated, this,
                       [this, lUuid, pJava](const QString &pText) { asgSapComboObjectChange(lUuid, pJava, pText); });
            g->setCellWidget(r, pJava ? 3 : 2, c);
        };
        Choice(false, w.PwrdList_ABAP, w.ABAP_SIDADM);
        Choice(true, w.PwrdList_JAVA, w.JAVA_SIDADM);
    }
}

void TfrmWizGetMoreInfos::asgSapComboObjectChange(const QString &pSapUuid, bool pJava, const QString &pText)
{
    for (tyWizSAP &w : FSap) {
        if (SapUuid(w.SAP) != pSapUuid)
            continue;
        // A reference to the chosen side, so that one assignment below serves both; the account
        // list must be taken from the same side.
        tySecuredData &lTarget = pJava ? w.JAVA_SIDADM : w.ABAP_SIDADM;
        lTarget = pText.isEmpty() ? NoAccount() : AccountNamed(pJava ? w.PwrdList_JAVA : w.PwrdList_ABAP, pText);
        break;
    }
    UpdExcel();
}

// ---- G: the workbook --------------------------------------------------------------

void TfrmWizGetMoreInfos::UpdExcel()
{
    // The rows are collected afresh on each call, in list order. A selected entry without an
    // account still gets its row, with account id -1.
    tyCollectorRows lDbs, lSaps;
    for (const tyWizDB &w : FDb)
        if (w.Selected)
            lDbs.append(tyCollectorRow::Database(w.DB.id, w.SIDADM.id));
    for (const tyWizSAP &w : FSap)
        if (w.Selected)
            lSaps.append(tyCollectorRow::Sap(SapUuid(w.SAP), w.ABAP_SIDADM.id, w.JAVA_SIDADM.id));
    CollectorWorkbook_Build(*FBook, TessaroITSM->Instance(), lDbs, lSaps, FPassphrase);
    {
        // Removing and adding tabs changes the current tab, which would call ShowSheet again and
        // again. Blocked, the preview is set once, by hand, below.
        QSignalBlocker lBlock(ui->tbMoreInfos);
        while (ui->tbMoreInfos->count() > 0)
            ui->tbMoreInfos->removeTab(0);
        // Tab i is added for sheet i, which lets ShowSheet use the tab index as the sheet index.
        for (int i = 0; i < FBook->sheetCount(); ++i)
            ui->tbMoreInfos->addTab(FBook->sheetName(i));
        ui->tbMoreInfos->setCurrentIndex(1);
    }
    ShowSheet(1);
    ui->bbtSave->setEnabled(true);
}

void TfrmWizGetMoreInfos::ShowSheet(int pIndex)
{
    // Also takes in the -1 that a tab bar reports when it has no current tab.
    if (pIndex < 0 || pIndex >= FBook->sheetCount())
        return;
    FBook->setActiveSheet(pIndex);
    ui->agwMoreInfos->SetSheet(FBook->sheet(pIndex));
}

// ---- H: navigation ------------------------------------------------------------------

void TfrmWizGetMoreInfos::bbtNavClick()
{
    // The tag of the clicked button is the step, so moving both ways needs only this one slot.
    const int lStep = sender()->property("tag").toInt();
    int lCard = Card() + lStep;
    // The account cards are skipped, both ways, when nothing of their kind is selected.
    if ((lCard == kCardDbAccounts && FNbSelectedDb == 0) || (lCard == kCardSapAccounts && FNbSelectedSAP == 0))
        lCard += lStep;
    // With a step of 1 from card 2 and no database selected, 3 becomes 4; with -1 from card 4 it
    // becomes 2. The clamp keeps the result between 0 and 6.
    ui->cpWizard->setCurrentIndex(std::clamp(lCard, 0, kLastCard));
    SetNavBtnState();
}

// Must be called whenever the card, the instance or the organization changes, since the buttons'
// state is worked out here and nowhere else.
void TfrmWizGetMoreInfos::SetNavBtnState()
{
    const int lCard = Card();
    ui->bbtPrev->setEnabled(lCard > 0);
    bool lNext = lCard < kLastCard;
    // Card 1 can be left forwards only with an instance selected and an organization loaded.
    if (lCard == 1)
        lNext = ui->cbInstance->currentIndex() >= 0 && FOrganization.id != -1;
    ui->bbtNext->setEnabled(lNext);
}

// ---- I: saving ------------------------------------------------------------------------

void TfrmWizGetMoreInfos::bbtSaveClick()
{
    const QString lPath = SaveDialogExecute(this, FDocsPath, CollectorWorkbook_FileName(FOrganization.name),
                                            QStringLiteral("Excel file (*.xlsx)|*.xlsx"));
    // An empty path ends the save before anything is written.
    if (lPath.isEmpty())
        return;
    // Written beside the old file and renamed over it: a failure leaves the old one whole.
    // The settings sheet holds the instance's credentials, enciphered: for the owner only,
    // from the moment the file exists.
    TXlsxWriteOptions lOptions;
    lOptions.OwnerOnly = true;
    try {
        XlsxWriteWorkbook(*FBook, lPath, lOptions);
    } catch (const EFileError &) {
        MessageDlg(QStringLiteral("The \"") + lPath +
                       QStringLiteral("\" file is in use and cannot be replaced by the new version"),
                   mtError, QMessageBox::Ok, this);
        // After a failure the wizard stays open with its workbook intact, so the user can save
        // again or under another name.
        return;
    }
    if (MessageDlg(QStringLiteral("Open the file in Excel ?"), mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                   this) == QMessageBox::Yes)
        OpenDocument(lPath);
}

void ExecuteWizardGetMoreInfos(const tyTessaroItsmInstances &pInstances, const QString &pCurrent,
                               const QString &pDocsPath, const QByteArray &pPassphrase)
{
    TfrmWizGetMoreInfos lForm(pInstances, pCurrent, pDocsPath, pPassphrase, QApplication::activeWindow());
    // Runs before exec, so the lists are filled when the window appears. The form lives on the
    // stack and is gone when this function returns.
    lForm.Start();
    lForm.exec();
}
