// The HTTP transport against the fake service: verified TLS, bodies on every
// method, Basic authentication, time-outs and failures without an answer.
#include "Bomb.h"
#include "FakeService.h"
#include "TestCa.h"
#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"

#include <QtTest>

// Runs THttpTransport against a local HTTPS fake and checks both ends: the response or exception
// the caller gets, and the request the fake logged. One keep-alive service lasts for the whole
// class, and init empties its routes and log before each test function and data row. A test adds
// its routes, takes a request prefilled by the request helper, adjusts it and executes it on a
// transport of its own. Answers with an error status are expected to return normally, while a
// refused certificate, an oversized body or a missing answer must raise ETransportError.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void verifiedWithTestCa();
    void untrustedCertificateFails();
    void bodyReachesFake_data();
    void bodyReachesFake();
    void headersAndRawTargetSent();
    void statusAndRawBodyReturned_data();
    void statusAndRawBodyReturned();
    void compressedAnswerDecoded();
    void answerCap_data();
    void answerCap();
    void basicAuth_data();
    void basicAuth();
    void noAnswerRaises_data();
    void noAnswerRaises();

private:
    std::unique_ptr<TFakeService> FService;
    tyHttpRequest request(const QByteArray &pMethod, const QByteArray &pTarget) const;
};

void TestTransport::initTestCase()
{
    // Kept-alive connections, so that a request after a GET body runs on the same connection.
    FService = std::make_unique<TFakeService>(nullptr, 0, true);
    // Certificate checks against the fake depend on this variable naming the test CA. A failure in
    // initTestCase makes Qt Test skip the test functions, instead of letting each fail on its own.
    QCOMPARE(qgetenv("SSL_CERT_FILE"), QFile::encodeName(TTestCa::shared().caFile()));
}

void TestTransport::init()
{
    FService->clearRoutes();
    // bodyReachesFake reads the log by position and expects exactly two entries, so nothing may
    // remain from an earlier row.
    FService->clearRequests();
}

tyHttpRequest TestTransport::request(const QByteArray &pMethod, const QByteArray &pTarget) const
{
    tyHttpRequest lRequest;
    lRequest.Method = pMethod;
    lRequest.Url = FService->baseUrl() + QString::fromLatin1(pTarget);
    // Generous limits for a local server: they only keep a hang from blocking the run.
    // noAnswerRaises lowers both to 300 ms.
    lRequest.ConnectTimeoutMs = 5000;
    lRequest.TimeoutMs = 10000;
    return lRequest;
}

void TestTransport::verifiedWithTestCa()
{
    tyFakeAnswer lAnswer = TFakeService::json("[{\"id\":1}]");
    lAnswer.Headers.append(qMakePair(QByteArray("X-Trace-Id"), QByteArray("abc")));
    FService->addRoute("GET", "/api/organization/list", lAnswer);
    THttpTransport lTransport;
    const tyHttpResponse lResponse = lTransport.Execute(request("GET", "/api/organization/list"));
    QCOMPARE(lResponse.Status, 200);
    QCOMPARE(lResponse.Body, QByteArray("[{\"id\":1}]"));
    // Sent as X-Trace-Id and looked up in lower case, since HTTP header names ignore case.
    QCOMPARE(lResponse.header("x-trace-id"), QByteArray("abc"));
    // Only the start is compared, because parameters such as a charset may follow the media type.
    QVERIFY(lResponse.header("Content-Type").startsWith("application/json"));
}

void TestTransport::untrustedCertificateFails()
{
    // A CA of its own that nobody trusts: verification must refuse the server.
    TTestCa lStranger;
    TFakeService lService(&lStranger);
    lService.addRoute("GET", "/x", TFakeService::json("{}"));
    THttpTransport lTransport;
    tyHttpRequest lRequest = request("GET", "/x");
    // The helper fills in the shared service's URL, so it is replaced by that of the service with
    // the unknown CA.
    lRequest.Url = lService.baseUrl() + QStringLiteral("/x");
    QVERIFY_THROWS_EXCEPTION(ETransportError, lTransport.Execute(lRequest));
    // The refusal must come during the TLS handshake, before the request is sent, so the fake has
    // logged nothing even though the route exists.
    QCOMPARE(lService.requestCount(), 0);
}

void TestTransport::bodyReachesFake_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    // A body on GET is unusual but must arrive unchanged, just as with POST and PUT.
    QTest::newRow("GET with JSON body") << QByteArray("GET") << QByteArray("{\"organizationId\":7,\"page\":0}");
    QTest::newRow("GET with empty object") << QByteArray("GET") << QByteArray("{}");
    QTest::newRow("GET without body") << QByteArray("GET") << QByteArray();
    QTest::newRow("POST with body") << QByteArray("POST") << QByteArray("[0,1]");
    QTest::newRow("POST without body") << QByteArray("POST") << QByteArray();
    QTest::newRow("PUT with body") << QByteArray("PUT") << QByteArray("{\"id\":3,\"name\":\"\\u00e9t\\u00e9\"}");
}

void TestTransport::bodyReachesFake()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    // The route echoes the body it received, so one exchange checks both directions: the response
    // below and the log further down.
    FService->addRoute(method, "/api/echo", [](const tyFakeRequest &pRequest) {
        return TFakeService::raw(pRequest.Body, 200, "text/plain");
    });
    FService->addRoute("GET", "/api/after", TFakeService::json("\"after\""));
    THttpTransport lTransport;
    tyHttpRequest lRequest = request(method, "/api/echo");
    lRequest.Headers = {{"Content-Type", "application/json"}};
    lRequest.Body = body;
    const tyHttpResponse lResponse = lTransport.Execute(lRequest);
    QCOMPARE(lResponse.Status, 200);
    QCOMPARE(lResponse.Body, body);
    // The same transport goes on working after a body the server library does not expect.
    QCOMPARE(lTransport.Execute(request("GET", "/api/after")).Body, QByteArray("\"after\""));

    const tyFakeRequests lLog = FService->requests();
    QCOMPARE(lLog.size(), 2);
    QCOMPARE(lLog[0].Method, method);
    QCOMPARE(lLog[0].Body, body);
    QCOMPARE(lLog[0].header("Content-Type"), QByteArray("application/json"));
    // Anything of the first body left unread on the connection would show up in this second
    // request.
    QCOMPARE(lLog[1].Body, QByteArray());
    // The same client port means the same TCP connection. Without reuse, the request after a GET
    // body would prove nothing about leftovers.
    QCOMPARE(lLog[1].RemotePort, lLog[0].RemotePort); // one connection, reused
}

void TestTransport::headersAndRawTargetSent()
{
    FService->addRoute("GET", "/h", TFakeService::json("{}"));
    THttpTransport lTransport;
    // The route is added without a query, so it still matches; the query is there to be compared
    // in its raw form.
    tyHttpRequest lRequest = request("GET", "/h?a=1&b=%2B");
    lRequest.Headers = {{"Authorization", "Bearer tok"}, {"Content-Type", "application/json"}, {"X-Empty", ""}};
    QCOMPARE(lTransport.Execute(lRequest).Status, 200);
    const tyFakeRequest lSeen = FService->lastRequest();
    // %2B must be neither decoded to + nor escaped again to %252B.
    QCOMPARE(lSeen.Target, QByteArray("/h?a=1&b=%2B"));
    QCOMPARE(lSeen.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(lSeen.header("Content-Type"), QByteArray("application/json"));
}

void TestTransport::statusAndRawBodyReturned_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("404 JSON") << 404 << QByteArray("{\"errorMessage\":\"not found\",\"stacktrace\":\"x\"}");
    QTest::newRow("503 text") << 503 << QByteArray("Service Unavailable");
    // An empty body with status 200 is a complete answer and must not be taken for a missing one.
    QTest::newRow("200 empty") << 200 << QByteArray();
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>");
}

void TestTransport::statusAndRawBodyReturned()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Any answer that came back is the caller's to judge; only a missing answer raises.
    FService->addRoute("POST", "/s", TFakeService::raw(body, status));
    THttpTransport lTransport;
    const tyHttpResponse lResponse = lTransport.Execute(request("POST", "/s"));
    QCOMPARE(lResponse.Status, status);
    QCOMPARE(lResponse.Body, body);
}

void TestTransport::compressedAnswerDecoded()
{
    // Builds [{"id":0},{"id":1},...] with 2000 entries, long and repetitive enough to be worth
    // compressing. The comma is left out before the first entry only.
    QByteArray lBig = "[";
    for (int lIndex = 0; lIndex < 2000; ++lIndex)
        lBig += (lIndex ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(lIndex) + "}";
    lBig += "]";
    FService->addRoute("GET", "/big", TFakeService::json(lBig));
    THttpTransport lTransport;
    const tyHttpResponse lResponse = lTransport.Execute(request("GET", "/big"));
    QVERIFY(!FService->lastRequest().header("Accept-Encoding").isEmpty());
    // The header is still present although the body below is already inflated, which proves that
    // the answer travelled compressed.
    QVERIFY(!lResponse.header("Content-Encoding").isEmpty());
    QCOMPARE(lResponse.Body, lBig);
}

void TestTransport::answerCap_data()
{
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<qint64>("inflated");
    QTest::addColumn<bool>("kept");
    // The same 1048576 bytes as MaxBodyBytes in answerCap and as the number in the expected
    // message; the three have to change together.
    const qint64 cap = 1 << 20;
    QTest::newRow("bomb past the cap") << true << 64 * cap << false;
    // This row and the last one fix the boundary: a body of exactly the cap is kept, one byte more
    // is refused.
    QTest::newRow("plain body past the cap") << false << cap + 1 << false;
    QTest::newRow("bomb under the cap") << true << cap / 2 << true;
    QTest::newRow("plain body of the cap") << false << cap << true;
}

// The cap counts what the answer inflates to and ends the transfer past it.
void TestTransport::answerCap()
{
    QFETCH(bool, gzip);
    QFETCH(qint64, inflated);
    QFETCH(bool, kept);
    tyFakeAnswer lAnswer;
    lAnswer.ContentType = "application/octet-stream"; // not compressed again by the fake
    if (gzip) {
        lAnswer.Body = GzipBomb(inflated);
        // Proves that the bomb is small on the wire. For the 64 MiB row it must be under 671088
        // bytes, less than the cap, so counting received bytes alone would let it through.
        QVERIFY(lAnswer.Body.size() < inflated / 100);
        lAnswer.Headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    } else {
        lAnswer.Body = QByteArray(inflated, 'x');
    }
    FService->addRoute("GET", "/bomb?x=1", lAnswer);
    THttpTransport lTransport;
    tyHttpRequest lRequest = request("GET", "/bomb?x=1");
    lRequest.MaxBodyBytes = 1 << 20;
    // Both outcomes are legitimate depending on the row, so each branch checks kept: returning
    // normally requires true, raising requires false.
    try {
        const tyHttpResponse lResponse = lTransport.Execute(lRequest);
        QVERIFY2(kept, "an answer past the cap was kept");
        QCOMPARE(lResponse.Body.size(), inflated);
    } catch (const ETransportError &lError) {
        QVERIFY2(!kept, qPrintable(lError.message()));
        // The message gives the URL without its query: the request goes to /bomb?x=1, the text
        // names only /bomb.
        QCOMPARE(lError.message(),
                 QStringLiteral("Réponse trop volumineuse de %1/bomb : plus de 1048576 octets une fois décompressée ; "
                                "transfert interrompu.")
                     .arg(FService->baseUrl()));
    }
    // The transport stays usable for the next request.
    FService->addRoute("GET", "/small", TFakeService::json("[]"));
    QCOMPARE(lTransport.Execute(request("GET", "/small")).Body, QByteArray("[]"));
}

void TestTransport::basicAuth_data()
{
    QTest::addColumn<bool>("basic");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("expected");
    // Credentials are filled in but the flag is off, so no Authorization header may be sent.
    QTest::newRow("off") << false << QStringLiteral("u") << QStringLiteral("p") << QByteArray();
    // Og== is the Base64 form of a lone colon. With the flag on, the header is sent even when user
    // and password are both empty.
    QTest::newRow("empty user and password") << true << QString() << QString() << QByteArray("Basic Og==");
    // The expected value encodes the UTF-8 bytes of the literal, so a transport that sent Latin-1
    // would differ on ä and ö.
    QTest::newRow("user and password") << true << QStringLiteral("sapadm") << QStringLiteral("pässwörd")
                                       << "Basic " + QByteArray("sapadm:pässwörd").toBase64();
}

void TestTransport::basicAuth()
{
    QFETCH(bool, basic);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    FService->addRoute("POST", "/soap", TFakeService::raw("ok", 200));
    THttpTransport lTransport;
    tyHttpRequest lRequest = request("POST", "/soap");
    lRequest.BasicAuth = basic;
    lRequest.User = user;
    lRequest.Password = password;
    lRequest.Body = "<x/>";
    QCOMPARE(lTransport.Execute(lRequest).Status, 200);
    const tyFakeRequest lSeen = FService->lastRequest();
    // header gives an empty value in the "off" row, so presence is checked separately.
    QCOMPARE(lSeen.hasHeader("Authorization"), basic);
    QCOMPARE(lSeen.header("Authorization"), expected);
}

void TestTransport::noAnswerRaises_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("server accepts and stays silent") << QStringLiteral("silent");
    QTest::newRow("answer comes too late") << QStringLiteral("slow");
    QTest::newRow("connection refused") << QStringLiteral("refused");
    QTest::newRow("not an HTTP URL") << QStringLiteral("scheme");
}

void TestTransport::noAnswerRaises()
{
    QFETCH(QString, kind);
    THttpTransport lTransport;
    tyHttpRequest lRequest = request("GET", "/slow");
    lRequest.ConnectTimeoutMs = 300;
    lRequest.TimeoutMs = 300;
    // Declared outside the branch so that the silent server is still listening when Execute runs.
    std::unique_ptr<TSilentServer> lSilent;
    if (kind == QLatin1String("silent")) {
        lSilent = std::make_unique<TSilentServer>();
        lRequest.Url = QStringLiteral("https://127.0.0.1:%1/x").arg(lSilent->port());
    } else if (kind == QLatin1String("slow")) {
        tyFakeAnswer lLate = TFakeService::json("{}");
        // Ten times the 300 ms limit, so the time-out comes well before the answer.
        lLate.DelayMs = 3000;
        FService->addRoute("GET", "/slow", lLate);
    } else if (kind == QLatin1String("refused")) {
        int lPort = 0;
        {
            TSilentServer lClosed;
            lPort = lClosed.port();
        }
        lRequest.Url = QStringLiteral("https://127.0.0.1:%1/x").arg(lPort);
    } else {
        // This file exists on Unix systems, so a transport that accepted the file scheme would
        // return its content rather than raise.
        lRequest.Url = QStringLiteral("file:///etc/passwd");
    }
    try {
        lTransport.Execute(lRequest);
        // QFAIL records the failure and returns; it does not throw, so the handler below sees only
        // what Execute raised. An exception of another type is not caught here and fails the test
        // as well.
        QFAIL("no exception");
    } catch (const ETransportError &lError) {
        QVERIFY(!lError.message().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
