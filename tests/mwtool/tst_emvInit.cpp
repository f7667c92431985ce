// The tool's initialisation on the fake service: the memo line by line, the
// reload decisions and their settings, the export check, the authorised
// organisations of both roads, the refused exports and the rows of other
// organisations left in the shared store.
#include "AppTestTools.h"
#include "FakeService.h"
#include "FakeVault.h"
#include "FakeWindows.h"
#include "ServiceTestKit.h"
#include "TestCa.h"
#include "app/TCheckListEdit.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uEndUserKey.h"
#include "mwtool/uMain_EMV.h"
#include "mwtool/uVaultTable.h"
#include "platform/Cipher.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

// Key() encrypts each field of the key file with this passphrase and initTestCase writes the same
// bytes to the default passphrase file. The two must stay equal, or the tool cannot decrypt the
// key it is started with.
const QByteArray cPass = QByteArrayLiteral("a passphrase for the tool tests only");
// The same address is used as the last field of the key, as the account in the vault and as an end
// user. Tail() also looks for it in the memo, so its capitals matter there, while the rows in
// roads_data vary them on purpose.
const QString cUser = u"anne.bell@example.com"_s;
const QString cPassword = u"Pa55#word"_s;
// The service answers this value as its configuration parameter, and both the local database and
// the instance settings file get their paths from it. That is how the tests open the very files
// the tool has used.
const QString cGuid = u"Emv-Init-Test"_s;
// The clock of every run: 10 March 2026, 12:00 UTC.
const TDateTime cNow = EncodeDateTime(2026, 3, 10, 12, 0, 0, 0);
// How a time never set is written back.
const QString cNever = u"1899-12-30T00:00:00.000"_s;

// Opening for writing only truncates an existing file, so a second run replaces its key instead of
// appending to it. A failure aborts the whole test program. The path comes back so that a call can
// stand where a path is needed.
QString WriteFile(const QString &pPath, const QByteArray &pBytes)
{
    QFile lFile(pPath);
    if (!lFile.open(QIODevice::WriteOnly) || lFile.write(pBytes) != pBytes.size())
        qFatal("cannot write %s", qPrintable(pPath));
    return pPath;
}

// Builds the full record, teams included, as the by-name route answers it. With the defaults an
// organisation is enabled and has both modules, so a test names just the flag it wants to switch
// off.
json Org(int pId, const QString &pName, bool pEnabled = true, bool pTicketing = true, bool pMonitoring = true,
         const json &pTeams = json::array())
{
    return {{"id", pId},
            {"name", pName.toStdString()},
            {"enabled", pEnabled},
            {"ticketingModuleEnabled", pTicketing},
            {"monitoringAndInfrastructureModuleEnabled", pMonitoring},
            {"teams", pTeams}};
}

// The user types her password when the login dialog shows.
void AnswerLogin()
{
    // Has to be armed before InitializeProgram is called: the login dialog is modal, so the test's
    // own code does not go on until the dialog has been answered.
    WhenModal(
        [](QWidget *w) {
            Child<QLineEdit>(w, "bePassword_1")->setText(cPassword);
            Child<QPushButton>(w, "bbtOk")->click();
        },
        "TfrmLogin");
}

// The local text a time is kept as in the settings file.
QString TimeText(TDateTime pTime)
{
    // The value is read as UTC and then turned into the machine's local time, so the expected text
    // follows the zone the tests run in. On a machine one hour ahead of UTC, cNow gives
    // 2026-03-10T13:00:00.000.
    return DateTimeToQDateTime(pTime, QTimeZone::utc()).toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

// One service with organisations, end users (through their departments),
// operators, the "Checks" export and an organisation's nodes.
struct TWorld
{
    // The routes set up in the constructor capture this, so a world has to stay at one address for
    // as long as it serves. The fixture therefore holds it by unique_ptr and does not copy or move
    // it.
    TFakeService Svc;
    TFakeWindows Windows;
    TFakeVault Vault;
    // The map's order by name is the order in which the service lists organisations, and the memo
    // shows it. Acme, Beta, Delta, Eps and Gamma carry the ids 1, 2, 4, 5 and 3, hence the "1, 2,
    // 5, 3" expected in roads_data, where Delta (4) drops out.
    std::map<QString, json> Organizations; // by name, full records
    json EndUsers = json::array();
    json Operators = json::array();

    TWorld()
    {
        Svc.enableTokenEndpoint({});
        Svc.setRequiredBearer("fake-access-token");
        Svc.addRoute("POST", "/api/configuration-parameters",
                     TFakeService::jsonValue(json::array({{{"id", 1}, {"value", cGuid.toStdString()}}})));
        Svc.addRoute("GET", "/api/export/list", TFakeService::json(R"([{"id":4,"name":"Checks"}])"));
        Svc.addRoute("GET", "/api/export/4/parameters", TFakeService::json(R"(["organization"])"));
        // The answer is built when the request comes in, not when the route is added. A test can
        // therefore change Organizations after the constructor has run, as roads() does, without
        // touching the routes.
        Svc.addRoute("GET", "/api/organization/list", [this](const tyFakeRequest &) {
            json lList = json::array();
            for (const auto &[lName, lOrg] : Organizations) {
                // Works on a copy, so the teams disappear from the list answer alone. The tool can
                // learn an organisation's teams here just by asking for the full record by name.
                json lShort = lOrg;
                lShort.erase("teams");
                lList.push_back(lShort);
            }
            return TFakeService::jsonValue(lList);
        });
        Svc.addRoute("GET", "/api/organization/by-name", [this](const tyFakeRequest &r) {
            // The name arrives percent-encoded and must be decoded fully before the lookup:
            // "Org%20100" has to become "Org 100" to match its key in the map. A name without a
            // record gets a 404.
            const QString lName = QUrlQuery(QString::fromUtf8(r.Query)).queryItemValue(u"name"_s, QUrl::FullyDecoded);
            const auto lFound = Organizations.find(lName);
            if (lFound == Organizations.end())
                return TFakeService::error(404, u"no such organization"_s);
            return TFakeService::jsonValue(lFound->second);
        });
        // An end user's organisation is its department's.
        Svc.addRoute("GET", "/api/department/list", [this](const tyFakeRequest &) {
            // Each organisation has one department, whose id is the organisation's id plus 100:
            // organisation 3 has department 103. AddEndUser uses the same offset, and the two must
            // change together, because the department's name is "Staff" everywhere and tells
            // nothing apart.
            json lList = json::array();
            for (const auto &[lName, lOrg] : Organizations)
                lList.push_back({{"id", 100 + lOrg["id"].get<int>()},
                                 {"name", "Staff"},
                                 {"organization", {{"id", lOrg["id"]}, {"name", lName.toStdString()}}}});
            return TFakeService::jsonValue(lList);
        });
        // pageAnswer takes the request's body to pick the part of the list to return, so the
        // tool's paging is exercised too. EndUsers is read at the time of the request, which lets
        // a test fill it later.
        Svc.addRoute("POST", "/api/end-users/list", [this](const tyFakeRequest &r) {
            return TFakeService::jsonValue(TFakeService::pageAnswer(EndUsers, r.Body));
        });
        Svc.addRoute("POST", "/api/operators/list", [this](const tyFakeRequest &r) {
            return TFakeService::jsonValue(TFakeService::pageAnswer(Operators, r.Body));
        });
        Windows.install(Svc);
        // The vault of the tool's users, with the user's entry.
        Vault.install(Svc);
        // Vault 42 is the one named by the key and by the VAULT_TYPE route below; the three must
        // agree. The entry's passphrase is derived from the table and the user, so it fits just
        // the table that initTestCase writes to disk.
        Vault.add(42, cUser, cPassword, VaultTable_Passphrase(QString::fromLatin1(VaultTable()), cUser));
        // This route and the next share one path and differ in their query alone, so the query is
        // part of what is registered. The first answers the password types, the second the vaults.
        Svc.addRoute("GET", "/api/repository/objects?module=PASSWORDS&types=PASSWORD_TYPE",
                     TFakeService::json(R"([{"id":7,"module":"PASSWORDS","reference":"Email Account"}])"));
        Svc.addRoute("GET", "/api/repository/objects?module=PASSWORDS&types=VAULT_TYPE",
                     TFakeService::json(R"([{"id":42,"organization":{"id":5,"name":"Vault owner"},)"
                                        R"("reference":"Tool users"}])"));
        // Gives the default organisation its nodes and its export, so that a test which changes
        // nothing can go through a complete first run.
        SetNodes(1, u"Acme"_s, u"srv-a"_s);
    }

    void AddEndUser(const QString &pEmail, int pOrgId, const QString &pStatus = u"ACTIVE"_s)
    {
        // The id is taken from the size before the entry is added, so ids run 1, 2, 3 in the order
        // of the calls. That order also shows in the memo, which names the authorised
        // organisations in the order of the end user's entries.
        EndUsers.push_back({{"id", int(EndUsers.size()) + 1},
                            {"email", pEmail.toStdString()},
                            {"status", pStatus.toStdString()},
                            {"department", {{"id", 100 + pOrgId}, {"name", "Staff"}}}});
    }

    // One server, one database server and one SAP system for organisation pId,
    // and its "Checks" export with one check.
    void SetNodes(int pId, const QString &pOrg, const QString &pServer, int pCheckId = 0)
    {
        // The node ids derive from the organisation's: 1 gives server 10, database server 11 and
        // SAP system 12, and failedFetch relies on the 11. Calling this again for the same
        // organisation replaces its answers. The export route carries no organisation, so the
        // latest call for any organisation decides its rows.
        const json lOrg = {{"id", pId}, {"name", pOrg.toStdString()}};
        const QByteArray lQuery = "?organizationId=" + QByteArray::number(pId);
        Svc.addPagedRoute("POST", "/api/infrastructure/server/list" + lQuery,
                          json::array({{{"id", pId * 10}, {"name", pServer.toStdString()}, {"organization", lOrg}}}));
        // The same record serves the list and the request for the single database server, so both
        // answers agree. The tool needs both, which is why failedFetch can break the second and
        // leave the first working.
        const json lDb = {{"id", pId * 10 + 1}, {"description", "db-" + pServer.toStdString()}, {"organization", lOrg}};
        Svc.addPagedRoute("POST", "/api/infrastructure/db/list" + lQuery, json::array({lDb}));
        Svc.addRoute("GET", "/api/infrastructure/db/server/" + QByteArray::number(pId * 10 + 1),
                     TFakeService::jsonValue(lDb));
        const json lSap = {
            {"id", pId * 10 + 2}, {"description", "sap-" + pServer.toStdString()}, {"organization", lOrg}};
        Svc.addPagedRoute("POST", "/api/infrastructure/sap/list" + lQuery, json::array({lSap}));
        Svc.addRoute("GET", "/api/infrastructure/sap/system/" + QByteArray::number(pId * 10 + 2),
                     TFakeService::jsonValue(lSap));
        Svc.addRoute("POST", "/api/export/by-name/Checks", TFakeService::jsonValue(ChecksAnswer(pId, pOrg, pCheckId)));
    }

    static json ChecksAnswer(int pId, const QString &pOrg, int pCheckId = 0)
    {
        // Each cell names its own column and holds its value as text, the ids included. This is
        // why the tests compare a check's id with "100" and not with a number.
        const auto lCell = [](const char *pColumn, const std::string &pValue) {
            return json{{"type", "STRING"}, {"columnName", pColumn}, {"value", pValue}};
        };
        // A check id of 0 stands for "not given" and becomes the organisation's id times 100, so
        // organisation 1 has check 100. failedFetch passes 101 to tell a new answer from the
        // stored one.
        json lRow = {{"cells", json::array({lCell("Check ID", std::to_string(pCheckId ? pCheckId : pId * 100)),
                                            lCell("Organization ID", std::to_string(pId)),
                                            lCell("Organization", pOrg.toStdString())})}};
        return {{"id", 4}, {"name", "Checks"}, {"timedOut", false}, {"rows", json::array({lRow})}};
    }

    // One table for the whole run: the entry's passphrase is cut from it.
    static QByteArray VaultTable()
    {
        // The static local makes the random table once. A second table would no longer match the
        // file on disk, and the vault entries built from it could not be opened.
        static const QByteArray lTable = VaultTable_Random();
        return lTable;
    }

    // The fields carry no names, so their order is their meaning, and the two empty ones have to
    // keep their places. The address holds the port of this world's service, which can differ from
    // one test to the next; Run() therefore writes the key file anew each time.
    QByteArray Key() const
    {
        QStringList lLines;
        for (const QString &lValue : {u"0"_s, u"127.0.0.1:%1"_s.arg(Svc.port()), u"client-id"_s, u"client-secret"_s,
                                      QString(), QString(), u"42"_s, cUser})
            lLines << Cipher::encrypt(lValue, cPass);
        return EndUserKey_Bytes(lLines);
    }
};

} // namespace

// Each test gets a new world, a new data module and no stored files, then starts the tool one or
// more times. A second Run() in the same test finds the database and settings the first one left,
// which is what the tests on reloads and stored rows rest on.
class TestEmvInit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TWorld> FWorld;
    // The test owns the data module and the global TessaroITSM points to it. The tool and Column()
    // thus work on one and the same database connection.
    std::unique_ptr<TTessaroITSM> FDm;
    // Counts the calls of the sleep hook. One call stands for one millisecond of pause, so
    // refusedExport can check a pause's length without timing it.
    int FSleeps = 0;

    QString IniFile_Instance() const { return TTessaroITSM::InstanceIniFileFor(TTessaroITSM::DatabaseFileFor(cGuid)); }

    // One start of the tool on the world, run to its end; the user types her
    // password when the login asks for it.
    std::unique_ptr<TfrmMainEMV> Run(bool pLogin = true)
    {
        // The window is shown before InitializeProgram, so a run that gives up can be recognised
        // by a window that is no longer visible. Pass false for pLogin when the run is expected to
        // end before the login dialog.
        const QString lKey = WriteFile(FDir.filePath(u"anne.key"_s), FWorld->Key());
        auto lWindow = std::make_unique<TfrmMainEMV>(lKey, FDir.filePath(u"anne.log"_s));
        if (pLogin)
            AnswerLogin();
        lWindow->show();
        lWindow->InitializeProgram();
        return lWindow;
    }

    // The memo after the key's lines.
    static QStringList Tail(const TfrmMainEMV &pWindow)
    {
        // Drops the lines that depend on the key and starts after the first "User:" line. When
        // there is none, the whole memo comes back, so a failed comparison shows how far the run
        // got.
        const QStringList lLines = pWindow.MemoLines();
        const qsizetype lUser = lLines.indexOf(u"User: "_s + cUser);
        return lUser < 0 ? lLines : lLines.mid(lUser + 1);
    }

    QStringList Column(const QString &pSQL)
    {
        // Reads the first column of each row, as text. The tests call it after a Run(), since
        // init() has closed the database and deleted its file.
        QStringList lValues;
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(pSQL);
        lQuery->Open();
        while (lQuery->Next())
            lValues << lQuery->Value(0).toString();
        lQuery->Close();
        return lValues;
    }

    static QStringList Head()
    {
        // The lines of a successful start up to the authorised organisations. The ids and names in
        // them come from the routes of TWorld, so a change there has to be repeated here. Tests
        // add what follows and finish with End().
        return {QString(),
                u"Initialize access to Tessaro ITSM"_s,
                u"-> Instance GUID = \"%1\""_s.arg(cGuid),
                u"Check if export \"Checks\" is accessible"_s,
                u"-> Ok"_s,
                u"Retrieves the password types defined in Tessaro ITSM"_s,
                u"Retrieves the list of vaults defined in Tessaro ITSM"_s,
                QString(),
                u"Vault used for storing users of this program:"_s,
                u"-> Organization   = 5 / Vault owner"_s,
                u"-> Vault          = 42 / Tool users"_s,
                u"Retrieves the list of organizations defined in Tessaro ITSM"_s,
                u"Retrieves the list of end users defined in the Tessaro ITSM"_s,
                u"Retrieves the list of users of this program"_s,
                u"Known user who needs to log in or new user?"_s,
                u"-> It is a known user who must authenticate."_s,
                QString(),
                u"-> Authentication"_s,
                QString(),
                u"Retrieves the list of authorized organizations"_s};
    }

    static QStringList End()
    {
        return {QString(), u"Retrieves the list of maintenance windows"_s, QString(), u"Initialization complete"_s};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TTestCa::shared();
        KnownFolders::settingsFolder();
        WriteFile(Cipher::defaultPassphraseFile(), cPass);
        VaultTable_Write(VaultTable_DefaultFile(), TWorld::VaultTable());
        // A fixed clock makes the times in the settings file exact, so they can be compared as
        // text. The random source gives 0 for the shortest pause, and the hook counts pauses.
        // Tests that replace one of these three have to put it back.
        SetNowUTCClock([] { return cNow; });
        SetRandomSource([](int) { return 0; });
        SetSleepHook([this](int) { ++FSleeps; });
    }

    void init()
    {
        FWorld = std::make_unique<TWorld>();
        FWorld->Organizations[u"Acme"_s] = Org(1, u"Acme"_s);
        FWorld->AddEndUser(cUser, 1);
        FDm = std::make_unique<TTessaroITSM>();
        TessaroITSM = FDm.get();
        // The database is closed before its files go, as an open file cannot be deleted on
        // Windows. SQLite can keep recent writes in the "-wal" file, so all three have to be
        // removed to start with an empty store.
        FDm->Db_Close();
        for (const char *lSuffix : {"", "-wal", "-shm"})
            QFile::remove(TTessaroITSM::DatabaseFileFor(cGuid) + QLatin1String(lSuffix));
        QFile::remove(IniFile_Instance());
        // Takes away message texts an earlier test may have left, since exportCheck compares the
        // complete list.
        MessageDlgTakeTexts();
        FSleeps = 0;
    }

    void cleanup()
    {
        // The global pointer is cleared first so that it does not point to a deleted object. The
        // data module goes before the world, whose service it talks to.
        TessaroITSM = nullptr;
        FDm.reset();
        FWorld.reset();
    }

    // Which reloads a run makes, from the times in the settings file; the
    // times move only with their reload and the day counts are written back.
    void reloads_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("infra");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<int>("daysChecks");
        // Times are counted in days, so 1.0 / 24 is an hour. With cNow at noon on 10 March this is
        // 11:00 UTC on 9 March: past the one day for checks, well within the seven for the
        // infrastructure.
        const QString lDay = TimeText(cNow - 1 - 1.0 / 24); // a day and an hour ago
        const QString lHour = TimeText(cNow - 1.0 / 24);
        QTest::newRow("first run") << QString() << true << true << 1;
        QTest::newRow("next day") << u"LastApiLoadInfra=%1\nLastApiLoadChecks=%1\n"_s.arg(lDay) << false << true << 1;
        // Eight days put the infrastructure's last reload on 2 March, past its seven days, while
        // the checks are due as on any next day.
        QTest::newRow("day 8") << u"LastApiLoadInfra=%1\nLastApiLoadChecks=%2\n"_s.arg(TimeText(cNow - 8), lDay) << true
                               << true << 1;
        QTest::newRow("neither due") << u"LastApiLoadInfra=%1\nLastApiLoadChecks=%1\n"_s.arg(lHour) << false << false
                                     << 1;
        // A time that cannot be read counts as never set, so the infrastructure is reloaded at
        // once. The checks were loaded an hour ago and are left alone, which shows that each time
        // is judged by itself.
        QTest::newRow("unreadable times")
            << u"LastApiLoadInfra=yesterday\nLastApiLoadChecks=%1\n"_s.arg(lHour) << true << false << 1;
        // The checks are two days old, which would be due with the default of 1 but is not with
        // the 3 in the file. The run has to write that 3 back and not the default.
        QTest::newRow("own day count") << u"LastApiLoadInfra=%1\nLastApiLoadChecks=%2\nDaysLoadChecks=3\n"_s.arg(
                                              lHour, TimeText(cNow - 2))
                                       << false << false << 3;
    }
    void reloads()
    {
        QFETCH(QString, ini);
        QFETCH(bool, infra);
        QFETCH(bool, checks);
        QFETCH(int, daysChecks);
        // Without a file both times read as empty, which is the first run. The settings are read
        // before the tool starts because the run rewrites them.
        if (!ini.isEmpty())
            WriteFile(IniFile_Instance(), (u"[Rendal]\n"_s + ini).toUtf8());
        const IniFile lBefore(IniFile_Instance());
        const QString lInfraBefore = lBefore.readString(u"Rendal"_s, u"LastApiLoadInfra"_s);
        const QString lChecksBefore = lBefore.readString(u"Rendal"_s, u"LastApiLoadChecks"_s);

        const auto lWindow = Run();
        // Fetching and saving follow different orders. The service is asked for servers, checks,
        // databases and SAP systems; the store takes checks first, then servers, databases and SAP
        // systems, and sorts the checks last. With only checks due, "- Checks" appears once on
        // each side of "Save data local DB".
        QStringList lExpected = Head();
        lExpected << u"Get details for organization \"Acme\""_s;
        if (infra)
            lExpected << u"- Servers"_s;
        if (checks)
            lExpected << u"- Checks"_s;
        if (infra)
            lExpected << u"- Databases"_s << u"- SAP Systems"_s;
        if (infra || checks)
            lExpected << QString() << u"Save data local DB"_s;
        if (checks)
            lExpected << u"- Checks"_s;
        if (infra)
            lExpected << u"- Servers"_s << u"- Databases"_s << u"- SAP Systems"_s;
        if (checks)
            lExpected << u"- Sort checks hierarchically"_s;
        lExpected << End();
        QCOMPARE(Tail(*lWindow), lExpected);
        QCOMPARE(lWindow->ExitCode(), 0);

        const IniFile lAfter(IniFile_Instance());
        // None of the rows sets DaysLoadInfra, so the 7 is the tool's default, written to the file
        // by the run.
        QCOMPARE(lAfter.readString(u"Rendal"_s, u"DaysLoadInfra"_s), u"7"_s);
        QCOMPARE(lAfter.readString(u"Rendal"_s, u"DaysLoadChecks"_s), QString::number(daysChecks));
        QCOMPARE(lAfter.readString(u"Rendal"_s, u"LastApiLoadInfra"_s),
                 infra ? TimeText(cNow) : (lInfraBefore == u"yesterday"_s ? cNever : lInfraBefore));
        QCOMPARE(lAfter.readString(u"Rendal"_s, u"LastApiLoadChecks"_s), checks ? TimeText(cNow) : lChecksBefore);
        // What was reloaded is stored; what was not stays as it was (nothing here).
        QCOMPARE(Column(u"SELECT name FROM Equipment"_s), infra ? QStringList{u"srv-a"_s} : QStringList());
        QCOMPARE(Column(u"SELECT description FROM SAP_Systems"_s), infra ? QStringList{u"sap-srv-a"_s} : QStringList());
        QCOMPARE(Column(u"SELECT checkId FROM Checks_API"_s), checks ? QStringList{u"100"_s} : QStringList());
    }

    // The reloads of one run read what the run before wrote; a run with
    // nothing due leaves the stored nodes alone even when the service changed.
    void storedUntilDue()
    {
        Run();
        // The new name is there to be noticed: had the second run asked for servers, Equipment
        // would hold "srv-renamed".
        FWorld->SetNodes(1, u"Acme"_s, u"srv-renamed"_s);
        SetNowUTCClock([] { return cNow + 1.0 / 24; });
        const auto lWindow = Run();
        // The clock is put back before the checks, because a failing QVERIFY or QCOMPARE leaves
        // the function at once and the tests after it would run an hour late.
        SetNowUTCClock([] { return cNow; });
        QVERIFY(!Tail(*lWindow).contains(u"- Servers"_s));
        QCOMPARE(Column(u"SELECT name FROM Equipment"_s), QStringList{u"srv-a"_s});
    }

    // The export the tool needs: the last "Checks", with exactly one
    // "organization" parameter; a refused token ends before.
    void exportCheck_data()
    {
        QTest::addColumn<QByteArray>("exports");
        QTest::addColumn<QByteArray>("parameters"); // of export 9
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<QString>("box");
        // Both exports have the name the tool looks for, and the row's parameters belong to the
        // last, id 9. Export 4 would pass, so a tool that took the first match would fail the rows
        // that expect "Export is missing".
        const QByteArray lTwo = R"([{"id":4,"name":"Checks"},{"id":9,"name":"Checks"}])";
        QTest::newRow("later of two") << lTwo << QByteArray(R"(["organization"])") << true
                                      << u"Initialization complete"_s << QString();
        QTest::newRow("second parameter")
            << lTwo << QByteArray(R"(["organization","site"])") << true << u"Export is missing"_s << QString();
        QTest::newRow("other name") << lTwo << QByteArray(R"(["organisation"])") << true << u"Export is missing"_s
                                    << QString();
        QTest::newRow("no parameter") << lTwo << QByteArray("[]") << true << u"Export is missing"_s << QString();
        // The name is compared with its capitals: "CHECKS" is not "Checks", even with the right
        // parameter.
        QTest::newRow("name in capitals")
            << QByteArray(R"([{"id":9,"name":"CHECKS"}])") << QByteArray(R"(["organization"])") << true
            << u"Export is missing"_s << QString();
        // Without a token the instance GUID stays empty, and the run ends there with a message box
        // instead of reaching the export check.
        QTest::newRow("token refused") << lTwo << QByteArray(R"(["organization"])") << false
                                       << u"-> Instance GUID = \"\""_s
                                       << u"Unable to establish connection with Tessaro ITSM."_s;
    }
    void exportCheck()
    {
        QFETCH(QByteArray, exports);
        QFETCH(QByteArray, parameters);
        QFETCH(bool, token);
        QFETCH(QString, lastLine);
        QFETCH(QString, box);
        FWorld->Svc.addRoute("GET", "/api/export/list", TFakeService::json(exports));
        FWorld->Svc.addRoute("GET", "/api/export/9/parameters", TFakeService::json(parameters));
        // The parameters of the earlier "Checks" would let it through.
        FWorld->Svc.addRoute("GET", "/api/export/4/parameters", TFakeService::json(R"(["organization"])"));
        // Both grants are switched off, so there is no other way left for the tool to get a token.
        if (!token) {
            tyFakeTokenConfig lRefuse;
            lRefuse.PasswordGrant = false;
            lRefuse.ClientCredentialsGrant = false;
            FWorld->Svc.enableTokenEndpoint(lRefuse);
        }
        if (!box.isEmpty())
            MessageDlgSetNextAnswer(QMessageBox::Ok);
        // A run that ends early does so before the login, so no dialog is answered for it. Its
        // window is closed, its exit code is 1 and the export is not requested; a full first run
        // requests it exactly once.
        const bool lEnded = lastLine != u"Initialization complete"_s;
        const auto lWindow = Run(!lEnded);
        QCOMPARE(lWindow->MemoLines().last(), lastLine);
        QCOMPARE(MessageDlgTakeTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(lWindow->isVisible(), !lEnded);
        QCOMPARE(lWindow->ExitCode(), lEnded ? 1 : 0);
        QCOMPARE(FWorld->Svc.requestsTo("/api/export/by-name/Checks").size(), lEnded ? 0 : 1);
    }

    // The organisations the user may act for: as an end user (ACTIVE entries,
    // organisations enabled with both modules), else as an operator through
    // the teams that serve each organisation.
    void roads_data()
    {
        QTest::addColumn<json>("organizations");
        QTest::addColumn<json>("endUsers"); // [email, organisation id, status]
        QTest::addColumn<json>("operators");
        QTest::addColumn<QStringList>("memo"); // after "Retrieves the list of authorized organizations"
        QTest::addColumn<QStringList>("selector");

        // Beta and Eps are served by Team B, the team of operator 8. Eps is disabled and Delta
        // lacks the ticketing module, so each has one reason to be left out.
        const json lTeamB = json::array({{{"id", 7}, {"name", "Team B"}}});
        const json lOrgs =
            json::array({Org(1, u"Acme"_s), Org(2, u"Beta"_s, true, true, true, lTeamB), Org(3, u"Gamma"_s),
                         Org(4, u"Delta"_s, true, false, true), Org(5, u"Eps"_s, false, true, true, lTeamB)});
        const auto lOperator = [](int pId, const std::string &pEmail, const char *pStatus, const json &pTeams) {
            return json{{"id", pId},
                        {"email", pEmail},
                        {"status", pStatus},
                        {"firstName", "Op"},
                        {"lastName", std::to_string(pId)},
                        {"description", "x"},
                        {"teams", pTeams}};
        };
        // Operator 6 has the user's address in other capitals but is inactive, 8 is the one to be
        // found, and 9 is active but belongs to somebody else.
        const json lOperators =
            json::array({lOperator(6, "Anne.Bell@example.com", "INACTIVE", lTeamB),
                         lOperator(8, "anne.bell@example.com", "ACTIVE", lTeamB),
                         lOperator(9, "other@example.com", "ACTIVE", json::array({{{"id", 11}, {"name", "T"}}}))});
        const QString lDetails = u"Get details for organization \"%1\""_s;
        const QStringList lOperatorRoad{
            QString(), u"No organization found. New search considering the user as an operator and not an end user."_s,
            u"This will take a little longer, so please wait..."_s, QString()};

        // Gamma comes before Acme because the user's entries are in that order, and the second
        // entry shows that capitals in the address do not matter. Beta is refused since the status
        // "Active" is not "ACTIVE", Delta since it has no ticketing module. The last entry belongs
        // to another address.
        QTest::newRow("end user, two ACTIVE entries")
            << lOrgs
            << json::array({{cUser.toStdString(), 3, "ACTIVE"},
                            {"ANNE.BELL@example.com", 1, "ACTIVE"},
                            {cUser.toStdString(), 2, "Active"},
                            {cUser.toStdString(), 4, "ACTIVE"},
                            {"other@example.com", 2, "ACTIVE"}})
            << lOperators << QStringList{lDetails.arg(u"Gamma"_s), lDetails.arg(u"Acme"_s)}
            << QStringList{u"Acme"_s, u"Gamma"_s};
        // An inactive end user counts as none, which opens the operator road. Delta is missing
        // from the id list for lack of ticketing, while disabled Eps (5) is still in it. Of the
        // two served by Team B, Beta alone is authorised.
        QTest::newRow("operator via teams")
            << lOrgs << json::array({{cUser.toStdString(), 1, "INACTIVE"}}) << lOperators
            << lOperatorRoad +
                   QStringList{u"operatorId found (8), searches for organizations to which it has access."_s, QString(),
                               u"1, 2, 5, 3"_s, QString(), lDetails.arg(u"Beta"_s)}
            << QStringList{u"Beta"_s};
        // The operators left are the inactive one and the one with another address, so the run is
        // aborted before any organisation is searched.
        QTest::newRow("nobody") << lOrgs << json::array() << json::array({lOperators[0], lOperators[2]})
                                << lOperatorRoad +
                                       QStringList{u"No active operators found, program execution aborted"_s}
                                << QStringList();
        // The operator is found and the organisations are searched, but the operator's teams are
        // null and match nothing. The memo ends after the id list without a further message, and
        // the run ends as for "nobody".
        QTest::newRow("operator without organisation")
            << lOrgs << json::array() << json::array({lOperators[2], lOperator(8, cUser.toStdString(), "ACTIVE", {})})
            << lOperatorRoad +
                   QStringList{u"operatorId found (8), searches for organizations to which it has access."_s, QString(),
                               u"1, 2, 5, 3"_s, QString()}
            << QStringList();
        // The id list starts a new line once one holds 80 characters.
        json lMany = json::array();
        // Sixteen ids of three digits with their separators make 48 + 30 = 78 characters, so a
        // seventeenth still joins the line. That makes 83, and 117 starts the next one. The names
        // have equal lengths, so their order in the map is that of the ids.
        for (int i = 100; i < 120; ++i)
            lMany.push_back(Org(i, u"Org %1"_s.arg(i)));
        QTest::newRow("id list wrapped at 80")
            << lMany << json::array() << json::array({lOperator(8, cUser.toStdString(), "ACTIVE", {})})
            << lOperatorRoad +
                   QStringList{u"operatorId found (8), searches for organizations to which it has access."_s, QString(),
                               u"100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, "
                               "115, 116"_s,
                               u"117, 118, 119"_s, QString()}
            << QStringList();
    }
    void roads()
    {
        QFETCH(json, organizations);
        QFETCH(json, endUsers);
        QFETCH(json, operators);
        QFETCH(QStringList, memo);
        QFETCH(QStringList, selector);
        // Removes the organisation and, below, the end user that init() has put in, so that the
        // row alone decides who is authorised.
        FWorld->Organizations.clear();
        for (const json &lOrg : organizations)
            FWorld->Organizations[QString::fromStdString(lOrg["name"].get<std::string>())] = lOrg;
        FWorld->EndUsers = json::array();
        for (const json &lEntry : endUsers)
            FWorld->AddEndUser(QString::fromStdString(lEntry[0].get<std::string>()), lEntry[1].get<int>(),
                               QString::fromStdString(lEntry[2].get<std::string>()));
        FWorld->Operators = operators;
        // Nothing due: the organisations alone make the memo.
        WriteFile(IniFile_Instance(),
                  u"[Rendal]\nLastApiLoadInfra=%1\nLastApiLoadChecks=%1\n"_s.arg(TimeText(cNow)).toUtf8());

        const auto lWindow = Run();
        const QStringList lTail = Tail(*lWindow);
        // indexOf gives -1 for a missing line, which becomes 0 here, so the check below catches a
        // run that stopped before this step.
        const qsizetype lStart = lTail.indexOf(u"Retrieves the list of authorized organizations"_s) + 1;
        QVERIFY(lStart > 0);
        // An empty selector stands for a run that found no organisation: the memo stops after the
        // row's lines without End(), the window is closed and the exit code is 1.
        if (selector.isEmpty()) {
            QCOMPARE(lTail.mid(lStart), memo);
            QVERIFY(!lWindow->isVisible());
            QCOMPARE(lWindow->ExitCode(), 1);
            return;
        }
        QCOMPARE(lTail.mid(lStart), memo + End());
        QStringList lNames;
        for (const tyOrganization &lOrg : lWindow->Organizations())
            lNames << lOrg.name;
        // The tool keeps the organisations in the order it found them, Gamma before Acme in the
        // first row, while the rows list them by name.
        lNames.sort();
        QCOMPARE(lNames, selector);
        // Only the authorised organisations are stored, and no operator.
        QStringList lStored = Column(u"SELECT name FROM Organizations ORDER BY name"_s);
        QCOMPARE(lStored, selector);
        // Operators are fetched to find the user's teams, but they must not reach the store, even
        // on the operator road.
        QCOMPARE(Column(u"SELECT id FROM Operators"_s), QStringList());
        QCOMPARE(Column(u"SELECT Operator_id FROM Operators_Teams"_s), QStringList());
        auto *lSelector = lWindow->findChild<TCheckListEdit *>(u"cleOrganization"_s);
        QVERIFY(lSelector);
        // The selector starts with each authorised organisation ticked, in order of name:
        // "[Acme,Gamma]" for the first row.
        QCOMPARE(lSelector->checkedText(), u"["_s + selector.join(u","_s) + u"]"_s);
    }

    // Refused exports: a pause of 750 + random ms each, drawn 1 ms at a time;
    // the rows of the first accepted answer are used. Past the bound, or once
    // the window closes, nothing is replaced and the time does not move.
    void refusedExport_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("closeInPause");
        QTest::addColumn<int>("random");
        // Three refusals have to stay below MaxExportAttempts and the 40 further down at or above
        // it; otherwise these rows no longer test what their names say.
        QTest::newRow("three times, then rows") << 3 << false << 0;
        // The pause's random part is drawn below 1500, so 1499 is its largest value and the pause
        // is 750 + 1499 = 2249 ms.
        QTest::newRow("longest pause") << 1 << false << 1499;
        QTest::newRow("never accepted") << 40 << false << 0;
        QTest::newRow("window closed in the pause") << 3 << true << 0;
    }
    void refusedExport()
    {
        QFETCH(int, refusals);
        QFETCH(bool, closeInPause);
        QFETCH(int, random);
        QList<tyFakeAnswer> lAnswers;
        for (int i = 0; i < refusals; ++i)
            lAnswers << TFakeService::error(429, u"Too many export requests"_s);
        // The accepted answer follows the refusals: three refusals make a sequence of four. In the
        // row with 40 the tool gives up before it gets this far.
        lAnswers << TFakeService::jsonValue(TWorld::ChecksAnswer(1, u"Acme"_s));
        FWorld->Svc.addRouteSequence("POST", "/api/export/by-name/Checks", lAnswers);
        // The infrastructure has just been loaded and the checks have no time, so the export is
        // the only reload due.
        WriteFile(IniFile_Instance(), u"[Rendal]\nLastApiLoadInfra=%1\n"_s.arg(TimeText(cNow)).toUtf8());
        // Answers the draw for the pause alone, which is recognised by its bound of 1500; any
        // other draw gets 0 as elsewhere.
        SetRandomSource([random](int pBound) { return pBound == 1500 ? random : 0; });
        TfrmMainEMV *lClosing = nullptr;
        if (closeInPause)
            SetSleepHook([this, &lClosing](int) {
                // The count goes up on each call, but the window is closed on the first one alone.
                // lClosing is captured by reference because the window does not exist yet when the
                // hook is set.
                if (++FSleeps == 1 && lClosing)
                    lClosing->close();
            });
        TTraceRecorder lTrace;

        // The steps of Run() are repeated here, as the hook needs the window's address before
        // InitializeProgram starts, and Run() hands the window out only at the end.
        const QString lKey = WriteFile(FDir.filePath(u"anne.key"_s), FWorld->Key());
        TfrmMainEMV lWindow(lKey, FDir.filePath(u"anne.log"_s));
        lClosing = &lWindow;
        AnswerLogin();
        lWindow.show();
        lWindow.InitializeProgram();
        // Both are put back before the first check. A failing check leaves the function, and the
        // hook set above would then refer to a local variable that is gone.
        SetRandomSource([](int) { return 0; });
        SetSleepHook([this](int) { ++FSleeps; });

        const int lMax = TTessaroITSM::MaxExportAttempts;
        // Each refusal costs a request and the accepted answer one more, so three refusals make
        // four, up to the limit. Once the window is closed in the first pause, no second request
        // follows.
        const int lAsked = closeInPause ? 1 : std::min(refusals + 1, lMax);
        QCOMPARE(FWorld->Svc.requestsTo("/api/export/by-name/Checks").size(), lAsked);
        const QStringList lRetry{u"/!\\ Too many export requests, try again later /!\\"_s, u"Short break needed..."_s};
        QStringList lExpected = Head();
        lExpected << u"Get details for organization \"Acme\""_s << u"- Checks"_s;
        if (closeInPause) {
            lExpected << lRetry;
            QCOMPARE(Tail(lWindow), lExpected);
            QVERIFY(!lWindow.isVisible());
            // Closing the window ends the pause at once: the hook is not called again after the
            // millisecond in which the window closed.
            QCOMPARE(FSleeps, 1);
        } else {
            for (int i = 0; i < std::min(refusals, lMax); ++i)
                lExpected << lRetry;
            const bool lGivenUp = refusals >= lMax;
            if (lGivenUp)
                lExpected << u"-> The service refused the export %1 times: the checks are not reloaded."_s.arg(lMax);
            lExpected << QString() << u"Save data local DB"_s << u"- Checks"_s;
            if (lGivenUp)
                lExpected << u"-> Not saved: a request failed, the stored data are kept."_s;
            lExpected << u"- Sort checks hierarchically"_s << End();
            QCOMPARE(Tail(lWindow), lExpected);
            // A pause calls the hook once more than its length in milliseconds: 750 ms make 751
            // calls, and three pauses 2253. After the last permitted refusal there is no pause,
            // since no attempt follows, hence lMax - 1, although the memo shows the retry lines
            // for that refusal too.
            QCOMPARE(FSleeps, (750 + random + 1) * std::min(refusals, lMax - 1));
            QVERIFY(lTrace.has(u"Boucle de pause de ~%1 [ms]"_s.arg(750 + random)));
            QCOMPARE(Column(u"SELECT checkId FROM Checks_API"_s), lGivenUp ? QStringList() : QStringList{u"100"_s});
        }
        // The three outcomes leave different traces in the settings. After an accepted answer the
        // time is now; after giving up the settings are still saved, with the time as never set;
        // after closing the window the entry is not written at all.
        const bool lMoved = !closeInPause && refusals < lMax;
        QCOMPARE(IniFile(IniFile_Instance()).readString(u"Rendal"_s, u"LastApiLoadChecks"_s),
                 lMoved ? TimeText(cNow) : (closeInPause ? QString() : cNever));
    }

    // A request that fails keeps that kind's stored rows and its reload time.
    void failedFetch_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("timeKey");
        QTest::newRow("servers") << QByteArray("POST") << QByteArray("/api/infrastructure/server/list")
                                 << u"SELECT name FROM Equipment"_s << u"LastApiLoadInfra"_s;
        // 11 is the database server of organisation 1 (1 * 10 + 1). Its list still succeeds, so
        // the row shows that one failed detail request is enough to keep the stored rows of that
        // kind.
        QTest::newRow("one database server") << QByteArray("GET") << QByteArray("/api/infrastructure/db/server/11")
                                             << u"SELECT description FROM DB_Instances"_s << u"LastApiLoadInfra"_s;
        QTest::newRow("checks") << QByteArray("POST") << QByteArray("/api/export/by-name/Checks")
                                << u"SELECT checkId FROM Checks_API"_s << u"LastApiLoadChecks"_s;
    }
    void failedFetch()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, table);
        QFETCH(QString, timeKey);
        Run();
        const QStringList lStored = Column(table);
        // Makes sure the first run has stored something; otherwise the comparison at the end would
        // hold for an empty table as well.
        QCOMPARE(lStored.size(), 1);
        // The names and the check's id all change, so rows saved in spite of the failure would
        // differ from those stored before.
        FWorld->SetNodes(1, u"Acme"_s, u"srv-renamed"_s, 101);
        // SetNodes registers the list routes with the organisation in the query, so that route has
        // to go before the refusal is added under the bare path. The other two paths carry no
        // query and are removed as they are.
        FWorld->Svc.removeRoute(method, path + (method == "POST" && path.contains("/list") ? "?organizationId=1" : ""));
        FWorld->Svc.addRoute(method, path, TFakeService::error(403, u"refused"_s));
        // Nine days later both kinds are due, past the seven days of the infrastructure and the
        // one of the checks.
        SetNowUTCClock([] { return cNow + 9; });
        const auto lWindow = Run();
        SetNowUTCClock([] { return cNow; });
        QVERIFY(Tail(*lWindow).contains(u"-> Not saved: a request failed, the stored data are kept."_s));
        QCOMPARE(Column(table), lStored);
        // This is the time of the first run. Had the second moved it, it would be nine days later.
        // The kind thus stays due and the next start tries again.
        QCOMPARE(IniFile(IniFile_Instance()).readString(u"Rendal"_s, timeKey), TimeText(cNow));
        QCOMPARE(lWindow->ExitCode(), 0);
    }

    // The store is the workbench's too: rows of organisations the user may not
    // act for stay where the other program stored them (the exports leave
    // them out), also hardware details only a workbook import brings.
    void otherOrganisationsStay()
    {
        Run();
        // The rows belong to organisation 9, which the service does not know, and their ids from
        // 90 up stay clear of Acme's 10 to 12. Parent and child tables are both filled, since rows
        // could also be lost from the child tables alone.
        const QStringList lOther = {
            u"INSERT INTO Equipment (uuid, id, organization_id, organization_name, name) VALUES ('SRV-90', 90, 9, 'Other', 'srv-o')"_s,
            u"INSERT INTO Equipment_Configuration (uuid, id) VALUES ('SRV-90', 90)"_s,
            u"INSERT INTO Equipment_Memory (uuid) VALUES ('SRV-90')"_s,
            u"INSERT INTO SAP_Systems (id, organization_id, description) VALUES (92, 9, 'sap-o')"_s,
            u"INSERT INTO SAP_Instances (system_id, systemNumber, equipment_name, equipmentName) VALUES (92, '00', 'x', 'x')"_s,
            u"INSERT INTO DB_Instances (id, organization_id, organization_name, description) VALUES (93, 9, 'Other', 'db-o')"_s,
            u"INSERT INTO DB_Databases (dbServer_id, name) VALUES (93, 'D')"_s,
            u"INSERT INTO Checks_API (checkId, organization_name) VALUES (900, 'Other')"_s};
        for (const QString &lSQL : lOther)
            FDm->DB_ExecuteSQL(lSQL);
        // One hour later nothing is due, so the run does not save at all. The rows of the other
        // organisation must also survive what the tool does to the store at a start without a
        // reload.
        SetNowUTCClock([] { return cNow + 1.0 / 24; });
        const auto lWindow = Run();
        SetNowUTCClock([] { return cNow; });
        QVERIFY(!Tail(*lWindow).contains(u"Save data local DB"_s));
        QCOMPARE(Column(u"SELECT name FROM Equipment ORDER BY id"_s), QStringList({u"srv-a"_s, u"srv-o"_s}));
        QCOMPARE(Column(u"SELECT uuid FROM Equipment_Configuration WHERE uuid = 'SRV-90'"_s), QStringList{u"SRV-90"_s});
        // No condition is needed here: the nodes from the service bring no memory rows, so the
        // inserted one is the only one expected.
        QCOMPARE(Column(u"SELECT uuid FROM Equipment_Memory"_s), QStringList{u"SRV-90"_s});
        QCOMPARE(Column(u"SELECT description FROM SAP_Systems ORDER BY id"_s),
                 QStringList({u"sap-srv-a"_s, u"sap-o"_s}));
        QCOMPARE(Column(u"SELECT system_id FROM SAP_Instances WHERE system_id = 92"_s), QStringList{u"92"_s});
        QCOMPARE(Column(u"SELECT description FROM DB_Instances ORDER BY id"_s), QStringList({u"db-srv-a"_s, u"db-o"_s}));
        QCOMPARE(Column(u"SELECT name FROM DB_Databases WHERE dbServer_id = 93"_s), QStringList{u"D"_s});
        QCOMPARE(Column(u"SELECT checkId FROM Checks_API ORDER BY checkId"_s), QStringList({u"100"_s, u"900"_s}));
    }
};

// Supplies main() with the application object the windows need. The moc file is included below
// because a class with Q_OBJECT that is declared in a .cpp file needs its generated code in the
// same file.
QTEST_MAIN(TestEmvInit)
#include "tst_emvInit.moc"
