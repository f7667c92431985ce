// The maintenance-window tab of the main window and its dialogs, driven
// offscreen against the fake service (its request log checked) and the small store.
#include "AppTestTools.h"
#include "FakeService.h"
#include "FakeWindows.h"
#include "MaintenanceFixture.h"
#include "MaintenanceGuiTools.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include "app/TCheckListEdit.h"
#include "app/TGridView.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/uTools.h"
#include "maintenance/uChooseChecks.h"
#include "maintenance/uChooseNodes.h"
#include "maintenance/uEndUserKey.h"
#include "maintenance/uExceptionalMaintenanceWindows.h"
#include "maintenance/uMain_MaintenanceWindows.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "maintenance/uWizMaintenanceWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>
#include <ctime>
#include <sys/stat.h>

using json = nlohmann::ordered_json;

namespace {
// The using-declarations make the two wait bounds reachable from the tests, so init() can set both
// to 0 before an export is requested. Without that, the answers 429 in refresh() would be followed
// by whatever waits the module has by default.
class TGuiModule : public TTestModule
{
public:
    using TTessaroITSM::FExportWaitMaxMs;
    using TTessaroITSM::FExportWaitMinMs;
};

// Builds one organisation as the service lists it. Ticketing is on unless a test says otherwise,
// because most tests turn only on the monitoring flag; addThroughWizard() passes false to get an
// organisation the wizard must leave out.
json Org(int pId, const char *pName, bool pMonitoring, bool pTicketing = true)
{
    return {{"id", pId},
            {"name", pName},
            {"ticketingModuleEnabled", pTicketing},
            {"monitoringAndInfrastructureModuleEnabled", pMonitoring}};
}

// Builds one window as the service lists it, in mode NODES with server 9 as its only node. Start
// and end are UTC texts ending in Z. With pZone left empty the reply names no time zone, and the
// grid then has to show one of its own in parentheses.
json Window(int pId, int pOrg, const char *pOrgName, const char *pStart, const char *pEnd, const char *pZone = "")
{
    return {{"id", pId},
            {"organization", {{"id", pOrg}, {"name", pOrgName}}},
            {"description", "Window " + std::to_string(pId)},
            {"disengagementMode", "NODES"},
            {"timeZone", pZone},
            {"startDate", pStart},
            {"endDate", pEnd},
            {"serverIds", {9}}};
}

void SetZone(const char *pZone)
{
    // The C library keeps the zone it has read, so tzset() must follow the change of TZ; otherwise
    // later local-time conversions could go on with the former zone. The setting holds for the
    // whole process, which is why cleanup() puts UTC back.
    qputenv("TZ", pZone);
    tzset();
}

void FixClock(int pDay, int pHour, int pMinute, int pSecond = 0, int pMs = 0)
{
    // Year and month are constant: callers choose only a day of March 2025 and a time, in UTC. The
    // value is captured by copy, so the clock stands still however long a dialog stays open, until
    // another call or the empty function set by cleanup().
    const TDateTime lNow = EncodeDateTime(2025, 3, pDay, pHour, pMinute, pSecond, pMs);
    SetNowUTCClock([lNow] { return lNow; });
}

// Looks at every depth for an exact text and takes the first match. Null means that no item shows
// the text, which nodePicker() also uses as proof that a filter has taken a node out of the tree.
QTreeWidgetItem *FindLeaf(QTreeWidget *pTree, int pColumn, const QString &pText)
{
    const QList<QTreeWidgetItem *> lFound = pTree->findItems(pText, Qt::MatchExactly | Qt::MatchRecursive, pColumn);
    return lFound.isEmpty() ? nullptr : lFound.first();
}

// The same search in a tree shown through a model: the row (column 0) whose pColumn reads pText.
QModelIndex FindLeaf(QTreeView *pTree, int pColumn, const QString &pText)
{
    QAbstractItemModel *m = pTree->model();
    // The search runs down pColumn and stops at the first hit. The result is moved to column 0
    // because the children hang there and the tick is read there; an index in another column would
    // report no children in rowCount().
    const QModelIndexList lFound =
        m->match(m->index(0, pColumn), Qt::DisplayRole, pText, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return lFound.isEmpty() ? QModelIndex() : lFound.first().siblingAtColumn(0);
}

} // namespace

// Each test function, and each row of its data table, runs between its own init() and cleanup(),
// so service, store and main window start afresh and nothing saved or ticked in one row reaches
// the next. Dialogs are modal: a test first queues what the user will do with Answer() and the
// message or file answers, then calls the tab's handler, and checks requests and store once it has
// returned.
class TestMaintenanceGui : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Imitates the service's window list and creations once install() has put it on FSvc. A test
    // wanting windows present from the start replaces the object before install(), as
    // refusedUpdateIsReported() does. It is released after the service it was installed on.
    std::unique_ptr<TFakeWindows> FWindows;
    // Owned here but also published through the global TessaroITSM, so that pointer has to be
    // cleared before the module is destroyed.
    std::unique_ptr<TGuiModule> FDm;
    std::unique_ptr<TfrmMain> FMain;
    // Not owned: init() obtains it for the current main window, and it may be used only while that
    // window exists.
    TMaintenanceWindowsTab *FTab = nullptr;
    // Holds the instance file, the store and the key files written by a test, and is removed last,
    // after everything that may still have them open.
    std::unique_ptr<QTemporaryDir> FDir;

    // Serves the same organisations in two ways: the whole array as a list, and one entry by its
    // name, with 404 for an unknown name. The handler takes its own copy of the array, since it
    // answers requests long after this function has returned.
    void Routes(const json &pOrgs)
    {
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::jsonValue(pOrgs));
        FSvc->addRoute("GET", "/api/organization/by-name", [pOrgs](const tyFakeRequest &pRequest) {
            // The name arrives percent-encoded in the query. It is decoded in full so that a name
            // with spaces and an accent, such as Banque Cantonale du Léman, compares equal to the
            // plain text in the JSON.
            const QString lName = QUrlQuery(QString::fromLatin1(pRequest.Query))
                                      .queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            for (const auto &lOrg : pOrgs)
                if (QString::fromStdString(lOrg["name"].get<std::string>()) == lName)
                    return TFakeService::jsonValue(lOrg);
            return TFakeService::error(404, QStringLiteral("Organization not found"));
        });
    }
    TGridView *Grid() const { return FMain->findChild<TGridView *>(QStringLiteral("asgMain")); }
    TCheckListEdit *OrgList() const { return FMain->findChild<TCheckListEdit *>(QStringLiteral("cleOrganization")); }
    QComboBox *Filter() const { return FMain->findChild<QComboBox *>(QStringLiteral("cbMaintenances")); }
    // Gives each logged request as method, one space and path, for example "GET
    // /api/organization/list", without the query. Count() needs this form exactly, while
    // CountPrefix() also accepts its beginning, so a prefix passed to Count() would give 0.
    QList<QByteArray> Paths() const
    {
        QList<QByteArray> lPaths;
        for (const tyFakeRequest &r : FSvc->requests())
            lPaths << r.Method + ' ' + r.Path;
        return lPaths;
    }
    int Count(const QByteArray &pMethodPath) const { return int(Paths().count(pMethodPath)); }
    int CountPrefix(const QByteArray &pPrefix) const
    {
        int n = 0;
        for (const QByteArray &p : Paths())
            n += p.startsWith(pPrefix) ? 1 : 0;
        return n;
    }
    // Reads the first column of the first row as a number. -1 stands for a result without rows; as
    // the tests ask for COUNT(*), which cannot be negative, it can't be mistaken for a real count.
    qint64 Scalar(const QString &pSQL) const
    {
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(pSQL);
        lQuery->Open();
        return lQuery->Next() ? lQuery->Value(0).toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        TTestCa::shared();
        SilenceRaiseWarnings();
    }
    // The order matters. The service must exist before the module can be given its port, and the
    // module must be published and its store loaded before the main window and the tab are built
    // on them.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FSvc = std::make_unique<TFakeService>();
        FWindows = std::make_unique<TFakeWindows>();
        FDm = std::make_unique<TGuiModule>();
        FDm->UseFake(FSvc->port());
        FDm->FExportWaitMinMs = 0;
        FDm->FExportWaitMaxMs = 0;
        FDm->FFichIni_Instance = FDir->filePath(QStringLiteral("instance.ini"));
        TessaroITSM = FDm.get();
        LoadMaintenanceStore(*FDm, FDir->filePath(QStringLiteral("store.sqlite")));
        FMain = std::make_unique<TfrmMain>();
        FTab = InstallMaintenanceWindowsTab(FMain.get());
        // The result is dropped on purpose: it empties the list of recorded messages, because the
        // tests compare the complete list with what they expect.
        MessageDlgTakeTexts();
    }
    // Takes things down in the reverse direction of use: the window while the module still exists,
    // then the global pointer, the module, and the service it talked to. Clock, random source and
    // time zone belong to the process, not to an object, so they are put back by hand or would
    // leak into the next test.
    void cleanup()
    {
        FMain.reset();
        TessaroITSM = nullptr;
        FDm.reset();
        FSvc.reset();
        FWindows.reset();
        FDir.reset();
        SetNowUTCClock({});
        SetRandomSource({});
        SetZone("UTC");
    }

    // ---- list and filter ----------------------------------------------------------------------

    void listFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QList<int>>("shown");
        // The windows that can be shown run from 10:00 to 12:00. Filter 0 is therefore tried a
        // minute before the start, in the middle and a minute after the end.
        QTest::newRow("in progress 09:59") << 0 << 9 << 59 << QList<int>{};
        QTest::newRow("in progress 11:00") << 0 << 11 << 0 << QList<int>{501, 502};
        QTest::newRow("in progress 12:01") << 0 << 12 << 1 << QList<int>{};
        // Filter 1 also keeps windows that ended less than three hours ago: at 14:59 the end at
        // 12:00 is 2:59 back and both are shown, at 15:01 it is 3:01 back and they are gone.
        QTest::newRow("3 hours 14:59") << 1 << 14 << 59 << QList<int>{501, 502};
        QTest::newRow("3 hours 15:01") << 1 << 15 << 1 << QList<int>{};
    }
    void listFilter()
    {
        QFETCH(int, filter);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QList<int>, shown);
        // Acme (20) listed before Beta (3); the Banque has no monitoring module.
        Routes(json::array({Org(3, "Beta", true), Org(20, "Acme", true), Org(2, cBcl.toUtf8().constData(), false)}));
        FDm->Favorites_Save({{20, QStringLiteral("Acme")}, {3, QStringLiteral("Beta")}, {2, cBcl}});
        // Two of the four windows test one condition each. 503 has the same hours as the shown
        // ones but belongs to the organisation without the monitoring module; 504 belongs to Acme
        // but lies a day later. Only 501 and 502 may appear.
        FSvc->addPagedRoute(
            "POST", "/api/monitoring/exceptional-maintenance-window/list",
            json::array(
                {Window(501, 20, "Acme", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000Z"),
                 Window(502, 3, "Beta", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000Z"),
                 Window(503, 2, "Banque Cantonale du Léman", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000Z"),
                 Window(504, 20, "Acme", "2025-03-31T10:00:00.000Z", "2025-03-31T12:00:00.000Z", "Europe/Paris")}));
        // Clock and filter are set before the click, since the grid is filled from both while the
        // click is handled.
        FixClock(30, hour, minute);
        Filter()->setCurrentIndex(filter);
        FTab->mnuMW_MWClick();
        QCOMPARE(OrgList()->checkedText(), QStringLiteral("[Acme,Beta]"));
        QCOMPARE(GridIds(Grid()), shown);
        auto *lShow = FMain->findChild<QPushButton *>(QStringLiteral("bbtMaintenanceWindows_Show"));
        auto *lEdit = FMain->findChild<QPushButton *>(QStringLiteral("bbtMaintenanceWindows_Edit"));
        // Show and Edit need a row to act on, so both must follow the grid: disabled when the
        // filter leaves nothing, enabled otherwise.
        QCOMPARE(lShow->isEnabled(), !shown.isEmpty());
        QCOMPARE(lEdit->isEnabled(), !shown.isEmpty());
        if (shown.isEmpty())
            return;
        // A zone taken from the store in parentheses; "()" for an organisation the store lacks.
        QCOMPARE(Grid()->Sheet()->displayText(4, 1), QStringLiteral("()"));
        // Cells are addressed by column, then row, and row 0 is the header. Row 2 is therefore
        // window 502 of Beta, which the service sent without a zone.
        QCOMPARE(Grid()->Sheet()->displayText(4, 2), QStringLiteral("(UTC)"));
        // Unticking the first entry (id 20) hides exactly its windows; ticks by the program fetch nothing.
        const int lBefore = FSvc->requestCount();
        OrgList()->setChecked(0, false);
        QCOMPARE(FSvc->requestCount(), lBefore);
        // A tick set by the program does not filter the grid by itself. The signal is raised by
        // hand to stand for the user's change, and only then does window 501 have to disappear.
        emit OrgList()->changed();
        QCOMPARE(GridIds(Grid()), QList<int>({502}));
        QCOMPARE(OrgList()->checkedText(), QStringLiteral("[Beta]"));
    }

    // ---- refresh ------------------------------------------------------------------------------

    void refresh_data()
    {
        QTest::addColumn<int>("mode");
        // The mode works as a sum: 1 for the checks, 2 for the infrastructure, 3 for both.
        QTest::newRow("checks") << 1;
        QTest::newRow("infrastructure") << 2;
        QTest::newRow("everything") << 3;
    }
    void refresh()
    {
        QFETCH(int, mode);
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true), Org(3, "Beta", false)}));
        FDm->Favorites_Save({{2, cBcl}, {3, QStringLiteral("Beta")}});
        FSvc->addRoute("GET", "/api/export/list", TFakeService::json(R"([{"id":4,"name":"Checks"}])"));
        const json lRow = {{"cells",
                            {{{"type", "STRING"}, {"columnName", "Check ID"}, {"value", "7001"}},
                             {{"type", "STRING"}, {"columnName", "Organization"}, {"value", "Banque"}}}}};
        // The export is refused twice with 429 before it delivers its row. The module has to ask
        // again each time, so three requests and two warnings are expected, one for each refusal.
        FSvc->addRouteSequence("POST", "/api/export/by-name/Checks",
                               {TFakeService::json("{}", 429), TFakeService::json("{}", 429),
                                TFakeService::jsonValue({{"id", 4}, {"name", "Checks"}, {"rows", {lRow}}})});
        // The server list fails: the stored servers stay; the other kinds are replaced.
        FSvc->addRoute("POST", "/api/infrastructure/server/list", TFakeService::error(500, QStringLiteral("down")));
        // These kinds answer successfully with empty lists. That differs from the failed server
        // list: an empty answer replaces the stored rows by nothing, a failure leaves them.
        for (const char *lKind : {"storage", "network", "specific-node", "hci"})
            FSvc->addPagedRoute("POST", QByteArray("/api/infrastructure/") + lKind + "/list", json::array());
        FSvc->addPagedRoute("POST", "/api/infrastructure/db/list", json::array());
        FSvc->addPagedRoute("POST", "/api/infrastructure/sap/list", json::array());
        FWindows->install(*FSvc);
        // Counted before the click, as the value to compare with afterwards: the servers must be
        // the same number in all three modes, whether they were not asked for or their request
        // failed.
        const qint64 lServers = Scalar(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SRV-%'"));

        const bool lChecks = mode != 2, lInfra = mode != 1;
        // The answer has to be waiting before the click, because the message opens while the click
        // is handled. It is queued only when the infrastructure is refreshed; with mode 1 no
        // message is expected and the answer would be left over.
        if (lInfra)
            MessageDlgSetNextAnswer(QMessageBox::Ok);
        // Must exist before the click, since it is read afterwards for the warnings written during
        // the export.
        TTraceRecorder lTrace;
        FTab->mnuMWClick(mode);

        // The user is told which kinds kept their stored rows.
        QCOMPARE(MessageDlgTakeTexts(),
                 lInfra ? QStringList{QStringLiteral("A request failed: these kinds keep their stored records, "
                                                     "not refreshed: Servers")}
                        : QStringList());
        QCOMPARE(CountPrefix("POST /api/infrastructure/") > 0, lInfra);
        QCOMPARE(Count("POST /api/export/by-name/Checks"), lChecks ? 3 : 0);
        int lWarnings = 0;
        for (const auto &l : lTrace.lines())
            lWarnings += l.Text == QLatin1String("Too many export requests, try again later") ? 1 : 0;
        QCOMPARE(lWarnings, lChecks ? 2 : 0);
        // Saved once: the export's one row replaces the fixture's checks.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Checks_API")), lChecks ? 1 : 9);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SRV-%'")), lServers);
        // The fixture holds three SAP systems. The empty list removes them, so 0 shows that one
        // failed kind does not stop the others from being stored.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM SAP_Systems")), lInfra ? 0 : 3);
        // Only the favourite with the monitoring module is listed, ticked.
        QCOMPARE(OrgList()->checkedText(), QStringLiteral("[") + cBcl + QStringLiteral("]"));
        // Whatever the mode, the refresh ends by listing the windows again.
        QVERIFY(Count("POST /api/monitoring/exceptional-maintenance-window/list") > 0);
        QVERIFY(!FTab->Busy());
    }

    // The service offers an export list without one named Checks. That has to cost the user only
    // the checks: one message, then the infrastructure part of mode 3 goes on.
    void refreshWithoutChecksExport()
    {
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true)}));
        FDm->Favorites_Save({{2, cBcl}});
        FSvc->addRoute("GET", "/api/export/list", TFakeService::json(R"([{"id":1,"name":"Servers"}])"));
        for (const char *lKind : {"server", "storage", "network", "specific-node", "hci"})
            FSvc->addPagedRoute("POST", QByteArray("/api/infrastructure/") + lKind + "/list", json::array());
        FSvc->addPagedRoute("POST", "/api/infrastructure/db/list", json::array());
        FSvc->addPagedRoute("POST", "/api/infrastructure/sap/list", json::array());
        FWindows->install(*FSvc);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        FTab->mnuMWClick(3);
        QCOMPARE(MessageDlgTakeTexts(), QStringList({QStringLiteral("Export is missing")}));
        // No export at all was requested, so the one named Servers was not taken in place of the
        // missing one.
        QCOMPARE(CountPrefix("POST /api/export/"), 0);
        // The infrastructure is still refreshed (the empty lists replace the stored kinds); the checks stay.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Equipment")), 0);
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Checks_API")), 9);
    }

    void refreshWithoutOrganizations()
    {
        FDm->Favorites_Save({{2, cBcl}});
        FSvc->addRoute("GET", "/api/export/list", TFakeService::json(R"([{"id":4,"name":"Checks"}])"));
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::error(500, QStringLiteral("down")));
        // The refresh is called directly instead of through the menu handler, so that the
        // exception reaches the test. Its type is part of what is checked.
        QVERIFY_THROWS_EXCEPTION(EZdkError, FTab->MaintenanceWindowsRefresh(2));
        // All six stored rows are still there: the failure of the organisation list ends the
        // refresh before anything is replaced. The busy mark must be taken back on this way out
        // too, or the tab would stay marked as working.
        QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM Equipment")), 6);
        QVERIFY(!FTab->Busy());
    }

    // ---- add through the wizard ---------------------------------------------------------------

    void addThroughWizard_data()
    {
        QTest::addColumn<QList<int>>("refusals");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both created") << QList<int>{}
                                      << QStringList{QStringLiteral("Maintenance window 1/2 successfully created"),
                                                     QStringLiteral("Maintenance window 2/2 successfully created")};
        // The list holds the status codes for the first creations, in order. With {500} the first
        // window is refused and the second accepted, which shows that a refusal does not end the
        // run.
        QTest::newRow("first refused") << QList<int>{500}
                                       << QStringList{QStringLiteral("Error creating the Maintenance Window 1/2"),
                                                      QStringLiteral("Maintenance window 2/2 successfully created")};
    }
    void addThroughWizard()
    {
        QFETCH(QList<int>, refusals);
        // A daylight-saving night in Zurich: the times stay UTC all the way.
        SetZone("Europe/Zurich");
        // Zurich changes to summer time at 01:00 UTC, half a minute after this start. Two hours
        // added in local time would turn 01:59:30 into 03:59:30 summer time, which is 01:59:30 UTC
        // and an hour short; the expected end is 02:59:30 UTC. Seconds and milliseconds are set
        // because they must reach the request unchanged.
        FixClock(30, 0, 59, 30, 250);
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true), Org(3, "Beta", true, false)}));
        // The three favourites cover three cases: one with both modules, one without ticketing,
        // and one the service doesn't list at all.
        FDm->Favorites_Save({{2, cBcl}, {3, QStringLiteral("Beta")}, {77, QStringLiteral("Gone")}});
        FWindows->install(*FSvc);
        FWindows->refuseCreates(refusals);
        // Declared out here because the steps below run later, inside bbtAddClick(), and write to
        // it by reference; it is compared after the wizard has closed.
        QStringList lOffered;
        Answer([&lOffered](QWidget *pWizard) {
            auto *lOrg = Child<QComboBox>(pWizard, "cbOrganization");
            for (int i = 0; i < lOrg->count(); ++i)
                lOffered << lOrg->itemText(i);
            lOrg->setCurrentIndex(lOrg->findText(cBcl));
            // Setting the index from the program does not raise activated(), which Qt keeps for a
            // choice by the user, so it is raised by hand for the wizard to take the organisation.
            emit lOrg->activated(lOrg->currentIndex());
            Child<QRadioButton>(pWizard, "rbWhatServers")->click();
            // This tick shows later in the request: the window for the nodes is sent as
            // NODES_WITH_METRICS, the one for the checks as CHECKS.
            Child<QCheckBox>(pWizard, "chkDisablesMetrics")->setChecked(true);
            Click(pWizard, "bbtNext");
            // "srv1" names SRV1 only.
            Child<QPlainTextEdit>(pWizard, "memServers")->setPlainText(QStringLiteral("srv1"));
            Click(pWizard, "BitBtn4");
            QCOMPARE(Child<TGridView>(pWizard, "asgList")->Sheet()->displayText(0, 1), QStringLiteral("SRV-1"));
            // Two rows are the header and one server, so "srv1" has not also matched names that
            // begin with it.
            QCOMPARE(Child<TGridView>(pWizard, "asgList")->Sheet()->rowCount(), 2);
            Click(pWizard, "bbtNext");
            // One node and two checks remain for this server. Each of the two lists becomes a
            // window of its own, hence two creations from one run of the wizard.
            QCOMPARE(GridIds(Child<TGridView>(pWizard, "asgNodes")), QList<int>({1}));
            QCOMPARE(GridIds(Child<TGridView>(pWizard, "asgChecks")), QList<int>({20, 36}));
            Click(pWizard, "bbtNext");
            // 15 minutes, then to two hours; the bounds hold.
            auto *lLabel = Child<QLabel>(pWizard, "lblDuration");
            // An hour less than a quarter of an hour is not possible, so the button must leave the
            // duration at 0:15.
            Click(pWizard, "bbtDuration_M60");
            QCOMPARE(lLabel->text(), QStringLiteral("0:15"));
            // The three steps add up: 15 minutes plus 60, 30 and 15 make 120, shown as 2:00.
            for (const char *lButton : {"bbtDuration_P60", "bbtDuration_P30", "bbtDuration_P15"})
                Click(pWizard, lButton);
            QCOMPARE(lLabel->text(), QStringLiteral("2:00"));
            auto *lStart = Child<QDateTimeEdit>(pWizard, "dtpStart");
            // The picker shows UTC. A conversion to Zurich time would read 01:59 here.
            QCOMPARE(lStart->dateTime().toString(QStringLiteral("HH:mm")), QStringLiteral("00:59"));
            QVERIFY(!Child<QPushButton>(pWizard, "bbtOk")->isEnabled()); // no description yet
            Child<QLineEdit>(pWizard, "ledtDescription")->setText(QStringLiteral("Change of disk 12"));
            Click(pWizard, "bbtOk");
        });
        // One answer for each window, since a message follows every creation, whether it succeeded
        // or was refused.
        for (int i = 0; i < 2; ++i)
            MessageDlgSetNextAnswer(QMessageBox::Ok);
        FTab->bbtAddClick();
        // Beta lacks the ticketing module; a favourite the service no longer lists stays.
        QCOMPARE(lOffered, QStringList({cBcl, QStringLiteral("Gone")}));
        QTEST(MessageDlgTakeTexts(), "messages");
        // Only requests to exactly this path are returned, so the listing that follows the
        // creations, whose path ends in /list, is not counted.
        const tyFakeRequests lPosts = FSvc->requestsTo("/api/monitoring/exceptional-maintenance-window");
        QCOMPARE(lPosts.size(), 2); // never posted again
        // The body is compared byte for byte, which also holds the order of the keys and the
        // writing of é as an ASCII escape. End minus start is the two hours set in the wizard.
        QCOMPARE(lPosts.at(0).Body,
                 QByteArray(R"({"organization":{"id":2,"name":"Banque Cantonale du L\u00e9man"},)"
                            R"("description":"Change of disk 12","disengagementMode":"NODES_WITH_METRICS",)"
                            R"("startDate":"2025-03-30T00:59:30.250Z","endDate":"2025-03-30T02:59:30.250Z",)"
                            R"("notes":"","serverIds":[1]})"));
        QCOMPARE(lPosts.at(1).Body,
                 QByteArray(R"({"organization":{"id":2,"name":"Banque Cantonale du L\u00e9man"},)"
                            R"("description":"Change of disk 12","disengagementMode":"CHECKS",)"
                            R"("startDate":"2025-03-30T00:59:30.250Z","endDate":"2025-03-30T02:59:30.250Z",)"
                            R"("notes":"","checkIds":[20,36]})"));
        // Listed afterwards, at the times it was made for.
        const QList<int> lListed = GridIds(Grid());
        // A refused window was not stored by the service, so one is listed instead of two.
        QCOMPARE(lListed.size(), refusals.isEmpty() ? 2 : 1);
        QVERIFY(Grid()->Sheet()->displayText(5, 1).contains(QStringLiteral("00:59")));
    }

    void wizardCancelAndSapPath()
    {
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true)}));
        Answer([](QWidget *pWizard) {
            auto *lOrg = Child<QComboBox>(pWizard, "cbOrganization");
            lOrg->setCurrentIndex(0);
            emit lOrg->activated(0);
            Child<QRadioButton>(pWizard, "rbWhatSap")->click();
            Click(pWizard, "bbtNext");
            // The SAP stacks only: "Old portal" is not offered.
            auto *lAvailable = Child<TGridView>(pWizard, "asgSapAvailableSystems");
            QCOMPARE(GridIds(lAvailable), QList<int>({8, 7}));
            // Next stays disabled as long as no system has been selected.
            QVERIFY(!Child<QPushButton>(pWizard, "bbtNext")->isEnabled());
            Child<QLineEdit>(pWizard, "edtSapFilter")->setText(QStringLiteral("erp"));
            // Text set by the program does not raise editingFinished(), so the signal is raised by
            // hand for the filter to be applied.
            emit Child<QLineEdit>(pWizard, "edtSapFilter")->editingFinished();
            // "Add all" concerns the filtered rows only: 7 moves over. The available list is then
            // empty because the filter still hides 8.
            Click(pWizard, "bbtSapAddAll");
            QCOMPARE(GridIds(Child<TGridView>(pWizard, "asgSapSelectedSystems")), QList<int>({7}));
            QCOMPARE(GridIds(lAvailable), QList<int>());
            Click(pWizard, "bbtNext");
            QCOMPARE(GridIds(Child<TGridView>(pWizard, "asgNodes")), QList<int>({40}));
            QCOMPARE(GridIds(Child<TGridView>(pWizard, "asgChecks")), QList<int>({32, 33}));
            Click(pWizard, "bbtPrev");
            Click(pWizard, "bbtCancel");
        });
        // Starts with one element on purpose: an empty list afterwards proves that a cancelled
        // wizard clears what it was given, and not merely that it added nothing.
        tyExceptionalMaintenanceWindows lWindows(1);
        QVERIFY(!WizMaintenanceWindows({{2, cBcl}}, lWindows));
        QVERIFY(lWindows.isEmpty());
    }

    // ---- display and edit -------------------------------------------------------------------

    void showIsReadOnly()
    {
        tyExceptionalMaintenanceWindow lWindow;
        lWindow.id = 7;
        lWindow.organization = {2, cBcl};
        lWindow.description = QStringLiteral("Change of disk 12");
        lWindow.disengagementMode = QStringLiteral("NODES_WITH_METRICS");
        // Server 9 is in the store, 999 is not. The dialog must still give the unknown one a row,
        // which shows up as id -1.
        lWindow.serverIds = {9, 999};
        lWindow.startDateDt = EncodeDateTime(2025, 3, 30, 0, 59, 30, 250);
        // Dates count in days, so a twelfth of a day is two hours.
        lWindow.endDateDt = lWindow.startDateDt + 1.0 / 12;
        // A failed check inside the steps only leaves the lambda. This mark, set after the last of
        // them, lets the test notice that they did not run to the end.
        bool lChecked = false;
        Answer([&lChecked](QWidget *pDialog) {
            // The setting must be on while the dialog is open and off again once it has closed, as
            // checked at the end of the test.
            QVERIFY(TessaroITSM->SaveQueries());
            auto *lOption = Child<QRadioButton>(pDialog, "rbOption2");
            QVERIFY(lOption->isChecked());
            QVERIFY(!lOption->isEnabled());
            QVERIFY(!Child<QPushButton>(pDialog, "bbtOk")->isVisible());
            QVERIFY(!Child<QPushButton>(pDialog, "bbtCancel")->isVisible());
            QVERIFY(Child<QPushButton>(pDialog, "bbtClose")->isVisible());
            QCOMPARE(GridIds(Child<TGridView>(pDialog, "asgList")), QList<int>({9, -1}));
            QCOMPARE(Child<QDateTimeEdit>(pDialog, "dtpStart")->dateTime().toString(QStringLiteral("HH:mm")),
                     QStringLiteral("00:59"));
            // The title bar's close is refused.
            pDialog->close();
            QVERIFY(pDialog->isVisible());
            lChecked = true;
            Click(pDialog, "bbtClose");
        });
        ShowExceptionalMaintenanceWindows({{}}, lWindow);
        QVERIFY(lChecked);
        QVERIFY(!TessaroITSM->SaveQueries());
    }

    void editOkRules_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("startMinutes"); // from now
        QTest::addColumn<int>("endMinutes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("sensible") << "Change of disk 12" << 60 << 120 << true;
        QTest::newRow("one word of five letters") << "abcde" << 60 << 120 << false;
        // Eight letters are refused just as five are, so a longer text alone doesn't satisfy the
        // rule when it is a single word.
        QTest::newRow("one word of eight letters") << "abcdefgh" << 60 << 120 << false;
        QTest::newRow("start a minute ago") << "Change of disk 12" << -1 << 120 << false;
        // The end has to lie after the start; equal times would give a window of no length.
        QTest::newRow("end equals start") << "Change of disk 12" << 60 << 60 << false;
    }
    void editOkRules()
    {
        QFETCH(QString, description);
        QFETCH(int, startMinutes);
        QFETCH(int, endMinutes);
        QFETCH(bool, ok);
        FixClock(30, 10, 0);
        tyExceptionalMaintenanceWindow lWindow;
        lWindow.id = 7;
        lWindow.organization = {2, cBcl};
        lWindow.disengagementMode = QStringLiteral("CHECKS");
        lWindow.checkIds = {31};
        // Built by a lambda called on the spot, so that the list can be filled field by field and
        // still be constant.
        const tyOrganizations lOrgs = [] {
            tyOrganizations l(2);
            l[0].id = 2;
            l[0].name = cBcl;
            l[1].id = 3;
            l[1].name = QStringLiteral("Beta");
            return l;
        }();
        Answer([=](QWidget *pDialog) {
            const TDateTime lNow = NowUTC();
            Child<QLineEdit>(pDialog, "edtDescription")->setText(description);
            // Minutes become parts of a day by dividing by 1440: 60 minutes give 1/24, and with
            // the clock at 10:00 the picker stands at 11:00.
            MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpStart"), lNow + startMinutes / 1440.0);
            MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpEnd"), lNow + endMinutes / 1440.0);
            QFocusEvent lLeave(QEvent::FocusOut);
            // The OK rules are weighed when a field is left. Values set by the program move no
            // focus, so the event is sent by hand; sendEvent() returns after it has been handled,
            // and the button can be read at once.
            QCoreApplication::sendEvent(Child<QLineEdit>(pDialog, "edtDescription"), &lLeave);
            QCOMPARE(Child<QPushButton>(pDialog, "bbtOk")->isEnabled(), ok);
            if (!ok) {
                Click(pDialog, "bbtCancel");
                return;
            }
            // Another option alone does not weigh OK again; another organisation empties both lists.
            Child<QRadioButton>(pDialog, "rbOption1")->setChecked(true);
            QVERIFY(Child<QPushButton>(pDialog, "bbtOk")->isEnabled());
            auto *lOrg = Child<QComboBox>(pDialog, "cbOrganization");
            lOrg->setCurrentIndex(1);
            emit lOrg->activated(1);
            // The change of organisation also puts the choice back to the first option. With both
            // lists empty there is nothing to put under maintenance, so OK must be disabled.
            QVERIFY(Child<QRadioButton>(pDialog, "rbOption0")->isChecked());
            QVERIFY(!Child<QPushButton>(pDialog, "bbtOk")->isEnabled());
            Click(pDialog, "bbtCancel");
        });
        // The dialog works on a copy, so that the original remains for comparison: after Cancel,
        // the checks and the organisation must be as they were, although both had been changed on
        // screen.
        tyExceptionalMaintenanceWindow lCopy = lWindow;
        QVERIFY(!EditExceptionalMaintenanceWindows(lOrgs, lCopy));
        QCOMPARE(lCopy.checkIds, lWindow.checkIds);
        QCOMPARE(lCopy.organization, lWindow.organization);
    }

    // An update the service refuses must be reported, sent only once, and followed by a new
    // listing, so that the grid shows what the service really holds.
    void refusedUpdateIsReported()
    {
        // 11:00 lies inside the window's hours, 10:00 to 12:00.
        FixClock(30, 11, 0);
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true)}));
        FDm->Favorites_Save({{2, cBcl}});
        // Takes the place of the object made by init() and already knows window 601. This has to
        // happen before install(), which puts the new object on the service.
        FWindows = std::make_unique<TFakeWindows>(json::array(
            {Window(601, 2, "Banque Cantonale du Léman", "2025-03-30T10:00:00.000Z", "2025-03-30T12:00:00.000Z")}));
        FWindows->install(*FSvc);
        FSvc->addRoute("PUT", "/api/monitoring/exceptional-maintenance-window",
                       TFakeService::error(409, QStringLiteral("refused")));
        FTab->mnuMW_MWClick();
        QCOMPARE(GridIds(Grid()), QList<int>({601}));
        // Edit works on the current row; row 1 is the first below the header.
        Grid()->setCurrentIndex(Grid()->model()->index(1, 2));
        Answer([](QWidget *pDialog) {
            Child<QLineEdit>(pDialog, "edtDescription")->setText(QStringLiteral("Change of disk 12"));
            // The window's own start, 10:00, is already past and would keep OK disabled. An hour
            // from now gives 12:00, the start expected in the request, and the end becomes 13:00.
            MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpStart"), NowUTC() + 1.0 / 24);
            MW_SetPicker(Child<QDateTimeEdit>(pDialog, "dtpEnd"), NowUTC() + 2.0 / 24);
            QFocusEvent lLeave(QEvent::FocusOut);
            QCoreApplication::sendEvent(Child<QDateTimeEdit>(pDialog, "dtpEnd"), &lLeave);
            Click(pDialog, "bbtOk");
        });
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        // Counted just before the edit, so that the one listing made after the refusal can be told
        // from the earlier ones.
        const int lLists = Count("POST /api/monitoring/exceptional-maintenance-window/list");
        FTab->bbtEditClick();
        QCOMPARE(MessageDlgTakeTexts(), QStringList({QStringLiteral("Error updating the Maintenance Window")}));
        const tyFakeRequests lPuts = FSvc->requestsTo("/api/monitoring/exceptional-maintenance-window");
        QCOMPARE(lPuts.size(), 1);
        QVERIFY(lPuts.at(0).Body.contains(R"("id":601)"));
        QVERIFY(lPuts.at(0).Body.contains(R"("startDate":"2025-03-30T12:00:00.000Z")"));
        QCOMPARE(Count("POST /api/monitoring/exceptional-maintenance-window/list"), lLists + 1);
        // A row of another view: nothing happens.
        Grid()->Sheet()->setText(0, 1, QStringLiteral("x"));
        FTab->bbtEditClick();
        FTab->bbtDisplayClick();
        // With "x" in place of the id the row names no window. Neither button may open a dialog or
        // send an update, so the count is still the single PUT from before.
        QCOMPARE(FSvc->requestsTo("/api/monitoring/exceptional-maintenance-window").size(), 1);
    }

    // ---- pickers ------------------------------------------------------------------------------

    void nodePicker()
    {
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true)}));
        Answer([](QWidget *pDialog) {
            QCOMPARE(pDialog->windowTitle(), QStringLiteral("Nodes selection for ") + cBcl);
            auto *lList = Child<TGridView>(pDialog, "asgList");
            // SRV30 has no checks: neither shown nor selected.
            QCOMPARE(lList->Sheet()->rowCount(), 3);
            QCOMPARE(lList->Sheet()->displayText(0, 1), QStringLiteral("SRV-1"));
            QCOMPARE(lList->Sheet()->displayText(0, 2), QStringLiteral("SRV-9"));
            auto *lTree = Child<QTreeWidget>(pDialog, "actvEnvironmentsAndNodes");
            QTreeWidgetItem *lSap = FindLeaf(lTree, 1, QStringLiteral("SAP-7"));
            QVERIFY(lSap);
            lSap->setCheckState(0, Qt::Checked);
            // Header, SRV1, SRV9 and now the SAP system: ticking in the tree fills the list at
            // once.
            QCOMPARE(lList->Sheet()->rowCount(), 4);
            // The filter shows SRV10 only: "Select all" ticks it, hidden nodes keep their state.
            Child<QLineEdit>(pDialog, "edtFilterDescription")->setText(QStringLiteral("ten"));
            emit Child<QLineEdit>(pDialog, "edtFilterDescription")->returnPressed();
            QVERIFY(!FindLeaf(lTree, 1, QStringLiteral("SRV-1")));
            Click(pDialog, "bbtSelectAll");
            QCOMPARE(lList->Sheet()->rowCount(), 5);
            // The first click unticks SRV10 and the second ticks it again. Had the hidden nodes
            // been inverted as well, the work would still come out even after two clicks; what is
            // checked is that nothing is lost on the way.
            Click(pDialog, "bbtInvertSelect");
            Click(pDialog, "bbtInvertSelect");
            QCOMPARE(lList->Sheet()->rowCount(), 5);
            // Remove SRV9 from the list.
            lList->setCurrentIndex(lList->model()->index(4, 0));
            // Making a row current from the program raises no clicked(), and the list takes its
            // selection from that signal, so it is raised by hand.
            emit lList->clicked(lList->currentIndex());
            QCOMPARE(lList->Sheet()->displayText(0, 4), QStringLiteral("SRV-9"));
            Click(pDialog, "bbtRemove");
            QCOMPARE(lList->Sheet()->rowCount(), 4);
            Click(pDialog, "bbtOk");
        });
        // The three ids each go their own way: 30 has no checks and drops out, 1 stays, 9 is
        // removed in the dialog. 10 is added by "Select all", and the ticked SAP system is left
        // out of the result because it is no server.
        tyArrayInteger lIds = {30, 1, 9};
        QVERIFY(ChooseNodes(cBcl, lIds));
        // Servers only, in catalogue order.
        QCOMPARE(lIds, tyArrayInteger({1, 10}));
        Answer([](QWidget *pDialog) { Click(pDialog, "bbtCancel"); });
        // Cancel must leave the ids as the first call returned them.
        QVERIFY(!ChooseNodes(cBcl, lIds));
        QCOMPARE(lIds, tyArrayInteger({1, 10}));
    }

    void checkPicker()
    {
        Routes(json::array({Org(2, cBcl.toUtf8().constData(), true)}));
        Answer([](QWidget *pDialog) {
            auto *lList = Child<TGridView>(pDialog, "asgList");
            auto *lChecks = Child<QTreeView>(pDialog, "actvChecks");
            QAbstractItemModel *lModel = lChecks->model();
            // The tick belongs to column 0, so an index from another column of the same row is
            // moved there before it is read.
            const auto lTick = [](const QModelIndex &pRow) {
                return pRow.siblingAtColumn(0).data(Qt::CheckStateRole).value<Qt::CheckState>();
            };
            // Id 999 belongs to no check of the organisation: chosen, never listed.
            QCOMPARE(GridIds(lList), QList<int>({100, 34}));
            // Node and check cells hold two lines: their rows show both, the header row one.
            QVERIFY(lList->rowHeight(1) >= 2 * lList->fontMetrics().height());
            QVERIFY(lList->rowHeight(0) < 2 * lList->fontMetrics().height());
            // The whole tree: children of any organisation under their parent.
            const QModelIndex lRoot = FindLeaf(lChecks, 2, QStringLiteral("100"));
            QVERIFY(lRoot.isValid());
            QCOMPARE(lModel->rowCount(lRoot), 2);
            QCOMPARE(lModel->index(0, 2, lRoot).data().toString(), QStringLiteral("36"));
            // A tick concerns that check only.
            QCOMPARE(lTick(lModel->index(1, 0, lRoot)), Qt::Unchecked);
            // setData() returns false when the model refuses a change, so the tick itself is
            // checked before its effect on the list.
            QVERIFY(lModel->setData(lModel->index(1, 0, lRoot), Qt::Checked, Qt::CheckStateRole));
            QCOMPARE(GridIds(lList), QList<int>({100, 20, 34}));
            // Subject search: every arrow of the organisation, flat; "Select all" ticks them.
            Child<QLineEdit>(pDialog, "edtFilterSubject")->setText(QStringLiteral("->"));
            emit Child<QLineEdit>(pDialog, "edtFilterSubject")->returnPressed();
            // Four checks match. They are counted at the top level, which shows that the search
            // result has no parents and children.
            QCOMPARE(lModel->rowCount(), 4);
            Click(pDialog, "bbtSelectAll");
            // Of the four ticked checks only 32 and 33 are new; the other two were chosen already
            // and must not be listed twice.
            QCOMPARE(GridIds(lList), QList<int>({100, 20, 32, 33, 34}));
            // Back to the full tree: ticks follow.
            Child<QLineEdit>(pDialog, "edtFilterSubject")->clear();
            emit Child<QLineEdit>(pDialog, "edtFilterSubject")->returnPressed();
            // The row is looked up again, because the tree was filled anew and indexes taken
            // before the search can no longer be relied on.
            QCOMPARE(lTick(FindLeaf(lChecks, 2, QStringLiteral("32"))), Qt::Checked);
            // A node of the left tree: its root checks only.
            auto *lNodes = Child<QTreeWidget>(pDialog, "atvEnvironmentsAndNodes");
            QTreeWidgetItem *lTest = lNodes->topLevelItem(1);
            QVERIFY(MW_Markup(lTest, 0).contains(QStringLiteral("Test")));
            lNodes->setCurrentItem(lTest->child(2)); // Test / Server
            QCOMPARE(lModel->rowCount(), 2);
            Click(pDialog, "bbtSelectNone");
            // "Select none" works on the two checks shown, like "Select all" on a search result.
            // Of these only 34 was chosen, so it alone leaves the list.
            QCOMPARE(GridIds(lList), QList<int>({100, 20, 32, 33}));
            Click(pDialog, "bbtOk");
        });
        // 999 and 0 test the two kinds of id without a check here: the foreign one must come back,
        // the zero must not.
        tyArrayInteger lIds = {100, 999, 0, 34};
        QVERIFY(ChooseChecks(cBcl, lIds));
        // Text order, above 0, foreign ids kept.
        QCOMPARE(lIds, tyArrayInteger({100, 20, 32, 33, 999}));
    }

    // ---- end-user key -------------------------------------------------------------------------

    void endUserKey()
    {
        tyTessaroItsmInstance lInst;
        lInst.SaaS = true;
        lInst.Instance = QStringLiteral("acme");
        lInst.ClientID = QStringLiteral("client-7");
        lInst.ClientSecret = QString(120, QLatin1Char('s'));
        // The settings name another instance than the module, which is connected to the fake
        // service. This difference lets the two key files below show where their instance lines
        // came from.
        FMain->FConfig.Instances = {lInst};
        FMain->FConfig.ActiveInstance = 0;
        FMain->FConfig.DocsPath = FDir->path();
        // Only active people may get a key. The inactive address is there to be refused, and the
        // mixed-case one to be found whatever case is typed.
        FSvc->addPagedRoute("POST", "/api/end-users/list",
                            json::array({{{"email", "Ann.Lee@acme.example"}, {"status", "ACTIVE"}},
                                         {{"email", "old@acme.example"}, {"status", "INACTIVE"}}}));
        FSvc->addPagedRoute("POST", "/api/operators/list",
                            json::array({{{"email", "aaron@acme.example"}, {"status", "ACTIVE"}}}));
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json("[]"));
        // Vaults 3 and 6 share organisation and reference. They must appear as one entry in the
        // dialog, and the key then carries 6, the later of the two.
        FSvc->addRoute("GET", "/api/repository/objects",
                       TFakeService::json(R"([{"id":3,"organization":{"id":2,"name":"Zeta"},"reference":"Main"},
                                              {"id":6,"organization":{"id":2,"name":"Zeta"},"reference":"Main"},
                                              {"id":4,"organization":{"id":5,"name":"Alpha"},"reference":"Ops"}])"));
        const QString lTyped = FDir->filePath(QStringLiteral("ann"));
        // Two answers for two saves, used in this order. The first name has no extension and must
        // get one; the second has its own and must keep it.
        SaveDialogSetNextAnswer(lTyped);
        SaveDialogSetNextAnswer(FDir->filePath(QStringLiteral("second.key")));
        Answer([](QWidget *pDialog) {
            auto *lOrg = Child<QComboBox>(pDialog, "cbOrganizationPwrd");
            QCOMPARE(lOrg->count(), 2);
            lOrg->setCurrentIndex(lOrg->findText(QStringLiteral("Zeta")));
            auto *lVault = Child<QComboBox>(pDialog, "cbVault");
            QCOMPARE(lVault->count(), 1); // one reference, listed once
            lVault->setCurrentIndex(0);
            auto *lMail = Child<QLineEdit>(pDialog, "edtEmail");
            auto *lSave = Child<QPushButton>(pDialog, "bbtSaveKey");
            lMail->setText(QStringLiteral("old@acme.example"));
            QVERIFY(!lSave->isEnabled());
            lMail->setText(QStringLiteral("Ann.Lee@ACME.example"));
            // The address is put in lower case while it is typed, and it still matches the person
            // stored as Ann.Lee.
            QCOMPARE(lMail->text(), QStringLiteral("ann.lee@acme.example"));
            QVERIFY(lSave->isEnabled());
            // Saving leaves the dialog open, so a second click writes a second file with the same
            // person and vault but with the instance lines taken again.
            lSave->click();
            lSave->click();
            // Another organisation: no vault yet, Save disabled.
            lOrg->setCurrentIndex(lOrg->findText(QStringLiteral("Alpha")));
            QVERIFY(!lSave->isEnabled());
            Click(pDialog, "bbtClose");
        });
        FTab->bbtEndUserClick();
        // The proposed name is the address with its dots and the @ turned into underscores. Asking
        // for value(0) gives an empty text when nothing was proposed, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(SaveDialogTakeProposals().value(0), QStringLiteral("ann_lee_acme_example.key"));
        const auto lDecrypt = [this](const QString &s) { return FMain->Decrypt(s); };
        // The first key carries the module's instance (the fake, self-hosted); after a save the
        // instance lines come again from the active instance of the settings.
        const QStringList lFiles = {lTyped + QStringLiteral(".emvKey"), FDir->filePath(QStringLiteral("second.key"))};
        for (const QString &lFile : lFiles) {
            const tyEndUserKey lKey = EndUserKey_ReadFile(lFile, lDecrypt);
            const bool lFirst = lFile == lFiles.first();
            QCOMPARE(lKey.SaaS, !lFirst);
            // The first file has the secret of the fake service, the second the 120 letters from
            // the settings, which must come back whole after being written and decrypted.
            QCOMPARE(lKey.ClientSecret, lFirst ? QStringLiteral("client-secret") : lInst.ClientSecret);
            QCOMPARE(lKey.Instance, lFirst ? FDm->Instance().Instance : lInst.Instance);
            QCOMPARE(lKey.VaultId, 6); // the last vault of that reference
            QCOMPARE(lKey.Email, QStringLiteral("ann.lee@acme.example"));
            struct stat lStat;
            QCOMPARE(::stat(QFile::encodeName(lFile).constData(), &lStat), 0);
            // The file holds a secret, so only its owner may read and write it. The mask drops the
            // bits for the file type, which stat() returns in the same field.
            QCOMPARE(lStat.st_mode & 0777, mode_t(0600));
        }
    }
};

// Creates the application object that widgets need and runs the private slots as tests. The
// include after it is required because the class with Q_OBJECT is defined in a source file, not in
// a header.
QTEST_MAIN(TestMaintenanceGui)
#include "tst_maintenance_gui.moc"
