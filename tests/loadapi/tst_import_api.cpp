// The API download dialog offscreen against the fake service: enabling rule,
// group buttons, favourites, the run's order and log, and failed calls.
#include "LoadApiTestKit.h"
#include "app/uMain.h"
#include "loading/uImportAPI.h"
#include "loading/uLoadingWindows.h"
#include "tests/app/AppTestTools.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Takes a plain QObject, so it serves the form from init as well as the dialog widget that the
// menu test receives.
QListWidget *List(QObject *pForm, const char *pName)
{
    return Child<QListWidget>(pForm, pName);
}

void Click(QObject *pForm, const char *pName)
{
    Child<QPushButton>(pForm, pName)->click();
}

// Adds marks without removing others. The first text not found ends the helper, so later texts
// stay unchecked, and the failure is recorded while the calling test continues.
void Check(QListWidget *pList, const QStringList &pTexts)
{
    for (const QString &t : pTexts) {
        const auto lFound = pList->findItems(t, Qt::MatchExactly);
        QVERIFY2(!lFound.isEmpty(), qPrintable(t));
        lFound.first()->setCheckState(Qt::Checked);
    }
}

// The result follows the order of the list, not the order of checking.
QStringList CheckedTexts(QListWidget *pList)
{
    QStringList l;
    for (int i = 0; i < pList->count(); ++i)
        if (pList->item(i)->checkState() == Qt::Checked)
            l << pList->item(i)->text();
    return l;
}

// The log's messages without their time stamps.
QStringList Log(QObject *pForm)
{
    QStringList l;
    QListWidget *lLog = List(pForm, "lbxImport");
    for (int i = 0; i < lLog->count(); ++i) {
        const QString t = lLog->item(i)->text();
        // The first run of three blanks separates the time stamp from the message. Only those
        // three are cut, so an indented message keeps its own blanks: a stamp followed by five
        // blanks and "GetDatabase(31)" yields "  GetDatabase(31)".
        const qsizetype p = t.indexOf(QStringLiteral("   "));
        // An entry without the separator is kept whole.
        l << (p < 0 ? t : t.mid(p + 3));
    }
    return l;
}

// Kinds are numbered from 1 in these tests while the texts are indexed from 0, so Kind(3) is the
// text at index 2. Valid numbers run from 1 to the number of kinds, 26.
QString Kind(int pItem)
{
    return TfrmImportAPI::KindTexts()[pItem - 1];
}

} // namespace

// Each test and data row gets a new module, service and dialog. Most cases check entries, click a
// button and then compare the log, the stored rows or the requests that reached the service.
class TestImportApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoadApiModule> FM;
    std::unique_ptr<TfrmImportAPI> FForm;

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        FM = std::make_unique<TLoadApiModule>();
        // The routes must be there before Prepare, because the opening test expects the
        // organisations to be listed once init is done.
        AddDownloadRoutes(FM->Svc);
        FForm = std::make_unique<TfrmImportAPI>();
        FForm->Prepare();
    }
    void cleanup()
    {
        // The dialog goes first, while the module it works with still exists.
        FForm.reset();
        FM.reset();
    }

    void opening()
    {
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Import API"));
        QListWidget *lOrgs = List(FForm.get(), "chklbxOrganizations");
        QStringList lNames;
        for (int i = 0; i < lOrgs->count(); ++i)
            lNames << lOrgs->item(i)->text();
        // The dialog shows the names sorted. The service's own order is Delta, Alpha, Charlie, as
        // the detail calls in runAllKinds show.
        QCOMPARE(lNames, (QStringList{u"Alpha"_s, u"Charlie"_s, u"Delta"_s}));
        // The numbers passed to Kind and the ranges of the group buttons rest on this count.
        QCOMPARE(List(FForm.get(), "chklbxApi")->count(), 26);
        QVERIFY(!Child<QPushButton>(FForm.get(), "bbtImport")->isEnabled());
    }

    // Import is enabled exactly when an organisation and a kind are checked.
    void enablingRule_data()
    {
        // Each step is either the word "org" or "kind", which checks one entry, or the object name
        // of a button to click.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QStringList() << false;
        QTest::newRow("organisation only") << QStringList{u"org"_s} << false;
        QTest::newRow("kind only") << QStringList{u"bbtApi_All"_s} << false;
        QTest::newRow("one of each") << QStringList{u"org"_s, u"kind"_s} << true;
        QTest::newRow("group button counts") << QStringList{u"org"_s, u"bbtCore"_s} << true;
        // The rule has to work in both directions: the button was enabled after the second step
        // and must go off again.
        QTest::newRow("None on organisations") << QStringList{u"org"_s, u"kind"_s, u"bbtOrganizations_None"_s} << false;
        QTest::newRow("None on kinds") << QStringList{u"bbtOrganizations_All"_s, u"kind"_s, u"bbtApi_None"_s} << false;
        // The first Invert marks all 26 kinds and the second clears them. Only the organisation is
        // left, so the button must be off.
        QTest::newRow("Invert twice") << QStringList{u"org"_s, u"bbtApi_Invert"_s, u"bbtApi_Invert"_s} << false;
    }
    void enablingRule()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, enabled);
        for (const QString &s : steps) {
            if (s == u"org"_s)
                Check(List(FForm.get(), "chklbxOrganizations"), {u"Delta"_s});
            else if (s == u"kind"_s)
                Check(List(FForm.get(), "chklbxApi"), {Kind(3)});
            else
                Click(FForm.get(), s.toLatin1().constData());
        }
        QCOMPARE(Child<QPushButton>(FForm.get(), "bbtImport")->isEnabled(), enabled);
    }

    // Admin, Infra and Core only add marks.
    void groupButtonsOnlyAdd_data()
    {
        QTest::addColumn<QString>("button");
        // First and last are kind numbers counted from 1, both included.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("Admin") << u"bbtAdmin"_s << 1 << 7;
        QTest::newRow("Infra") << u"bbtInfra"_s << 10 << 16;
        QTest::newRow("Core") << u"bbtCore"_s << 17 << 26;
    }
    void groupButtonsOnlyAdd()
    {
        QFETCH(QString, button);
        QFETCH(int, first);
        QFETCH(int, last);
        QListWidget *lApi = List(FForm.get(), "chklbxApi");
        // Kinds 8 and 9 lie outside the three ranges. Marked beforehand, they would vanish if a
        // group button replaced the marks instead of adding to them.
        Check(lApi, {Kind(8), Kind(9)});
        Click(FForm.get(), button.toLatin1().constData());
        QStringList lWant{Kind(8), Kind(9)};
        for (int k = first; k <= last; ++k)
            lWant << Kind(k);
        // Both lists are sorted because the marks come in list order, while the wanted list starts
        // with 8 and 9.
        QStringList lGot = CheckedTexts(lApi);
        lGot.sort();
        lWant.sort();
        QCOMPARE(lGot, lWant);
    }

    void favourites()
    {
        QListWidget *lOrgs = List(FForm.get(), "chklbxOrganizations");
        // No favourites yet: the marks stay.
        Check(lOrgs, {u"Alpha"_s});
        Click(FForm.get(), "bbtFavorites_Get");
        QCOMPARE(CheckedTexts(lOrgs), QStringList{u"Alpha"_s});

        // Clears Alpha, so that only the two organisations checked next are saved.
        Click(FForm.get(), "bbtOrganizations_None");
        Check(lOrgs, {u"Charlie"_s, u"Delta"_s});
        Click(FForm.get(), "bbtFavorites_Save");
        // Read back from storage and not from the dialog, to prove that name and id were both
        // kept: Charlie with 3, Delta with 1.
        const tyNames lFav = FM->Dm.Favorites_Get();
        QCOMPARE(lFav.size(), 2);
        QCOMPARE(lFav[0].name, u"Charlie"_s);
        QCOMPARE(lFav[0].id, 3);
        QCOMPARE(lFav[1].id, 1);

        // Loading unchecks everything else.
        Click(FForm.get(), "bbtOrganizations_All");
        Click(FForm.get(), "bbtFavorites_Get");
        QCOMPARE(CheckedTexts(lOrgs), (QStringList{u"Charlie"_s, u"Delta"_s}));
        // Organisations alone do not enable the import; no kind was checked in this test.
        QVERIFY(Child<QPushButton>(FForm.get(), "bbtImport")->isEnabled() == false);
    }

    void banner_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // "Organization: " has 14 characters, "Delta" 5 and " ****" 5, which makes 24; another 76
        // stars fill the line to 100.
        QTest::newRow("padded to 100") << u"Delta"_s << u"Organization: Delta ****"_s + QString(76, u'*');
        const QString lLong(95, u'x');
        // Here 14 + 95 + 5 gives 114, already over 100, so no stars are added and the name stays
        // whole.
        QTest::newRow("longer, not cut") << lLong << u"Organization: "_s + lLong + u" ****"_s;
    }
    void banner()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(TfrmImportAPI::Banner(name), expected);
    }

    // Every kind, two organisations: the steps run in the run's order, not the list's.
    void runAllKinds()
    {
        // Delta is checked first, yet Alpha's banner comes first in the log: the run goes through
        // the list from the top.
        Check(List(FForm.get(), "chklbxOrganizations"), {u"Delta"_s, u"Alpha"_s});
        Click(FForm.get(), "bbtApi_All");
        Click(FForm.get(), "bbtImport");
        // Data not tied to one organisation is fetched once, before the banners, and the details
        // cover all three organisations although two are checked. Under the banners, Alpha is
        // asked for tickets only, Delta for the infrastructure kinds too. Tickets are collected
        // across the organisations and saved once after the last, while infrastructure is saved
        // kind by kind, even when the answer was empty.
        QStringList lWant = {
            u""_s,
            u"BEGIN"_s,
            u""_s,
            u"ListOrganizations"_s,
            u"-> 3 Organizations"_s,
            u"Get details of each Organization"_s,
            u"  GetOrganizationByName(Delta)"_s,
            u"  GetOrganizationByName(Alpha)"_s,
            u"  GetOrganizationByName(Charlie)"_s,
            u"Db_SaveOrganizations"_s,
            u"ListOperators"_s,
            u"-> 1 Operators"_s,
            u"Db_SaveOperators"_s,
            u"ListTeams"_s,
            u"-> 1 Teams"_s,
            u"Db_SaveTeams"_s,
            u"ListDepartments"_s,
            u"-> 1 Departments"_s,
            u"DB_SaveDepartments"_s,
            u"ListEndUsers"_s,
            u"-> 1 EndUsers"_s,
            u"DB_SaveEndUsers"_s,
            TfrmImportAPI::Banner(u"Alpha"_s),
            u"  ListOpenTickets(2)"_s,
            u"  -> 1 Tickets"_s,
            TfrmImportAPI::Banner(u"Delta"_s),
            u"  ListOpenTickets(1)"_s,
            u"  -> 2 Tickets"_s,
            u"  ListServersFromOrganization(1)"_s,
            u"  -> 1 Servers"_s,
            u"  Db_SaveEquipment"_s,
            u"  ListStoragesFromOrganization(1)"_s,
            u"  -> 0 Storages"_s,
            u"  Db_SaveEquipment"_s,
            u"  ListNetworksFromOrganization(1)"_s,
            u"  -> 0 Networks"_s,
            u"  Db_SaveEquipment"_s,
            u"  ListDatabasesFromOrganization(1)"_s,
            u"  -> 1 Databases"_s,
            u"  Get details of each database"_s,
            u"    GetDatabase(31)"_s,
            u"  Db_SaveDatabases"_s,
            u"  ListSapSystemsFromOrganization(1)"_s,
            u"  -> 1 SAPSystems"_s,
            u"  Get details of each SAP system"_s,
            u"    GetSapSystem(51)"_s,
            u"  Db_SaveSAPSystems"_s,
            u"  ListHciFromOrganization(1)"_s,
            u"  -> 0 HCIs"_s,
            u"  Db_SaveEquipment"_s,
            u"  ListSpecificNodesFromOrganization(1)"_s,
            u"  -> 0 SpecificNodes"_s,
            u"  Db_SaveEquipment"_s,
            u"DB_SaveTickets"_s,
            u"ListExceptionalMaintenanceWindow"_s,
            u"-> 1 ExceptionalMaintenanceWindows"_s,
            u"Db_SaveExceptionalMaintenanceWindows"_s,
        };
        // Objects are fetched and saved module by module, so each module adds three lines. CORE is
        // the one with an object in the fake service.
        for (const char *m : {"ADMIN", "CORE", "INFRASTRUCTURE", "MONITORING", "PASSWORDS", "TASKS", "TICKETING",
                              "REPORTS", "DOCUMENTS"})
            lWant << u"GetObjects("_s + QLatin1String(m) + u')'
                  << (qstrcmp(m, "CORE") == 0 ? u"-> 1 Objects"_s : u"-> 0 Objects"_s) << u"Db_SaveObjects"_s;
        lWant << u"GetConfigurationParameters"_s << u"-> 2 ConfigurationParameters"_s
              << u"Db_SaveConfigurationParameters"_s << u""_s << u"END"_s << u""_s;
        const QStringList lGot = Log(FForm.get());
        // Lines are compared before the lengths, so a missing or extra step shows up as the first
        // differing line and not just as a wrong count. The bound keeps both indexes valid.
        for (int i = 0; i < std::min(lGot.size(), lWant.size()); ++i)
            QCOMPARE(lGot[i], lWant[i]);
        QCOMPARE(lGot.size(), lWant.size());

        // Three organisations are stored although two were checked, because the organisation list
        // is not limited by the marks.
        QCOMPARE(FM->Rows(u"Organizations"_s), 3);
        // One ticket of Alpha and two of Delta, put together by the single save.
        QCOMPARE(FM->Rows(u"Tickets"_s), 3);
        QCOMPARE(FM->Rows(u"DB_Instances"_s), 1);
        QCOMPARE(FM->Rows(u"Department"_s), 1);
        QCOMPARE(FM->Rows(u"ConfigurationParameter"_s), 2);
        // The detail replaced the listed record before the save.
        auto q = FM->Dm.DB_CreateQuery();
        q->SetSQL(u"SELECT Description FROM DB_Instances"_s);
        q->Open();
        // Moves to the first row; there is no value to read before that.
        QVERIFY(q->Next());
        QCOMPARE(q->Value(u"Description"_s).toString(), u"HDB (details)"_s);
    }

    // A modifier alone downloads nothing; only banners for administration kinds.
    void nothingToDownload_data()
    {
        // Both kinds only refine another kind, so checked alone they have nothing to work on.
        QTest::addColumn<int>("kind");
        QTest::newRow("organisation details without organisations") << 2;
        QTest::newRow("team organisations without teams") << 6;
    }
    void nothingToDownload()
    {
        QFETCH(int, kind);
        // An organisation and a kind are checked, so Import is enabled and the click really starts
        // a run.
        Check(List(FForm.get(), "chklbxOrganizations"), {u"Delta"_s, u"Alpha"_s, u"Charlie"_s});
        Check(List(FForm.get(), "chklbxApi"), {Kind(kind)});
        // Opening the dialog has already called the service for its organisations; those requests
        // must not count.
        FM->Svc.clearRequests();
        Click(FForm.get(), "bbtImport");
        QCOMPARE(FM->Svc.requestCount(), 0);
        // The run still goes from BEGIN to END and writes a banner for each checked organisation,
        // with no call or save between them.
        QCOMPARE(Log(FForm.get()), (QStringList{u""_s, u"BEGIN"_s, u""_s, TfrmImportAPI::Banner(u"Alpha"_s),
                                                TfrmImportAPI::Banner(u"Charlie"_s), TfrmImportAPI::Banner(u"Delta"_s),
                                                u""_s, u"END"_s, u""_s}));
    }

    // Open tickets of organisations that have none: the final save empties the table.
    void ticketsReplaced()
    {
        // A row from an earlier time, which no answer of the service contains.
        FM->Dm.DB_ExecuteSQL(u"INSERT INTO Tickets (id) VALUES (77)"_s);
        Check(List(FForm.get(), "chklbxOrganizations"), {u"Charlie"_s});
        Check(List(FForm.get(), "chklbxApi"), {Kind(8)});
        Click(FForm.get(), "bbtImport");
        // Shows that the table was emptied by a save that took place: an empty but successful
        // answer replaces the stored rows.
        QVERIFY(Log(FForm.get()).contains(u"DB_SaveTickets"_s));
        QCOMPARE(FM->Rows(u"Tickets"_s), 0);
    }

    // A kind whose call failed is logged, not saved: the stored rows stay.
    void failedCallKeepsRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("route");
        // The line that must be missing from the log. It needs its exact indentation, as databases
        // are saved inside an organisation's block and the other three kinds are not.
        QTest::addColumn<QString>("saveLine");
        QTest::addColumn<QString>("table");
        QTest::newRow("departments") << 3 << QByteArray("GET") << QByteArray("/api/department/list")
                                     << u"DB_SaveDepartments"_s << u"Department"_s;
        QTest::newRow("open tickets") << 8 << QByteArray("GET") << QByteArray("/api/ticket/list/open")
                                      << u"DB_SaveTickets"_s << u"Tickets"_s;
        QTest::newRow("parameters") << 26 << QByteArray("POST") << QByteArray("/api/configuration-parameters")
                                    << u"Db_SaveConfigurationParameters"_s << u"ConfigurationParameter"_s;
        // The failing route is the detail call for database 31, not the list. One failed detail is
        // enough to hold back the save of the databases.
        QTest::newRow("database details") << 13 << QByteArray("GET") << QByteArray("/api/infrastructure/db/server/31")
                                          << u"  Db_SaveDatabases"_s << u"DB_Instances"_s;
    }
    void failedCallKeepsRows()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, route);
        QFETCH(QString, saveLine);
        QFETCH(QString, table);
        Check(List(FForm.get(), "chklbxOrganizations"), {u"Delta"_s});
        Check(List(FForm.get(), "chklbxApi"), {Kind(kind)});
        // The first run uses working routes and fills the table.
        Click(FForm.get(), "bbtImport");
        const qint64 lBefore = FM->Rows(table);
        // Without stored rows the last comparison would be 0 against 0 and prove nothing.
        QVERIFY(lBefore > 0);

        // Takes the place of the working route, so the same click now meets an error answer.
        FM->Svc.addRoute(method, route, TFakeService::error(400, u"refused"_s));
        Click(FForm.get(), "bbtImport");
        const QStringList lLog = Log(FForm.get());
        // The first run did log this line, so the check also relies on the log starting afresh
        // with each run.
        QVERIFY2(!lLog.contains(saveLine), qPrintable(lLog.join(u'\n')));
        QVERIFY(lLog.filter(u"The call failed"_s).size() == 1);
        // The last two entries are END and an empty line: a failed call does not break off the
        // run.
        QCOMPARE(lLog.last(2).first(), u"END"_s);
        QCOMPARE(FM->Rows(table), lBefore);
    }

    // The import menu's "Select objects ..." opens the dialog on the service's organisations.
    void menuEntryOpensDialog()
    {
        TfrmMain lMain;
        RegisterLoadingWindows(lMain);
        // Needed before the entry is looked at, since the test expects it to be enabled.
        lMain.ActivateApiButtons();
        QAction *lEntry = lMain.pmImport->findChild<QAction *>(u"mnuImportApi_All"_s);
        QVERIFY(lEntry->isEnabled());
        // Stays -1 if the dialog never opens, which sets that case apart from a dialog with an
        // empty list.
        int lOrganizations = -1;
        // Has to be set up before trigger(), which does not return while the modal dialog is open.
        // The lambda may hold a reference to the local, because it runs during that call.
        WhenModal(
            [&lOrganizations](QWidget *w) {
                lOrganizations = List(w, "chklbxOrganizations")->count();
                // Ends the modal loop; without it trigger() would wait for good.
                static_cast<QDialog *>(w)->reject();
            },
            "TfrmImportAPI");
        lEntry->trigger();
        QCOMPARE(lOrganizations, 3);
    }
};

// Creates the application object and runs the private slots. The moc include after it carries the
// meta-object code of the class defined in this source file.
QTEST_MAIN(TestImportApi)
#include "tst_import_api.moc"
