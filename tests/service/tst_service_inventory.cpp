// Directory and equipment calls against the fake service: requests, status
// rules, exit texts, mapping quirks, paging and cut, outcomes; name helpers.
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include <QtTest>

namespace {

using ojson = nlohmann::ordered_json;

// Ids run from 0 to pCount - 1 in the order of the array, so a test can tell from a record where
// it stood: Items(905, "SRV") ends with id 904 and uuid "SRV-904". A count of 0 gives an empty
// array, not null.
ojson Items(int pCount, const char *pPrefix = "X")
{
    ojson a = ojson::array();
    for (int i = 0; i < pCount; ++i)
        a.push_back(
            {{"id", i}, {"uuid", std::string(pPrefix) + "-" + std::to_string(i)}, {"name", "n" + std::to_string(i)}});
    return a;
}

// Counts the rounds of event pumping while it lives: each round delivers its
// event, which posts the next one for the round after.
class TPumpCounter : public QObject
{
public:
    int Rounds = 0;
    // The first event has to be waiting before the call under test starts, or its first round
    // would not be counted. The event queue takes over the event, hence the plain new.
    TPumpCounter() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    bool event(QEvent *pEvent) override
    {
        // Events of other types keep the normal handling of QObject and do not count as a round.
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        ++Rounds;
        // One event is left waiting when the object goes. The QObject destructor removes it from
        // the queue.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }
};

} // namespace

// init() points a module at a new fake service through UseFake(), without an instance switch, so
// the requests seen are those of the calls under test and carry the token "tok". The tables of
// data rows name a call by a key that Run() turns into the method. The other slots call the module
// directly to look into the records. After a call, LastCallOk() and LastCallOutcome() tell an
// empty answer from a failed one.
class TestServiceInventory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Talks to the port of FSvc, so it is created after the service and released before it.
    std::unique_ptr<TTestModule> FDm;

    // Runs one call by its key; returns the number of records it gave.
    int Run(const QString &pCall, int pArg = 3)
    {
        // The calls on this level take fixed arguments where pArg plays no part. The 1 is passed
        // for each call that has such a parameter.
        if (pCall == QLatin1String("endUsers"))
            return int(FDm->ListEndUsers(1).size());
        if (pCall == QLatin1String("operators"))
            return int(FDm->ListOperators(1).size());
        if (pCall == QLatin1String("departments"))
            return int(FDm->ListDepartments().size());
        if (pCall == QLatin1String("teams"))
            return int(FDm->ListTeams(pArg, false).size());
        if (pCall == QLatin1String("servers"))
            return int(FDm->ListServersFromOrganization(pArg).size());
        if (pCall == QLatin1String("storages"))
            return int(FDm->ListStoragesFromOrganization(pArg, 1).size());
        if (pCall == QLatin1String("networks"))
            return int(FDm->ListNetworksFromOrganization(pArg, 1).size());
        if (pCall == QLatin1String("specific"))
            return int(FDm->ListSpecificNodesFromOrganization(pArg, 1).size());
        if (pCall == QLatin1String("hci"))
            return int(FDm->ListHciFromOrganization(pArg, 1).size());
        if (pCall == QLatin1String("databases"))
            return int(FDm->ListDatabasesFromOrganization(pArg, 1).size());
        // A get that read nothing returns a record with id -1, so id >= 0 counts as one record.
        // That puts gets and lists on the same scale for the callers.
        if (pCall == QLatin1String("getDatabase"))
            return FDm->GetDatabase(pArg).id >= 0 ? 1 : 0;
        if (pCall == QLatin1String("sap"))
            return int(FDm->ListSapSystemsFromOrganization(pArg, 1).size());
        if (pCall == QLatin1String("getSap"))
            return FDm->GetSapSystem(pArg).id >= 0 ? 1 : 0;
        if (pCall == QLatin1String("getServer"))
            return FDm->GetServer(pArg).id >= 0 ? 1 : 0;
        if (pCall == QLatin1String("relationships"))
            return int(FDm->GetRelationships(1).size());
        // The name is fixed, so the target expected in requests_data() ends with name=N whatever
        // pArg is.
        if (pCall == QLatin1String("orgByName"))
            return FDm->GetOrganizationByName(QStringLiteral("N")).id >= 0 ? 1 : 0;
        // Reached by every key not handled above. The tables use "team" for it, but a mistyped key
        // would end here as well and ask for a single team.
        tyTeam t;
        t.id = pArg;
        FDm->GetTeamInfos(t);
        // The record went in with just an id, so a name in it can come from the answer alone.
        return t.name.isEmpty() ? 0 : 1;
    }

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TTestModule>();
        FDm->UseFake(FSvc->port());
    }
    void cleanup()
    {
        // The module goes first, while the service it talks to still exists.
        FDm.reset();
        FSvc.reset();
    }

    // Bodies and targets are compared byte for byte, including the order of the members. Lists
    // with paging begin at page 0, and the page size depends on the call: 500 for end users, 450
    // for servers, 200 for the others.
    void requests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        // Servers, storages, networks, specific nodes and HCI wrap the page request in an outer
        // object. Database servers, SAP systems and relationships send the inner form, page200
        // below.
        const QByteArray bean200 = R"({"pageRequestWithSearchBean":{"pageRequest":{"page":0,"pageSize":200}}})";
        const QByteArray bean450 = R"({"pageRequestWithSearchBean":{"pageRequest":{"page":0,"pageSize":450}}})";
        QTest::newRow("end users") << "endUsers" << 0 << QByteArray("POST") << QByteArray("/api/end-users/list")
                                   << QByteArray(R"({"pageRequest":{"page":0,"pageSize":500}})");
        QTest::newRow("operators") << "operators" << 0 << QByteArray("POST") << QByteArray("/api/operators/list")
                                   << QByteArray(R"({"pageRequest":{"page":0,"pageSize":200}})");
        // A GET that still carries the body "{}".
        QTest::newRow("departments") << "departments" << 0 << QByteArray("GET") << QByteArray("/api/department/list")
                                     << QByteArray("{}");
        // Neither -1 nor 0 restricts the list: both leave out organizationId, and the body is
        // empty. From 4 on, in this table, the id goes into the query.
        QTest::newRow("all teams") << "teams" << -1 << QByteArray("POST") << QByteArray("/api/teams") << QByteArray();
        QTest::newRow("teams of 0: all") << "teams" << 0 << QByteArray("POST") << QByteArray("/api/teams")
                                         << QByteArray();
        QTest::newRow("teams of 4") << "teams" << 4 << QByteArray("POST") << QByteArray("/api/teams?organizationId=4")
                                    << QByteArray();
        QTest::newRow("one team") << "team" << 7 << QByteArray("GET") << QByteArray("/api/teams/7") << QByteArray();
        QTest::newRow("organisation by name") << "orgByName" << 0 << QByteArray("GET")
                                              << QByteArray("/api/organization/by-name?name=N") << QByteArray("{}");
        QTest::newRow("servers") << "servers" << 3 << QByteArray("POST")
                                 << QByteArray("/api/infrastructure/server/list?organizationId=3") << bean450;
        // The single server goes through the general equipment path, where 1 is fixed and 9 is the
        // id asked for. The GET carries the same page body as the server list.
        QTest::newRow("one server") << "getServer" << 9 << QByteArray("GET")
                                    << QByteArray("/api/infrastructure/equipment/1/9") << bean450;
        QTest::newRow("storages") << "storages" << 3 << QByteArray("POST")
                                  << QByteArray("/api/infrastructure/storage/list?organizationId=3") << bean200;
        QTest::newRow("networks") << "networks" << 3 << QByteArray("POST")
                                  << QByteArray("/api/infrastructure/network/list?organizationId=3") << bean200;
        QTest::newRow("specific nodes") << "specific" << 3 << QByteArray("POST")
                                        << QByteArray("/api/infrastructure/specific-node/list?organizationId=3")
                                        << bean200;
        QTest::newRow("hci") << "hci" << 3 << QByteArray("POST")
                             << QByteArray("/api/infrastructure/hci/list?organizationId=3") << bean200;
        const QByteArray page200 = R"({"pageRequest":{"page":0,"pageSize":200}})";
        QTest::newRow("database servers") << "databases" << 3 << QByteArray("POST")
                                          << QByteArray("/api/infrastructure/db/list?organizationId=3") << page200;
        QTest::newRow("one database server") << "getDatabase" << 8 << QByteArray("GET")
                                             << QByteArray("/api/infrastructure/db/server/8") << QByteArray("{}");
        QTest::newRow("SAP systems") << "sap" << 3 << QByteArray("POST")
                                     << QByteArray("/api/infrastructure/sap/list?organizationId=3") << page200;
        // Unlike the single database server above, which sends "{}", this get sends the page
        // request of its list.
        QTest::newRow("one SAP system") << "getSap" << 6 << QByteArray("GET")
                                        << QByteArray("/api/infrastructure/sap/system/6") << page200;
        QTest::newRow("relationships") << "relationships" << 0 << QByteArray("POST")
                                       << QByteArray("/api/infrastructure/relationships/list") << page200;
    }
    void requests()
    {
        QFETCH(QString, call);
        QFETCH(int, arg);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        // The count is ignored. No route is set up for the call, and just the request that went
        // out matters here.
        Run(call, arg);
        // requestsTo() goes by the path without the query, so the target is cut at the question
        // mark. It also leaves out side requests, such as the department list that ListEndUsers()
        // asks for.
        const tyFakeRequests reqs = FSvc->requestsTo(target.split('?').first());
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].Method, method);
        QCOMPARE(reqs[0].Target, target);
        QCOMPARE(reqs[0].Body, body);
        QCOMPARE(reqs[0].header("Authorization"), QByteArray("Bearer tok"));
        // One Content-Type, also on a GET with a body.
        QCOMPARE(reqs[0].header("Content-Type"), QByteArray("application/json"));
    }

    void organisationNameEncoded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("query");
        // A plain plus sign in a query is commonly read as a blank, so "R+D" must go out as R%2BD
        // to be found.
        QTest::newRow("plus") << "R+D" << QByteArray("name=R%2BD");
        // The name cannot add a parameter or end the query.
        QTest::newRow("ampersand, blank") << "A&B C" << QByteArray("name=A%26B%20C");
        // An unencoded number sign would start the fragment, and the service would get just "X".
        QTest::newRow("number sign") << "X#1" << QByteArray("name=X%231");
    }
    void organisationNameEncoded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, query);
        FDm->GetOrganizationByName(name);
        QCOMPARE(FSvc->lastRequest().Query, query);
    }

    // wirePages holds the page numbers as sent, counted from 0. Their number is the item count
    // divided by the page size, rounded up: 451 servers at 450 a page need 0 and 1, 450 storages
    // at 200 a page need 0, 1 and 2.
    void paging_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("items");
        QTest::addColumn<QList<int>>("wirePages");
        QTest::newRow("451 servers: the rest is fetched")
            << "servers" << QByteArray("/api/infrastructure/server/list") << 451 << QList<int>{0, 1};
        // A page that is exactly full must not lead to a request for an empty second one.
        QTest::newRow("450 servers: one request")
            << "servers" << QByteArray("/api/infrastructure/server/list") << 450 << QList<int>{0};
        QTest::newRow("450 storages") << "storages" << QByteArray("/api/infrastructure/storage/list") << 450
                                      << QList<int>{0, 1, 2};
        QTest::newRow("401 networks") << "networks" << QByteArray("/api/infrastructure/network/list") << 401
                                      << QList<int>{0, 1, 2};
        QTest::newRow("450 SAP systems") << "sap" << QByteArray("/api/infrastructure/sap/list") << 450
                                         << QList<int>{0, 1, 2};
        QTest::newRow("201 database servers")
            << "databases" << QByteArray("/api/infrastructure/db/list") << 201 << QList<int>{0, 1};
        QTest::newRow("201 hci") << "hci" << QByteArray("/api/infrastructure/hci/list") << 201 << QList<int>{0, 1};
        QTest::newRow("700 end users") << "endUsers" << QByteArray("/api/end-users/list") << 700 << QList<int>{0, 1};
        QTest::newRow("450 relationships")
            << "relationships" << QByteArray("/api/infrastructure/relationships/list") << 450 << QList<int>{0, 1, 2};
        QTest::newRow("200 operators") << "operators" << QByteArray("/api/operators/list") << 200 << QList<int>{0};
        QTest::newRow("201 operators") << "operators" << QByteArray("/api/operators/list") << 201 << QList<int>{0, 1};
    }
    void paging()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(int, items);
        QFETCH(QList<int>, wirePages);
        // ListEndUsers() also asks for the departments. Without this route that side request would
        // fail and spoil the LastCallOk() check.
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json(R"([{"id":1,"name":"D"}])"));
        FSvc->addPagedRoute("POST", path, Items(items));
        QCOMPARE(Run(call), items);
        QVERIFY(FDm->LastCallOk());
        QList<int> lPages;
        // The requests are taken in the order of arrival, so the comparison covers the sequence of
        // the pages and not just their number.
        for (const tyFakeRequest &r : FSvc->requestsTo(path))
            lPages << TFakeService::pageOf(r.Body)->first;
        QCOMPARE(lPages, wirePages);
    }

    void pagesJoinedInOrderAndCut()
    {
        tyFakePaging lie;
        // The answer holds five records but claims a total of three. The list is cut to the
        // claimed total, so STR-0 to STR-2 remain.
        lie.TotalElements = 3;
        FSvc->addPagedRoute("POST", "/api/infrastructure/storage/list", Items(5, "STR"), lie);
        const tyStorages s = FDm->ListStoragesFromOrganization(3, 1);
        QCOMPARE(s.size(), 3);
        QCOMPARE(s[2].uuid, QStringLiteral("STR-2"));

        // At 450 a page this takes three requests, with 5 records on the last. The ids match the
        // indexes just when the pages are joined in order, without gaps or repeats.
        FSvc->addPagedRoute("POST", "/api/infrastructure/server/list", Items(905, "SRV"));
        const tyServers srv = FDm->ListServersFromOrganization(3);
        QCOMPARE(srv.size(), 905);
        for (int i = 0; i < srv.size(); ++i)
            QCOMPARE(srv[i].id, i);
    }

    // The texts are compared as whole trace lines, so accents, final dots and a missing closing
    // quote belong to the expected value. The flag ok is apart from the record count: the count is
    // 0 in all rows, but a valid answer without elements is still a success.
    void exitTexts_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("exitText");
        QTest::addColumn<bool>("ok");
        const QByteArray srv = "/api/infrastructure/server/list";
        // One text for two cases: an answer that is not JSON and JSON of another kind than an
        // object cannot be told apart in the trace of the server list.
        const QString notObject = QStringLiteral("NOT Assigned(JSONValue) OR NOT (JSONValue IS TJSONObject)");
        QTest::newRow("servers, empty") << "servers" << srv << QByteArray("  ") << "Empty result" << false;
        QTest::newRow("servers, array") << "servers" << srv << QByteArray("[1]") << notObject << false;
        QTest::newRow("servers, not JSON") << "servers" << srv << QByteArray("oops") << notObject << false;
        QTest::newRow("servers, no content")
            << "servers" << srv << QByteArray("{}") << "NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)"
            << false;
        // The "content" member is there and empty, so the call is ok. In the row above it is
        // missing, and the call is not.
        QTest::newRow("servers, no element")
            << "servers" << srv << QByteArray(R"({"content":[]})") << "ContentArray.Count = 0" << true;
        const QByteArray eu = "/api/end-users/list";
        QTest::newRow("end users, empty") << "endUsers" << eu << QByteArray("") << "Réponse API vide." << false;
        QTest::newRow("end users, not JSON")
            << "endUsers" << eu << QByteArray("<html>") << "Réponse JSON invalide." << false;
        // The blank in front of NOT is part of the text. The recorder trims the ends of a line,
        // but this one stands in the middle, after the "Exiting" prefix.
        QTest::newRow("end users, no content")
            << "endUsers" << eu << QByteArray("{}")
            << " NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)" << false;
        QTest::newRow("end users, no element")
            << "endUsers" << eu << QByteArray(R"({"content":[]})") << "ContentArray.Count = 0." << true;
        // After trimming, " [] " has two characters, and the team list takes that for an empty
        // answer and a failure. The department list below accepts the same "[]" as a valid list
        // without elements.
        QTest::newRow("teams, two characters")
            << "teams" << QByteArray("/api/teams") << QByteArray(" [] ") << "Réponse API vide." << false;
        QTest::newRow("departments, object") << "departments" << QByteArray("/api/department/list") << QByteArray("{}")
                                             << "NOT (JSONValue IS TJSONArray)" << false;
        QTest::newRow("departments, none")
            << "departments" << QByteArray("/api/department/list") << QByteArray("[]") << "JSONArray.Count = 0" << true;
        QTest::newRow("organisation, array") << "orgByName" << QByteArray("/api/organization/by-name")
                                             << QByteArray("[]") << "Format JSON incorrect, objet attendu." << false;
        const QByteArray db = "/api/infrastructure/db/list";
        QTest::newRow("database servers, no content") << "databases" << db << QByteArray(R"({"errorMessage":"x"})")
                                                      << "Le champ \"content\" est manquant ou incorrect." << false;
        QTest::newRow("database servers, none")
            << "databases" << db << QByteArray(R"({"content":[]})") << "Le tableau JSON \"content\" est vide." << true;
        QTest::newRow("database servers, array")
            << "databases" << db << QByteArray("[]") << "Format JSON incorrect, objet attendu." << false;
        // The 3 at the end of the path is the default of pArg in Run(); the same goes for the
        // single server below.
        QTest::newRow("one SAP system, not JSON") << "getSap" << QByteArray("/api/infrastructure/sap/system/3")
                                                  << QByteArray("nope") << "Réponse JSON invalide." << false;
        QTest::newRow("one server, empty") << "getServer" << QByteArray("/api/infrastructure/equipment/1/3")
                                           << QByteArray("") << "RESTResponse.Content.Trim = '" << false;
    }
    void exitTexts()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, exitText);
        QFETCH(bool, ok);
        // ListEndUsers() needs a usable department list, or its own failure would mix with the
        // tested one. For "departments" that path is the one under test and is set just below.
        if (call != QLatin1String("departments"))
            FSvc->addRoute("GET", "/api/department/list", TFakeService::json(R"([{"id":1,"name":"D"}])"));
        FSvc->addRoute("GET", path, TFakeService::json(answer));
        // The answer is set for both methods, so the table does not have to say which of them a
        // call uses.
        FSvc->addRoute("POST", path, TFakeService::json(answer));
        TTraceRecorder trace;
        QCOMPARE(Run(call), 0);
        QVERIFY2(trace.has(TTraceRecorder::exitError(exitText)), qPrintable(trace.dump()));
        QCOMPARE(FDm->LastCallOk(), ok);
        // A bad or empty first page must not be followed by a request for another page.
        QCOMPARE(FSvc->requestsTo(path).size(), 1);
        // The team list also writes the answer itself to the trace, trimmed, as an information
        // line.
        if (call == QLatin1String("teams"))
            QVERIFY(trace.has(QStringLiteral("[]"), mtInformation));
    }

    void statusRules()
    {
        // The same 404 answer goes to two lists that treat it differently, so the difference below
        // comes from the calls and not from the service.
        const tyFakeAnswer err = TFakeService::error(404, QStringLiteral("boom"));
        // Networks test the status: the service's error lines, then the exit.
        FSvc->addRoute("POST", "/api/infrastructure/network/list", err);
        {
            // The recorder lives in a block of its own because its destructor takes the capture
            // hook away. Overlapping recorders would disturb each other, so one has to end before
            // the next begins.
            TTraceRecorder trace;
            QCOMPARE(FDm->ListNetworksFromOrganization(3, 1).size(), 0);
            QVERIFY(trace.has(QStringLiteral("errorMessage: boom")));
            QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.ListNetworksFromOrganization"))));
            QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
        }
        // Specific nodes do not: the error object has no "content" and fails as such.
        FSvc->addRoute("POST", "/api/infrastructure/specific-node/list", err);
        {
            TTraceRecorder trace;
            QCOMPARE(FDm->ListSpecificNodesFromOrganization(3, 1).size(), 0);
            QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
            // The service's message is written where the status is tested. Its absence shows that
            // this list went straight on to reading the content.
            QVERIFY(!trace.has(QStringLiteral("errorMessage: boom")));
            QCOMPARE(FSvc->requestsTo("/api/infrastructure/specific-node/list").size(), 1);
            QVERIFY(!FDm->LastCallOk());
        }
        // The server list reads a 404 answer as any other.
        FSvc->addRoute(
            "POST", "/api/infrastructure/server/list",
            TFakeService::json(R"({"content":[{"id":4}],"totalNumberOfPages":1,"totalNumberOfElements":1})", 404));
        // The status is 404 but the body is a proper page, and its one record is returned.
        QCOMPARE(FDm->ListServersFromOrganization(3).size(), 1);
        // 500 and above raise on the road: empty list, exception trace.
        FSvc->addRoute("POST", "/api/infrastructure/server/list", TFakeService::error(500, QStringLiteral("down")));
        {
            TTraceRecorder trace;
            QCOMPARE(FDm->ListServersFromOrganization(3).size(), 0);
            QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
            // The outcome is Exception here and Status for the 404 of the network list, so a
            // caller can tell the two failures apart.
            QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
        }
        FSvc->addRoute("POST", "/api/end-users/list", TFakeService::error(500, QStringLiteral("down")));
        // An empty department list is a valid answer, so the failure found below belongs to the
        // end users request.
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json("[]"));
        QCOMPARE(FDm->ListEndUsers(1).size(), 0);
        QCOMPARE(FSvc->requestsTo("/api/end-users/list").size(), 1);
        QVERIFY(!FDm->LastCallOk());
    }

    void serverMapping()
    {
        // The record mixes members that are mapped, members that land elsewhere than their name
        // suggests, and members that are ignored. The checks below take them in turn.
        FSvc->addRoute("POST", "/api/infrastructure/server/list", TFakeService::json(R"({"content":[{
            "id":4,"uuid":"SRV-4","name":"web01","type":{"id":3,"reference":"Physical"},
            "serialNumber":"SN4","invoiceAmount":1200,"assetReference":"A4","rack":{"id":2,"description":"R2"},
            "tags":[{"id":1,"name":"web"}],"Memory":64,"cleanName":"X"}],
            "totalNumberOfPages":1,"totalNumberOfElements":1})"));
        const tyServers s = FDm->ListServersFromOrganization(3);
        QCOMPARE(s.size(), 1);
        // The JSON member "type" arrives in EquipmentType.
        QCOMPARE(s[0].EquipmentType.id, 3);
        QCOMPARE(s[0].EquipmentType.reference, QStringLiteral("Physical"));
        QCOMPARE(s[0].serialNumber, QStringLiteral("SN4"));
        // The serial number stays in the record itself, whereas the invoice amount and the asset
        // reference, which stand beside it in the JSON, go into the Accounting part.
        QVERIFY(s[0].Accounting.serialNumber.isEmpty());
        QCOMPARE(s[0].Accounting.invoiceAmount, 1200);
        QCOMPARE(s[0].Accounting.assetReference, QStringLiteral("A4"));
        QCOMPARE(s[0].rack.description, QStringLiteral("R2"));
        QCOMPARE(s[0].tags, (tyNames{{1, QStringLiteral("web")}}));
        // Members that are not read stay as a new record has them.
        QCOMPARE(s[0].Memory, 0.0);
        // "cleanName" and "Memory" are sent with values on purpose. Without them an empty field
        // would prove nothing.
        QVERIFY(s[0].cleanName.isEmpty());
        // Absent references read as -1.
        QCOMPARE(s[0].location.id, -1);
    }

    void networkTypeAndBadElement()
    {
        // The second element is a number where an object is needed. The announced second page is
        // there to show that it is not asked for.
        FSvc->addRoute("POST", "/api/infrastructure/network/list", TFakeService::json(R"({"content":[
            {"id":1,"type":{"id":5,"reference":"Switch"},"assetReference":"AR"}, 7, {"id":3}],
            "totalNumberOfPages":2,"totalNumberOfElements":400})"));
        TTraceRecorder trace;
        const tyNetworks n = FDm->ListNetworksFromOrganization(3, 1);
        // The records before the bad element stay; no later page.
        QCOMPARE(n.size(), 1);
        QCOMPARE(n[0]._Type.reference, QStringLiteral("Switch"));
        QCOMPARE(n[0].assetReference, QStringLiteral("AR"));
        QCOMPARE(FSvc->requestsTo("/api/infrastructure/network/list").size(), 1);
        // The count is traced before the elements are read, so it is 3 although one record comes
        // out.
        QVERIFY(trace.has(QStringLiteral("ContentArray.Count = 3")));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
        // The storage list still fetches its later pages after such a failure.
        FSvc->addRoute("POST", "/api/infrastructure/storage/list", [](const tyFakeRequest &r) {
            // The answer depends on the page in the request body: a page with a bad element first,
            // a good one for the rest.
            if (TFakeService::pageOf(r.Body)->first == 0)
                return TFakeService::json(
                    R"({"content":[{"id":1},2],"totalNumberOfPages":2,"totalNumberOfElements":201})");
            return TFakeService::json(R"({"content":[{"id":9}]})");
        });
        const tyStorages s = FDm->ListStoragesFromOrganization(3, 1);
        // Record 1 stands before the bad element and record 9 comes from the later page. The good
        // later page does not turn the call into a success.
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[1].id, 9);
        QVERIFY(!FDm->LastCallOk());
    }

    void outcomeKeptAcrossPages()
    {
        // Page 2 fails: page 1 stays, the call is not ok.
        FSvc->addRoute("POST", "/api/operators/list", [](const tyFakeRequest &r) {
            // Page 0 on the wire is the first page and gets 200 of the 300 records with a correct
            // total. The next one is answered with 404.
            if (TFakeService::pageOf(r.Body)->first == 0)
                return TFakeService::jsonValue(TFakeService::pageAnswer(Items(300), r.Body));
            return TFakeService::error(404, QStringLiteral("gone"));
        });
        QCOMPARE(FDm->ListOperators(1).size(), 200);
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
        // The department list asked again at page 2 does not reset the failure of page 1.
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json("[]"));
        FSvc->addRoute("POST", "/api/end-users/list", [](const tyFakeRequest &r) {
            // A total of 501 at 500 a page makes a second page necessary. The text "bad" ends the
            // reading of the first page after record 1.
            if (TFakeService::pageOf(r.Body)->first == 0)
                return TFakeService::json(
                    R"({"content":[{"id":1},"bad"],"totalNumberOfPages":2,"totalNumberOfElements":501})");
            return TFakeService::json(R"({"content":[{"id":3}]})");
        });
        const tyEndUsers u = FDm->ListEndUsers(1);
        QCOMPARE(u.size(), 2);
        // The department list came back empty and is asked for again with the second page. With at
        // least one department it is kept, as endUserDepartments() shows.
        QCOMPARE(FSvc->requestsTo("/api/department/list").size(), 2);
        // Between the failure and this check two requests succeeded, the second department list
        // and the second page. The outcome of the call remains that of the first failure.
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    void endUserDepartments()
    {
        // Ties department 3 to organisation 7. Department 4, used by the second user below, is
        // left out.
        FSvc->addRoute("GET", "/api/department/list",
                       TFakeService::json(R"([{"id":3,"name":"D","organization":{"id":7,"name":"A"}}])"));
        FSvc->addPagedRoute(
            "POST", "/api/end-users/list",
            ojson::parse(R"([{"id":1,"department":{"id":3,"name":"D"},"organization":{"id":99,"name":"no"},
                                            "profile":{"id":2,"description":"User"},"password":"pw"},
                                           {"id":2,"department":{"id":4,"name":"E"}}])"));
        const tyEndUsers u = FDm->ListEndUsers(1);
        QCOMPARE(u.size(), 2);
        // The user's own JSON names organisation 99. It is ignored: the organisation comes from
        // department 3 in the department list, which gives 7.
        QCOMPARE(u[0].organization, (tyName{7, QStringLiteral("A")}));
        QCOMPARE(u[0].profile.description, QStringLiteral("User"));
        // The password is in the answer but is not taken into the record.
        QVERIFY(u[0].password.isEmpty());
        // A department that is not in the list gives the id 0 and no name, not the -1 used
        // elsewhere for an absent reference.
        QCOMPARE(u[1].organization, (tyName{0, QString()}));
        // Cached for the instance: a second listing asks no department list.
        FDm->ListEndUsers(1);
        QCOMPARE(FSvc->requestsTo("/api/department/list").size(), 1);
        QVERIFY(FDm->LastCallOk());
    }

    void teamCompletion()
    {
        FSvc->addRoute("POST", "/api/teams", TFakeService::json(R"([{"id":1,"name":"Ops"},{"id":2,"name":"Dev"}])"));
        FSvc->addRoute("GET", "/api/teams/1",
                       TFakeService::json(R"({"id":1,"name":"Ops","members":[{"id":5,"name":"Ann"}],
                                             "organizations":[{"id":7,"name":"A"}]})"));
        // An array where one team object is expected, so the completion of team 2 fails.
        FSvc->addRoute("GET", "/api/teams/2", TFakeService::json("[]"));
        // With true, each listed team is followed by a request for that team, which brings the
        // members and organisations. The list answer above has neither.
        const tyTeams t = FDm->ListTeams(-1, true);
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].members, (tyNames{{5, QStringLiteral("Ann")}}));
        QCOMPARE(t[0].organizations, (tyNames{{7, QStringLiteral("A")}}));
        // An unusable single-team answer leaves the team as listed and marks the call.
        QCOMPARE(t[1].name, QStringLiteral("Dev"));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Unusable);
        // Without completion the unusable answer of team 2 is not requested, and the outcome of
        // the previous call is not carried over.
        QCOMPARE(FDm->ListTeams(-1, false).size(), 2);
        QVERIFY(FDm->LastCallOk());
        // Teams are brought together by id: 7 appears in both organisations and is taken once,
        // with the name met first, "Ops". With 8 that makes two.
        const tyTeams fromOrgs = FDm->GetTeamsFromOrganization(
            {tyOrganization{.teams = {{7, QStringLiteral("Ops")}}},
             tyOrganization{.teams = {{7, QStringLiteral("Operations")}, {8, QStringLiteral("Dev")}}}});
        QCOMPARE(fromOrgs.size(), 2);
        QCOMPARE(fromOrgs[0].name, QStringLiteral("Ops"));
    }

    void databaseAndSapMapping()
    {
        FSvc->addRoute("GET", "/api/infrastructure/db/server/8", TFakeService::json(R"({"id":8,"monitoringEnabled":true,
            "equipment":{"id":5,"name":"h","type":"SERVER"},"databases":[{"id":1,"name":"a","server":{"id":8,"description":"S"}}]})"));
        tyDatabase d = FDm->GetDatabase(8);
        QCOMPARE(d.id, 8);
        // The answer says true, but this member is not read, so the field keeps the value of a new
        // record.
        QVERIFY(!d.monitoringEnabled);
        QCOMPARE(d.equipment._type, QStringLiteral("SERVER"));
        QCOMPARE(d.databases.size(), 1);
        QCOMPARE(d.databases[0].server.description, QStringLiteral("S"));
        // A bad database element: nothing was read.
        FSvc->addRoute("GET", "/api/infrastructure/db/server/8", TFakeService::json(R"({"id":8,"databases":[1]})"));
        // One bad element discards the whole record here, id included. The SAP counterpart below
        // behaves differently and keeps what was read before the bad part.
        QCOMPARE(FDm->GetDatabase(8).id, -1);
        FSvc->addRoute("GET", "/api/infrastructure/db/server/8", TFakeService::json(R"({"id":8})"));
        QVERIFY(FDm->GetDatabase(8).databases.isEmpty());

        // In the raw string the two backslashes are a JSON escape for one, so the host is h\I. The
        // comparison below writes the same text with a C++ escape.
        const char *sap = R"({"id":6,"dbHost":"h\\I","password":"pw","instances":[{"id":1,"type":"DIALOG",
            "system":{"id":6,"description":"PRD"}}],"components":[{"id":2,"name":"SAP_BASIS","level":"3"}]})";
        FSvc->addRoute("GET", "/api/infrastructure/sap/system/6", TFakeService::json(sap));
        const tySAPSystem g = FDm->GetSapSystem(6);
        QCOMPARE(g.dbHost, QStringLiteral("h\\I"));
        QVERIFY(g.password.isEmpty());
        QCOMPARE(g.instances.size(), 1);
        // The JSON member "type" of an instance arrives in instanceType.
        QCOMPARE(g.instances[0].instanceType, QStringLiteral("DIALOG"));
        QCOMPARE(g.instances[0].system.description, QStringLiteral("PRD"));
        QCOMPARE(g.components.size(), 1);
        QCOMPARE(g.components[0].level, QStringLiteral("3"));
        // The list reads neither components nor inventory details.
        FSvc->addPagedRoute("POST", "/api/infrastructure/sap/list", ojson::array({ojson::parse(sap)}));
        const tySAPSystems l = FDm->ListSapSystemsFromOrganization(3, 1);
        QCOMPARE(l.size(), 1);
        QVERIFY(l[0].components.isEmpty());
        QVERIFY(l[0].dbHost.isEmpty());
        QCOMPARE(l[0].instances.size(), 1);
        // A bad instance in a get keeps the id and what was read before it.
        FSvc->addRoute("GET", "/api/infrastructure/sap/system/6", TFakeService::json(R"({"id":6,"instances":[1]})"));
        QCOMPARE(FDm->GetSapSystem(6).id, 6);
        // The SAP list tests the status: the service's error lines and the exit trace.
        FSvc->addRoute("POST", "/api/infrastructure/sap/list", TFakeService::error(401, QStringLiteral("denied")));
        // Created just before the last call, so the two trace lines checked below cannot come from
        // the earlier ones.
        TTraceRecorder trace;
        QCOMPARE(FDm->ListSapSystemsFromOrganization(3, 1).size(), 0);
        QVERIFY(trace.has(QStringLiteral("errorMessage: denied")));
        QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.ListSapSystemsFromOrganization"))));
    }

    void sapListPumpsPerInstance()
    {
        // Each of the two systems gets three instances. The extra pair of braces matters: the
        // inner lists become objects, and the list around them an array.
        ojson lSystems = ojson::array();
        for (int i = 1; i <= 2; ++i)
            lSystems.push_back({{"id", i}, {"instances", {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}}});
        FSvc->addPagedRoute("POST", "/api/infrastructure/sap/list", lSystems);
        // Has to exist before the call, since it counts just while it lives.
        TPumpCounter lCounter;
        QCOMPARE(FDm->ListSapSystemsFromOrganization(3, 1).size(), 2);
        // After each of the six instances and each of the two systems.
        QVERIFY2(lCounter.Rounds >= 8, qPrintable(QString::number(lCounter.Rounds)));
    }

    void relationships()
    {
        const QByteArray path = "/api/infrastructure/relationships/list";
        // The first relationship is complete. The second lacks its id, has a type without a prefix
        // and a node that is a plain text.
        FSvc->addRoute("POST", path, TFakeService::json(R"({"content":[
            {"id":9,"relation":"runs on",
             "upstreamNode":{"id":42,"typeId":10011,"type":"Specific","structureId":3,"structureName":"North",
                             "environmentId":1,"environmentName":"PRD","name":"n42","description":"d42"},
             "downstreamNode":{"id":5,"typeId":1,"type":"Server"}},
            {"upstreamNode":{"id":6,"typeId":7},"downstreamNode":"none"}],
            "totalNumberOfPages":1,"totalNumberOfElements":2})"));
        const tyRelationships r = FDm->GetRelationships(1);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].Id, 9);
        QCOMPARE(r[0].Relation, QStringLiteral("runs on"));
        const tyStreamNode &up = r[0].UpstreamNode;
        // The uuid is not in the answer. It is put together from the node's type and id: type
        // 10011 gives SPC, and with id 42 SPC-42. Below, type 1 with id 5 gives SRV-5.
        QCOMPARE(up.uuid, QStringLiteral("SPC-42"));
        // The structure members of the JSON fill the organisation of the node.
        QCOMPARE(up.Organization, (tyName{3, QStringLiteral("North")}));
        QCOMPARE(up.Environment, (tyName{1, QStringLiteral("PRD")}));
        QCOMPARE(up.NodeType, (tyName{10011, QStringLiteral("Specific")}));
        // Both texts are checked in one comparison, which also fails if the two are swapped.
        QCOMPARE(up.Name + up.Description, QStringLiteral("n42d42"));
        QVERIFY(up.SubType.isEmpty());
        QCOMPARE(r[0].DownstreamNode.uuid, QStringLiteral("SRV-5"));
        // Absent members read -1; a type without prefix and a node that is not an object give no uuid.
        QCOMPARE(r[1].Id, -1);
        // Type 7 has no prefix, so the uuid stays empty although the node has an id.
        QVERIFY(r[1].UpstreamNode.uuid.isEmpty());
        QCOMPARE(r[1].DownstreamNode.id, -1);
        QCOMPARE(r[1].DownstreamNode.NodeType.id, -1);
        QVERIFY(r[1].DownstreamNode.uuid.isEmpty());

        // A refused first page: empty, the service's lines, no further page.
        FSvc->addRoute("POST", path, TFakeService::error(403, QStringLiteral("denied")));
        // The successful call above used the same path. Without clearing, the count of one request
        // below would include it.
        FSvc->clearRequests();
        TTraceRecorder trace;
        QCOMPARE(FDm->GetRelationships(1).size(), 0);
        QVERIFY(trace.has(QStringLiteral("errorMessage: denied")));
        QCOMPARE(FSvc->requestCount(), 1);
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
        // An answer that is not a page fails as such.
        FSvc->addRoute("POST", path, TFakeService::json("[]"));
        // The recorder is used for two calls. The lines of the refused page have to go before the
        // second is judged.
        trace.clear();
        QCOMPARE(FDm->GetRelationships(1).size(), 0);
        QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
    }

    // The prefix picks the page, ssp the area of the site and metrics the last part. Not every
    // page follows that pattern, which is why the exceptions have rows of their own.
    void links_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("ssp");
        QTest::addColumn<bool>("metrics");
        QTest::addColumn<QString>("path"); // after the base URL; empty: no link
        QTest::newRow("server metrics") << "SRV-12" << false << true
                                        << "/operators/infrastructure/inventory/server/12/metrics";
        QTest::newRow("server, lower-case prefix")
            << "srv-12" << false << false << "/operators/infrastructure/inventory/server/12/properties";
        QTest::newRow("server, self-service metrics")
            << "SRV-12" << true << true << "/ssp/infrastructure/server/12/metrics";
        // Storages have no metrics page: asking for it leads to the properties.
        QTest::newRow("storage: properties for metrics")
            << "STR-3" << false << true << "/operators/infrastructure/inventory/storage/3/properties";
        QTest::newRow("network, self-service")
            << "NET-4" << true << false << "/ssp/infrastructure/network/component/4/properties";
        QTest::newRow("database metrics, self-service")
            << "DTB-5" << true << true << "/ssp/infrastructure/inventory/database/5/metrics";
        QTest::newRow("SAP system: properties for metrics")
            << "SAP-6" << false << true << "/operators/infrastructure/inventory/sap-solution/6/properties";
        QTest::newRow("SAP system, self-service")
            << "SAP-6" << true << false << "/ssp/infrastructure/software/sap-solution/6/properties";
        QTest::newRow("application") << "APP-7" << true << false << "/ssp/infrastructure/app/7/properties";
        QTest::newRow("specific node") << "SPC-8" << false << false
                                       << "/operators/infrastructure/inventory/other/8/properties";
        // A document link ends with the id, without a properties or metrics part.
        QTest::newRow("document, self-service") << "DOC-9" << true << false << "/ssp/document/9";
        // The request for the self-service area is ignored here, and the link goes to the
        // operators' edit page.
        QTest::newRow("check, self-service: edit page")
            << "CHK-10" << true << false << "/operators/monitoring/supervisor-settings/check/edit/10";
        QTest::newRow("HCI: none") << "HCI-11" << false << false << "";
        QTest::newRow("unknown: none") << "XYZ-1" << false << false << "";
        // The id is taken from a fixed position, after three letters and one more character. In
        // "SRV12" that character is the 1, which leaves 2 as the id.
        QTest::newRow("no hyphen: the id loses a digit")
            << "SRV12" << false << false << "/operators/infrastructure/inventory/server/2/properties";
    }
    void links()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, ssp);
        QFETCH(bool, metrics);
        QFETCH(QString, path);
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(FSvc->port());
        // For a type without a page the result is an empty string and not the bare base address,
        // hence the choice in the expected value.
        QCOMPARE(FDm->GetEquipmentURL(uuid, ssp, metrics), path.isEmpty() ? QString() : base + path);
    }

    void ticketAndCheckLinks()
    {
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(FSvc->port());
        QCOMPARE(FDm->GetTicketURL(4711), base + QStringLiteral("/operators/tickets/all/4711"));
        // The text %ID% stays in the address as a placeholder for the id of the check.
        QCOMPARE(FDm->CheckURL(), base + QStringLiteral("/operators/monitoring/supervisor-settings/check/%ID%"));
        // Before any instance, the address has no host.
        TTessaroITSM fresh;
        // A module without an instance still builds a link. The host part is empty, which leaves
        // three slashes in a row.
        QCOMPARE(fresh.GetTicketURL(1), QStringLiteral("https:///operators/tickets/all/1"));
    }

    void noAccess()
    {
        // UseFake() has already set a valid instance and token, so the refusal can come from this
        // flag alone.
        FDm->FApiAccessOk = false;
        QCOMPARE(FDm->GetServer(3).id, -1);
        QCOMPARE(FDm->GetOrganizationByName(QStringLiteral("N")).id, -1);
        QCOMPARE(FDm->ListEndUsers(1).size(), 0);
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::NoAccess);
        // Covers the three calls above together, including the department list that ListEndUsers()
        // would ask for.
        QCOMPARE(FSvc->requestCount(), 0);
    }

    // ---- name and text helpers -------------------------------------------
    void helpers_data()
    {
        // The first column tells helpers() which function to call. Results that are not plain text
        // are turned into one there, so input and expectation can stay strings.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Blanks go, the domain is cut at the first dot and the rest becomes upper case: "
        // srv01.corp.lan " gives SRV01.
        QTest::newRow("clean name, domain") << "server"
                                            << " srv01.corp.lan "
                                            << "SRV01";
        // An address has dots too, but cutting it would leave just "10", so it is kept whole.
        QTest::newRow("clean name, address") << "server"
                                             << "10.1.2.3"
                                             << "10.1.2.3";
        QTest::newRow("clean name, bracket") << "server"
                                             << "(old) srv02"
                                             << "";
        // A name that starts with ZZ and a blank gives no clean name, in lower case as well. ZZ
        // alone has no blank after it and stays.
        QTest::newRow("clean name, ZZ blank") << "server"
                                              << "zz srv03"
                                              << "";
        QTest::newRow("clean name, ZZ alone") << "server"
                                              << "ZZ"
                                              << "ZZ";
        // The name ends at the ampersand, and the blank before it goes too. The next row shows
        // that no blank is needed.
        QTest::newRow("clean name, ampersand blank") << "server"
                                                     << "web01 & web02"
                                                     << "WEB01";
        QTest::newRow("clean name, ampersand") << "server"
                                               << "app01&app02"
                                               << "APP01";
        QTest::newRow("db host, instance") << "db"
                                           << "sqlhost\\INST01"
                                           << "SQLHOST";
        // A comma separates the port and a backslash the instance. Both are cut off, but unlike a
        // server name a database host keeps its domain.
        QTest::newRow("db host, port") << "db"
                                       << "dbhost, 1433"
                                       << "DBHOST";
        QTest::newRow("db host, domain") << "db"
                                         << "db01.corp.lan"
                                         << "DB01.CORP.LAN";
        QTest::newRow("id, prefix") << "id"
                                    << "SRV-123"
                                    << "123";
        QTest::newRow("id, bare") << "id"
                                  << "123"
                                  << "123";
        QTest::newRow("id, nothing after") << "id"
                                           << "SRV-"
                                           << "-1";
        // What follows the first hyphen is "12-3", which is not a number, so the id is -1, as when
        // nothing follows.
        QTest::newRow("id, two hyphens") << "id"
                                         << "SRV-12-3"
                                         << "-1";
        QTest::newRow("ip, second line") << "ip"
                                         << "host\r\nIP: 10.0.0.12"
                                         << "10.0.0.12";
        QTest::newRow("ip, equals") << "ip"
                                    << "ip=192.168.1.5"
                                    << "192.168.1.5";
        QTest::newRow("ip, blank") << "ip"
                                   << "IP 10.1.1.1"
                                   << "10.1.1.1";
        // The letters have to be IP exactly: after them comes M and not a colon, an equals sign or
        // a blank. The next row shows that they also have to start the line.
        QTest::newRow("ip, IPMI") << "ip"
                                  << "IPMI: 10.2.2.2"
                                  << "";
        QTest::newRow("ip, not first") << "ip"
                                       << "Address IP: 1.2.3.4"
                                       << "";
        // The first line has the mark but no address and is passed over. The second gives the
        // result, and the third is not used.
        QTest::newRow("ip, first wins") << "ip"
                                        << "IP: x\nIP: 1.1.1.1\nIP: 2.2.2.2"
                                        << "1.1.1.1";
        // An empty name keeps its place between the separators.
        QTest::newRow("names") << "names"
                               << "|a||b"
                               << "a, , b";
        QTest::newRow("names, one") << "names"
                                    << "a"
                                    << "a";
        // Just a comma followed by a blank separates tags. "a, b ,c" is therefore two tags, the
        // second being "b ,c" with its blank and comma.
        QTest::newRow("tags") << "tags"
                              << "a, b ,c"
                              << "a|b ,c";
        QTest::newRow("tags, empty middle") << "tags"
                                            << "a, , b"
                                            << "a||b";
        QTest::newRow("tags, blanks") << "tags"
                                      << "   "
                                      << "";
        QTest::newRow("organisation") << "org"
                                      << "North / 12"
                                      << "North|12";
        // The separator is a slash with a blank on both sides, so the slash in "A/B" belongs to
        // the name. "x" is no number, which makes the id -1.
        QTest::newRow("organisation, slash in name") << "org"
                                                     << "A/B / x"
                                                     << "A/B|-1";
        // Without a separator a number is taken as the id, and the name stays empty.
        QTest::newRow("organisation, id only") << "org"
                                               << " 42 "
                                               << "|42";
    }
    void helpers()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString out;
        if (routine == QLatin1String("server"))
            out = TTessaroITSM::GetCleanServerName(input);
        else if (routine == QLatin1String("db"))
            out = TTessaroITSM::GetCleanDbHost(input);
        else if (routine == QLatin1String("id"))
            out = QString::number(TTessaroITSM::GetIdFromUuid(input));
        else if (routine == QLatin1String("ip"))
            out = TTessaroITSM::GetIpFromTechnicalNotes(input);
        else if (routine == QLatin1String("names")) {
            tyNames n;
            // The bar separates the names in the table, since the function under test uses the
            // comma. An empty part is kept and becomes an empty name.
            for (const QString &s : input.split(QLatin1Char('|')))
                n.append({0, s});
            out = TTessaroITSM::Names2String(n);
        } else if (routine == QLatin1String("tags")) {
            QStringList parts;
            for (const tyName &t : TTessaroITSM::String2Tags(input))
                parts << t.name;
            // Joined with a bar, so a comma that stayed inside a tag can be told from a separator.
            out = parts.join(QLatin1Char('|'));
        } else {
            const tyName o = TTessaroITSM::String2Organization(input);
            out = o.name + QLatin1Char('|') + QString::number(o.id);
            // The way back is checked just for a complete organisation, such as "North / 12".
            // Without a name or a number the original text cannot be rebuilt from the record.
            if (o.id >= 0 && !o.name.isEmpty())
                QCOMPARE(TTessaroITSM::Organization2String(o), input);
        }
        QCOMPARE(out, expected);
    }
};

// The tests need the event loop for the requests and for TPumpCounter, but no windows. The class
// with Q_OBJECT lives in this source file, so its moc output is included below.
QTEST_GUILESS_MAIN(TestServiceInventory)
#include "tst_service_inventory.moc"
