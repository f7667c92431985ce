// Vault calls against the fake service: requests, status rules, exit texts,
// paging and the store's copy per object, the deciphered password.
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

using ojson = nlohmann::ordered_json;

// Used both to register routes and as the expected target, so the two cannot drift apart.
const QByteArray kList = "/api/secured-data/list";

// Builds the service's side of a list. Ids start at 1, so the entry at index 1 has id 2, user u2
// and password pw2. Entries with an even id are passphrase protected, which puts both values of
// the flag in a list of two.
ojson Entries(int pCount)
{
    ojson a = ojson::array();
    for (int i = 1; i <= pCount; ++i)
        a.push_back({{"id", i},
                     {"organization", {{"id", 3}, {"name", "North"}}},
                     {"vault", {{"id", 5}, {"name", "Main"}}},
                     {"type", {{"id", 2}, {"reference", "Account"}}},
                     {"description", "d" + std::to_string(i)},
                     {"username", "u" + std::to_string(i)},
                     {"password", "pw" + std::to_string(i)},
                     {"passphraseProtected", i % 2 == 0}});
    return a;
}

// Counts instead of looking up, because a lookup by name would not show a header sent twice.
// Header names are compared without case, as HTTP demands.
int ContentTypes(const tyFakeRequest &pRequest)
{
    int n = 0;
    for (const auto &h : pRequest.Headers)
        n += h.first.compare("Content-Type", Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

// The values need care in JSON: a tab in the description, a quotation mark in the password, and
// accents. The id 99 must not show up in a create request.
tySecuredData NewEntry()
{
    tySecuredData d;
    d.id = 99;
    d.organization = {3, QStringLiteral("Nörth")};
    d.vault = {5, QStringLiteral("Main")};
    d.typeSecureData = {2, QStringLiteral("Account")};
    d.description = QStringLiteral("Accès\tSAP");
    d.username = QStringLiteral("jean@example.org");
    d.password = QStringLiteral("pé\"w");
    return d;
}

} // namespace

// Each test gets its own service and module, plus an empty database file in a directory kept for
// the whole run. Routes set on the service decide the answers. The tests then compare the requests
// sent, the values returned, the trace lines and the link rows in the store.
class TestServiceVault : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TFakeService> FSvc;
    std::unique_ptr<TTestModule> FDm;

    // Counts the stored links of one object, keyed by kind code and number, such as SRV12. The -1
    // for a query without a row matches no expected count, so it fails the test instead of passing
    // as an empty copy.
    int Links(const QString &pUuid)
    {
        auto q = FDm->DB_CreateQuery();
        q->SetSQL(QStringLiteral("SELECT COUNT(*) FROM SecuredData_Link WHERE uuid = :u"));
        q->BindText("u", pUuid);
        q->Open();
        return q->Next() ? q->Value(0).toInt() : -1;
    }

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TTestModule>();
        // The port belongs to the service of this test, so the module has to be pointed at it anew
        // each time.
        FDm->UseFake(FSvc->port());
        const QString lFile = FDir.filePath(QStringLiteral("vault.sqlite"));
        // The directory outlives the single test, so without the removal link rows of an earlier
        // test, such as those for SRV12, would be counted again.
        QFile::remove(lFile);
        FDm->Db_Open(lFile);
    }
    void cleanup()
    {
        // The module goes first, while the service it talks to is still running.
        FDm.reset();
        FSvc.reset();
    }

    // One row per call, with the exact method, target, content type and body. The object number is
    // 12 in each row that names an object; the text is a search for list calls and a passphrase
    // for the others.
    void requests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text"); // search, passphrase
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QByteArray json = "application/json";
        // The first page's bean followed by pTail, closed.
        auto bean = [](const QByteArray &pTail) {
            return "{\"pageRequestBean\":{\"page\":0,\"pageSize\":200}" + pTail + '}';
        };
        QTest::newRow("server") << "list"
                                << "SRV"
                                << "" << QByteArray("POST") << kList << json << bean(R"(,"serverId":12)");
        QTest::newRow("database server, search")
            << "list"
            << "DTB"
            << "ora" << QByteArray("POST") << kList << json << bean(R"(,"dbServerId":12,"search":"ora")");
        // A lone dash stands for an empty search, so the body has no search member at all. The
        // store treats a dash differently, see storedCopy_data.
        QTest::newRow("SAP system, dash is no search")
            << "list"
            << "SAP"
            << "-" << QByteArray("POST") << kList << json << bean(R"(,"sapId":12)");
        QTest::newRow("organisation, escaped search")
            << "list"
            << "ORG"
            << "é\n"
            << QByteArray("POST") << kList << json << bean(",\"organizationId\":12,\"search\":\"\\u00e9\\u000a\"");
        QTest::newRow("vault") << "list"
                               << "VLT"
                               << "" << QByteArray("POST") << kList << json << bean(R"(,"vaultId":12)");
        // The empty tail leaves only the page bean. An unknown kind code is not refused: the
        // request goes out without naming an object.
        QTest::newRow("other kind: no object") << "list"
                                               << "XYZ"
                                               << "" << QByteArray("POST") << kList << json << bean({});
        // The GET carries a JSON content type and an empty object as its body.
        QTest::newRow("get") << "get"
                             << ""
                             << "" << QByteArray("GET") << QByteArray("/api/secured-data/12") << json
                             << QByteArray("{}");
        // The passphrase is the raw body in UTF-8, with no JSON quoting around it, hence
        // text/plain.
        QTest::newRow("decipher") << "decrypt"
                                  << ""
                                  << "pass phrasé" << QByteArray("POST") << QByteArray("/api/secured-data/12/decrypt")
                                  << QByteArray("text/plain") << QByteArray("pass phrasé");
        QTest::newRow("decipher without passphrase")
            << "decrypt"
            << ""
            << "" << QByteArray("POST") << QByteArray("/api/secured-data/12/decrypt") << QByteArray("text/plain")
            << QByteArray();
        // Here é and € stay raw UTF-8, unlike in list bodies; only the tab and the quotation mark
        // are escaped. The outer members are in alphabetical order, those of data are not, and
        // since the bodies are compared as text both orders must hold.
        QTest::newRow("create with passphrase")
            << "create"
            << ""
            << "k€y" << QByteArray("POST") << QByteArray("/api/secured-data") << json
            << QByteArray("{\"data\":{\"field1\":\"\",\"field7\":\"\",\"field6\":\"\",\"field3\":\"\",\"field2\":\"\","
                          "\"field5\":\"\","
                          "\"field4\":\"\"},\"description\":\"Accès\\u0009SAP\",\"organization\":{\"id\":3,\"name\":"
                          "\"Nörth\"},"
                          "\"passphrase\":\"k€y\",\"passphraseProtected\":true,\"password\":\"pé\\\"w\","
                          R"("type":{"id":2,"reference":"Account"},"username":"jean@example.org",)"
                          "\"vault\":{\"id\":5,\"name\":\"Main\"}}");
        // Without a passphrase the member is left out, not sent empty, and the flag turns false.
        QTest::newRow("create without passphrase")
            << "create"
            << ""
            << "" << QByteArray("POST") << QByteArray("/api/secured-data") << json
            << QByteArray("{\"data\":{\"field1\":\"\",\"field7\":\"\",\"field6\":\"\",\"field3\":\"\",\"field2\":\"\","
                          "\"field5\":\"\","
                          "\"field4\":\"\"},\"description\":\"Accès\\u0009SAP\",\"organization\":{\"id\":3,\"name\":"
                          "\"Nörth\"},"
                          "\"passphraseProtected\":false,\"password\":\"pé\\\"w\","
                          R"("type":{"id":2,"reference":"Account"},"username":"jean@example.org",)"
                          "\"vault\":{\"id\":5,\"name\":\"Main\"}}");
    }
    // The results of the calls are dropped, as only what reached the service matters. A call name
    // other than the first three ends in the create branch.
    void requests()
    {
        QFETCH(QString, call);
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        if (call == QLatin1String("list"))
            FDm->ListSecDataFromSomething(what, 12, text, 1);
        else if (call == QLatin1String("get"))
            FDm->GetSecuredData(12, false, QString());
        else if (call == QLatin1String("decrypt"))
            FDm->DecryptSecuredData(12, text);
        else
            FDm->CreateSecData(NewEntry(), text);
        // One request also means that no token was fetched first and that no second page was asked
        // for.
        QCOMPARE(FSvc->requestCount(), 1);
        const tyFakeRequest r = FSvc->lastRequest();
        QCOMPARE(r.Method, method);
        QCOMPARE(r.Target, target);
        // Both sides are turned into text so that a mismatch prints readable accents.
        QCOMPARE(QString::fromUtf8(r.Body), QString::fromUtf8(body));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(ContentTypes(r), 1);
        QCOMPARE(r.header("Content-Type"), contentType);
    }

    // The kind picks the method to call, while name and label are what that method must write to
    // the trace.
    void shorthands_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("server") << 0 << "ListSecDataFromServer"
                                << "SrvId" << QByteArray(R"("serverId":4)");
        QTest::newRow("database") << 1 << "ListSecDataFromDatabase"
                                  << "DbId" << QByteArray(R"("dbServerId":4)");
        QTest::newRow("SAP system") << 2 << "ListSecDataFromSapSystem"
                                    << "SapId" << QByteArray(R"("sapId":4)");
        QTest::newRow("organisation") << 3 << "ListSecDataFromOrganization"
                                      << "OrgId" << QByteArray(R"("organizationId":4)");
    }
    void shorthands()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QByteArray, member);
        FSvc->addPagedRoute("POST", kList, Entries(2));
        TTraceRecorder trace;
        const QString s = QStringLiteral("x");
        // The branches are evaluated lazily, so exactly one list call is made; kind 3 falls
        // through to the organisation.
        const tySecuredDatas r = kind == 0   ? FDm->ListSecDataFromServer(4, s)
                                 : kind == 1 ? FDm->ListSecDataFromDatabase(4, s)
                                 : kind == 2 ? FDm->ListSecDataFromSapSystem(4, s)
                                             : FDm->ListSecDataFromOrganization(4, s);
        QCOMPARE(r.size(), 2);
        QVERIFY(FSvc->lastRequest().Body.contains(member));
        const QString full = QStringLiteral("TTessaroITSM.") + name;
        const int enter = trace.indexOf(TTraceRecorder::entering(full));
        // Stops the test with the full trace if the entry line is absent; otherwise enter would be
        // -1 and the lines read below would be the wrong ones.
        QVERIFY2(enter >= 0, qPrintable(trace.dump()));
        QVERIFY(trace.lines().at(enter + 1).Text.startsWith(label));
        QCOMPARE(trace.lines().at(enter + 2).Text, QStringLiteral("Search = \"x\""));
        // The shorthand does no listing of its own: it goes through the general call, whose entry
        // line must appear too.
        QVERIFY(trace.has(TTraceRecorder::entering(QStringLiteral("TTessaroITSM.ListSecDataFromSomething"))));
        // The outer exit line comes last, so the inner call has finished before the shorthand
        // leaves.
        QCOMPARE(trace.lines().last().Text, TTraceRecorder::exiting(full));
    }

    // With 200 entries a page, 450 entries need pages 0, 1 and 2, holding 200, 200 and 50.
    void mappingAndPaging()
    {
        FSvc->addPagedRoute("POST", kList, Entries(450));
        const tySecuredDatas r = FDm->ListSecDataFromServer(12, QString());
        QCOMPARE(r.size(), 450);
        // Index 1 is the entry with id 2, the first one with the protection flag set; index 0
        // serves as its counterpart.
        QCOMPARE(r[1].id, 2);
        QCOMPARE(r[1].organization.name, QStringLiteral("North"));
        QCOMPARE(r[1].vault.id, 5);
        QCOMPARE(r[1].typeSecureData.reference, QStringLiteral("Account"));
        QCOMPARE(r[1].username, QStringLiteral("u2"));
        QCOMPARE(r[1].password, QStringLiteral("pw2"));
        QVERIFY(r[1].passphraseProtected);
        QVERIFY(!r[0].passphraseProtected);
        QList<int> lPages;
        for (const tyFakeRequest &q : FSvc->requestsTo(kList))
            lPages << TFakeService::pageOf(q.Body)->first;
        QCOMPARE(lPages, (QList<int>{0, 1, 2}));
        QVERIFY(FDm->LastCallOk());
        // The whole list is copied for the object.
        QCOMPARE(Links(QStringLiteral("SRV12")), 450);

        // A total smaller than what came: cut.
        tyFakePaging lie;
        // The service sends five entries but claims three in total. The claimed total wins, both
        // for the returned list and for the copy.
        lie.TotalElements = 3;
        FSvc->addPagedRoute("POST", kList, Entries(5), lie);
        QCOMPARE(FDm->ListSecDataFromSomething(QStringLiteral("DTB"), 8, QString(), 1).size(), 3);
        QCOMPARE(Links(QStringLiteral("DTB8")), 3);
    }

    // The store's copy: read (a placeholder) and replaced only for a whole
    // list of one of the five kinds without search.
    void storedCopy_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("placeholderAsked");
        QTest::addColumn<int>("linksAfter"); // of SRV12, which held one
        // The seeded link is replaced, not added to: the two new entries leave two links, where
        // adding would give three.
        QTest::newRow("whole list") << "SRV"
                                    << "" << true << 2;
        // A dash sends no search to the service, yet the store takes it for one: the list is not
        // copied and the old link stays.
        QTest::newRow("dash") << "SRV"
                              << "-" << false << 1;
        QTest::newRow("search") << "SRV"
                                << "u" << false << 1;
        // Another code counts every link and copies nothing.
        QTest::newRow("other kind") << "ABC"
                                    << "" << true << 1;
    }
    void storedCopy()
    {
        QFETCH(QString, what);
        QFETCH(QString, search);
        QFETCH(bool, placeholderAsked);
        QFETCH(int, linksAfter);
        // The id 77 is not among the ids 1 and 2 that the service returns, so a surviving row is
        // clearly the old one.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO SecuredData_Link (uuid, id) VALUES ('SRV12', 77)"));
        FSvc->addPagedRoute("POST", kList, Entries(2));
        TTraceRecorder trace;
        QCOMPARE(FDm->ListSecDataFromSomething(what, 12, search, 1).size(), 2);
        QCOMPARE(trace.has(QStringLiteral("TODO: Read the database !"), mtError), placeholderAsked);
        QCOMPARE(Links(QStringLiteral("SRV12")), linksAfter);
        // The service is asked once in every row, whether or not the store was consulted first.
        QCOMPARE(FSvc->requestCount(), 1);
    }

    void placeholderReadsNothing()
    {
        TTraceRecorder trace;
        QVERIFY(FDm->DB_ListSecDataFromSomething(QStringLiteral("SRV"), 1, QString()).isEmpty());
        QVERIFY(trace.has(QStringLiteral("TODO: Read the database !"), mtError));
        QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.DB_ListSecDataFromSomething"))));
    }

    // The rows follow the checks in the order an answer passes them: blank text, top level object,
    // content array, number of entries. Each row stops at a later check or a different cause, and
    // the exit text tells which.
    void listExitTexts_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("exitText");
        // Text that does not parse and JSON of the wrong type share one condition, so both give
        // this text.
        const QString notObject = QStringLiteral("NOT Assigned(JSONValue) OR NOT (JSONValue IS TJSONObject)");
        QTest::newRow("blank") << QByteArray(" \n") << 200 << "RESTResponse.Content.Trim = '";
        QTest::newRow("array") << QByteArray("[]") << 200 << notObject;
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << notObject;
        QTest::newRow("no content") << QByteArray(R"({"totalNumberOfPages":1})") << 200
                                    << "NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)";
        QTest::newRow("no entry") << QByteArray(R"({"content":[]})") << 200 << "ContentArray.Count = 0";
        // The status is not tested: the body decides.
        QTest::newRow("403 error object") << QByteArray(R"({"errorMessage":"no"})") << 403
                                          << "NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)";
    }
    void listExitTexts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, exitText);
        // A link is seeded so that an empty result wrongly copied to the store would show as a
        // count of 0.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO SecuredData_Link (uuid, id) VALUES ('SRV12', 77)"));
        FSvc->addRoute("POST", kList, TFakeService::json(answer, status));
        TTraceRecorder trace;
        QCOMPARE(FDm->ListSecDataFromSomething(QStringLiteral("SRV"), 12, QString(), 1).size(), 0);
        QVERIFY2(trace.has(TTraceRecorder::exitError(exitText)), qPrintable(trace.dump()));
        // The list call does not trace the error text of the 403 row, whereas the get call does so
        // for its own refusals.
        QVERIFY(!trace.has(QStringLiteral("errorMessage: no")));
        // The stored copy stays as it was.
        QCOMPARE(Links(QStringLiteral("SRV12")), 1);
        QCOMPARE(FSvc->requestCount(), 1);
    }

    // Three failures run one after the other on the same service. The object numbers differ, so
    // the link counts stay apart, but the request count adds up.
    void listFailures()
    {
        // A later page that fails adds nothing; the earlier pages and the copy stay.
        FSvc->addRoute("POST", kList, [](const tyFakeRequest &r) {
            // Page 0 delivers 200 of the 300 entries and every later page answers 500.
            if (TFakeService::pageOf(r.Body)->first == 0)
                return TFakeService::jsonValue(TFakeService::pageAnswer(Entries(300), r.Body));
            return TFakeService::error(500, QStringLiteral("down"));
        });
        {
            TTraceRecorder trace;
            QCOMPARE(FDm->ListSecDataFromServer(1, QString()).size(), 200);
            QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
            // The 200 entries look like a normal result; only this flag tells the caller that the
            // list is incomplete.
            QVERIFY(!FDm->LastCallOk());
            // The partial list is copied as well, so the store may hold fewer entries than the
            // service has.
            QCOMPARE(Links(QStringLiteral("SRV1")), 200);
        }
        // A first page that fails before its totals: nothing more, no copy.
        FSvc->addRoute("POST", kList, TFakeService::error(503, QStringLiteral("down")));
        QCOMPARE(FDm->ListSecDataFromServer(2, QString()).size(), 0);
        // Two requests come from the first list and one from this one, so a failed first page is
        // not followed by another.
        QCOMPARE(FSvc->requestsTo(kList).size(), 3);
        QCOMPARE(Links(QStringLiteral("SRV2")), 0);
        // A bad element: the entries before it stay, the totals still lead to the copy.
        FSvc->addRoute(
            "POST", kList,
            TFakeService::json(R"({"content":[{"id":1},7],"totalNumberOfPages":1,"totalNumberOfElements":2})"));
        // The 7 is not an object and ends the reading of the page. The answer claims two entries,
        // but one is returned and one is linked.
        const tySecuredDatas r = FDm->ListSecDataFromServer(3, QString());
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].id, 1);
        QCOMPARE(Links(QStringLiteral("SRV3")), 1);
    }

    void getAndDecipher_data()
    {
        QTest::addColumn<bool>("decrypt");
        QTest::addColumn<int>("getStatus");
        QTest::addColumn<QByteArray>("getBody");
        QTest::addColumn<int>("decipherStatus");
        QTest::addColumn<QByteArray>("decipherBody");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("trace");
        // The entry is marked as protected here on purpose, so that the check of the flag in the
        // test means something.
        const QByteArray entry =
            "{\"id\":12,\"username\":\"adm\",\"password\":\"cipher\",\"passphraseProtected\":true,\n                   "
            "                  \"type\":{\"id\":2,\"reference\":\"Account\"},\"vault\":{\"id\":5,\"name\":\"Main\"}}";
        // No decipher call is made in this row, so its status of 0 is never sent.
        QTest::newRow("entry alone") << false << 200 << entry << 0 << QByteArray() << 12 << "cipher"
                                     << "";
        QTest::newRow("deciphered, trimmed") << true << 200 << entry << 200 << QByteArray("  clear \n") << 12 << "clear"
                                             << "";
        // When deciphering fails the entry is still returned, with the password as the service
        // stored it. The caller must not take it for the clear one.
        QTest::newRow("decipher refused")
            << true << 200 << entry << 403 << QByteArray(R"({"errorMessage":"bad key"})") << 12 << "cipher"
            << "errorMessage: bad key";
        // A server error while deciphering is caught and traced with its status, not raised to the
        // caller.
        QTest::newRow("decipher fails") << true << 200 << entry << 500 << QByteArray("{}") << 12 << "cipher"
                                        << "Erreur API : Le service a répondu avec le statut HTTP 500.";
        // The decipher route would answer with a good password, so the empty result shows that it
        // was not used after the failed get.
        QTest::newRow("get refused") << true << 404 << QByteArray(R"({"errorMessage":"gone"})") << 200
                                     << QByteArray("clear") << -1 << ""
                                     << "errorMessage: gone";
        QTest::newRow("not an object") << true << 200 << QByteArray("[1]") << 200 << QByteArray("clear") << -1 << ""
                                       << "JSONValue nil ou pas un TJSONObject";
    }
    void getAndDecipher()
    {
        QFETCH(bool, decrypt);
        QFETCH(int, getStatus);
        QFETCH(QByteArray, getBody);
        QFETCH(int, decipherStatus);
        QFETCH(QByteArray, decipherBody);
        QFETCH(int, id);
        QFETCH(QString, password);
        QFETCH(QString, trace);
        FSvc->addRoute("GET", "/api/secured-data/12", TFakeService::json(getBody, getStatus));
        // Registered in every row, even where it must stay unused, so that a needless decipher
        // call would be answered and then counted below.
        FSvc->addRoute("POST", "/api/secured-data/12/decrypt", TFakeService::raw(decipherBody, decipherStatus));
        TTraceRecorder lTrace;
        const tySecuredData d = FDm->GetSecuredData(12, decrypt, QStringLiteral("my-passphrase"));
        QCOMPARE(d.id, id);
        QCOMPARE(d.password, password);
        // The get call does not read the protection flag.
        QVERIFY(!d.passphraseProtected);
        if (id >= 0) {
            QCOMPARE(d.username, QStringLiteral("adm"));
            QCOMPARE(d.vault.name, QStringLiteral("Main"));
            QCOMPARE(d.typeSecureData.id, 2);
        }
        // The expected text may be a plain line or the reason of an error exit, depending on the
        // row, so either form passes.
        if (!trace.isEmpty())
            QVERIFY2(lTrace.has(trace) || lTrace.has(TTraceRecorder::exitError(trace)), qPrintable(lTrace.dump()));
        // The && chain is evaluated before the ?:. The id is needed besides the status: the row
        // with an array has status 200, but its id is -1 and nothing may be deciphered.
        QCOMPARE(FSvc->requestsTo("/api/secured-data/12/decrypt").size(),
                 decrypt && getStatus == 200 && id >= 0 ? 1 : 0);
        QVERIFY(!lTrace.mentions(QStringLiteral("my-passphrase")));
        // The flag reflects the last step made: true when deciphering worked or was not wanted,
        // false when the get or the decipher call failed.
        QCOMPARE(FDm->LastCallOk(), password == QLatin1String("clear") || !decrypt);
    }

    // The id is checked before anything is sent. The call leaves through the error exit alone, so
    // the normal exit line must be absent.
    void getRefusesNegativeId()
    {
        TTraceRecorder trace;
        const tySecuredData d = FDm->GetSecuredData(-1, true, QString());
        QCOMPARE(d.id, -1);
        QCOMPARE(FSvc->requestCount(), 0);
        QVERIFY(trace.has(TTraceRecorder::exitError(QStringLiteral("pID < 0"))));
        QVERIFY(!trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.GetSecuredData"))));
    }

    void decrypt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("200, trimmed") << 200 << QByteArray(" s3cret\r\n") << "s3cret";
        // An error text is never a password.
        QTest::newRow("403 error text") << 403 << QByteArray("Forbidden: wrong passphrase") << "";
        QTest::newRow("400 JSON error") << 400 << QByteArray(R"({"errorMessage":"x"})") << "";
        QTest::newRow("500") << 500 << QByteArray("oops") << "";
        // An empty result is ambiguous: here the call counts as successful, as the LastCallOk
        // check shows, while the refused and failed calls give the same empty text.
        QTest::newRow("blank 200") << 200 << QByteArray("  ") << "";
    }
    void decrypt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        FSvc->addRoute("POST", "/api/secured-data/7/decrypt", TFakeService::raw(answer, status));
        TTraceRecorder trace;
        QCOMPARE(FDm->DecryptSecuredData(7, QStringLiteral("ab€de")), result);
        // The key has five characters but seven bytes in UTF-8, and the trace shows five stars in
        // its place.
        QVERIFY(trace.has(QStringLiteral("Key = *****")));
        QVERIFY(!trace.mentions(QStringLiteral("ab€de")));
        // Only server errors get this trace line; the 400 and 403 answers just give an empty
        // result.
        QCOMPARE(trace.hasPrefix(QStringLiteral("Erreur API : ")), status >= 500);
        QCOMPARE(FDm->LastCallOk(), status == 200);
    }

    // Creating differs from the other vault calls in how it fails: a 400 gives false, while a
    // server error or a lost connection is raised to the caller.
    void createStatusAndFailures()
    {
        FSvc->addRoute("POST", "/api/secured-data", TFakeService::json("{}", 200));
        QVERIFY(FDm->CreateSecData(NewEntry(), QString()));
        FSvc->addRoute("POST", "/api/secured-data", TFakeService::error(400, QStringLiteral("dup")));
        {
            TTraceRecorder trace;
            QVERIFY(!FDm->CreateSecData(NewEntry(), QString()));
            // A refusal is an ordinary result, so the call still writes its normal exit line.
            QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.CreateSecData"))));
        }
        // Failures reach the caller, without exit trace.
        FSvc->addRoute("POST", "/api/secured-data", TFakeService::error(502, QStringLiteral("gateway")));
        {
            // A new recorder is needed, because the exit line of the refused call before would
            // spoil the check that none is written.
            TTraceRecorder trace;
            QVERIFY_THROWS_EXCEPTION(ERESTError, FDm->CreateSecData(NewEntry(), QString()));
            QVERIFY(!trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.CreateSecData"))));
            QVERIFY(!trace.hasPrefix(QStringLiteral("Erreur API")));
        }
        FSvc->stop();
        // With the service stopped there is no HTTP status to report. The check also accepts
        // exception types derived from EZdkError.
        QVERIFY_THROWS_EXCEPTION(EZdkError, FDm->CreateSecData(NewEntry(), QString()));
    }

    // With access switched off each call returns its empty value: an empty list, an entry with id
    // -1, an empty password or false.
    void noAccess()
    {
        FDm->FApiAccessOk = false;
        TTraceRecorder trace;
        QVERIFY(FDm->ListSecDataFromSomething(QStringLiteral("SRV"), 1, QString(), 1).isEmpty());
        QVERIFY(FDm->ListSecDataFromServer(1, QString()).isEmpty());
        QCOMPARE(FDm->GetSecuredData(1, true, QString()).id, -1);
        QVERIFY(FDm->DecryptSecuredData(1, QString()).isEmpty());
        QVERIFY(!FDm->CreateSecData(NewEntry(), QString()));
        QCOMPARE(FSvc->requestCount(), 0);
        // The flag is tested before the entry line is written, so the trace holds nothing at all,
        // not even for the shorthand that calls the general list.
        QVERIFY2(trace.lines().isEmpty(), qPrintable(trace.dump()));
    }
};

QTEST_GUILESS_MAIN(TestServiceVault)
#include "tst_service_vault.moc"
