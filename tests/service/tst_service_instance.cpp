// The instance switch end to end against the fake service, and the settings
// beside it: favourites, styles and environments.
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {

// The statement has to give a row, because the result of Next() is not looked at. COUNT(*) gives
// one even for an empty table. pSQL goes to the database as it stands, so the callers pass fixed
// text.
int Count(TTessaroITSM &pDm, const QString &pSQL)
{
    auto q = pDm.DB_CreateQuery();
    q->SetSQL(pSQL);
    q->Open();
    q->Next();
    const int n = q->Value(0).toInt();
    q->Close();
    return n;
}

// Reads the column exactly as it is stored, past DB_GetToken(), which hands out the readable
// token. Tests use the stored form to see that the text is protected and whether the row was
// written again. Without a row the result is an empty string.
QString StoredAccessToken(TTessaroITSM &pDm)
{
    auto q = pDm.DB_CreateQuery();
    q->SetSQL(QStringLiteral("SELECT access_token FROM Token"));
    q->Open();
    return q->Next() ? q->Value(0).toString() : QString();
}

} // namespace

// Each slot starts without a settings folder and with its own fake service. ServeParameters()
// decides which instance id the service reports, SetInstance() fetches it and opens the store
// named after it, and the slot then inspects files, rows, requests and trace lines. What has to
// survive a switch is checked by a second TTestModule on the same folder, since the first one's
// memory is gone by then.
class TestServiceInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;

    // Call this before SetInstance(), which takes the instance id from the value of parameter 1.
    // With "MyInst-01" the active Guid becomes MyInst-01 and the database myinst-01.sqlite.
    // Parameter 0 is there as a second row and leaves out the update fields, so a record without
    // them is read too.
    void ServeParameters(const QByteArray &pInstanceId)
    {
        nlohmann::ordered_json params = nlohmann::ordered_json::array();
        params.push_back({{"id", 0}, {"data", "d"}, {"description", "zero"}, {"value", "v0"}});
        params.push_back({{"id", 1},
                          {"description", "Instance id"},
                          {"value", pInstanceId.toStdString()},
                          {"lastUpdateTimestamp", "2024-01-02T03:04:05.000Z"},
                          {"lastUpdateUser", "admin"}});
        FSvc->addRoute("POST", "/api/configuration-parameters", TFakeService::jsonValue(params));
    }
    // The path ends with a separator: the tests append file names to it directly.
    static QString Folder() { return KnownFolders::settingsFolderPath(); }

private slots:
    void initTestCase() { TTestCa::shared(); }
    // Databases and cached tokens outlive a module object, so a folder left by the previous slot
    // would change the request counts and row counts of the next one. Removing it first makes the
    // slots independent of their order.
    void init()
    {
        QDir(Folder()).removeRecursively();
        FSvc = std::make_unique<TFakeService>();
        // With the default configuration the endpoint hands out "fake-access-token", the text the
        // slots compare with. A slot that needs another token enables the endpoint again with its
        // own configuration.
        FSvc->enableTokenEndpoint({});
    }
    void cleanup() { FSvc.reset(); }

    void switch_onEmptySettingsFolder()
    {
        ServeParameters("MyInst-01");
        // Checked before the switch, since otherwise the isDir() test below would not show that
        // SetInstance() created the folder.
        QVERIFY(!QFileInfo::exists(Folder()));
        TTestModule dm;
        TTraceRecorder trace;
        dm.SetInstance(FakeInstance(FSvc->port()));

        QVERIFY(QFileInfo(Folder()).isDir());
        // The mask keeps just the read rights of group and others, and the comparison wants
        // nothing left of them: the folder holds the token store and the settings.
        QCOMPARE(QFileInfo(Folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The file name is the instance id in lower case, while Instance().Guid further down keeps
        // the spelling of the service.
        const QString db = Folder() + QStringLiteral("myinst-01.sqlite");
        QVERIFY(QFileInfo::exists(db));
        QCOMPARE(dm.FFichDb, db);
        QCOMPARE(dm.IniFile_Instance(), Folder() + QStringLiteral("myinst-01.ini"));
        QCOMPARE(dm.IniFile_Global(), Folder() + QStringLiteral("TessaroITSM.ini"));
        QCOMPARE(dm.Instance().Guid, QStringLiteral("MyInst-01"));
        QVERIFY(QFileInfo(dm.QueriesPath()).isDir());
        QVERIFY(dm.QueriesPath().endsWith(QStringLiteral("/Zendrak/zdkTessaroITSM/Queries/")));
        QVERIFY(dm.ApiAccessOk());

        // the full schema
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")), 51);
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'")), 3);
        // the parameter rows
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM ConfigurationParameter")), 2);
        const tyConfigurationParameter p1 = dm.DB_GetConfigurationParameter(1);
        QCOMPARE(p1.value, QStringLiteral("MyInst-01"));
        QCOMPARE(p1.lastUpdateUser, QStringLiteral("admin"));
        // The service sent ids 0 and 1, so 7 has no row. A missing row shows as a record with id
        // -1, not as an exception.
        QCOMPARE(dm.DB_GetConfigurationParameter(7).id, -1);
        // the token row, protected
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM Token")), 1);
        // The inequality on the next line would also hold for an empty column, so this check has
        // to come with it.
        QVERIFY(!StoredAccessToken(dm).isEmpty());
        QVERIFY(StoredAccessToken(dm) != QLatin1String("fake-access-token"));
        QCOMPARE(dm.DB_GetToken().access_token, QStringLiteral("fake-access-token"));
        // the default environments, in the table and the instance settings file
        QCOMPARE(dm.Environments(), TTessaroITSM::GetDefaultEnvironments());
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM Environment")), 12);
        IniFile ini(dm.IniFile_Instance());
        QCOMPARE(ini.readInteger(QStringLiteral("Environments"), QStringLiteral("Nb"), 0), 12);
        QCOMPARE(ini.readString(QStringLiteral("Environments"), QStringLiteral("EnvNam00")),
                 QStringLiteral("Production"));
        // The keys count from 00 with two digits: twelve environments use 00 to 11, and EnvCol09
        // is the colour of the tenth.
        QCOMPARE(ini.readInteger(QStringLiteral("Environments"), QStringLiteral("EnvCol09"), 0), 65535);

        // the requests: a token, the parameters asked for with [0,1], a token for the empty cache
        const tyFakeRequests reqs = FSvc->requests();
        // A failed QCOMPARE leaves the slot, so the indexes 0 to 2 below are not reached with a
        // shorter list.
        QCOMPARE(reqs.size(), 3);
        QCOMPARE(reqs[0].Path, QByteArray("/oauth/token"));
        QCOMPARE(reqs[1].Path, QByteArray("/api/configuration-parameters"));
        QCOMPARE(reqs[1].Body, QByteArray("[0,1]"));
        QCOMPARE(reqs[1].header("Authorization"), QByteArray("Bearer fake-access-token"));
        QCOMPARE(reqs[2].Path, QByteArray("/oauth/token"));

        QVERIFY(trace.has(QStringLiteral("RepConfig = ") + Folder()));
        QVERIFY(trace.has(QStringLiteral("FFichDb = myinst-01.sqlite")));
        // Both strings were really in use during this switch, the secret from FakeInstance() and
        // the token from the endpoint, so their absence from the trace says something.
        QVERIFY(!trace.mentions(QStringLiteral("client-secret")));
        QVERIFY(!trace.mentions(QStringLiteral("fake-access-token")));
    }

    // A second switch, also by another module object, reuses the cached token.
    void secondSwitch_reusesTheCachedToken()
    {
        ServeParameters("Shared");
        // Kept in its stored form. An identical text after the second switch shows that the row
        // was left alone.
        QString stored;
        {
            TTestModule first;
            first.SetInstance(FakeInstance(FSvc->port()));
            stored = StoredAccessToken(first);
        }
        // From here on the endpoint would hand out a different token. Whichever text the second
        // module holds therefore tells whether it came from the cache or from a new request.
        tyFakeTokenConfig cfg;
        cfg.AccessToken = "second-token";
        FSvc->enableTokenEndpoint(cfg);
        FSvc->clearRequests();

        TTestModule second;
        // The local Guid differs on purpose. Both records lead to the service's id "Shared" and so
        // to the same database, which is where the cached token is found.
        second.SetInstance(FakeInstance(FSvc->port(), QStringLiteral("Other-Local-Guid")));
        QCOMPARE(second.FTessaroItsmToken.access_token, QStringLiteral("fake-access-token"));
        QCOMPARE(FSvc->tokenRequests().size(), 1);   // only the one that reads the instance id
        QCOMPARE(StoredAccessToken(second), stored); // not rewritten
        QVERIFY(second.ApiAccessOk());

        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json("[]"));
        second.ListOrganizations();
        QCOMPARE(FSvc->lastRequest().header("Authorization"), QByteArray("Bearer fake-access-token"));
    }

    // A token that runs out while the instance is in use is renewed and cached again.
    void expiredInUse_renewedIntoTheCache()
    {
        ServeParameters("InUse");
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port()));
        // Times are day counts, so 1.0 / 1440 is one minute. Just the copy in memory is expired;
        // the row in the store still has its later end until the renewal writes it.
        dm.FTessaroItsmToken.ValidTo = NowDayCount() - 1.0 / 1440;
        tyFakeTokenConfig cfg;
        cfg.AccessToken = "renewed-in-use";
        FSvc->enableTokenEndpoint(cfg);
        // Set after the switch, which still ran with the first token. Now a call sent with the old
        // bearer could not return the one record expected below.
        FSvc->setRequiredBearer("renewed-in-use");
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json(R"([{"id":1}])"));
        QCOMPARE(dm.ListOrganizations().size(), 1);
        QVERIFY(dm.LastCallOk());
        QCOMPARE(dm.DB_GetToken().access_token, QStringLiteral("renewed-in-use"));
    }

    // The kind picks what is spoilt in the cached row: 0 its end time, 1 its success flag, 2 the
    // stored token text.
    void unusableCache_renewed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("expired") << 0;
        QTest::newRow("not a success") << 1;
        QTest::newRow("damaged") << 2;
    }
    // The first module fills the cache and spoils it, the second one has to notice. All three
    // kinds must end alike, with a new token both in memory and in the store.
    void unusableCache_renewed()
    {
        QFETCH(int, kind);
        ServeParameters("Cache");
        {
            TTestModule first;
            first.SetInstance(FakeInstance(FSvc->port()));
            tyToken t = first.DB_GetToken();
            if (kind == 0)
                t.ValidTo = NowDayCount() - 1.0 / 1440;
            if (kind == 1)
                t.Success = false;
            first.DB_SaveToken(t);
            // This has to follow DB_SaveToken(), which would otherwise write a good token over the
            // damage.
            if (kind == 2)
                first.DB_ExecuteSQL(QStringLiteral("UPDATE Token SET access_token = 'bm12NPZke5UdG0ZrJX=='"));
        }
        tyFakeTokenConfig cfg;
        cfg.AccessToken = "renewed-token";
        FSvc->enableTokenEndpoint(cfg);
        FSvc->clearRequests();
        TTestModule second;
        second.SetInstance(FakeInstance(FSvc->port()));
        // One request reads the instance id, the other replaces the unusable row. With a usable
        // cache there is just the first, as secondSwitch_reusesTheCachedToken() shows.
        QCOMPARE(FSvc->tokenRequests().size(), 2);
        QCOMPARE(second.FTessaroItsmToken.access_token, QStringLiteral("renewed-token"));
        QCOMPARE(second.DB_GetToken().access_token, QStringLiteral("renewed-token"));
        QVERIFY(second.ApiAccessOk());
    }

    // Three characters are too few and four are enough, counted after trimming: "  abc  " is seven
    // characters long but counts as three. The last row has a tab in front of the secret, which is
    // trimmed like a blank.
    void credentialLengths_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("access");
        QTest::newRow("id of three after trimming")
            << QStringLiteral("  abc  ") << QStringLiteral("long-secret") << false;
        QTest::newRow("secret of three") << QStringLiteral("client") << QStringLiteral("abc") << false;
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("four each with blanks") << QStringLiteral(" abcd ") << QStringLiteral("\twxyz ") << true;
    }
    void credentialLengths()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, secret);
        QFETCH(bool, access);
        ServeParameters("Remote-Id");
        tyTessaroItsmInstance inst = FakeInstance(FSvc->port(), QStringLiteral("Local-GUID"));
        inst.ClientID = clientId;
        inst.ClientSecret = secret;
        TTestModule dm;
        dm.SetInstance(inst);
        QCOMPARE(dm.ApiAccessOk(), access);
        // With access the database carries the id reported by the service. Without it nobody is
        // asked, and the local Guid has to name the file.
        if (access) {
            QVERIFY(FSvc->requestCount() > 0);
            QCOMPARE(QFileInfo(dm.FFichDb).fileName(), QStringLiteral("remote-id.sqlite"));
            return;
        }
        // Too short credentials are recognised before anything is sent, so not even a token
        // request may arrive.
        QCOMPARE(FSvc->requestCount(), 0);
        QCOMPARE(QFileInfo(dm.FFichDb).fileName(), QStringLiteral("local-guid.sqlite"));
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM ConfigurationParameter")), 0);
        QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM Token")), 0);
        // The store is opened without access as well and gets the twelve default environments.
        QCOMPARE(dm.Environments().size(), 12);
    }

    // A failed parameter request at a later switch is no empty answer: the stored rows stay.
    void parameterTable_afterAFailedRequest_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<int>("rows");
        const QString id = QStringLiteral("client-id");
        QTest::newRow("status 404") << QByteArray(R"({"errorMessage":"gone"})") << 404 << id << 2;
        QTest::newRow("status 503") << QByteArray("down") << 503 << id << 2;
        QTest::newRow("unusable answer") << QByteArray("{}") << 200 << id << 2;
        // An empty list is a valid answer and clears the table, from two rows to none. The "{}"
        // above is not a list, counts as a failure and keeps both rows.
        QTest::newRow("empty answer") << QByteArray("[]") << 200 << id << 0;
        // "abc" is too short for API access, so the body and status of this row are not used. The
        // table is cleared here too: just a failed request keeps the old rows.
        QTest::newRow("no API access") << QByteArray("[]") << 200 << QStringLiteral("abc") << 0;
    }
    void parameterTable_afterAFailedRequest()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, clientId);
        QFETCH(int, rows);
        // the service's instance id is the local Guid: both switches open the same database
        ServeParameters("Local-Guid");
        {
            TTestModule first;
            first.SetInstance(FakeInstance(FSvc->port()));
            QCOMPARE(Count(first, QStringLiteral("SELECT COUNT(*) FROM ConfigurationParameter")), 2);
        }
        // Takes the place of the route set by ServeParameters() for the second switch.
        FSvc->addRoute("POST", "/api/configuration-parameters", TFakeService::raw(body, status, "application/json"));
        tyTessaroItsmInstance inst = FakeInstance(FSvc->port());
        inst.ClientID = clientId;
        TTestModule second;
        second.SetInstance(inst);
        // Checked before the rows: in another database the expected count of 0 could come from a
        // table that was new.
        QCOMPARE(QFileInfo(second.FFichDb).fileName(), QStringLiteral("local-guid.sqlite"));
        QCOMPARE(Count(second, QStringLiteral("SELECT COUNT(*) FROM ConfigurationParameter")), rows);
    }

    void sameRecordTwice()
    {
        ServeParameters("Remote-Id");
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port(), QStringLiteral("Local")));
        // The counts are taken between the switches, so each comparison sees the requests of one
        // SetInstance() alone.
        const int after1 = FSvc->requestCount();
        // the instance id replaced the local Guid: the same record switches again
        dm.SetInstance(FakeInstance(FSvc->port(), QStringLiteral("Local")));
        QVERIFY(FSvc->requestCount() > after1);
        // a record that carries the instance id is a no-op
        const int after2 = FSvc->requestCount();
        // Starts after the two real switches, so the empty trace below speaks for the third call
        // alone.
        TTraceRecorder trace;
        dm.SetInstance(FakeInstance(FSvc->port(), QStringLiteral("Remote-Id")));
        QCOMPARE(FSvc->requestCount(), after2);
        QVERIFY(trace.lines().isEmpty());
    }

    void refusedToken_storeOpenWithoutAccess()
    {
        ServeParameters("Refused");
        tyFakeTokenConfig cfg;
        // With both grants off the endpoint refuses the token. The credentials themselves are long
        // enough, so requests do go out, unlike in credentialLengths().
        cfg.ClientCredentialsGrant = false;
        cfg.PasswordGrant = false;
        FSvc->enableTokenEndpoint(cfg);
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port(), QStringLiteral("Loc")));
        QVERIFY(!dm.ApiAccessOk());
        QVERIFY(dm.Db_IsOpen());
        const int before = FSvc->requestCount();
        // Without access the call returns its empty list before sending anything, which the
        // unchanged count confirms.
        QVERIFY(dm.ListOrganizations().isEmpty());
        QCOMPARE(FSvc->requestCount(), before);
    }

    // The instance id names a file: one that would leave the settings folder is refused.
    void instanceId_mustBeAPlainName()
    {
        ServeParameters("../../escaped");
        TTestModule dm;
        QVERIFY_THROWS_EXCEPTION(EConvertError, dm.SetInstance(FakeInstance(FSvc->port())));
        // The path is built the way the module would build it, so this is where the file would
        // appear if the id were used as it came.
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("../../escaped.sqlite")));
        QVERIFY(!dm.Db_IsOpen());
    }

    // A switch refused on the new instance's id leaves the previous instance
    // wholly active: its store, its token, its service.
    void refusedSwitch_keepsThePreviousInstance_data()
    {
        QTest::addColumn<QByteArray>("instanceId");
        QTest::newRow("blank") << QByteArray("  ");
        QTest::newRow("leading dot") << QByteArray(".hidden");
        QTest::newRow("slash") << QByteArray("a/b");
        QTest::newRow("leaving the folder") << QByteArray("../../escaped");
    }
    // The two services have their own ports, tokens and request lists. That makes it visible to
    // which of them the module talks after the refused switch.
    void refusedSwitch_keepsThePreviousInstance()
    {
        QFETCH(QByteArray, instanceId);
        ServeParameters("Inst-A");
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json(R"([{"id":1,"name":"A"}])"));
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port()));
        const QString dbA = dm.FFichDb;
        const QString tokenA = dm.FTessaroItsmToken.access_token;

        TFakeService other;
        tyFakeTokenConfig cfg;
        cfg.AccessToken = "token-of-b";
        other.enableTokenEndpoint(cfg);
        // The id is put into the JSON text as it is, so a new data row must not contain quotes or
        // backslashes.
        other.addRoute("POST", "/api/configuration-parameters",
                       TFakeService::json("[{\"id\":1,\"value\":\"" + instanceId + "\"}]"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, dm.SetInstance(FakeInstance(other.port(), QStringLiteral("B"))));

        QCOMPARE(dm.Instance().Guid, QStringLiteral("Inst-A"));
        QCOMPARE(dm.FFichDb, dbA);
        QVERIFY(dm.Db_IsOpen());
        QVERIFY(dm.ApiAccessOk());
        QCOMPARE(dm.FTessaroItsmToken.access_token, tokenA);
        // Reading through the store shows that A's database is the open one and that B's token was
        // not saved into it.
        QCOMPARE(dm.DB_GetToken().access_token, tokenA);
        const int before = other.requestCount();
        // The saved state could be right and calls still go to B. So one call is made: A must
        // receive it with A's token, and B's count must stay.
        QCOMPARE(dm.ListOrganizations().size(), 1);
        QCOMPARE(other.requestCount(), before);
        QCOMPARE(FSvc->lastRequest().header("Authorization"), QByteArray("Bearer ") + tokenA.toLatin1());
    }

    // A switch that fails once the new store is being opened leaves nothing
    // active; the same settings then switch again.
    void failedOpen_leavesNothingActive()
    {
        ServeParameters("Inst-A");
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port()));
        TFakeService other;
        other.enableTokenEndpoint({});
        other.addRoute("POST", "/api/configuration-parameters", TFakeService::json(R"([{"id":1,"value":"Inst-B"}])"));
        // a folder where the database file should be: the open fails
        QVERIFY(QDir().mkpath(Folder() + QStringLiteral("inst-b.sqlite")));
        // A different exception from that of a refused id: "Inst-B" is a valid name, so the switch
        // gets as far as opening the file. By then the previous instance is already given up.
        QVERIFY_THROWS_EXCEPTION(EZdkError, dm.SetInstance(FakeInstance(other.port(), QStringLiteral("B"))));
        QVERIFY(!dm.Db_IsOpen());
        QVERIFY(!dm.ApiAccessOk());
        QVERIFY(dm.FFichDb.isEmpty());
        // The sum covers both services, since a call could go to the old instance as well as to
        // the new one.
        const int before = FSvc->requestCount() + other.requestCount();
        QVERIFY(dm.ListOrganizations().isEmpty());
        QCOMPARE(FSvc->requestCount() + other.requestCount(), before);

        QVERIFY(QDir(Folder() + QStringLiteral("inst-b.sqlite")).removeRecursively());
        // Exactly the record that failed before. It must not count as already active, because
        // SetInstance() would then do nothing, as it does for the last record in
        // sameRecordTwice().
        dm.SetInstance(FakeInstance(other.port(), QStringLiteral("B")));
        QVERIFY(dm.Db_IsOpen());
        QCOMPARE(dm.FFichDb, Folder() + QStringLiteral("inst-b.sqlite"));
        QVERIFY(dm.ApiAccessOk());
    }

    void withoutDatabase()
    {
        ServeParameters("NoDb");
        TTestModule dm;
        // Set before the switch, as it is the switch that would open the database.
        dm.Db_SetWithoutDatabase(true);
        dm.SetInstance(FakeInstance(FSvc->port()));
        QVERIFY(dm.ApiAccessOk());
        QVERIFY(dm.FFichDb.isEmpty());
        QVERIFY(!dm.Db_IsOpen());
        // One request reads the instance id and one gets the token to work with, since there is no
        // cache to take it from.
        QCOMPARE(FSvc->tokenRequests().size(), 2);
        QCOMPARE(dm.Instance().Guid, QStringLiteral("NoDb"));
        QVERIFY(dm.Favorites_Get().isEmpty());
    }

    void favourites()
    {
        ServeParameters("Fav");
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port()));
        tyNames five;
        for (int i = 0; i < 5; ++i)
            five.append({10 + i, QStringLiteral("Org %1").arg(i)});
        dm.Favorites_Save(five);
        dm.Favorites_Save(five.mid(0, 3));
        QCOMPARE(dm.Favorites_Get(), five.mid(0, 3));
        IniFile ini(dm.IniFile_Instance());
        // The shorter list leaves the keys of the longer one in the file: O004_Id still holds 10 +
        // 4 = 14, though Favorites_Get() returned three entries.
        QCOMPARE(ini.readInteger(QStringLiteral("FavOrganizations"), QStringLiteral("O004_Id"), 0), 14);
        ini.deleteKey(QStringLiteral("FavOrganizations"), QStringLiteral("O001_Id"));
        // A missing id key does not remove the entry. It keeps its place in the list and reads as
        // -1.
        QCOMPARE(dm.Favorites_Get()[1].id, -1);
    }

    // Three modules follow one another on the same settings, so each check after a new
    // SetInstance() sees what was written to disk and not what the previous object had in memory.
    void environments_rewrite()
    {
        ServeParameters("Env");
        tyEnvironments five{{QStringLiteral("Prod"), 1},
                            {QStringLiteral("Test"), 2},
                            {QStringLiteral("O'Brien"), 3},
                            {QStringLiteral("Dev"), 4},
                            {QStringLiteral("Test"), 5}};
        {
            TTestModule dm;
            dm.SetInstance(FakeInstance(FSvc->port()));
            dm.SetEnvironments(five);
        }
        const tyEnvironments four = five.mid(0, 4);
        {
            TTestModule dm;
            dm.SetInstance(FakeInstance(FSvc->port()));
            // the last key carrying a name gives its colour
            QCOMPARE(dm.Environments().size(), 5);
            // "Test" was saved with the colours 2 and 5. Reading back goes by name, so both
            // entries come back with 5.
            QCOMPARE(dm.Environments()[1].Color, 5);
            dm.SetEnvironments(four);
            QCOMPARE(Count(dm, QStringLiteral("SELECT COUNT(*) FROM Environment")), 4);
            // Ids run from 0 without gaps, so four rows end at 3. A higher maximum would mean that
            // rows of the longer list were left.
            QCOMPARE(Count(dm, QStringLiteral("SELECT MAX(Id) FROM Environment")), 3);
        }
        TTestModule dm;
        dm.SetInstance(FakeInstance(FSvc->port()));
        QCOMPARE(dm.Environments().size(), 4);
        QCOMPARE(dm.Environments()[2].Name, QStringLiteral("O'Brien"));
        // With the second "Test" gone from the list, its old colour 5 must not win any more.
        QCOMPARE(dm.Environments()[1].Color, 2);
        QCOMPARE(dm.GetColorEnvironment(QStringLiteral("Dev")), 4);
        // The name is compared with its case. An unknown name gives 16711680, and so does "Dev"
        // once the list is empty.
        QCOMPARE(dm.GetColorEnvironment(QStringLiteral("dev")), 16711680);
        dm.SetEnvironments({});
        QCOMPARE(dm.GetColorEnvironment(QStringLiteral("Dev")), 16711680);
    }

    void styles_defaultsAndStatuses()
    {
        TTestModule dm;
        // before any switch and without access: the file's defaults, no status list, no request
        tyStyles s = dm.Styles_Get();
        QCOMPARE(dm.IniFile_Global(), Folder() + QStringLiteral("TessaroITSM.ini"));
        QCOMPARE(s.dependencyTypeSuccess, 11854022);
        QCOMPARE(s.statusInactiveColor, 255);
        QCOMPARE(s.statusNo, 7239660);
        QCOMPARE(s.statusTestStyle, (tyFontStyles{true, true, false, false}));
        QCOMPARE(s.statusInactiveStyle, (tyFontStyles{true, false, false, true}));
        QVERIFY(s.INFRASTRUCTURE_EQUIPMENT_STATUS.isEmpty());
        // Reading the defaults must not call the service. This has to be checked before UseFake()
        // turns the access on.
        QCOMPARE(FSvc->requestCount(), 0);

        // with access: the equipment statuses of the service, colours by id
        dm.UseFake(FSvc->port());
        FSvc->addRoute("GET", "/api/repository/objects?module=INFRASTRUCTURE&types=EQUIPMENT_STATUS",
                       TFakeService::json(R"([{"id":1,"reference":"In use"},{"id":3,"reference":"Stock"}])"));
        s = dm.Styles_Get();
        QCOMPARE(s.INFRASTRUCTURE_EQUIPMENT_STATUS.size(), 2);
        // Colours are looked up by the status id, not by position: id 1 has one in the file, id 3
        // has none and reads as 0.
        QCOMPARE(s.INFRASTRUCTURE_EQUIPMENT_STATUS[0].Color, 8951296);
        QCOMPARE(s.INFRASTRUCTURE_EQUIPMENT_STATUS[1].Color, 0);
        QCOMPARE(s.INFRASTRUCTURE_EQUIPMENT_STATUS[1]._reference, QStringLiteral("Stock"));

        s.statusNo = 123;
        s.statusTestStyle.Underline = true;
        s.INFRASTRUCTURE_EQUIPMENT_STATUS[1].Color = 456;
        dm.Styles_Save(s);
        const tyStyles back = dm.Styles_Get();
        QCOMPARE(back.statusNo, 123);
        QVERIFY(back.statusTestStyle.Underline);
        // The lookup takes the id 3 of the second entry, not its index 1.
        QCOMPARE(TTessaroITSM::Get_Color(back.INFRASTRUCTURE_EQUIPMENT_STATUS, 3), 456);
        IniFile ini(dm.IniFile_Global());
        QCOMPARE(ini.readRaw(QStringLiteral("StylesCheck"), QStringLiteral("statusTestStyle_U")), QStringLiteral("1"));
    }
};

// The slots need an event loop but no windows, so a main without GUI is enough. The moc output is
// included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestServiceInstance)
#include "tst_service_instance.moc"
