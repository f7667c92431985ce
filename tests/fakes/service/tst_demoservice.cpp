// The demo service program: starts from one command, writes the CA to trust,
// serves a token and the generated data, and stops on SIGTERM.
#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <csignal>

// One service process serves all the tests, which Qt Test runs in the order their slots are
// declared. That order matters: initTestCase() starts the process and sets the address,
// tokenForClientCredentials() stores the token that servesFirstScreens() sends, and
// stopsOnSigterm() ends the process, so a test that needs the service must be declared before it.
class TestDemoService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tokenForClientCredentials_data();
    void tokenForClientCredentials();
    void servesFirstScreens_data();
    void servesFirstScreens();
    void refusesWithoutToken();
    void servesWebPagesWithoutToken_data();
    void servesWebPagesWithoutToken();
    void stopsOnSigterm();

private:
    QTemporaryDir FState;
    QProcess FProcess;
    QString FBaseUrl;
    // Set by the token test's successful row. Running servesFirstScreens() by itself fails at its
    // first check, because this is still empty.
    QByteArray FToken;
    tyHttpResponse send(const QByteArray &pMethod, const QString &pTarget, const QByteArray &pBody,
                        const tyHttpHeaders &pHeaders);
};

void TestDemoService::initTestCase()
{
    FProcess.setProgram(QStringLiteral(ZDK_DEMO_SERVICE));
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The real port is
    // read from the program's first output line.
    FProcess.setArguments(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state-dir"), FState.path()});
    // Error output goes straight to the test's own, which leaves standard output to carry the line
    // parsed below.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start();
    QVERIFY(FProcess.waitForStarted());
    QByteArray lLine;
    // Output may arrive in pieces, so reading goes on until a line end. If nothing comes for ten
    // seconds or the process ends, the loop stops and the next check fails, showing what was read.
    while (!lLine.contains('\n') && FProcess.waitForReadyRead(10000))
        lLine += FProcess.readAllStandardOutput();
    QVERIFY2(lLine.startsWith("listening on 127.0.0.1:"), lLine.constData());
    FBaseUrl = QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(lLine.mid(23).trimmed());
    QVERIFY(QFile::exists(FState.filePath(QStringLiteral("ca.pem"))));
    // OpenSSL takes its trusted certificates from this variable. It is set before the first
    // request, as the service's certificate has to be accepted over https.
    qputenv("SSL_CERT_FILE", QFile::encodeName(FState.filePath(QStringLiteral("ca.pem"))));
}

void TestDemoService::cleanupTestCase()
{
    // After a successful stopsOnSigterm() nothing is left to do. The kill covers runs where that
    // test failed or was not selected.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

tyHttpResponse TestDemoService::send(const QByteArray &pMethod, const QString &pTarget, const QByteArray &pBody,
                                     const tyHttpHeaders &pHeaders)
{
    THttpTransport lTransport;
    tyHttpRequest lRequest;
    lRequest.Method = pMethod;
    lRequest.Url = FBaseUrl + pTarget;
    lRequest.Body = pBody;
    lRequest.Headers = pHeaders;
    return lTransport.Execute(lRequest);
}

void TestDemoService::tokenForClientCredentials_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("four characters each")
        << QByteArray("grant_type=client_credentials&client_id=demo&client_secret=s3cr&scope=public-api") << 200;
    // Three characters instead of four is the only real difference from the row above, so the 401
    // is down to the length of the secret.
    QTest::newRow("secret too short")
        << QByteArray("grant_type=client_credentials&client_id=demo&client_secret=abc&scope=public-api") << 401;
}

void TestDemoService::tokenForClientCredentials()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const tyHttpResponse lResponse =
        send("POST", QStringLiteral("/oauth/token"), body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(lResponse.Status, status);
    // The refused row skips this block and leaves a token stored earlier in place.
    if (status == 200) {
        const nlohmann::json lToken = nlohmann::json::parse(lResponse.Body.toStdString());
        FToken = QByteArray::fromStdString(lToken.at("access_token").get<std::string>());
        QVERIFY(!FToken.isEmpty());
        QVERIFY(lToken.at("expires_in").get<int>() >= 60);
    }
}

void TestDemoService::servesFirstScreens_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("member"); // checked on the first element
    // Compared with the member's JSON text, so expected strings include their quotes while true
    // does not.
    QTest::addColumn<QString>("expected");
    QTest::newRow("organisations") << QByteArray("GET") << QStringLiteral("/api/organization/list") << QByteArray()
                                   << QStringLiteral("monitoringAndInfrastructureModuleEnabled")
                                   << QStringLiteral("true");
    // The member "1" is a marker that picks a separate branch in the test, not the name of a
    // member.
    QTest::newRow("instance id") << QByteArray("POST") << QStringLiteral("/api/configuration-parameters")
                                 << QByteArray("[0,1]") << QStringLiteral("1") << QStringLiteral("\"DEMO01\"");
    QTest::newRow("equipment statuses") << QByteArray("GET")
                                        << QStringLiteral(
                                               "/api/repository/objects?module=INFRASTRUCTURE&types=EQUIPMENT_STATUS")
                                        << QByteArray("{}") << QStringLiteral("type")
                                        << QStringLiteral("\"EQUIPMENT_STATUS\"");
    QTest::newRow("server exports") << QByteArray("GET") << QStringLiteral("/api/export/list") << QByteArray()
                                    << QStringLiteral("name") << QStringLiteral("\"Checks\"");
}

void TestDemoService::servesFirstScreens()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    // Stops here when no token was obtained, instead of reporting a misleading 401 for every row.
    QVERIFY(!FToken.isEmpty());
    const tyHttpResponse lResponse =
        send(method, target, body, {{"Authorization", "Bearer " + FToken}, {"Content-Type", "application/json"}});
    QCOMPARE(lResponse.Status, 200);
    const nlohmann::json lAnswer = nlohmann::json::parse(lResponse.Body.toStdString());
    QVERIFY(lAnswer.is_array() && !lAnswer.empty());
    if (member == QLatin1String("1")) {
        // The parameter list answers the ids asked for; parameter 1 names the instance.
        QCOMPARE(lAnswer.size(), size_t(2));
        // Ids 0 and 1 were asked for, so the element at index 1 must be parameter 1.
        QCOMPARE(QString::fromStdString(lAnswer[1].at("value").dump()), expected);
        QCOMPARE(lAnswer[1].at("id").get<int>(), 1);
    } else {
        for (const auto &lItem : lAnswer)
            QVERIFY(lItem.contains("id"));
        QCOMPARE(QString::fromStdString(lAnswer[0].at(member.toStdString()).dump()), expected);
    }
}

// The same path answers 200 with a token in servesFirstScreens(), so the missing header alone
// causes the 401.
void TestDemoService::refusesWithoutToken()
{
    const tyHttpResponse lResponse = send("GET", QStringLiteral("/api/organization/list"), {}, {});
    QCOMPARE(lResponse.Status, 401);
    QVERIFY(lResponse.Body.contains("errorMessage"));
}

// What a browser and the update check reach without a token.
void TestDemoService::servesWebPagesWithoutToken_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contains");
    QTest::newRow("home page") << QStringLiteral("/") << 200
                               << QByteArray("<title>Tessaro ITSM - demo instance</title>");
    QTest::newRow("a node's page")
        << QStringLiteral("/operators/infrastructure/inventory/server/12/metrics") << 200
        << QByteArray("<title>Demo page /operators/infrastructure/inventory/server/12/metrics</title>");
    QTest::newRow("update description") << QStringLiteral("/files/zdkTessaroITSM.INF") << 200
                                        << QByteArray("newversion=9.9.0.0");
    QTest::newRow("the download") << QStringLiteral("/files/zdkTessaroITSM-Setup.exe") << 200
                                  << QByteArray("It is not a program.");
    // Only the two files above are open without a token. This one and the unknown API path get
    // 401, not 404, and their empty expected text is contained in any body, so the status is the
    // real check.
    QTest::newRow("another file") << QStringLiteral("/files/other.INF") << 401 << QByteArray();
    QTest::newRow("no page outside") << QStringLiteral("/api/nothing") << 401 << QByteArray();
}

void TestDemoService::servesWebPagesWithoutToken()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, contains);
    const tyHttpResponse lResponse = send("GET", target, {}, {});
    QCOMPARE(lResponse.Status, status);
    QVERIFY2(lResponse.Body.contains(contains), lResponse.Body.constData());
}

void TestDemoService::stopsOnSigterm()
{
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
    QVERIFY(FProcess.waitForFinished(10000));
    // A process killed by the signal itself would be reported as CrashExit. A normal exit with
    // code 0 shows that the program handled SIGTERM and shut down by itself.
    QCOMPARE(FProcess.exitStatus(), QProcess::NormalExit);
    QCOMPARE(FProcess.exitCode(), 0);
    // With nobody listening any more there is no status to return, so the transport has to throw.
    QVERIFY_THROWS_EXCEPTION(ETransportError, send("GET", QStringLiteral("/api/organization/list"), {}, {}));
}

QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demoservice.moc"
