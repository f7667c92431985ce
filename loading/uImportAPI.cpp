/*
 * Runs a dialog that downloads ticked kinds of records for ticked organisations and saves them to
 * the local store, logging each step. Prepare must run before the dialog is shown: it loads
 * FOrganizations, fills both lists and sets the state of the import button. An import then fetches
 * the kinds that don't depend on an organisation, walks the ticked organisations through
 * DownloadOrganization, and ends with the remaining global kinds and a table clean-up. Every fetch
 * is followed at once by LastCallOk, and CallsOk decides from it whether the save may run. List
 * items are tied to kinds and organisations by their text, not by their row.
 */
#include "loading/uImportAPI.h"

#include "app/ZdkSlot.h"
#include "app/uLoading.h"
#include "core/dTessaroITSM.h"
#include "loading/uCheckList.h"
#include "platform/Progress.h"
#include "ui_uImportAPI.h"

#include <QApplication>
#include <QDateTime>
#include <QListWidget>
#include <QLocale>

namespace {

// Kind numbers of the list (1-based, as in the kinds table).
enum : int {
    // Kind k has its text at index k - 1 of KindTexts, so a number and the position of its text
    // must change together.
    kOrganizations = 1,
    kOrganizationDetails = 2,
    kDepartments = 3,
    kEndUsers = 4,
    kTeams = 5,
    kTeamOrganizations = 6,
    kOperators = 7,
    kOpenTickets = 8,
    kMaintenanceWindows = 9,
    kServers = 10,
    kStorages = 11,
    kNetworks = 12,
    kDatabases = 13,
    kSapSystems = 14,
    kHcis = 15,
    kOthers = 16,
    // The nine object kinds run from 17 to 25, one for each entry of kObjectModules, which is why
    // kParameters comes next at 26.
    kFirstObjects = 17,
    kParameters = 26,
};

// Entry m belongs to kind kFirstObjects + m, so the order must follow the "Non-API objects" texts:
// entry 2, INFRASTRUCTURE, is kind 19.
const char *const kObjectModules[] = {"ADMIN", "CORE",      "INFRASTRUCTURE", "MONITORING", "PASSWORDS",
                                      "TASKS", "TICKETING", "REPORTS",        "DOCUMENTS"};

// The class library's default date-time text: short date, a blank, long time (no zone).
QString LogStamp()
{
    const QLocale lLocale;
    const QDateTime lNow = QDateTime::currentDateTime();
    // Qt's long time format can carry the zone as "t". Taking it out of "HH:mm:ss t" leaves a
    // trailing blank, which trimmed() removes below.
    QString lTimeFormat = lLocale.timeFormat(QLocale::LongFormat);
    lTimeFormat.remove(QLatin1Char('t'));
    return lLocale.toString(lNow.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           lLocale.toString(lNow.time(), lTimeFormat.trimmed());
}

} // namespace

TfrmImportAPI::TfrmImportAPI(QWidget *pParent) : QDialog(pParent), ui(std::make_unique<Ui::TfrmImportAPI>())
{
    // This has to come first, because it creates the widgets that the progress bar wrapper and all
    // the connections below use.
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ui->ProgressBar->setVisible(false);
    FBar = std::make_unique<TLoadingBar>(ui->ProgressBar);
    // The three buttons share one slot, which tells them apart by the "tag" property of the
    // sender.
    for (QPushButton *b : {ui->bbtOrganizations_All, ui->bbtOrganizations_Invert, ui->bbtOrganizations_None})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmImportAPI::bbtOrganizationsClick);
    for (QPushButton *b : {ui->bbtApi_All, ui->bbtApi_Invert, ui->bbtApi_None})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmImportAPI::bbtApiClick);
    // The three group buttons cover the ranges 1 to 7, 10 to 16 and 17 to 26. Open tickets (8) and
    // maintenance windows (9) belong to none of them.
    ZdkConnect(ui->bbtAdmin, &QPushButton::clicked, this, [this] { CheckKinds(kOrganizations, kOperators); });
    ZdkConnect(ui->bbtInfra, &QPushButton::clicked, this, [this] { CheckKinds(kServers, kOthers); });
    ZdkConnect(ui->bbtCore, &QPushButton::clicked, this, [this] { CheckKinds(kFirstObjects, kParameters); });
    ZdkConnect(ui->bbtFavorites_Get, &QPushButton::clicked, this, &TfrmImportAPI::bbtFavorites_GetClick);
    ZdkConnect(ui->bbtFavorites_Save, &QPushButton::clicked, this, &TfrmImportAPI::bbtFavorites_SaveClick);
    ZdkConnect(ui->bbtImport, &QPushButton::clicked, this, &TfrmImportAPI::bbtImportClick);
    ZdkConnect(ui->bbtExit, &QPushButton::clicked, this, &QDialog::reject);
    // A check mark toggled by the user (itemChanged also fires while filling: harmless).
    ZdkConnect(ui->chklbxOrganizations, &QListWidget::itemChanged, this, &TfrmImportAPI::ActiveImport);
    ZdkConnect(ui->chklbxApi, &QListWidget::itemChanged, this, &TfrmImportAPI::ActiveImport);
}

// Defaulted here and not in the header, because the unique_ptr members need the complete types of
// the form and the bar to delete them, and the header only declares these.
TfrmImportAPI::~TfrmImportAPI() = default;

// The texts are both what the user sees and the key by which CheckKinds and Checked find an item,
// so they must stay distinct.
const QStringList &TfrmImportAPI::KindTexts()
{
    static const QStringList lTexts = {
        QStringLiteral("Administration > Organizations"),
        QStringLiteral("Administration > Relationships between organizations and teams"),
        QStringLiteral("Administration > Departments"),
        QStringLiteral("Administration > End-Users"),
        QStringLiteral("Administration > Teams"),
        QStringLiteral("Administration > Relationships between teams and organizations"),
        QStringLiteral("Administration > Operators"),
        QStringLiteral("Tickets > All tickets > Open"),
        QStringLiteral("Monitoring > Exceptional Maintenance windows"),
        QStringLiteral("Infrastructure > Inventory > Server"),
        QStringLiteral("Infrastructure > Inventory > Storage"),
        QStringLiteral("Infrastructure > Inventory > Network"),
        QStringLiteral("Infrastructure > Inventory > Database"),
        QStringLiteral("Infrastructure > Inventory > SAP Solution"),
        QStringLiteral("Infrastructure > Inventory > HCI platform"),
        QStringLiteral("Infrastructure > Inventory > Other"),
        QStringLiteral("Non-API objects (ADMIN)"),
        QStringLiteral("Non-API objects (CORE)"),
        QStringLiteral("Non-API objects (INFRASTRUCTURE)"),
        QStringLiteral("Non-API objects (MONITORING)"),
        QStringLiteral("Non-API objects (PASSWORDS)"),
        QStringLiteral("Non-API objects (TASKS)"),
        QStringLiteral("Non-API objects (TICKETING)"),
        QStringLiteral("Non-API objects (REPORTS)"),
        QStringLiteral("Non-API objects (DOCUMENTS)"),
        QStringLiteral("Configuration parameters"),
    };
    return lTexts;
}

// The fixed parts take 19 characters, so a name of 3 gives 22 and gets 78 more stars. A name
// longer than 81 characters makes the banner exceed 100, as nothing is cut off.
QString TfrmImportAPI::Banner(const QString &pName)
{
    QString lBanner = QStringLiteral("Organization: ") + pName + QStringLiteral(" ****");
    if (lBanner.size() < 100)
        lBanner += QString(100 - lBanner.size(), QLatin1Char('*'));
    return lBanner;
}

// The list fetched here stays in FOrganizations for the life of the dialog; saving favourites and
// the import look up their records in it.
void TfrmImportAPI::Prepare()
{
    FOrganizations = TessaroITSM->ListOrganizations();
    FillListOrganizations();
    FillListAPI();
    ui->pcImportAPI->setCurrentWidget(ui->tshOrganizations);
    // Needed explicitly, since both fills block the signals that would otherwise update the
    // button.
    ActiveImport();
}

void TfrmImportAPI::FillListOrganizations()
{
    QSignalBlocker lBlock(ui->chklbxOrganizations);
    // Sorting stays off while items are added and is done once at the end. Afterwards a row no
    // longer matches an index of FOrganizations, so lookups go by name.
    ui->chklbxOrganizations->setSortingEnabled(false);
    ui->chklbxOrganizations->clear();
    for (const tyOrganization &o : FOrganizations)
        CheckListAdd(ui->chklbxOrganizations, o.name);
    ui->chklbxOrganizations->setSortingEnabled(true);
    ui->chklbxOrganizations->sortItems();
}

// Rebuilding the list drops the ticks set before.
void TfrmImportAPI::FillListAPI()
{
    QSignalBlocker lBlock(ui->chklbxApi);
    ui->chklbxApi->clear();
    for (const QString &t : KindTexts())
        CheckListAdd(ui->chklbxApi, t);
}

// Both lists need a tick, even when the chosen kinds, such as departments, don't depend on an
// organisation.
void TfrmImportAPI::ActiveImport()
{
    ui->bbtImport->setEnabled(CheckListAnyChecked(ui->chklbxOrganizations) && CheckListAnyChecked(ui->chklbxApi));
}

// Brings the log page to the front and makes the new line the current row. An empty message still
// gives a row, holding just the time stamp.
void TfrmImportAPI::AddLog(const QString &pMessage)
{
    ui->pcImportAPI->setCurrentWidget(ui->tshImport);
    ui->lbxImport->addItem(LogStamp() + QStringLiteral("   ") + pMessage);
    ui->lbxImport->setCurrentRow(ui->lbxImport->count() - 1);
}

// Works only as a slot, because the mark to apply is read from sender(). Signals are blocked so
// that ActiveImport runs once at the end and not for each changed item.
void TfrmImportAPI::bbtOrganizationsClick()
{
    QSignalBlocker lBlock(ui->chklbxOrganizations);
    CheckListMarkAll(ui->chklbxOrganizations, sender()->property("tag").toInt());
    lBlock.unblock();
    ActiveImport();
}

void TfrmImportAPI::bbtApiClick()
{
    QSignalBlocker lBlock(ui->chklbxApi);
    CheckListMarkAll(ui->chklbxApi, sender()->property("tag").toInt());
    lBlock.unblock();
    ActiveImport();
}

// The group buttons only add marks.
void TfrmImportAPI::CheckKinds(int pFirst, int pLast)
{
    // Both bounds are inclusive kind numbers: 10 to 16 reads the texts at indexes 9 to 15.
    QSignalBlocker lBlock(ui->chklbxApi);
    for (int k = pFirst; k <= pLast; ++k) {
        const auto lFound = ui->chklbxApi->findItems(KindTexts()[k - 1], Qt::MatchExactly);
        for (QListWidgetItem *it : lFound)
            it->setCheckState(Qt::Checked);
    }
    lBlock.unblock();
    ActiveImport();
}

// With no stored favourites the present ticks are left alone. Favourites are matched by name, so
// one whose name is not in the list is passed over, and a name that occurs twice ticks both items.
void TfrmImportAPI::bbtFavorites_GetClick()
{
    const tyNames lFav = TessaroITSM->Favorites_Get();
    if (lFav.isEmpty())
        return;
    QSignalBlocker lBlock(ui->chklbxOrganizations);
    CheckListMarkAll(ui->chklbxOrganizations, -1);
    for (const tyName &f : lFav)
        for (QListWidgetItem *it : ui->chklbxOrganizations->findItems(f.name, Qt::MatchExactly))
            it->setCheckState(Qt::Checked);
    lBlock.unblock();
    ActiveImport();
}

// Passes on the ticked organisations as they are now; with no tick that is an empty list.
void TfrmImportAPI::bbtFavorites_SaveClick()
{
    tyNames lFav;
    for (int i = 0; i < ui->chklbxOrganizations->count(); ++i) {
        const QListWidgetItem *it = ui->chklbxOrganizations->item(i);
        if (it->checkState() != Qt::Checked)
            continue;
        tyName n;
        n.name = it->text();
        // The id stays -1 only if no record of FOrganizations has this name.
        n.id = -1;
        // The last record of that name, when names repeat.
        for (const tyOrganization &o : FOrganizations)
            if (o.name == n.name)
                n.id = o.id;
        lFav.append(n);
    }
    TessaroITSM->Favorites_Save(lFav);
}

// Expects a kind number from 1 to 26, as it indexes KindTexts directly. It reads the list at the
// moment of the call, so no snapshot of the ticks is taken when an import starts.
bool TfrmImportAPI::Checked(int pItem) const
{
    const auto lFound = ui->chklbxApi->findItems(KindTexts()[pItem - 1], Qt::MatchExactly);
    for (const QListWidgetItem *it : lFound)
        if (it->checkState() == Qt::Checked)
            return true;
    return false;
}

bool TfrmImportAPI::CallsOk(bool pOk, const QString &pIndent)
{
    // An empty answer of a failed call is no reason to empty the stored rows.
    if (!pOk)
        AddLog(pIndent + QStringLiteral("-> The call failed: nothing saved, the stored rows are kept"));
    return pOk;
}

void TfrmImportAPI::bbtImportClick()
{
    // RunImport calls PumpEvents between requests, so a second click could arrive during a run; it
    // is dropped here.
    if (FRunning)
        return;
    FRunning = true;
    // The destructor clears FRunning on every way out, an exception included. Otherwise the button
    // would do nothing more until the dialog is reopened.
    struct tyEnd
    {
        bool &Flag;
        ~tyEnd() { Flag = false; }
    } lEnd{FRunning};
    RunImport();
}

void TfrmImportAPI::RunImport()
{
    TTessaroITSM &dm = *TessaroITSM;
    IProgressBar *lBar = FBar.get();
    const auto N = [](qsizetype pCount) { return QString::number(pCount); };

    ui->pcImportAPI->setCurrentWidget(ui->tshImport);
    ui->lbxImport->clear();
    AddLog(QString());
    AddLog(QStringLiteral("BEGIN"));
    AddLog(QString());

    if (Checked(kOrganizations)) {
        AddLog(QStringLiteral("ListOrganizations"));
        // A local list: the loop over the ticked organisations further down still uses
        // FOrganizations as loaded by Prepare.
        tyOrganizations lOrgs = dm.ListOrganizations();
        bool lOk = dm.LastCallOk();
        AddLog(QStringLiteral("-> ") + N(lOrgs.size()) + QStringLiteral(" Organizations"));
        AddLog(QStringLiteral("Get details of each Organization"));
        // The details kind has an effect only together with the organisations kind. Each list
        // record is replaced by its detailed one, and a single failed detail call keeps the whole
        // list from being saved.
        if (Checked(kOrganizationDetails)) {
            for (tyOrganization &o : lOrgs) {
                AddLog(QStringLiteral("  GetOrganizationByName(") + o.name + QLatin1Char(')'));
                o = dm.GetOrganizationByName(o.name);
                lOk = lOk && dm.LastCallOk();
                PumpEvents();
            }
        }
        if (CallsOk(lOk, QString())) {
            AddLog(QStringLiteral("Db_SaveOrganizations"));
            dm.Db_SaveOrganizations(lOrgs, lBar, true);
        }
    }

    // A kind fetched whole and saved once: its call, its count, then its save unless a call failed.
    const auto Kind = [&](const char *pCall, const char *pNoun, const char *pSave, bool pAlsoOk, auto pFetch,
                          auto pStore) {
        AddLog(QLatin1String(pCall));
        const auto lList = pFetch();
        // Must be read right after the fetch, before another service call can replace the result.
        const bool lOk = dm.LastCallOk();
        AddLog(QStringLiteral("-> ") + N(lList.size()) + QLatin1String(pNoun));
        if (CallsOk(lOk && pAlsoOk, QString())) {
            AddLog(QLatin1String(pSave));
            pStore(lList);
        }
        // Reports this fetch alone, without pAlsoOk, so that a caller can pass it on as the
        // condition of a later kind, as the operators do for the teams.
        return lOk;
    };

    tyOperators lOperators;
    bool lOperatorsOk = true;
    // Comes before the teams because their save also takes the operators; the fetch lambda stores
    // the list in lOperators on the way.
    if (Checked(kOperators))
        lOperatorsOk = Kind(
            "ListOperators", " Operators", "Db_SaveOperators", true, [&] { return lOperators = dm.ListOperators(1); },
            [&](const tyOperators &pList) { dm.Db_SaveOperators(pList, lBar, true); });
    // The memberships are saved from the operators: a failed operator list would lose them.
    if (Checked(kTeams))
        Kind(
            "ListTeams", " Teams", "Db_SaveTeams", lOperatorsOk,
            [&] { return dm.ListTeams(-1, Checked(kTeamOrganizations)); },
            [&](const tyTeams &pList) { dm.Db_SaveTeams(pList, lOperators, lBar, true); });
    if (Checked(kDepartments))
        Kind(
            "ListDepartments", " Departments", "DB_SaveDepartments", true, [&] { return dm.ListDepartments(); },
            [&](const tyDepartments &pList) { dm.DB_SaveDepartments(pList, lBar, true); });
    if (Checked(kEndUsers))
        Kind(
            "ListEndUsers", " EndUsers", "DB_SaveEndUsers", true, [&] { return dm.ListEndUsers(1); },
            [&](const tyEndUsers &pList) { dm.DB_SaveEndUsers(pList, lBar, true); });

    // Tickets are gathered over all ticked organisations and saved once after the loop.
    // Organisations with 4, 0 and 7 tickets give one save of 11; if any of the three calls fails,
    // none are saved.
    tyTickets lTickets;
    bool lTicketsOk = true;
    for (int i = 0; i < ui->chklbxOrganizations->count(); ++i) {
        const QListWidgetItem *it = ui->chklbxOrganizations->item(i);
        if (it->checkState() != Qt::Checked)
            continue;
        AddLog(Banner(it->text()));
        // Every record of that name, when names repeat.
        for (const tyOrganization &o : FOrganizations)
            if (o.name == it->text())
                DownloadOrganization(o, lTickets, lTicketsOk);
        PumpEvents();
    }

    if (Checked(kOpenTickets)) {
        // The stored open tickets become exactly those of this run's organisations.
        if (CallsOk(lTicketsOk, QString())) {
            AddLog(QStringLiteral("DB_SaveTickets"));
            dm.DB_SaveTickets(lTickets, lBar, true);
        }
    }

    if (Checked(kMaintenanceWindows))
        Kind(
            "ListExceptionalMaintenanceWindow", " ExceptionalMaintenanceWindows",
            "Db_SaveExceptionalMaintenanceWindows", true, [&] { return dm.ListExceptionalMaintenanceWindow(1); },
            [&](const tyExceptionalMaintenanceWindows &pList) { dm.Db_SaveExceptionalMaintenanceWindows(pList); });
    // The bound is the number of entries in kObjectModules: m = 3 tests kind 20 and requests
    // MONITORING.
    for (int m = 0; m < 9; ++m) {
        if (!Checked(kFirstObjects + m))
            continue;
        const QString lModule = QLatin1String(kObjectModules[m]);
        // Held in a named variable because Kind receives only a pointer to its characters, which
        // must stay valid during the call.
        const QByteArray lCall = "GetObjects(" + QByteArray(kObjectModules[m]) + ')';
        Kind(
            lCall.constData(), " Objects", "Db_SaveObjects", true, [&] { return dm.GetObjects(lModule, QString()); },
            [&](const tyObjects &pList) { dm.Db_SaveObjects(pList, lBar, true); });
    }
    if (Checked(kParameters))
        Kind(
            "GetConfigurationParameters", " ConfigurationParameters", "Db_SaveConfigurationParameters", true,
            [&] { return dm.GetConfigurationParameters(true); },
            [&](const tyConfigurationParameters &pList) { dm.Db_SaveConfigurationParameters(pList, lBar, true); });

    // Runs once after the last save, whatever was ticked and whether or not calls failed.
    dm.Db_CleanTables();
    AddLog(QString());
    AddLog(QStringLiteral("END"));
    AddLog(QString());
}

// Equipment, databases and SAP systems are saved here, organisation by organisation. Tickets are
// only added to the caller's list, and pTicketsOk carries their success across the calls.
void TfrmImportAPI::DownloadOrganization(const tyOrganization &pOrg, tyTickets &pTickets, bool &pTicketsOk)
{
    TTessaroITSM &dm = *TessaroITSM;
    IProgressBar *lBar = FBar.get();
    const QString lId = QString::number(pOrg.id);
    const auto Count = [this](qsizetype pCount, const char *pNoun) {
        AddLog(QStringLiteral("  -> ") + QString::number(pCount) + QLatin1String(pNoun));
    };
    const auto Call = [&](const char *pName) {
        AddLog(QStringLiteral("  ") + QLatin1String(pName) + u'(' + lId + u')');
    };

    if (Checked(kOpenTickets)) {
        Call("ListOpenTickets");
        const tyTickets lList = dm.ListOpenTickets(pOrg.id, QString(), 1);
        // Once false it stays false, so a later organisation's success can't hide an earlier
        // failure.
        pTicketsOk = pTicketsOk && dm.LastCallOk();
        Count(lList.size(), " Tickets");
        pTickets += lList;
    }
    // Stands after the tickets on purpose: an organisation without this module still delivers its
    // tickets but is asked for no inventory.
    if (!pOrg.monitoringAndInfrastructureModuleEnabled) {
        PumpEvents();
        return;
    }

    // The equipment kinds: fetched, counted and merged into the store alike.
    const auto Equipment = [&](int pItem, const char *pCall, const char *pNoun, auto pFetch) {
        // A failure here holds back only this kind for this organisation; the other kinds and
        // organisations go on.
        if (!Checked(pItem))
            return;
        Call(pCall);
        const auto lList = pFetch();
        const bool lOk = dm.LastCallOk();
        Count(lList.size(), pNoun);
        if (CallsOk(lOk, QStringLiteral("  "))) {
            AddLog(QStringLiteral("  Db_SaveEquipment"));
            // The last argument is false here and true in the saves of whole kinds. This list
            // holds one organisation's rows only, so it must be merged and not taken as the full
            // set.
            dm.Db_SaveEquipments(lList, lBar, false);
        }
    };
    // Database servers and SAP systems: each element completed by its detail call before the save.
    const auto Detailed = [&](int pItem, const char *pCall, const char *pNoun, const char *pDetails, const char *pGet,
                              const char *pSave, auto pFetch, auto pGetOne, auto pStore) {
        if (!Checked(pItem))
            return;
        Call(pCall);
        auto lList = pFetch();
        bool lOk = dm.LastCallOk();
        Count(lList.size(), pNoun);
        AddLog(QStringLiteral("  ") + QLatin1String(pDetails));
        // After a failed detail call the loop goes on, but nothing is saved, because that element
        // has already been overwritten with the failed call's answer. With 5 databases and a
        // failure on the third, all 5 are requested and none stored.
        for (auto &e : lList) {
            AddLog(QStringLiteral("    ") + QLatin1String(pGet) + u'(' + QString::number(e.id) + u')');
            e = pGetOne(e.id);
            lOk = lOk && dm.LastCallOk();
            PumpEvents();
        }
        if (CallsOk(lOk, QStringLiteral("  "))) {
            AddLog(QStringLiteral("  ") + QLatin1String(pSave));
            pStore(lList);
        }
    };

    Equipment(kServers, "ListServersFromOrganization", " Servers",
              [&] { return dm.ListServersFromOrganization(pOrg.id); });
    Equipment(kStorages, "ListStoragesFromOrganization", " Storages",
              [&] { return dm.ListStoragesFromOrganization(pOrg.id, 1); });
    Equipment(kNetworks, "ListNetworksFromOrganization", " Networks",
              [&] { return dm.ListNetworksFromOrganization(pOrg.id, 1); });
    Detailed(
        kDatabases, "ListDatabasesFromOrganization", " Databases", "Get details of each database", "GetDatabase",
        "Db_SaveDatabases", [&] { return dm.ListDatabasesFromOrganization(pOrg.id, 1); },
        [&](int pId) { return dm.GetDatabase(pId); },
        [&](const tyDatabases &pList) { dm.Db_SaveDatabases(pList, lBar, false); });
    Detailed(
        kSapSystems, "ListSapSystemsFromOrganization", " SAPSystems", "Get details of each SAP system", "GetSapSystem",
        "Db_SaveSAPSystems", [&] { return dm.ListSapSystemsFromOrganization(pOrg.id, 1); },
        [&](int pId) { return dm.GetSapSystem(pId); },
        [&](const tySAPSystems &pList) { dm.Db_SaveSAPSystems(pList, lBar, false); });
    Equipment(kHcis, "ListHciFromOrganization", " HCIs", [&] { return dm.ListHciFromOrganization(pOrg.id, 1); });
    Equipment(kOthers, "ListSpecificNodesFromOrganization", " SpecificNodes",
              [&] { return dm.ListSpecificNodesFromOrganization(pOrg.id, 1); });
    PumpEvents();
}

// Prepare fetches the organisations before exec, so the dialog opens with its lists filled. The
// form lives on the stack and is destroyed with its log on return.
void ImportAPI()
{
    TfrmImportAPI lForm(QApplication::activeWindow());
    lForm.Prepare();
    lForm.exec();
}
