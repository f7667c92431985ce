// The REST road against the fake HTTPS service: requests, shape checks,
// failure and exception traces, the element loop, paging, token renewal.
#include "Bomb.h"
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"
#include "core/uJsonReaders.h"

#include <QtTest>

namespace {

// These are the names under which the calls write their exit lines. The trace checks compare whole
// texts, so a renamed call has to be renamed here too.
const QString cListOrganizations = QStringLiteral("TTessaroITSM.ListOrganizations");
const QString cGetParameters = QStringLiteral("TTessaroITSM.GetConfigurationParameters");
const QString cGetObjects = QStringLiteral("TTessaroITSM.GetObjects");
const QString cListThings = QStringLiteral("TTessaroITSM.ListThings");

// A small record with one field of each strictness: id and name accept nearly any value, while a
// bad element in tags raises and so fails the reading of its record.
struct tyThing
{
    int id = 0;
    QString name;
    tyArrayInteger tags;
};

// The table is built on the first call and kept for the whole run, so the returned reference stays
// valid.
const TJsonFields<tyThing> &ThingFields()
{
    // A thing named "no room" stands for a record that does not fit in memory.
    static const TJsonFields<tyThing> f{JField("id", &tyThing::id),
                                        {"name",
                                         [](const TJson &pObj, tyThing &pRec) {
                                             // The name has to be read before it can be compared.
                                             // Apart from the throw, this does what a plain text
                                             // field would do.
                                             ParseJSON(pObj, "name", pRec.name);
                                             if (pRec.name == QLatin1String("no room"))
                                                 throw std::bad_alloc();
                                         }},
                                        JField("tags", &tyThing::tags)};
    return f;
}

// A paged call made the way every paged call of the module is made.
class TRoadModule : public TTestModule
{
public:
    bool CheckContent = true; // false: a call that makes no content check
    // Pages count from 1 here. Page 1 reads the totals and lets Rest_PagingTail() fetch the others
    // through this same method, and a later page returns just its own records, so the calls do not
    // nest any deeper.
    QVector<tyThing> ListThings(int pPage)
    {
        QVector<tyThing> result;
        tyRestCall call;
        // The entry line carries the page number, but the exit line uses the plain name. That is
        // why paging() counts exits under one name for all pages.
        call.Name = cListThings;
        call.EntryName = QStringLiteral("TTessaroITSM.ListThings (Page %1)").arg(pPage);
        call.Method = QByteArrayLiteral("POST");
        call.Path = QStringLiteral("/api/things/list");
        call.HasBody = true;
        // The service counts pages from 0, so page 1 of this method asks for page 0.
        call.Body = PageRequestBody(pPage - 1, 200);
        call.LaterPage = pPage > 1;
        // The totals serve only the paging tail, which runs for page 1 alone, so later pages do
        // not read them.
        call.ReadTotals = pPage == 1;
        call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
        call.Checks.NotJson = QStringLiteral("Réponse JSON invalide.");
        call.Checks.Kind = tyJsonKind::Page;
        // A check whose text is left empty is not made. The missing content then raises further
        // on, which is what uncheckedFault_raises() relies on.
        if (CheckContent)
            call.Checks.NoContent = QStringLiteral(" NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)");
        call.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0.");
        call.Checks.CountTrace = QStringLiteral("ContentArray.Count");
        // The records go straight into result. If reading raises in the middle of the list, those
        // read before the fault are already there and are returned.
        call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, ThingFields()); };
        tyRestTotals totals;
        // On every end but Done the method stops here: no further page is asked for and no exit
        // line is written by this method, but records already read are still handed back.
        if (Rest_Road(call, &totals) != tyRestEnd::Done)
            return result;
        // The later pages run inside this call, so their exit lines come before the one of page 1.
        if (pPage == 1)
            Rest_PagingTail(totals, result, [this](int q) { return ListThings(q); });
        SendMethodExit(call.Name);
        return result;
    }
};

// pOpen repeated pDepth times, then pClose as often: a value nested pDepth deep.
QByteArray Nested(int pDepth, const QByteArray &pOpen, const QByteArray &pClose)
{
    // With depth 2 the brackets give [[]]. With {"a": and } they give {"a":{"a":}}, which still
    // lacks its innermost value, so the caller has to insert one. Repeating text builds any depth
    // without recursion.
    return pOpen.repeated(pDepth) + pClose.repeated(pDepth);
}

// Ids run from 0 and equal the position in the list, which lets the paging tests find a lost,
// doubled or misplaced record by its index.
nlohmann::json Things(int pCount)
{
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < pCount; ++i)
        items.push_back({{"id", i}, {"name", "thing " + std::to_string(i)}});
    return items;
}

} // namespace

// Each test, and each row of a table, gets its own service and its own module from init(). Routes,
// request counts and the outcome of the last call therefore do not carry over between them.
class TestServiceRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Declared after the service, so that it is destroyed before the service it talks to, the same
    // order that cleanup() uses.
    std::unique_ptr<TRoadModule> FDm;

    // Runs one of the calls under test; returns the number of records it gave.
    int RunCall(const QString &pCall)
    {
        // RunCall(), RouteOf() and NameOf() must know the same keys. A key none of them knows ends
        // up at ListThings() in all three, so a misspelt row would quietly test the wrong call.
        if (pCall == QLatin1String("organizations"))
            return int(FDm->ListOrganizations().size());
        if (pCall == QLatin1String("parameters"))
            return int(FDm->GetConfigurationParameters(false).size());
        if (pCall == QLatin1String("objects"))
            return int(FDm->GetObjects(QStringLiteral("CORE"), QString()).size());
        return int(FDm->ListThings(1).size());
    }
    // Method and path are joined by a single space, and Route() splits them there again. A path
    // with a space in it would be cut short.
    static QByteArray RouteOf(const QString &pCall)
    {
        if (pCall == QLatin1String("organizations"))
            return "GET /api/organization/list";
        if (pCall == QLatin1String("parameters"))
            return "POST /api/configuration-parameters";
        if (pCall == QLatin1String("objects"))
            return "GET /api/repository/objects";
        return "POST /api/things/list";
    }
    static QString NameOf(const QString &pCall)
    {
        if (pCall == QLatin1String("organizations"))
            return cListOrganizations;
        if (pCall == QLatin1String("parameters"))
            return cGetParameters;
        if (pCall == QLatin1String("objects"))
            return cGetObjects;
        return cListThings;
    }
    void Route(const QString &pCall, const tyFakeAnswer &pAnswer)
    {
        const QList<QByteArray> parts = RouteOf(pCall).split(' ');
        FSvc->addRoute(parts[0], parts[1], pAnswer);
    }

private slots:
    void initTestCase() { TTestCa::shared(); }

    // The service has to exist first, because the module is told its port.
    void init()
    {
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TRoadModule>();
        FDm->UseFake(FSvc->port());
    }
    void cleanup()
    {
        // The module goes first, so the service is still there while the module is taken down.
        FDm.reset();
        FSvc.reset();
    }

    void listOrganizations_readsTheList()
    {
        // The answer mixes spellings on purpose: the second id and one of the flags are quoted and
        // must still be read as a number and a boolean.
        FSvc->addRoute("GET", "/api/organization/list",
                       TFakeService::json(R"([{"id":3,"name":"North","monitoringAndInfrastructureModuleEnabled":true,
                                              "timeZone":"Europe/Paris","ticketingModuleEnabled":"true"},
                                             {"id":"4","name":"South"}])"));
        // The recorder has to exist before the call, or the entry line would be missed.
        TTraceRecorder trace;
        const tyOrganizations orgs = FDm->ListOrganizations();
        QVERIFY(FDm->LastCallOk());
        QCOMPARE(orgs.size(), 2);
        QCOMPARE(orgs[0].id, 3);
        QCOMPARE(orgs[0].name, QStringLiteral("North"));
        QVERIFY(orgs[0].monitoringAndInfrastructureModuleEnabled);
        QVERIFY(orgs[0].ticketingModuleEnabled);
        QVERIFY(orgs[0].timeZone.isEmpty()); // the list reads only its subset
        QCOMPARE(orgs[1].id, 4);
        QVERIFY(!orgs[1].docModuleEnabled);

        const tyFakeRequest req = FSvc->lastRequest();
        QCOMPARE(req.Method, QByteArray("GET"));
        QCOMPARE(req.Target, QByteArray("/api/organization/list"));
        QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok"));
        // The content type is expected even though this GET sends no body.
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(req.Body.isEmpty());

        const QString url = FSvc->baseUrl() + QStringLiteral("/api/organization/list");
        QVERIFY(trace.has(TTraceRecorder::entering(cListOrganizations)));
        QVERIFY(trace.has(QStringLiteral("GET ") + url));
        QVERIFY(trace.has(QStringLiteral("RESTResponse.StatusCode = 200")));
        QVERIFY(trace.has(TTraceRecorder::exiting(cListOrganizations)));
    }

    void requests_bodiesAndQueries()
    {
        FSvc->addRoute("POST", "/api/configuration-parameters", TFakeService::json(R"([{"id":1,"value":"X"}])"));
        FSvc->addRoute("GET", "/api/repository/objects", TFakeService::json(R"([{"id":1}])"));
        // The argument changes the body: false sends the list [0,1], true sends nothing at all.
        FDm->GetConfigurationParameters(false);
        QCOMPARE(FSvc->lastRequest().Body, QByteArray("[0,1]"));
        FDm->GetConfigurationParameters(true);
        QVERIFY(FSvc->lastRequest().Body.isEmpty());

        FDm->GetObjects(QStringLiteral("INFRASTRUCTURE"), QStringLiteral("EQUIPMENT_STATUS"));
        QCOMPARE(FSvc->lastRequest().Target,
                 QByteArray("/api/repository/objects?module=INFRASTRUCTURE&types=EQUIPMENT_STATUS"));
        // This GET does carry a body, an empty JSON object, unlike the organization list, which
        // sends none.
        QCOMPARE(FSvc->lastRequest().Body, QByteArray("{}"));
        // a value with query characters cannot add parameters of its own
        FDm->GetObjects(QStringLiteral("A B&types=X"), QString());
        // The empty second argument leaves the types parameter out instead of sending it blank.
        // The & and = inside the module name are escaped, so the service sees one parameter.
        QCOMPARE(FSvc->lastRequest().Target, QByteArray("/api/repository/objects?module=A%20B%26types%3DX"));
    }

    void objects_fields()
    {
        FSvc->addRoute("GET", "/api/repository/objects",
                       TFakeService::json(R"([{"id":5,"module":"TICKETING","reference":"Open","subType":"INCIDENT",
                                              "type":"TICKET_STATUS","organization":{"id":2,"name":"N"}},{"id":6}])"));
        // The JSON members reference and type land in _reference and _type. The second element has
        // no organization, which gives the id -1 and not an error.
        const tyObjects objs = FDm->GetObjects(QStringLiteral("TICKETING"), QStringLiteral("TICKET_STATUS"));
        QCOMPARE(objs.size(), 2);
        QCOMPARE(objs[0]._reference, QStringLiteral("Open"));
        QCOMPARE(objs[0]._type, QStringLiteral("TICKET_STATUS"));
        QCOMPARE(objs[0].subType, QStringLiteral("INCIDENT"));
        QCOMPARE(objs[0].organization.name, QStringLiteral("N"));
        QCOMPARE(objs[1].organization.id, -1);
        QVERIFY(objs[1].Text.isEmpty());
        QCOMPARE(objs[1].BgColor, 0);
    }

    // The texts are compared in full, so the doubled y in one and the leading space in another
    // have to stay exactly as the calls write them.
    void shapeChecks_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok"); // an empty list is an answer, not a failure
        QTest::newRow("organizations blank")
            << QStringLiteral("organizations") << QByteArray("  \n") << QStringLiteral("Réponse API vide.") << false;
        QTest::newRow("parameters empty")
            << QStringLiteral("parameters") << QByteArray() << QStringLiteral("Réponse API vide.") << false;
        QTest::newRow("parameters object") << QStringLiteral("parameters") << QByteArray("{}")
                                           << QStringLiteral("NOT (JSONValue IS TJSONArray)") << false;
        // For this call an object and text that is not JSON end with the same message, whereas the
        // paged call has a text of its own for an answer that is not JSON.
        QTest::newRow("parameters not json") << QStringLiteral("parameters") << QByteArray("oops")
                                             << QStringLiteral("NOT (JSONValue IS TJSONArray)") << false;
        QTest::newRow("parameters none") << QStringLiteral("parameters") << QByteArray("[]")
                                         << QStringLiteral("JSONArrayy.Count = 0") << true;
        QTest::newRow("objects none") << QStringLiteral("objects") << QByteArray("[]")
                                      << QStringLiteral("JSONArray.Count = 0") << true;
        QTest::newRow("objects object") << QStringLiteral("objects") << QByteArray("{\"a\":1}")
                                        << QStringLiteral("NOT (JSONValue IS TJSONArray)") << false;
        QTest::newRow("page not json") << QStringLiteral("things") << QByteArray("<html>")
                                       << QStringLiteral("Réponse JSON invalide.") << false;
        QTest::newRow("page without content")
            << QStringLiteral("things") << QByteArray(R"({"totalNumberOfPages":3})")
            << QStringLiteral(" NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)") << false;
        // The answer announces two pages, yet an empty first page ends the call, so the second
        // must not be requested.
        QTest::newRow("page empty") << QStringLiteral("things")
                                    << QByteArray(R"({"content":[],"totalNumberOfPages":2})")
                                    << QStringLiteral("ContentArray.Count = 0.") << true;
    }
    void shapeChecks()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // The broken bodies are sent with status 200 and a JSON content type, so only the shape of
        // the body can make the call fail.
        Route(call, TFakeService::raw(body, 200, "application/json"));
        TTraceRecorder trace;
        QCOMPARE(RunCall(call), 0);
        QVERIFY2(trace.has(TTraceRecorder::exitError(text)), qPrintable(trace.dump()));
        // the check's text replaces the normal exit, and no further page is asked for
        QVERIFY(!trace.has(TTraceRecorder::exiting(NameOf(call))));
        QCOMPARE(FSvc->requestCount(), 1);
        QCOMPARE(FDm->LastCallOk(), ok);
        // Unusable is the outcome of a check that failed. It differs from Status, for an error
        // answer such as 404, and from Exception, for something that was raised.
        if (!ok)
            QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Unusable);
    }

    // A check a call does not make lets the fault raise: it ends in the exception trace.
    void uncheckedFault_raises_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("organizations: an object") << QStringLiteral("organizations") << QByteArray("{\"id\":1}");
        QTest::newRow("page without content") << QStringLiteral("things") << QByteArray(R"({"totalNumberOfPages":3})");
        QTest::newRow("page with content not an array")
            << QStringLiteral("things") << QByteArray(R"({"content":{},"totalNumberOfPages":3})");
    }
    void uncheckedFault_raises()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, body);
        // The switch matters only to ListThings(). The organization list has no array check to
        // turn off, so its row raises either way.
        FDm->CheckContent = false;
        Route(call, TFakeService::raw(body, 200, "application/json"));
        TTraceRecorder trace;
        QCOMPARE(RunCall(call), 0);
        QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
        // After an exception the normal exit line is written in addition to the error, whereas a
        // failed check replaces that line.
        QVERIFY(trace.has(TTraceRecorder::exiting(NameOf(call))));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    // A 404 is an answer and not an exception: the status is traced, then the service's message as
    // an error and its stack trace as a custom line, and the call ends with an empty list.
    void status404_tracesTheServiceError()
    {
        FSvc->addRoute("GET", "/api/organization/list",
                       TFakeService::error(404, QStringLiteral("Not found here"), QStringLiteral("at Svc.list")));
        TTraceRecorder trace;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QVERIFY(trace.has(QStringLiteral("RESTResponse.StatusCode = 404")));
        QVERIFY(trace.has(QStringLiteral("errorMessage: Not found here"), mtError));
        QVERIFY(trace.has(QStringLiteral("stacktrace: at Svc.list"), mtCustom));
        QVERIFY(trace.has(TTraceRecorder::exiting(cListOrganizations)));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
        QVERIFY(!FDm->LastCallOk());
    }

    void status404_notJson()
    {
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::raw("gone", 404));
        TTraceRecorder trace;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        // Without a JSON body there is no message to show, but both labels are still traced, with
        // nothing after them.
        QVERIFY(trace.has(QStringLiteral("errorMessage:"), mtError));
        QVERIFY(trace.has(QStringLiteral("stacktrace:")));
    }

    // Unlike a 404, a status of 500 or 503 raises. The number then appears only in the exception
    // text, and neither the status line nor the service's own message is traced.
    void status5xx_raisesOnTheRoad_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    void status5xx_raisesOnTheRoad()
    {
        QFETCH(int, status);
        FSvc->addRoute("POST", "/api/things/list", TFakeService::error(status, QStringLiteral("down")));
        TTraceRecorder trace;
        QVERIFY(FDm->ListThings(1).isEmpty());
        bool found = false;
        // The prefix, the error kind and the status number must all sit on the same line, so the
        // lines are searched by hand.
        for (const auto &l : trace.lines())
            if (l.Text.startsWith(QStringLiteral("Erreur API : ")) && l.Kind == mtError &&
                l.Text.contains(QString::number(status)))
                found = true;
        QVERIFY2(found, qPrintable(trace.dump()));
        QVERIFY(!trace.hasPrefix(QStringLiteral("RESTResponse.StatusCode")));
        QVERIFY(!trace.hasPrefix(QStringLiteral("errorMessage:")));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
        QCOMPARE(FSvc->requestCount(), 1); // no further pages without totals
    }

    // A hostile answer nested 100,000 deep fails its call with a text naming the
    // kind and position; nothing reads or prints it recursively.
    void deepJson_failsTheCallClearly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error"); // empty: the call reads what it can and succeeds
        QTest::addColumn<int>("records"); // a record whose reading failed is not in the list
        const int deep = 100000;
        // The text stops inside the first record. Each row has to close what is open: "]}]}" ends
        // tags, the record, content and the answer, and "}]}" does so where no list is open.
        const QByteArray head = R"({"totalNumberOfPages":1,"totalNumberOfElements":1,"content":[{"id":1,)";
        // The 4 in front is a good element, so the deep array must be reported as element 2. The
        // record is dropped as a whole, even though its id was read.
        QTest::newRow("deep array in a number list")
            << head + R"("tags":[4,)" + Nested(deep, "[", "]") + "]}]}"
            << QStringLiteral("Erreur API : Élément 2 de \"tags\" : un tableau n'est pas une valeur entière correcte")
            <<0;
        // Each opening {"a": is 5 bytes long, so offset deep * 5 = 500,000 lies exactly between
        // the openings and the closings. The 1 put there is the innermost value, without which the
        // text would not be JSON.
        QTest::newRow("deep object in a number list")
            << head + R"("tags":[)" + Nested(deep, R"({"a":)", "}").insert(deep * 5, "1") + "]}]}"
            << QStringLiteral("Erreur API : Élément 1 de \"tags\" : un objet n'est pas une valeur entière correcte")
            <<0;
        // A text member reads an array of any depth as empty, so nothing is raised and the record
        // is kept.
        QTest::newRow("deep array in a text member")
            << head + R"("name":)" + Nested(deep, "[", "]") + "}]}" << QString() << 1;
        // A paged answer has to be an object. The array parses but is refused at its outermost
        // level, before any content is looked for.
        QTest::newRow("deep array as the whole answer")
            << Nested(deep, "[", "]")
            << QStringLiteral("Erreur API : Transtypage de classe incorrect : objet JSON attendu") << 0;
    }
    void deepJson_failsTheCallClearly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(int, records);
        FSvc->addRoute("POST", "/api/things/list", TFakeService::json(answer));
        TTraceRecorder trace;
        const QVector<tyThing> things = FDm->ListThings(1);
        QCOMPARE(things.size(), records);
        if (error.isEmpty()) {
            QVERIFY2(!trace.hasPrefix(QStringLiteral("Erreur API")), qPrintable(trace.dump()));
            return;
        }
        QVERIFY2(trace.has(error, mtError), qPrintable(trace.dump()));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    // 300 MB of zeros in 300 KB of gzip: the road keeps no more than the
    // transport's default cap and fails the call with the transport's text.
    void deflateBomb_failsTheCall()
    {
        tyFakeAnswer bomb;
        bomb.ContentType = "application/octet-stream";
        bomb.Headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        // 300 << 20 is 314,572,800 bytes, which still fits in a 32-bit int.
        bomb.Body = GzipBomb(300 << 20);
        FSvc->addRoute("POST", "/api/things/list", bomb);
        TTraceRecorder trace;
        QVERIFY(FDm->ListThings(1).isEmpty());
        QVERIFY2(trace.hasPrefix(QStringLiteral("Erreur API : Réponse trop volumineuse de ")),
                 qPrintable(trace.dump()));
        // The limit is taken from the transport's own constant, so the test still holds when the
        // cap is changed.
        QVERIFY(trace.mentions(QStringLiteral("plus de %1 octets").arg(cHttpMaxBodyBytes)));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    void transportFailure_isTraced()
    {
        // The port has to be read while the service still exists. Pointing the module at it
        // afterwards gives a connection that nothing answers.
        const int port = FSvc->port();
        FSvc.reset(); // nothing listens any more
        FDm->UseFake(port);
        TTraceRecorder trace;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    // The 5 raises after two records, and the valid fourth element is not read. The call still
    // returns those two records, so a caller that needs the whole list has to look at LastCallOk()
    // and not only at the size.
    void elementNotAnObject_endsTheLoop()
    {
        FSvc->addRoute("GET", "/api/organization/list",
                       TFakeService::json(R"([{"id":1,"name":"A"},{"id":2,"name":"B"},5,{"id":4,"name":"D"}])"));
        TTraceRecorder trace;
        const tyOrganizations orgs = FDm->ListOrganizations();
        // the list holds the records read, not the element count of the answer
        QCOMPARE(orgs.size(), 2);
        QCOMPARE(orgs[1].name, QStringLiteral("B"));
        QVERIFY(trace.hasPrefix(QStringLiteral("Erreur API : ")));
        QVERIFY(trace.has(TTraceRecorder::exiting(cListOrganizations)));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    // An answer that does not fit in memory fails the call with a message
    // saying so; nothing escapes to the window.
    void outOfMemory_failsTheCall()
    {
        // Record 0 is read and kept, record 1 throws from its name field and record 2 is not
        // reached, which leaves one thing in the list.
        FSvc->addRoute("POST", "/api/things/list",
                       TFakeService::json(R"({"content":[{"id":0},{"id":1,"name":"no room"},{"id":2}],)"
                                          R"("totalNumberOfPages":1,"totalNumberOfElements":3})"));
        TTraceRecorder trace;
        QVector<tyThing> things;
        // An exception that got out would fail the test anyway. Catching it here states which
        // promise was broken.
        try {
            things = FDm->ListThings(1);
        } catch (...) {
            QFAIL("the allocation failure escaped the call");
        }
        QCOMPARE(things.size(), 1);
        QVERIFY2(trace.hasPrefix(QStringLiteral("Erreur API : Mémoire insuffisante pour lire la réponse du service (")),
                 qPrintable(trace.dump()));
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Exception);
    }

    // The element loop lets queued work run while a list is read.
    void elementLoop_pumpsEvents()
    {
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json(R"([{"id":1},{"id":2}])"));
        bool ran = false;
        // The lambda is queued for this thread before the call starts, so it can have run by the
        // time the call returns only if events were handled on the way.
        QMetaObject::invokeMethod(
            this, [&ran]() { ran = true; }, Qt::QueuedConnection);
        QCOMPARE(FDm->ListOrganizations().size(), 2);
        QVERIFY(ran);
    }

    void noAccess_noRequestNoTrace()
    {
        // Without access a call returns before it traces or sends anything. The route is set up
        // all the same, so a request that did go out would be answered and counted.
        FDm->FApiAccessOk = false;
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json("[{\"id\":1}]"));
        TTraceRecorder trace;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QVERIFY(FDm->ListThings(1).isEmpty());
        QCOMPARE(FSvc->requestCount(), 0);
        QVERIFY(trace.lines().isEmpty());
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::NoAccess);
    }

    void paging_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("totalElements"); // -1: left out of the answer
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("requests");
        const int huge = std::numeric_limits<int>::max();
        // At 200 records a page, 450 items arrive as 200, 200 and 50.
        QTest::newRow("450 over three pages") << 450 << 3 << 450 << 450 << 3;
        // Three full pages bring 600 records, but the list is cut at the announced 450: of the
        // last page only the first 50 are kept.
        QTest::newRow("service sends more than its total") << 600 << 3 << 450 << 450 << 3;
        QTest::newRow("no total: no cut") << 600 << 3 << -1 << 600 << 3;
        QTest::newRow("one page") << 150 << 1 << 150 << 150 << 1;
        // Lying page counts: the element total and the first empty page bound the loop.
        QTest::newRow("endless pages, true element total") << 450 << huge << 450 << 450 << 3;
        // Without an element total the short third page does not end the loop, because a service
        // may serve less than was asked for. Only the empty fourth page does, hence one request
        // more.
        QTest::newRow("endless pages, no element total") << 450 << huge << -1 << 450 << 4;
        QTest::newRow("endless pages, endless elements") << 450 << huge << huge << 450 << 4;
        QTest::newRow("more pages than elements need") << 450 << 9 << 450 << 450 << 3;
        // The first page is already empty, so the call ends there and the announced page count is
        // not used.
        QTest::newRow("no elements at all") << 0 << huge << 0 << 0 << 1;
    }
    void paging()
    {
        QFETCH(int, items);
        QFETCH(int, totalPages);
        QFETCH(int, totalElements);
        QFETCH(int, expected);
        QFETCH(int, requests);
        tyFakePaging paging;
        paging.TotalPages = totalPages;
        if (totalElements < 0)
            paging.OmitTotalElements = true;
        else
            paging.TotalElements = totalElements;
        FSvc->addPagedRoute("POST", "/api/things/list", Things(items), paging);
        TTraceRecorder trace;
        const QVector<tyThing> things = FDm->ListThings(1);
        QCOMPARE(things.size(), expected);
        // The ids must equal the positions, which rules out gaps, doubles and pages joined in the
        // wrong order.
        for (int i = 0; i < things.size(); ++i)
            QCOMPARE(things[i].id, i);
        const tyFakeRequests reqs = FSvc->requests();
        QCOMPARE(reqs.size(), requests);
        for (int p = 0; p < requests; ++p)
            QCOMPARE(reqs[p].Body,
                     QStringLiteral("{\"pageRequest\":{\"page\":%1,\"pageSize\":200}}").arg(p).toLatin1());
        QVERIFY(FDm->LastCallOk());
        // The second page is entered as a call of its own, and only if more than one request was
        // needed.
        QCOMPARE(trace.has(TTraceRecorder::entering(QStringLiteral("TTessaroITSM.ListThings (Page 2)"))), requests > 1);
        // one exit per page that brought records, under the name without the page
        const int full = std::min(requests, (items + 199) / 200);
        int exits = 0;
        for (const auto &l : trace.lines())
            exits += l.Text == TTraceRecorder::exiting(cListThings);
        QCOMPARE(exits, full);
    }

    // A service that serves fewer records per page than asked announces its
    // totals at the size it serves: every paged call still takes every element.
    void paging_cappedService_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("cap");
        // The row name is also the key under which paging_cappedService() finds the call to make,
        // so both places need the same spelling.
        const auto row = [](const char *pCall, const char *pMethod, const char *pPath, int pElements, int pCap) {
            QTest::newRow(pCall) << QByteArray(pMethod) << QByteArray(pPath) << pElements << pCap;
        };
        row("operators", "POST", "/api/operators/list", 450, 100);
        // Served 250 at a time, 1201 elements take five requests, the last with 201 records.
        row("end users", "POST", "/api/end-users/list", 1201, 250);
        row("servers", "POST", "/api/infrastructure/server/list", 1000, 100);
        row("storages", "POST", "/api/infrastructure/storage/list", 450, 100);
        row("networks", "POST", "/api/infrastructure/network/list", 450, 100);
        row("specific nodes", "POST", "/api/infrastructure/specific-node/list", 450, 100);
        row("HCI platforms", "POST", "/api/infrastructure/hci/list", 450, 100);
        row("database servers", "POST", "/api/infrastructure/db/list", 450, 100);
        row("SAP systems", "POST", "/api/infrastructure/sap/list", 450, 100);
        row("relationships", "POST", "/api/infrastructure/relationships/list", 450, 100);
        row("secured data", "POST", "/api/secured-data/list", 450, 100);
        row("maintenance windows", "POST", "/api/monitoring/exceptional-maintenance-window/list", 1234, 100);
        row("open tickets", "GET", "/api/ticket/list/open", 1234, 100);
        row("pending tasks", "POST", "/api/task/list/pending", 450, 30);
        // The extreme case: seven elements at one per page need seven requests, although each of
        // them asks for a full page.
        row("one record per page", "POST", "/api/infrastructure/storage/list", 7, 1);
    }
    void paging_cappedService()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, elements);
        QFETCH(int, cap);
        nlohmann::json items = nlohmann::json::array();
        // The records carry nothing but an id, counted from 1. Their other fields fall back to
        // defaults, so the same items serve every call in the table.
        for (int i = 0; i < elements; ++i)
            items.push_back({{"id", i + 1}});
        tyFakePaging paging;
        paging.MaxPageSize = cap;
        FSvc->addPagedRoute(method, path, items, paging);
        // the end users' call asks for the departments first
        FSvc->addRoute("GET", "/api/department/list", TFakeService::json(R"([{"id":1,"name":"IT"}])"));
        const QString call = QString::fromLatin1(QTest::currentDataTag());
        // The id is read through a function passed in, because one of the record types spells the
        // field Id.
        const auto ids = [](const auto &pList, auto pId) {
            QList<int> out;
            for (const auto &r : pList)
                out << pId(r);
            return out;
        };
        const auto id = [](const auto &r) { return r.id; };
        // Building the map sends nothing: each entry is a function, and only the one picked by the
        // row name is run.
        const std::map<QString, std::function<QList<int>()>> calls{
            {QStringLiteral("operators"), [&] { return ids(FDm->ListOperators(1), id); }},
            {QStringLiteral("end users"), [&] { return ids(FDm->ListEndUsers(1), id); }},
            {QStringLiteral("servers"), [&] { return ids(FDm->ListServersFromOrganization(3), id); }},
            {QStringLiteral("storages"), [&] { return ids(FDm->ListStoragesFromOrganization(3, 1), id); }},
            {QStringLiteral("networks"), [&] { return ids(FDm->ListNetworksFromOrganization(3, 1), id); }},
            {QStringLiteral("specific nodes"), [&] { return ids(FDm->ListSpecificNodesFromOrganization(3, 1), id); }},
            {QStringLiteral("HCI platforms"), [&] { return ids(FDm->ListHciFromOrganization(3, 1), id); }},
            {QStringLiteral("database servers"), [&] { return ids(FDm->ListDatabasesFromOrganization(3, 1), id); }},
            {QStringLiteral("SAP systems"), [&] { return ids(FDm->ListSapSystemsFromOrganization(3, 1), id); }},
            {QStringLiteral("relationships"),
             [&] { return ids(FDm->GetRelationships(1), [](const tyRelationship &r) { return r.Id; }); }},
            {QStringLiteral("secured data"), [&] { return ids(FDm->ListSecDataFromServer(3, QString()), id); }},
            {QStringLiteral("maintenance windows"), [&] { return ids(FDm->ListExceptionalMaintenanceWindow(1), id); }},
            {QStringLiteral("open tickets"), [&] { return ids(FDm->ListOpenTickets(3, QString(), 1), id); }},
            {QStringLiteral("pending tasks"), [&] { return ids(FDm->ListPendingTasks(3, 1), id); }},
            {QStringLiteral("one record per page"), [&] { return ids(FDm->ListStoragesFromOrganization(3, 1), id); }},
        };
        // at() throws for a name that is not in the map, so a new row without its call fails
        // instead of testing nothing.
        const QList<int> got = calls.at(call)();
        QList<int> expected;
        for (int i = 1; i <= elements; ++i)
            expected << i;
        QCOMPARE(got, expected);
        QVERIFY(FDm->LastCallOk());
        // one request per page served, none past the last element
        int requests = 0;
        // Counting by method and path leaves out other requests, such as the department list that
        // the end users' call makes first.
        for (const tyFakeRequest &r : FSvc->requests())
            requests += r.Method == method && r.Path == path;
        // Rounded up: 450 elements at 100 a page give 549 / 100 = 5 requests.
        QCOMPARE(requests, (elements + cap - 1) / cap);
    }

    // A later page that fails contributes nothing and ends the paging; the call
    // reports the failure.
    void paging_laterPageFails()
    {
        const nlohmann::json items = Things(450);
        // The items are copied into the handler, which thus depends on nothing but the request it
        // is given.
        FSvc->addRoute("POST", "/api/things/list", [items](const tyFakeRequest &r) {
            // Page numbers in the body start at 0, so 1 is the second page. Only that one fails,
            // and the others are cut from the items as usual.
            const auto page = TFakeService::pageOf(r.Body);
            if (page && page->first == 1)
                return TFakeService::error(404, QStringLiteral("lost"));
            return TFakeService::jsonValue(TFakeService::pageAnswer(items, r.Body));
        });
        const QVector<tyThing> things = FDm->ListThings(1);
        // The third page is not requested once the second has failed, although 450 items would
        // need it. The 200 records of page 1 are kept.
        QCOMPARE(FSvc->requestCount(), 2);
        QCOMPARE(things.size(), 200);
        QCOMPARE(things.last().id, 199);
        // The failure of page 2 becomes the outcome of the whole call, although page 1 succeeded.
        // Without that, the short list would pass for a complete one.
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
        // the next call starts afresh
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json("[]"));
        // The next call must report its own outcome and not the failure left behind by the one
        // before.
        TTraceRecorder trace;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QVERIFY(FDm->LastCallOk());
        // an empty list is an answer: the normal exit
        QVERIFY(trace.has(TTraceRecorder::exiting(cListOrganizations)));
    }

    // With the first page refused there are no totals, so there is nothing to page through. The
    // 401 does not make the call repeat its request either.
    void paging_firstPageFails_noFurtherPages()
    {
        FSvc->addRoute("POST", "/api/things/list", TFakeService::error(401, QStringLiteral("who?")));
        QVERIFY(FDm->ListThings(1).isEmpty());
        QCOMPARE(FSvc->requestCount(), 1);
    }

    // A token that ran out is renewed once before the next request.
    void expiredToken_renewedOnce()
    {
        tyFakeTokenConfig cfg;
        cfg.AccessToken = "fresh-token";
        FSvc->enableTokenEndpoint(cfg);
        // The service asks for the new token, so the call can succeed only if the renewal comes
        // before the request.
        FSvc->setRequiredBearer("fresh-token");
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::json("[{\"id\":1}]"));
        FDm->UseFake(FSvc->port(), QStringLiteral("old-token"));
        // The expiry is a day count and a day has 1440 minutes, so this token ran out one minute
        // ago.
        FDm->FTessaroItsmToken.ValidTo = NowDayCount() - 1.0 / 1440;

        TTraceRecorder trace;
        QCOMPARE(FDm->ListOrganizations().size(), 1);
        QCOMPARE(FSvc->tokenRequests().size(), 1);
        QCOMPARE(FSvc->lastRequest().header("Authorization"), QByteArray("Bearer fresh-token"));
        QCOMPARE(FDm->FTessaroItsmToken.access_token, QStringLiteral("fresh-token"));
        // The second call must reuse the renewed token, which is why the number of token requests
        // stays at 1.
        QCOMPARE(FDm->ListOrganizations().size(), 1);
        QCOMPARE(FSvc->tokenRequests().size(), 1);
        // Neither the token nor the client secret may show up in the trace, although a renewal was
        // made while it was recorded.
        QVERIFY(!trace.mentions(QStringLiteral("fresh-token")));
        QVERIFY(!trace.mentions(QStringLiteral("client-secret")));
    }

    // When the renewal is refused, the next call must not try again: two calls give one token
    // request. The calls still end with the service's own 401, so the outcome is Status and not
    // Exception.
    void expiredToken_refused_triedOnlyOnce()
    {
        tyFakeTokenConfig cfg;
        cfg.ClientCredentialsGrant = false;
        FSvc->enableTokenEndpoint(cfg);
        FSvc->addRoute("GET", "/api/organization/list", TFakeService::error(401, QStringLiteral("expired")));
        FDm->UseFake(FSvc->port(), QStringLiteral("old-token"));
        FDm->FTessaroItsmToken.ValidTo = NowDayCount() - 1.0 / 1440;
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QVERIFY(FDm->ListOrganizations().isEmpty());
        QCOMPARE(FSvc->tokenRequests().size(), 1);
        QCOMPARE(FDm->LastCallOutcome(), tyRestOutcome::Status);
    }
};

// The tests run on a QCoreApplication without a GUI, which gives the calls and the queued lambda
// the event handling they need.
QTEST_GUILESS_MAIN(TestServiceRoad)
#include "tst_service_road.moc"
