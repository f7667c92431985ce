// Monitoring calls against the fake service: exports and the bounded retry,
// one check, maintenance windows, open tickets and pending tasks, and the
// document ids that the store asks the check call for.
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "StoreRows.h"
#include "TestCa.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>

namespace {

// Drives the module's monitoring, ticket and task calls against a local fake service, then checks
// the requests sent, the records read back and the trace lines written. Each test registers routes
// on the service, calls the module and looks at the recorded requests. The last tests also open a
// SQLite store, to follow the answers into its tables. The derived module makes the two export
// wait limits public, so that init can set them to zero and the retry tests run without a pause.
class TMonitoringModule : public TTestModule
{
public:
    using TTessaroITSM::FExportWaitMaxMs;
    using TTessaroITSM::FExportWaitMinMs;
};

// Keeps the keys in the order written, which plain nlohmann::json would sort. Malformed text
// raises a parse error.
nlohmann::ordered_json Json(const char *pText)
{
    return nlohmann::ordered_json::parse(pText);
}

} // namespace

class TestMonitoringService : public QObject
{
    Q_OBJECT

private:
    // Declared before the module, so that the module is also destroyed first if cleanup has not
    // run.
    std::unique_ptr<TFakeService> FSvc;
    std::unique_ptr<TMonitoringModule> FDm;

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        // The service has to exist first, because the module is pointed at the port it listens on.
        // Every test gets a new pair, so routes, request counts and the last-call state never
        // carry over.
        FSvc = std::make_unique<TFakeService>();
        FDm = std::make_unique<TMonitoringModule>();
        FDm->UseFake(FSvc->port());
        FDm->FExportWaitMinMs = 0;
        FDm->FExportWaitMaxMs = 0;
    }
    void cleanup()
    {
        // The reverse of init: the module goes while its service still exists. A test may already
        // have reset FSvc to simulate a dead service, and resetting an empty pointer does nothing.
        FDm.reset();
        FSvc.reset();
    }

    // ---- exports -------------------------------------------------------------------------------------------------
    void listExports_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("exitText"); // empty: the normal exit
        QTest::addRow("list") << QByteArray(R"([{"id":4,"name":"Checks"},{"id":5,"name":"Servers"}])") << 2
                              << QString();
        // An object and text that is not JSON at all end in the same exit line, because both fail
        // the one test for an array. Only a blank answer is told apart, with its own message.
        QTest::addRow("object") << QByteArray(R"({"id":4})") << 0 << QStringLiteral("NOT (JSONValue IS TJSONArray)");
        QTest::addRow("not json") << QByteArray("<html>") << 0 << QStringLiteral("NOT (JSONValue IS TJSONArray)");
        QTest::addRow("empty array") << QByteArray("[]") << 0 << QStringLiteral("JSONArray.Count = 0");
        QTest::addRow("blank") << QByteArray("  ") << 0 << QStringLiteral("Réponse API vide.");
    }
    void listExports()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        QFETCH(QString, exitText);
        FSvc->addRoute("GET", "/api/export/list", TFakeService::json(answer));
        // The recorder has to exist before the call, as it is the trace of the call itself that is
        // checked afterwards.
        TTraceRecorder trace;
        const tyNames lList = FDm->ListExports();
        QCOMPARE(lList.size(), count);
        QCOMPARE(FSvc->lastRequest().Method, QByteArray("GET"));
        if (exitText.isEmpty()) {
            // Only the "list" row has no exit text, so index 1 is known to exist here.
            QCOMPARE(lList[1], (tyName{5, QStringLiteral("Servers")}));
            QVERIFY(trace.has(QStringLiteral("JSONArray.Count = 2")));
            QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.ListExports"))));
        } else {
            QVERIFY2(trace.has(TTraceRecorder::exitError(exitText)), qPrintable(trace.dump()));
            // An early exit replaces the normal exit line; the two must not both appear for one
            // call.
            QVERIFY(!trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.ListExports"))));
        }
    }

    // The two lists catch nothing: the failure reaches the caller.
    void exportListsRaise()
    {
        FSvc->addRoute("GET", "/api/export/list", TFakeService::error(500, QStringLiteral("boom")));
        FSvc->addRoute("GET", "/api/export/4/parameters", TFakeService::error(503, QStringLiteral("down")));
        QVERIFY_THROWS_EXCEPTION(ERESTError, FDm->ListExports());
        QVERIFY_THROWS_EXCEPTION(ERESTError, FDm->GetParameters(4));
        // With the service gone there is no HTTP status to report, so the exception type changes
        // from ERESTError to ETransportError. Callers can tell a refusal from an unreachable
        // service by the type.
        FSvc.reset();
        QVERIFY_THROWS_EXCEPTION(ETransportError, FDm->ListExports());
    }

    void getParameters()
    {
        // Parameters need not be strings: the number 5 becomes the text "5" and the object becomes
        // its compact JSON text, while a string loses its quotes.
        FSvc->addRoute("GET", "/api/export/4/parameters", TFakeService::json(R"(["organization", 5, {"a":1}])"));
        QCOMPARE(FDm->GetParameters(4),
                 (tyArrayString{QStringLiteral("organization"), QStringLiteral("5"), QStringLiteral("{\"a\":1}")}));
        // Registering the same method and path again replaces the earlier answer, so the next call
        // sees the empty array.
        FSvc->addRoute("GET", "/api/export/4/parameters", TFakeService::json("[]"));
        TTraceRecorder trace;
        QVERIFY(FDm->GetParameters(4).isEmpty());
        QVERIFY(trace.has(TTraceRecorder::exitError(QStringLiteral("ContentArray.Count = 0"))));
    }

    void executeExport_requestAndRows()
    {
        // The export name is one path segment, so it must be percent-encoded as UTF-8: "/" becomes
        // %2F, the space %20 and "é" the two bytes %C3%A9. An unencoded slash would split the name
        // into two segments and miss this route.
        FSvc->addRoute(
            "POST", "/api/export/by-name/Checks%2F1%20%C3%A9",
            TFakeService::json(R"({"id":4,"name":"Checks","author":"adm","timestamp":"2026-01-01T00:00:00.000Z",
               "executionTimeInMs":12,"timedOut":false,"rows":[{"cells":[{"type":"STRING","columnName":"Check ID",
               "value":"10"},{"type":"STRING","value":"x"}]},{"cells":[]}]})"));
        TTraceRecorder trace;
        const tyExportResult r = FDm->ExecuteExport({4, QStringLiteral("Checks/1 é")}, QStringLiteral("organization"),
                                                    QStringLiteral("STRING"), QStringLiteral("Café \"x\""));
        const tyFakeRequest req = FSvc->lastRequest();
        QCOMPARE(req.Method, QByteArray("POST"));
        QCOMPARE(req.Body,
                 QByteArray("[{\"name\":\"organization\",\"type\":\"STRING\",\"value\":\"Caf\\u00e9 \\\"x\\\"\"}]"));
        QCOMPARE(r.id, 4);
        QCOMPARE(r.author, QStringLiteral("adm"));
        QCOMPARE(r.executionTimeInMs, 12);
        QVERIFY(!r.timedOut);
        // The second row has an empty cell array and is still kept as a row. In the first row, the
        // cell without a columnName gets an empty one, and no error is raised.
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0].Cells.size(), 2);
        QCOMPARE(r.rows[0].Cells[0]._type, QStringLiteral("STRING"));
        QCOMPARE(r.rows[0].Cells[0].columnName, QStringLiteral("Check ID"));
        QCOMPARE(r.rows[0].Cells[1].columnName, QString());
        const int lPost = trace.indexOf(QStringLiteral("POST ") + FSvc->baseUrl() +
                                        QStringLiteral("/api/export/by-name/Checks%2F1%20%C3%A9"));
        // The following lines index relative to lPost, so a missing POST line must stop the test
        // here. The parameter lines directly follow it, and the value is traced in readable form,
        // not escaped as in the body.
        QVERIFY(lPost >= 0);
        QCOMPARE(trace.lines()[lPost + 1].Text, QStringLiteral("name  = organization"));
        QCOMPARE(trace.lines()[lPost + 3].Text, QStringLiteral("value = Café \"x\""));
    }

    void executeExport_answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cellsOfLast");
        QTest::addColumn<QString>("errorPrefix"); // empty: no error line
        // A 429 is reported through timedOut with no error line, which is what the retry routine
        // builds on. A 500 leaves timedOut false and writes an error line instead.
        QTest::addRow("429") << 429 << QByteArray(R"({"errorMessage":"too many"})") << true << 0 << -1 << QString();
        QTest::addRow("500") << 500 << QByteArray("{}") << false << 0 << -1 << QStringLiteral("Erreur API : ");
        QTest::addRow("200 timed out with rows")
            << 200 << QByteArray(R"({"timedOut":true,"rows":[{"cells":[]}]})") << true << 1 << 0 << QString();
        QTest::addRow("no rows") << 200 << QByteArray(R"({"id":4,"timedOut":false})") << false << 0 << -1
                                 << QStringLiteral("Erreur API : ");
        // The list already has its three rows when reading stops at the second one, which has no
        // cells. The third row therefore stays empty although the answer gives it a cell: 3 rows,
        // 0 cells in the last.
        QTest::addRow("row without cells")
            << 200 << QByteArray(R"({"rows":[{"cells":[{"value":"1"}]},{"x":1},{"cells":[{"value":"3"}]}]})") << false
            << 3 << 0 << QStringLiteral("Erreur API : ");
        QTest::addRow("not an object") << 200 << QByteArray("[1]") << false << 0 << -1
                                       << QStringLiteral("Erreur API : ");
    }
    void executeExport_answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, timedOut);
        QFETCH(int, rows);
        QFETCH(int, cellsOfLast);
        QFETCH(QString, errorPrefix);
        FSvc->addRoute("POST", "/api/export/by-name/Checks", TFakeService::json(answer, status));
        TTraceRecorder trace;
        const tyExportResult r = FDm->ExecuteExport({4, QStringLiteral("Checks")}, QStringLiteral("organization"),
                                                    QStringLiteral("STRING"), QStringLiteral("Acme"));
        QCOMPARE(r.timedOut, timedOut);
        QCOMPARE(r.rows.size(), rows);
        // A value of -1 marks the cases that bring no row, where last() on the empty list would be
        // invalid.
        if (cellsOfLast >= 0)
            QCOMPARE(r.rows.last().Cells.size(), cellsOfLast);
        if (errorPrefix.isEmpty()) {
            // The 429 answer does carry an errorMessage, and it must not show up in the trace
            // either.
            QVERIFY2(!trace.hasPrefix(QStringLiteral("Erreur API")) && !trace.hasPrefix(QStringLiteral("errorMessage")),
                     qPrintable(trace.dump()));
        } else {
            QVERIFY2(trace.hasPrefix(errorPrefix), qPrintable(trace.dump()));
        }
        // Unlike the two list calls, this one catches its failures: even the 500 and the malformed
        // answers leave through the normal exit.
        QVERIFY(trace.has(TTraceRecorder::exiting(QStringLiteral("TTessaroITSM.ExecuteExport"))));
    }

    void checksExportRetriesWhileRefused()
    {
        // Two refusals, then two rows. That makes three requests and two warnings, since a warning
        // is written for each refused attempt and none for the successful one.
        FSvc->addRouteSequence("POST", "/api/export/by-name/Checks",
                               {TFakeService::json("{}", 429), TFakeService::json("{}", 429),
                                TFakeService::json(R"({"rows":[{"cells":[]},{"cells":[]}]})")});
        TTraceRecorder trace;
        const tyExportResult r = FDm->ExecuteChecksExport({4, QStringLiteral("Checks")}, QStringLiteral("Acme"));
        QCOMPARE(FSvc->requestCount(), 3);
        QCOMPARE(r.rows.size(), 2);
        int lWarnings = 0;
        for (const auto &l : trace.lines())
            lWarnings += l.Text == QStringLiteral("Too many export requests, try again later") ? 1 : 0;
        QCOMPARE(lWarnings, 2);
    }

    void checksExportRetryIsBounded()
    {
        // The route refuses for ever, so only the attempt limit can end the loop. The caller then
        // gets an exception, not an empty result that could be mistaken for an organisation
        // without checks.
        FSvc->addRoute("POST", "/api/export/by-name/Checks", TFakeService::json("{}", 429));
        QVERIFY_THROWS_EXCEPTION(ERESTError,
                                 FDm->ExecuteChecksExport({4, QStringLiteral("Checks")}, QStringLiteral("Acme")));
        QCOMPARE(FSvc->requestCount(), TTessaroITSM::MaxExportAttempts);
    }

    // ---- one check -----------------------------------------------------------------------------------------------
    void getCheck()
    {
        // The answer fills firstThreshold and actionDocument but leaves out secondThreshold and
        // escalationDocument, so that one call shows both read values and the defaults for absent
        // objects.
        FSvc->addRoute("GET", "/api/monitoring/check/42", TFakeService::json(R"({"checkId":42,"parentId":7,
            "dependencyType":"ON_PARENT_SUCCESS","status":"ACTIVE","displayCount":3,
            "organization":{"id":1,"name":"Acme"},"environment":{"id":2,"reference":"PRD"},
            "equipment":{"id":9,"name":"srv","type":"Server"},"type":"Ping","subject":"up","details":"d",
            "schedule":{"id":5,"description":"24/7"},"applications":[{"id":1,"name":"ERP"}],
            "firstThreshold":{"message":"m","notification":{"id":3,"description":"mail"},"severity":"HIGH",
              "team":{"id":8,"name":"Ops"}},
            "actionDocument":{"id":77,"name":"Doc"},"engine":{"id":1,"description":"E"},
            "lastResult":{"date":"2026-01-01T00:00:00.000Z","status":2,
              "logs":[{"timestamp":"t","value":"v","details":["a","b"],"message":"msg"}]}})"));
        const tyCheck c = FDm->GetCheck(42);
        const tyFakeRequest req = FSvc->lastRequest();
        QCOMPARE(req.Method, QByteArray("GET"));
        // The GET request carries an empty JSON object as its body.
        QCOMPARE(req.Body, QByteArray("{}"));
        QCOMPARE(c.checkId, 42);
        QCOMPARE(c.parentId, 7);
        QCOMPARE(c.equipment._type, QStringLiteral("Server"));
        QCOMPARE(c.CheckType, QStringLiteral("Ping"));
        QCOMPARE(c.applications.size(), 1);
        QCOMPARE(c.firstThreshold.team.name, QStringLiteral("Ops"));
        QCOMPARE(c.firstThreshold.notification.description, QStringLiteral("mail"));
        // An absent sub-object keeps the id -1, which means "not given" and can be told from an id
        // of 0 sent by the service.
        QCOMPARE(c.secondThreshold.team.id, -1);
        QCOMPARE(c.escalationDocument.id, -1);
        QCOMPARE(c.lastResult.status, 2);
        QCOMPARE(c.lastResult.logs.size(), 1);
        QCOMPARE(c.lastResult.logs[0].details, (tyArrayString{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(c.lastResult.logs[0]._message, QStringLiteral("msg"));
        // The answer has no such field, so RowID stays at its initial 0 after the call.
        QCOMPARE(c.RowID, 0);
    }

    void getCheck_answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("checkId");
        QTest::addColumn<QString>("trace");
        QTest::addRow("404") << 404 << QByteArray(R"({"errorMessage":"No check","stacktrace":"s"})") << -1
                             << QStringLiteral("errorMessage: No check");
        // The trace column holds whole lines, so the no-break space after "Exiting" is spelled out
        // here. A normal space would never match.
        QTest::addRow("no lastResult") << 200 << QByteArray(R"({"checkId":5})") << 5
                                       << QStringLiteral("Exiting\u00A0TTessaroITSM.GetCheck");
        QTest::addRow("lastResult not an object") << 200 << QByteArray(R"({"checkId":5,"lastResult":[1]})") << 5
                                                  << QStringLiteral("Exiting\u00A0TTessaroITSM.GetCheck");
        QTest::addRow("array") << 200 << QByteArray("[]") << -1
                               << QStringLiteral("Exiting\u00A0Format JSON incorrect, objet attendu.");
        // The log entry is a number where an object is expected, so the read fails late. The
        // result is then partial: subject is already filled, while checkId is -1. Callers must
        // look at checkId before they use any other field.
        QTest::addRow("bad log keeps what was read")
            << 200 << QByteArray(R"({"checkId":5,"subject":"s","lastResult":{"logs":[1]}})") << -1
            << QStringLiteral("Erreur API : Transtypage de classe incorrect : objet JSON attendu");
    }
    void getCheck_answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, checkId);
        QFETCH(QString, trace);
        FSvc->addRoute("GET", "/api/monitoring/check/5", TFakeService::json(answer, status));
        TTraceRecorder lTrace;
        const tyCheck c = FDm->GetCheck(5);
        QCOMPARE(c.checkId, checkId);
        QVERIFY2(lTrace.has(trace), qPrintable(lTrace.dump()));
        QVERIFY(lTrace.has(TTraceRecorder::entering(QStringLiteral("TTessaroITSM.GetCheck(5)"))));
        // Covers the two rows whose lastResult is missing or is an array. Both count as a check
        // without a result, not as a failure, so checkId survives and the result keeps its initial
        // values.
        if (status == 200 && checkId == 5) {
            QVERIFY(c.lastResult.date.isEmpty());
            QCOMPARE(c.lastResult.status, 0);
        }
        // Only the bad log row has a subject in its answer.
        if (answer.contains("\"subject\""))
            QCOMPARE(c.subject, QStringLiteral("s"));
    }

    // ---- maintenance windows -------------------------------------------------------------------------------------
    void windowBodies()
    {
        FSvc->addRoute("POST", "/api/monitoring/exceptional-maintenance-window", TFakeService::json(R"({"id":91})"));
        FSvc->addRoute("PUT", "/api/monitoring/exceptional-maintenance-window", TFakeService::json("", 201));
        tyExceptionalMaintenanceWindow w;
        // The id set here must not appear in the creation body, and it is overwritten by the 91 of
        // the answer. The later update then has to send 91.
        w.id = 5;
        w.organization = {3, QStringLiteral("Acmé")};
        w.description = QStringLiteral("Patch");
        w.disengagementMode = QStringLiteral("NODES");
        w.startDate = QStringLiteral("2026-03-01T22:00:00.000Z");
        w.endDate = QStringLiteral("2026-03-02T02:00:00.000Z");
        w.hciIds = {4};
        w.timeZone = QStringLiteral("Europe/Paris");
        QVERIFY(FDm->CreateExceptionalMaintenanceWindow(w));
        QCOMPARE(w.id, 91);
        // hciIds and timeZone are filled above but appear in neither body. The empty server and
        // check lists are left out completely, whereas the empty notes are sent as an empty
        // string.
        QCOMPARE(FSvc->lastRequest().Body,
                 QByteArray(R"({"organization":{"id":3,"name":"Acm\u00e9"},"description":"Patch",)"
                            R"("disengagementMode":"NODES","startDate":"2026-03-01T22:00:00.000Z",)"
                            R"("endDate":"2026-03-02T02:00:00.000Z","notes":""})"));
        // Once the lists hold values they are added at the end of the body, after notes, and the
        // id now comes first.
        w.serverIds = {12, 13};
        w.checkIds = {6};
        QVERIFY(FDm->UpdateExceptionalMaintenanceWindow(w));
        QCOMPARE(FSvc->lastRequest().Method, QByteArray("PUT"));
        QCOMPARE(FSvc->lastRequest().Body,
                 QByteArray(R"({"id":91,"organization":{"id":3,"name":"Acm\u00e9"},"description":"Patch",)"
                            R"("disengagementMode":"NODES","startDate":"2026-03-01T22:00:00.000Z",)"
                            R"("endDate":"2026-03-02T02:00:00.000Z","notes":"","serverIds":[12,13],"checkIds":[6]})"));
    }

    void windowStatuses_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("id");
        QTest::addRow("create 200") << QByteArray("POST") << 200 << QByteArray(R"({"id":8})") << true << 8;
        QTest::addRow("create 201") << QByteArray("POST") << 201 << QByteArray(R"({"id":9})") << true << 9;
        // A success without a readable id gives true and -1, so the 5 set before the call does not
        // survive. After a refused creation the 5 is left untouched. The pair of result and id
        // tells the two apart.
        QTest::addRow("create 200 empty") << QByteArray("POST") << 200 << QByteArray() << true << -1;
        // Created whatever the answer holds: only the id stays unknown.
        QTest::addRow("create 200 array") << QByteArray("POST") << 200 << QByteArray("[1]") << true << -1;
        QTest::addRow("create 201 number") << QByteArray("POST") << 201 << QByteArray("42") << true << -1;
        QTest::addRow("create 400") << QByteArray("POST") << 400 << QByteArray(R"({"errorMessage":"bad"})") << false
                                    << 5;
        // An update does not read an id from the answer, so the 5 stays in each of the three
        // cases.
        QTest::addRow("update 200") << QByteArray("PUT") << 200 << QByteArray() << true << 5;
        QTest::addRow("update 201") << QByteArray("PUT") << 201 << QByteArray() << true << 5;
        QTest::addRow("update 409") << QByteArray("PUT") << 409 << QByteArray("conflict") << false << 5;
    }
    void windowStatuses()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, result);
        QFETCH(int, id);
        FSvc->addRoute(method, "/api/monitoring/exceptional-maintenance-window", TFakeService::json(answer, status));
        tyExceptionalMaintenanceWindow w;
        w.id = 5;
        TTraceRecorder trace;
        const bool lOk =
            method == "POST" ? FDm->CreateExceptionalMaintenanceWindow(w) : FDm->UpdateExceptionalMaintenanceWindow(w);
        QCOMPARE(lOk, result);
        QCOMPARE(w.id, id);
        // 409 is the only refused update in the table, so its code and raw text can be fixed here.
        if (method == "PUT" && !result) {
            QVERIFY(trace.has(QStringLiteral("Code = 409")));
            QVERIFY(trace.has(QStringLiteral("conflict")));
        }
        // With exceptions switched off, text that cannot be parsed gives a discarded value. The
        // warning is thus expected only for valid JSON that is not an object: "[1]" and "42" on
        // creation. An empty answer is discarded and brings no warning.
        const nlohmann::json lAnswer = nlohmann::json::parse(answer.toStdString(), nullptr, false);
        QCOMPARE(trace.has(QStringLiteral("Window created, but the answer is not a JSON object: its id is unknown."),
                           mtWarning),
                 method == "POST" && !lAnswer.is_discarded() && !lAnswer.is_object());
    }

    void windowCallsCatchNothing()
    {
        // Valid JSON of the wrong kind raises a cast error here, whereas text that is not JSON,
        // tried in getWindow, gives a default window with the id -1.
        FSvc->addRoute("GET", "/api/monitoring/exceptional-maintenance-window/3", TFakeService::json("[1]"));
        tyExceptionalMaintenanceWindow w;
        QVERIFY_THROWS_EXCEPTION(EInvalidCast, FDm->GetExceptionalMaintenanceWindow(3));
        FSvc.reset();
        QVERIFY_THROWS_EXCEPTION(ETransportError, FDm->UpdateExceptionalMaintenanceWindow(w));
    }

    void getWindow()
    {
        FSvc->addRoute("GET", "/api/monitoring/exceptional-maintenance-window/3",
                       TFakeService::json(R"({"id":3,"organization":{"id":1,"name":"A"},"startDate":"",
                           "endDate":"2026-03-02T02:00:00.000Z","checkIds":[6,7],"disengagementMode":"CHECKS"})"));
        const tyExceptionalMaintenanceWindow w = FDm->GetExceptionalMaintenanceWindow(3);
        QCOMPARE(w.id, 3);
        QCOMPARE(w.checkIds, (tyArrayInteger{6, 7}));
        // A list that the answer leaves out is read as empty, with no error.
        QVERIFY(w.serverIds.isEmpty());
        // A blank date converts to 0.0 and does not raise. The filled end date must give a real
        // number, which the lower bound checks without fixing the fraction of the day.
        QCOMPARE(w.startDateDt, 0.0);
        QVERIFY(w.endDateDt > 46000);
        FSvc->addRoute("GET", "/api/monitoring/exceptional-maintenance-window/3", TFakeService::json("<html>"));
        TTraceRecorder trace;
        QCOMPARE(FDm->GetExceptionalMaintenanceWindow(3).id, -1);
        QVERIFY(trace.has(TTraceRecorder::exitError(QStringLiteral("Réponse JSON invalide."))));
    }

    void listWindows_paging_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("claimedElements"); // -1: the truth
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("count");
        // Pages hold 500 items, so 1234 items take three requests: 500, 500 and 234.
        QTest::addRow("1234") << 1234 << -1 << 3 << 1234;
        // The service still has 1234 items but claims 1230. The third page is fetched in full, and
        // the list is cut to the claimed total, which drops the last four items.
        QTest::addRow("cut to 1230") << 1234 << 1230 << 3 << 1230;
        QTest::addRow("one page") << 12 << -1 << 1 << 12;
    }
    void listWindows_paging()
    {
        QFETCH(int, items);
        QFETCH(int, claimedElements);
        QFETCH(int, requests);
        QFETCH(int, count);
        // Each window carries its own zero-based position as its only server id. The final check
        // on the last window can then prove that the pages were joined in order and cut at the
        // right end: with 1230 windows it must hold 1229.
        nlohmann::ordered_json lItems = nlohmann::ordered_json::array();
        for (int i = 0; i < items; ++i)
            lItems.push_back({{"id", i + 1}, {"organization", {{"id", 1}, {"name", "A"}}}, {"serverIds", {i}}});
        tyFakePaging lPaging;
        if (claimedElements >= 0)
            lPaging.TotalElements = claimedElements;
        FSvc->addPagedRoute("POST", "/api/monitoring/exceptional-maintenance-window/list", lItems, lPaging);
        const tyExceptionalMaintenanceWindows lList = FDm->ListExceptionalMaintenanceWindow(1);
        QCOMPARE(lList.size(), count);
        QCOMPARE(FSvc->requestCount(), requests);
        // Page numbers start at 0, so the last request asks for page requests - 1, which is page 2
        // for three requests.
        QCOMPARE(FSvc->requests().first().Body, QByteArray(R"({"pageRequest":{"page":0,"pageSize":500}})"));
        QCOMPARE(FSvc->requests().last().Body, QByteArray(R"({"pageRequest":{"page":)") +
                                                   QByteArray::number(requests - 1) +
                                                   QByteArray(R"(,"pageSize":500}})"));
        QCOMPARE(lList.last().serverIds, (tyArrayInteger{count - 1}));
    }

    void listWindows_errorStatusReadsTheAnswer()
    {
        // The error answer is read like any other one. It has no "content" array, so the call
        // exits early with an empty list and raises nothing.
        FSvc->addRoute("POST", "/api/monitoring/exceptional-maintenance-window/list",
                       TFakeService::error(403, QStringLiteral("Forbidden")));
        TTraceRecorder trace;
        QVERIFY(FDm->ListExceptionalMaintenanceWindow(1).isEmpty());
        QVERIFY(trace.has(TTraceRecorder::exitError(
            QStringLiteral("NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)"))));
        // The empty list alone looks like an organisation without windows. LastCallOk is what
        // tells the two apart, and it has to be asked before another call changes it.
        QVERIFY(!FDm->LastCallOk());
    }

    // ---- tickets and tasks ---------------------------------------------------------------------------------------
    void openTickets_bodies_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QByteArray>("body");
        // The search key is left out when there is no search text, instead of being sent empty.
        // Although the method is GET, the filter, paging and sort order travel in a JSON body.
        QTest::addRow("no search") << QString()
                                   << QByteArray(R"({"organizationId":3,"page":0,"pageSize":500,)"
                                                 R"("sort":[{"column":"assignedUser","dir":"ASC"}]})");
        QTest::addRow("french search")
            << QStringLiteral("10 échanges ont été ajoutés")
            << QByteArray(R"({"organizationId":3,"page":0,"pageSize":500,"search":"10 \u00e9changes ont )"
                          R"(\u00e9t\u00e9 ajout\u00e9s","sort":[{"column":"assignedUser","dir":"ASC"}]})");
    }
    void openTickets_bodies()
    {
        QFETCH(QString, search);
        QFETCH(QByteArray, body);
        FSvc->addPagedRoute("GET", "/api/ticket/list/open", nlohmann::ordered_json::array());
        TTraceRecorder trace;
        FDm->ListOpenTickets(3, search, 1);
        QCOMPARE(FSvc->lastRequest().Method, QByteArray("GET"));
        QCOMPARE(FSvc->lastRequest().Body, body);
        QVERIFY(trace.has(QStringLiteral("organizationId = 3")));
        QVERIFY(trace.has(QStringLiteral("Search = \"") + search + QLatin1Char('"')));
    }

    void openTickets_subObjects()
    {
        // The first ticket fills nearly every sub-object and the second has only an id, so one
        // call covers both the reading and the defaults. The release of the first ticket is a
        // plain string, and it must not stop the reading.
        FSvc->addPagedRoute("GET", "/api/ticket/list/open", Json(R"([
            {"id":1,"title":"Full","type":"INCIDENT","status":{"category":"OPEN","id":2,"reference":"New"},
             "template":{"id":4,"description":"Inc"},"checks":[{"id":6,"description":"Ping"}],
             "customProperties":[{"customProperty":{"id":8,"reference":"Impact"},"selectedOption":{"id":9}}],
             "change":{"risks":"low"},"incident":{"impact":"x","incidentUrgency":"HIGH"},
             "problem":{"knownError":true},"release":"none",
             "tasks":[{"id":30,"ticketId":1,"type":"TASK","user":{"id":5,"name":"Ann"}}],
             "validationLevel":{"id":2,"level":1}},
            {"id":2}])"));
        const tyTickets lList = FDm->ListOpenTickets(3, QString(), 1);
        QCOMPARE(lList.size(), 2);
        const tyTicket &t = lList[0];
        QCOMPARE(t._type, QStringLiteral("INCIDENT"));
        QCOMPARE(t.status._reference, QStringLiteral("New"));
        QCOMPARE(t._template.description, QStringLiteral("Inc"));
        QCOMPARE(t.checks.size(), 1);
        QCOMPARE(t.customProperties.size(), 1);
        QCOMPARE(t.customProperties[0].selectedOption.id, 9);
        QCOMPARE(t.customProperties[0].selectedOption.description, QString());
        QCOMPARE(t.change.risks, QStringLiteral("low"));
        // The "impact" key of the answer does not reach this field, which stays empty. Urgency is
        // filled from "incidentUrgency", so field names and JSON keys do not always match.
        QCOMPARE(t.incident.Impact, QString());
        QCOMPARE(t.incident.Urgency, QStringLiteral("HIGH"));
        QVERIFY(t.problem.knownError);
        // The problem object is present here but lacks its document. The inner default must be the
        // same -1 that the second ticket gets without any problem object at all.
        QCOMPARE(t.problem.documentSolution.id, -1);
        QCOMPARE(t.tasks.size(), 1);
        QCOMPARE(t.tasks[0]._type, QStringLiteral("TASK"));
        QCOMPARE(t.tasks[0].user.name, QStringLiteral("Ann"));
        QCOMPARE(t.validationLevel.level, 1);
        QVERIFY(!t.tenExchangesAdded);
        QVERIFY(t.attachments.isEmpty());
        const tyTicket &u = lList[1];
        QCOMPARE(u.problem.documentSolution.id, -1);
        QVERIFY(!u.problem.knownError);
        QCOMPARE(u.validationLevel.id, -1);
        // Absent numbers such as level and cost are -1, because 0 could be a real value.
        QCOMPARE(u.validationLevel.level, -1);
        QCOMPARE(u.status.id, -1);
        QVERIFY(u.tasks.isEmpty());
        QVERIFY(u.customProperties.isEmpty());
        QCOMPARE(u.cost, -1);
    }

    void pendingTasks_paging()
    {
        nlohmann::ordered_json lItems = nlohmann::ordered_json::array();
        for (int i = 0; i < 250; ++i)
            lItems.push_back({{"id", i + 1}});
        // Three of the 250 tasks get extra objects: an attachment without a size, one with a size,
        // and a status with a translation. The fourth task, left plain, serves as the comparison
        // for absent objects.
        lItems[0]["executionAttachment"] = {{"id", 3}};
        lItems[1]["executionAttachment"] = {{"id", 4}, {"size", 10}};
        // The brace depth matters: this form gives an array that holds one object. With one pair
        // of braces fewer, nlohmann would build the object itself and the translations would not
        // be a list.
        lItems[2]["status"] = {{"id", 1}, {"translations", {{{"operator", "Opérateur"}}}}};
        FSvc->addPagedRoute("POST", "/api/task/list/pending", lItems);
        const tyArticles lList = FDm->ListPendingTasks(7, 1);
        QCOMPARE(lList.size(), 250);
        QCOMPARE(lList.last().id, 250);
        QCOMPARE(FSvc->requestCount(), 3);
        const tyFakeRequests lReqs = FSvc->requests();
        // The organisation goes into the query string and the paging into a nested object in the
        // body. Pages hold 100 tasks, so 250 tasks need pages 0, 1 and 2.
        QCOMPARE(lReqs[0].Target, QByteArray("/api/task/list/pending?organizationId=7"));
        QCOMPARE(lReqs[0].Body,
                 QByteArray(R"({"pageRequestWithSearchBean":{"pageRequest":{"page":0,"pageSize":100}}})"));
        QCOMPARE(lReqs[2].Body,
                 QByteArray(R"({"pageRequestWithSearchBean":{"pageRequest":{"page":2,"pageSize":100}}})"));
        // An attachment that is present without a size gets -1. A task without any attachment has
        // the size 0 and the id -1, so the id is what shows whether there is an attachment.
        QCOMPARE(lList[0].executionAttachment.size, -1);
        QCOMPARE(lList[1].executionAttachment.size, 10);
        QCOMPARE(lList[3].executionAttachment.id, -1);
        QCOMPARE(lList[3].executionAttachment.size, 0);
        QCOMPARE(lList[2].status.translations.size(), 1);
        QCOMPARE(lList[2].status.translations[0]._operator, QStringLiteral("Opérateur"));
        QCOMPARE(lList[3].status.id, -1);
        QCOMPARE(lList[3].status.order, -1);
        QCOMPARE(lList[3].user.department.id, -1);
    }

    // A page without a "content" array brings no record and is no failure.
    void ticketsAndTasks_pageWithoutContent_data()
    {
        QTest::addColumn<bool>("tickets");
        QTest::addColumn<QByteArray>("answer");
        for (const bool lTickets : {true, false}) {
            const char *lCall = lTickets ? "tickets" : "tasks";
            // Three ways to lack the array: no key at all, a null and an object. Each is tried
            // with both calls, which makes six rows.
            QTest::addRow("%s: no content", lCall) << lTickets << QByteArray(R"({"totalNumberOfPages":0})");
            QTest::addRow("%s: content null", lCall) << lTickets << QByteArray(R"({"content":null})");
            QTest::addRow("%s: content an object", lCall) << lTickets << QByteArray(R"({"content":{"id":1}})");
        }
    }
    void ticketsAndTasks_pageWithoutContent()
    {
        QFETCH(bool, tickets);
        QFETCH(QByteArray, answer);
        // Both routes are set up with the same answer, although each row uses only one of them.
        FSvc->addRoute("GET", "/api/ticket/list/open", TFakeService::json(answer));
        FSvc->addRoute("POST", "/api/task/list/pending", TFakeService::json(answer));
        TTraceRecorder trace;
        const qsizetype lCount =
            tickets ? FDm->ListOpenTickets(3, QString(), 1).size() : FDm->ListPendingTasks(3, 1).size();
        QCOMPARE(lCount, 0);
        // The list of maintenance windows leaves through an error exit when "content" is missing.
        // These two calls take it as an empty page and end normally.
        QVERIFY2(FDm->LastCallOk(), qPrintable(trace.dump()));
        QVERIFY(!trace.hasPrefix(QStringLiteral("Erreur API : ")));
        QVERIFY(trace.has(TTraceRecorder::exiting(tickets ? QStringLiteral("TTessaroITSM.ListOpenTickets")
                                                          : QStringLiteral("TTessaroITSM.ListPendingTasks"))));
    }

    // The refresh road's store side: the "Checks" export of each organisation
    // through the retry routine, saved, cleaned and sorted; windows and tickets saved.
    void refreshRoadStoreSide()
    {
        QTemporaryDir lDir;
        FDm->Db_Open(lDir.filePath(QStringLiteral("road.sqlite")));
        const QStringList lOrgs = {QStringLiteral("Acme"), QStringLiteral("Zéphyr")};
        FSvc->addRoute("GET", "/api/export/list",
                       TFakeService::json(R"([{"id":1,"name":"Servers"},{"id":4,"name":"Checks"}])"));
        // Counts the export requests of both organisations. The very first one is refused with
        // 429, so this test also passes through the retry before any row is saved.
        int lRefused = 0;
        FSvc->addRoute("POST", "/api/export/by-name/Checks", [&lRefused](const tyFakeRequest &pReq) {
            if (lRefused++ == 0)
                return TFakeService::json("{}", 429);
            // The handler builds its rows from the organisation named in the request, so a wrong
            // or badly encoded parameter would show up in the stored data.
            const std::string lOrg = nlohmann::json::parse(pReq.Body.toStdString())[0]["value"];
            nlohmann::ordered_json lRows = nlohmann::ordered_json::array();
            for (int n = 0; n < 3; ++n) {
                for (int c = 0; c < 4; ++c) {
                    // Ids are unique over both organisations. For Acme they run from 1000 to 1023
                    // in three groups, such as 1000 to 1003 for the first node, and for the other
                    // they start at 2000.
                    const int lId = (lOrg == "Acme" ? 1000 : 2000) + n * 10 + c;
                    const auto cell = [](const char *pName, const std::string &pValue) {
                        return nlohmann::ordered_json{{"type", "STRING"}, {"columnName", pName}, {"value", pValue}};
                    };
                    // The first check of a node has no parent, the second hangs below the first,
                    // and the last two hang below the second. For node 0 of Acme that gives 1000,
                    // then 1001, then 1002 and 1003, so the deepest indentation is 2.
                    lRows.push_back(
                        {{"cells",
                          {cell("Check ID", std::to_string(lId)),
                           cell("Parent ID", c == 0 ? "" : std::to_string(lId - c + (c > 1 ? 1 : 0))),
                           cell("Organization", lOrg), cell("Node", "srv" + std::to_string(n)),
                           cell("Type", c % 2 ? "Ping" : "Disk"), cell("Subject", "s" + std::to_string(c)),
                           cell("Status", "Actif"), cell("Schedule", c == 0 ? "24/7" : "Follow parent schedule")}}});
                }
            }
            return TFakeService::jsonValue(nlohmann::ordered_json{{"id", 4}, {"name", "Checks"}, {"rows", lRows}});
        });
        // The first window names servers and the other two name checks. Checks 1000 and 1001 are
        // among those exported for Acme, so the store can find their rows later.
        nlohmann::ordered_json lWindows = nlohmann::ordered_json::array();
        for (int i = 0; i < 3; ++i)
            lWindows.push_back(
                {{"id", 50 + i},
                 {"organization", {{"id", 1}, {"name", "Acme"}}},
                 {"disengagementMode", i ? "CHECKS" : "NODES"},
                 {"serverIds", i ? nlohmann::ordered_json::array() : nlohmann::ordered_json{1, 2}},
                 {"checkIds", i ? nlohmann::ordered_json{1000, 1001} : nlohmann::ordered_json::array()}});
        FSvc->addPagedRoute("POST", "/api/monitoring/exceptional-maintenance-window/list", lWindows);
        FSvc->addPagedRoute("GET", "/api/ticket/list/open",
                            Json(R"([{"id":1,"tasks":[{"id":3}],"checks":[{"id":1000}]},{"id":2}])"));

        tyName lExport;
        // The export is looked up by name, as "Servers" comes first in the list and its position
        // says nothing.
        for (const tyName &e : FDm->ListExports())
            if (e.name == QLatin1String("Checks"))
                lExport = e;
        TTraceRecorder trace;
        // The last argument is true for the first organisation only. The 24 rows counted below
        // require the second save to leave the rows of the first in place.
        for (int o = 0; o < lOrgs.size(); ++o)
            FDm->Db_SaveChecks(FDm->ExecuteChecksExport(lExport, lOrgs[o]).rows, nullptr, o == 0);
        // The order is save, clean, sort. The sort needs the rows of all organisations to be
        // stored, because it places them in one common sequence.
        FDm->Db_CleanTables();
        FDm->Db_SortChecks(true);
        QVERIFY2(trace.has(QStringLiteral("NbUnsorted = 0")), qPrintable(trace.dump()));
        // Two organisations with three nodes of four checks give 24 rows. COUNT(NewRowID) skips
        // nulls, so an equal count shows that every row received a place.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT COUNT(*), COUNT(NewRowID), MAX(Indentation) FROM Checks_API")),
                 (QList<QVariantList>{{24, 24, 2}}));
        // Only the six top checks were delivered with "24/7"; the other 18 said that they follow
        // their parent. All 24 must now hold the real schedule, including those two levels down.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE schedule_description = '24/7'")),
                 (QList<QVariantList>{{24}}));
        const tyExceptionalMaintenanceWindows lList = FDm->ListExceptionalMaintenanceWindow(1);
        QVERIFY(FDm->LastCallOk());
        FDm->Db_SaveExceptionalMaintenanceWindows(lList);
        const tyExceptionalMaintenanceWindows lStored = FDm->Db_ListExceptionalMaintenanceWindow();
        QCOMPARE(lStored.size(), 3);
        QCOMPARE(lStored[1].Checks.size(), 2);
        // The export delivered "Actif", and the stored check reads "ACTIVE", so the status was
        // translated on its way through the store. The window itself only sent ids; the check
        // details come from the saved rows.
        QCOMPARE(lStored[1].Checks[0].Status, QStringLiteral("ACTIVE"));
        // The nested task and check of the first ticket go to tables of their own. The second
        // ticket has neither and adds only its own row.
        FDm->DB_SaveTickets(FDm->ListOpenTickets(1, QString(), 1), nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT (SELECT COUNT(*) FROM Tickets), (SELECT COUNT(*) FROM "
                                           "Tickets_Tasks), (SELECT COUNT(*) FROM Tickets_Checks)")),
                 (QList<QVariantList>{{2, 1, 1}}));
    }

    // ---- document ids through the check call ---------------------------------------------------------------------
    void documentIds()
    {
        QTemporaryDir lDir;
        FDm->Db_Open(lDir.filePath(QStringLiteral("i.sqlite")));
        // Inserts one check. A null name pointer is bound as SQL NULL, which marks a check without
        // that document.
        const auto add = [&](int pId, const char *pOrg, const char *pAction, const char *pEscalation) {
            auto c = FDm->DB_CreateCommand();
            c->SetSQL(QStringLiteral("INSERT INTO Checks (checkId, organization_name, actionDocument_name, "
                                     "escalationDocument_name) VALUES (:i, :o, :a, :e)"));
            c->BindInteger("i", pId);
            c->BindText("o", QString::fromUtf8(pOrg));
            c->Bind("a", pAction ? QVariant(QString::fromUtf8(pAction)) : QVariant());
            c->Bind("e", pEscalation ? QVariant(QString::fromUtf8(pEscalation)) : QVariant());
            c->Execute();
        };
        // Checks 1 and 2 share one document in the same organisation, so a single call must serve
        // both. With "Esc" and "Other" this makes the three documents that the trace reports.
        add(1, "A", "Doc1", nullptr);
        add(2, "A", "Doc1", nullptr);
        add(3, "A", nullptr, "Esc");
        add(4, "B", nullptr, "Other");
        FSvc->addRoute("GET", "/api/monitoring/check/1",
                       TFakeService::json(R"({"checkId":1,"actionDocument":{"id":77}})"));
        FSvc->addRoute("GET", "/api/monitoring/check/3",
                       TFakeService::json(R"({"checkId":3,"actionDocument":{"id":0},"escalationDocument":{"id":42}})"));
        // The answer names check 99 although check 4 was asked for. Its id 55 must be ignored, and
        // row 4 keeps its null.
        FSvc->addRoute("GET", "/api/monitoring/check/4",
                       TFakeService::json(R"({"checkId":99,"escalationDocument":{"id":55}})"));
        TTraceRecorder trace;
        FDm->DB_AddDocumentsIds();
        QVERIFY(trace.has(QStringLiteral("Length(Docs) = 3")));
        // One request for check 1 is enough: the 77 it brings is also written to check 2. Check 3
        // takes the 42 for its escalation document, while the action id of 0 is not stored.
        QCOMPARE(FSvc->requestsTo("/api/monitoring/check/1").size(), 1);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, actionDocument_id, escalationDocument_id FROM Checks "
                                           "ORDER BY checkId")),
                 (QList<QVariantList>{
                     {1, 77, QVariant()}, {2, 77, QVariant()}, {3, QVariant(), 42}, {4, QVariant(), QVariant()}}));
    }

    void documentIdsWithoutAccess()
    {
        QTemporaryDir lDir;
        FDm->Db_Open(lDir.filePath(QStringLiteral("i.sqlite")));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Checks (checkId, organization_name, actionDocument_name) VALUES "
                                          "(1, 'A', 'Doc1')"));
        // The documents are still collected and counted, but with access switched off no request
        // goes out and the id column stays null.
        FDm->FApiAccessOk = false;
        TTraceRecorder trace;
        FDm->DB_AddDocumentsIds();
        QVERIFY(trace.has(QStringLiteral("Length(Docs) = 1")));
        QCOMPARE(FSvc->requestCount(), 0);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT actionDocument_id FROM Checks"))[0][0], QVariant());
    }

    // The sort asks the service for document ids with no write transaction
    // open: another program writes the store while the service answers.
    void sortChecksLeavesStoreWritableDuringCalls()
    {
        QTemporaryDir lDir;
        const QByteArray lFile = QFile::encodeName(lDir.filePath(QStringLiteral("i.sqlite")));
        FDm->Db_Open(QFile::decodeName(lFile));
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO Checks (checkId, organization_name, equipment_name, "
                                          "actionDocument_name) VALUES (1, 'A', 'n', 'Doc1')"));
        // Starts at -1, which is not SQLITE_OK, so the test fails if the handler never ran. It is
        // atomic because the handler may run in another thread than the test.
        std::atomic<int> lWrite{-1};
        FSvc->addRoute("GET", "/api/monitoring/check/1", [&](const tyFakeRequest &) {
            // A second connection stands for the other program. Its insert runs while the module
            // waits for this very answer, so it would meet any write transaction left open around
            // the call.
            sqlite3 *lOther = nullptr;
            // No busy time-out: a write lock held elsewhere fails at once.
            if (sqlite3_open_v2(lFile.constData(), &lOther, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                lWrite = sqlite3_exec(lOther,
                                      "INSERT INTO Checks (checkId, organization_name, equipment_name, Subject) "
                                      "VALUES (2, 'A', 'n', '')",
                                      nullptr, nullptr, nullptr);
            // Stands outside the condition because SQLite can hand back a handle even when opening
            // fails. Closing a null handle does nothing.
            sqlite3_close(lOther);
            return TFakeService::json(R"({"checkId":1,"actionDocument":{"id":77}})");
        });
        // With false the sort works on the Checks table; the refresh test passes true and looks at
        // Checks_API.
        FDm->Db_SortChecks(false);
        QCOMPARE(lWrite.load(), SQLITE_OK);
        // The id is stored, and the row written meanwhile is cleaned and placed.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, actionDocument_id, Subject, NewRowID FROM Checks ORDER BY "
                                           "checkId")),
                 (QList<QVariantList>{{1, 77, QVariant(), 0}, {2, QVariant(), QVariant(), 1}}));
    }
};

QTEST_GUILESS_MAIN(TestMonitoringService)
#include "tst_monitoring_service.moc"
