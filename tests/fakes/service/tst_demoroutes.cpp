// The demo route table on a small fixture: "{id}" segments, organisation filters,
// paging, omitted members, creates and updates, deciphering, exports, and the
// time placeholders.
#include "DemoRoutes.h"
#include "FakeService.h"
#include "TestCa.h"
#include "platform/HttpTransport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

namespace {

// A fixed clock makes every expanded time exact: "{{now+1h}}" in the fixture becomes 13:00 on the
// same day.
const QDateTime cNow(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);

// Items 1 and 3 share organisation 1, so a filter on it gives two results and one on organisation
// 2 gives one. Only item 3 has a secret, a passphrase and a link, which the decrypt, omit and
// server cases need. The highest id is 3, so the create tests expect 4.
const char *cItems = R"([
 {"id":1,"organization":{"id":1},"name":"a","when":"{{now+1h}}"},
 {"id":2,"organization":{"id":2},"name":"b"},
 {"id":3,"organization":{"id":1},"name":"c","description":"root srv7","secret":"s3","passphrase":"pp",
  "links":[{"kind":"SRV","id":7}]}
])";

// "parameterColumns" ties the request parameter "organization" to the column "Org". Two of the
// three rows hold "A", so narrowing to "A" has to drop the middle row.
const char *cExports = R"([
 {"id":4,"name":"My export","parameterColumns":{"organization":"Org"},
  "columns":[{"columnName":"Id","type":"NUMBER"},{"columnName":"Org","type":"STRING"}],
  "rows":[["1","A"],["2","B"],["3","A"]]}
])";

// Each route reads one fixture file and differs in how it filters, selects or changes it.
// "/item/special" carries its own empty list instead, to tell it apart from "/item/{id}". "/item"
// and "/secret" both create in items.json, but the second is set to answer 200 where the tests
// expect 201 from the first.
const char *cRoutes = R"({"routes":[
 {"method":"POST","path":"/list","file":"items.json","filter":"organizationIdQuery","paged":true,
  "omit":["secret","passphrase","links","description"]},
 {"method":"GET","path":"/list/open","file":"items.json","filter":"organizationIdBody","paged":true,
  "omit":["secret","passphrase","links","description"]},
 {"method":"GET","path":"/item/special","items":[]},
 {"method":"GET","path":"/item/{id}","file":"items.json","select":"byId","omit":["links"]},
 {"method":"GET","path":"/item/{id}/name","file":"items.json","select":"byId","member":"name"},
 {"method":"POST","path":"/item","file":"items.json","action":"create"},
 {"method":"PUT","path":"/item","file":"items.json","action":"update"},
 {"method":"POST","path":"/item/{id}/decrypt","file":"items.json","action":"decrypt"},
 {"method":"POST","path":"/secret","file":"items.json","action":"createSecured","status":200},
 {"method":"POST","path":"/secured","file":"items.json","filter":"securedDataLinks","omit":["links"]},
 {"method":"POST","path":"/export/{id}","file":"exports.json","action":"export"}
]})";

// A failed QVERIFY returns from this function only, so the caller carries on. The file is flushed
// and closed when lFile goes out of scope.
void WriteFile(const QString &pPath, const char *pText)
{
    QFile lFile(pPath);
    QVERIFY(lFile.open(QIODevice::WriteOnly));
    lFile.write(pText);
}

} // namespace

// The fixture files are written once, but Qt Test runs init() and cleanup() around every test
// function and every data row. Each row therefore gets a fresh service loaded from the unchanged
// files, and an item created in one row is not seen by the next.
class TestDemoRoutes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TFakeService> FSvc;

    // Sends one request over a transport of its own and returns the answer whatever its status, so
    // that callers can check error statuses too. pTarget is the path with any query, already
    // percent-encoded.
    tyHttpResponse send(const QByteArray &pMethod, const QString &pTarget, const QByteArray &pBody)
    {
        THttpTransport lTransport;
        tyHttpRequest lRequest;
        lRequest.Method = pMethod;
        lRequest.Url = FSvc->baseUrl() + pTarget;
        lRequest.Body = pBody;
        lRequest.Headers = {{"Content-Type", "application/json"}};
        return lTransport.Execute(lRequest);
    }
    // JSON answers compare as values, others as bytes.
    static void compareBody(const QByteArray &pGot, const QByteArray &pExpected)
    {
        // Parsing without exceptions turns text that is not JSON, such as the deciphered s3, into
        // a discarded value. ordered_json also compares members in their order, so an expected
        // object must list them as the service writes them.
        const auto lGot = nlohmann::ordered_json::parse(pGot.toStdString(), nullptr, false);
        const auto lExpected = nlohmann::ordered_json::parse(pExpected.toStdString(), nullptr, false);
        // The expected text decides the kind of comparison. An answer that should be JSON but does
        // not parse fails in the value comparison.
        if (lExpected.is_discarded())
            QCOMPARE(pGot, pExpected);
        else
            QVERIFY2(lGot == lExpected, pGot.constData());
    }

private slots:
    void initTestCase()
    {
        TTestCa::shared();
        WriteFile(FDir.filePath(QStringLiteral("items.json")), cItems);
        WriteFile(FDir.filePath(QStringLiteral("exports.json")), cExports);
        WriteFile(FDir.filePath(QStringLiteral("routes.json")), cRoutes);
    }
    void init()
    {
        // Building a new service drops all routes and items of the previous row. The clock is
        // given before loading, so that the routes work from cNow and not from the real time.
        FSvc = std::make_unique<TFakeService>();
        tyDemoOptions lOptions;
        lOptions.Now = [] { return cNow; };
        LoadDemoRoutes(*FSvc, FDir.path(), lOptions);
    }
    void cleanup() { FSvc.reset(); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expected");
        // These are the items as the list routes should show them. The time of the first is 12:00
        // plus one hour, and the third has lost its description, secret, passphrase and links
        // through "omit".
        const QByteArray a = R"({"id":1,"organization":{"id":1},"name":"a","when":"2026-12-17T13:00:00.000Z"})";
        const QByteArray b = R"({"id":2,"organization":{"id":2},"name":"b"})";
        const QByteArray c = R"({"id":3,"organization":{"id":1},"name":"c"})";
        // Pages count from 0. Organisation 1 has items 1 and 3, so a page size of 1 gives two
        // pages, and page 0 holds item 1.
        QTest::newRow("query organisation, page 1 of 2")
            << QByteArray("POST") << QStringLiteral("/list?organizationId=1")
            << QByteArray(R"({"pageRequest":{"page":0,"pageSize":1}})") << 200
            << R"({"content":[)" + a + R"(],"totalNumberOfPages":2,"totalNumberOfElements":2})";
        // The same listing with the page request nested one level deeper, which must be found
        // there as well. Page 1 is the second page and holds item 3.
        QTest::newRow("query organisation, page 2 of 2, members left out")
            << QByteArray("POST") << QStringLiteral("/list?organizationId=1")
            << QByteArray(R"({"pageRequestWithSearchBean":{"pageRequest":{"page":1,"pageSize":1}}})") << 200
            << R"({"content":[)" + c + R"(],"totalNumberOfPages":2,"totalNumberOfElements":2})";
        // Without an organizationId in the query the filter lets everything through, and three
        // items fit on one page of five.
        QTest::newRow("no organisation: every item")
            << QByteArray("POST") << QStringLiteral("/list") << QByteArray(R"({"pageRequest":{"page":0,"pageSize":5}})")
            << 200
            << R"({"content":[)" + a + "," + b + "," + c + R"(],"totalNumberOfPages":1,"totalNumberOfElements":3})";
        // Here the organisation and the paging both stand at the top level of the body, and the
        // body is read although the method is GET.
        QTest::newRow("body organisation")
            << QByteArray("GET") << QStringLiteral("/list/open")
            << QByteArray(R"({"organizationId":2,"page":0,"pageSize":500})") << 200
            << R"({"content":[)" + b + R"(],"totalNumberOfPages":1,"totalNumberOfElements":1})";
        QTest::newRow("by id") << QByteArray("GET") << QStringLiteral("/item/2") << QByteArray("{}") << 200 << b;
        // A single member is answered as a JSON value, so the text keeps its quotes.
        QTest::newRow("by id, one member")
            << QByteArray("GET") << QStringLiteral("/item/2/name") << QByteArray() << 200 << QByteArray("\"b\"");
        QTest::newRow("unknown id") << QByteArray("GET") << QStringLiteral("/item/9") << QByteArray() << 404
                                    << QByteArray(R"({"errorMessage":"No item 9","stacktrace":""})");
        // A segment that is not a number gets the same 404 as an unknown id, with the segment
        // repeated in the message.
        QTest::newRow("id not a number") << QByteArray("GET") << QStringLiteral("/item/x") << QByteArray() << 404
                                         << QByteArray(R"({"errorMessage":"No item x","stacktrace":""})");
        // Had "/item/{id}" taken this request, the answer would be a 404 for "No item special".
        QTest::newRow("exact path wins over {id}")
            << QByteArray("GET") << QStringLiteral("/item/special") << QByteArray() << 200 << QByteArray("[]");
        // The passphrase is the bare request body, not JSON, and the secret comes back as bare
        // bytes.
        QTest::newRow("decrypt with its passphrase")
            << QByteArray("POST") << QStringLiteral("/item/3/decrypt") << QByteArray("pp") << 200 << QByteArray("s3");
        QTest::newRow("decrypt without it")
            << QByteArray("POST") << QStringLiteral("/item/3/decrypt") << QByteArray() << 403
            << QByteArray(R"({"errorMessage":"Wrong passphrase","stacktrace":""})");
        // Item 3 is found through its link to server 7, yet the link is not shown. The secret and
        // the passphrase are, because this route omits "links" alone.
        QTest::newRow("secured data of a server")
            << QByteArray("POST") << QStringLiteral("/secured") << QByteArray(R"({"serverId":7})") << 200
            << QByteArray(R"([{"id":3,"organization":{"id":1},"name":"c","description":"root srv7","secret":"s3",)"
                          R"("passphrase":"pp"}])");
        QTest::newRow("secured data of another server") << QByteArray("POST") << QStringLiteral("/secured")
                                                        << QByteArray(R"({"serverId":8})") << 200 << QByteArray("[]");
        // Server 7 alone would find item 3, so the empty list shows that the search text must
        // match as well.
        QTest::newRow("secured data, search misses")
            << QByteArray("POST") << QStringLiteral("/secured") << QByteArray(R"({"serverId":7,"search":"zz"})") << 200
            << QByteArray("[]");
        // The export is found by its name after "%20" is decoded. The parameter value "A" keeps
        // rows 1 and 3, and each value of a row is paired by position with its column: ["1","A"]
        // becomes a NUMBER cell "Id" and a STRING cell "Org".
        QTest::newRow("export narrowed by its parameter")
            << QByteArray("POST") << QStringLiteral("/export/My%20export")
            << QByteArray(R"([{"name":"organization","type":"STRING","value":"A"}])") << 200
            << QByteArray(R"({"id":4,"name":"My export","author":"","timestamp":"2026-12-17T12:00:00.000Z",)"
                          R"("executionTimeInMs":40,"timedOut":false,"rows":[)"
                          R"({"cells":[{"type":"NUMBER","columnName":"Id","value":"1"},)"
                          R"({"type":"STRING","columnName":"Org","value":"A"}]},)"
                          R"({"cells":[{"type":"NUMBER","columnName":"Id","value":"3"},)"
                          R"({"type":"STRING","columnName":"Org","value":"A"}]}]})");
        QTest::newRow("unknown export") << QByteArray("POST") << QStringLiteral("/export/Other") << QByteArray("[]")
                                        << 404 << QByteArray(R"({"errorMessage":"Export not found","stacktrace":""})");
    }
    void answers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        const tyHttpResponse lResponse = send(method, target, body);
        // The status is checked first, since a failed QCOMPARE leaves the test before the bodies
        // are compared.
        QCOMPARE(lResponse.Status, status);
        compareBody(lResponse.Body, expected);
    }

    // A created item takes the next id and shows by id and in the lists; an update replaces its members.
    void createAndUpdate()
    {
        tyHttpResponse r = send("POST", QStringLiteral("/item"), R"({"organization":{"id":2},"name":"d"})");
        QCOMPARE(r.Status, 201);
        compareBody(r.Body, R"({"id":4})");
        r = send("PUT", QStringLiteral("/item"), R"({"id":4,"name":"e"})");
        QCOMPARE(r.Status, 200);
        r = send("GET", QStringLiteral("/item/4"), {});
        // The organisation survives the update, as the PUT sent only an id and a name. The id
        // stands last because the comparison depends on member order.
        compareBody(r.Body, R"({"organization":{"id":2},"name":"e","id":4})");
        r = send("POST", QStringLiteral("/list?organizationId=2"), R"({"pageRequest":{"page":0,"pageSize":9}})");
        // Organisation 2 had item 2 alone, so a total of 2 shows that the created item passes the
        // filter.
        QCOMPARE(nlohmann::json::parse(r.Body.toStdString()).at("totalNumberOfElements").get<int>(), 2);
        // An update of an unknown id must not create it, and a body that is not an object is
        // refused with 400.
        QCOMPARE(send("PUT", QStringLiteral("/item"), R"({"id":99,"name":"x"})").Status, 404);
        QCOMPARE(send("PUT", QStringLiteral("/item"), "[1]").Status, 400);
    }

    // A secured-data create keeps the password for the decipher, only with the passphrase it was
    // created with; the entry is found through its vault and never shows its password.
    void createSecured_data()
    {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<QByteArray>("decryptBody");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("protectedEntry");
        QTest::newRow("its passphrase") << QByteArray("Vt-7q") << QByteArray("Vt-7q") << 200 << true;
        // Differs from the stored passphrase only in the case of its last letter, so the
        // comparison has to be exact.
        QTest::newRow("another passphrase") << QByteArray("Vt-7q") << QByteArray("Vt-7Q") << 403 << true;
        QTest::newRow("none given") << QByteArray("Vt-7q") << QByteArray() << 403 << true;
        // An entry created without a passphrase opens with whatever body is sent, and is listed as
        // unprotected.
        QTest::newRow("created without one") << QByteArray() << QByteArray("anything") << 200 << false;
    }
    void createSecured()
    {
        QFETCH(QByteArray, passphrase);
        QFETCH(QByteArray, decryptBody);
        QFETCH(int, status);
        QFETCH(bool, protectedEntry);
        nlohmann::json lBody = {{"organization", {{"id", 1}, {"name", "A"}}},
                                {"vault", {{"id", 124}, {"name", "V"}}},
                                {"username", "u@x.example"},
                                {"password", "Pw-1234!"}};
        // An empty passphrase is left out of the body, not sent as an empty string, so the last
        // row covers a missing member.
        if (!passphrase.isEmpty())
            lBody["passphrase"] = passphrase.toStdString();
        tyHttpResponse r = send("POST", QStringLiteral("/secret"), QByteArray::fromStdString(lBody.dump()));
        QCOMPARE(r.Status, 200);
        // Every row expects id 4, because init() has reloaded the three fixture items.
        compareBody(r.Body, R"({"id":4})");
        r = send("POST", QStringLiteral("/item/4/decrypt"), decryptBody);
        QCOMPARE(r.Status, status);
        if (status == 200)
            QCOMPARE(r.Body, QByteArray("Pw-1234!"));
        // No fixture item has a vault, so the list holds just the new entry. It is fetched after
        // the decipher, whose success must not uncover the password in the list.
        r = send("POST", QStringLiteral("/secured"), R"({"vaultId":124})");
        const auto lList = nlohmann::json::parse(r.Body.toStdString());
        QCOMPARE(lList.size(), size_t(1));
        QCOMPARE(lList[0].at("password").get<std::string>(), std::string("********"));
        QCOMPARE(lList[0].at("passphraseProtected").get<bool>(), protectedEntry);
        QVERIFY(!lList[0].contains("links"));
    }

    void expandsTimePlaceholders_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("now") << QByteArray(R"("{{now}}")") << QByteArray(R"("2026-12-17T12:00:00.000Z")");
        // Offsets add up: one day back from the 17th at 12:00, then two hours on, is the 16th at
        // 14:00.
        QTest::newRow("days and hours") << QByteArray("{{now-1d+2h}}") << QByteArray("2026-12-16T14:00:00.000Z");
        QTest::newRow("two in one text") << QByteArray("a{{now+30m}}b{{now-90m}}c")
                                         << QByteArray("a2026-12-17T12:30:00.000Zb2026-12-17T10:30:00.000Zc");
        // December 17 plus 15 days is January 1 of the next year.
        QTest::newRow("over a year end") << QByteArray("{{now+15d}}") << QByteArray("2027-01-01T12:00:00.000Z");
        // From here on, a placeholder that cannot be read must come through unchanged, without
        // stopping a valid one later in the same text.
        QTest::newRow("unknown unit kept") << QByteArray("{{now+5x}}") << QByteArray("{{now+5x}}");
        QTest::newRow("no number kept") << QByteArray("{{now+h}}") << QByteArray("{{now+h}}");
        QTest::newRow("another word kept")
            << QByteArray("{{nowhere}} {{now}}") << QByteArray("{{nowhere}} 2026-12-17T12:00:00.000Z");
        QTest::newRow("unclosed kept") << QByteArray("{{now+3h") << QByteArray("{{now+3h");
        QTest::newRow("none") << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}");
    }
    void expandsTimePlaceholders()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(ExpandTimePlaceholders(text, cNow), expected);
        // A local time is written in UTC.
        QCOMPARE(ExpandTimePlaceholders(text, cNow.toOffsetFromUtc(3600)), expected);
    }
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestDemoRoutes)
#include "tst_demoroutes.moc"
