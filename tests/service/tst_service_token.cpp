// Access token: the two grants against the fake token endpoint, the validity
// rule, the error members and the protected cache in the store.
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs a module's token call against a fake token endpoint and checks both sides: what was posted
// and what the returned token holds. A fresh service is started before each test and dropped after
// it, so request counts and endpoint settings never carry over. Most tests set the endpoint up
// first, then call TryGetToken with the URL built from the running service, then look at the token
// and the recorded requests. The cache tests send no request: they save a token in a temporary
// database, look at or alter the stored row with SQL, and read it back through the module.
class TestServiceToken : public QObject
{
    Q_OBJECT

    std::unique_ptr<TFakeService> FSvc;
    // Reads the running service, so it must not be called once FSvc has been reset.
    QString TokenUrl() const { return FSvc->baseUrl() + QStringLiteral("/oauth/token"); }

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init() { FSvc = std::make_unique<TFakeService>(); }
    void cleanup() { FSvc.reset(); }

    // The password grant is refused, the client-credentials grant follows; both bodies exactly.
    void grants_passwordThenClientCredentials()
    {
        tyFakeTokenConfig cfg;
        cfg.PasswordGrant = false;
        FSvc->enableTokenEndpoint(cfg);
        TTestModule dm;
        TTraceRecorder trace;
        // The arguments hold characters that form encoding must change: space becomes +, + becomes
        // %2B, & becomes %26, = becomes %3D and é becomes the UTF-8 pair %C3%A9. The trace check
        // at the end also looks for s%2Bcr, the start of the encoded secret, so a traced request
        // body would fail it too.
        const tyToken token = dm.TryGetToken(TokenUrl(), QStringLiteral("cid x"), QStringLiteral("s+cr&t é"),
                                             QStringLiteral("user@x"), QStringLiteral("p w=1"));
        const tyFakeRequests reqs = FSvc->requests();
        // A failed QCOMPARE leaves the test function, so the indexes 0 and 1 below are reached
        // only when both requests exist.
        QCOMPARE(reqs.size(), 2);
        // Compared as one text, so the order of the form fields counts as well as their values.
        QCOMPARE(reqs[0].Body, QByteArray("grant_type=password&client_id=cid+x&client_secret=s%2Bcr%26t+%C3%A9"
                                          "&username=user%40x&password=p+w%3D1&scope=public-api"));
        QCOMPARE(reqs[1].Body,
                 QByteArray(
                     "grant_type=client_credentials&client_id=cid+x&client_secret=s%2Bcr%26t+%C3%A9&scope=public-api"));
        for (const tyFakeRequest &r : reqs) {
            QCOMPARE(r.Method, QByteArray("POST"));
            QCOMPARE(r.Target, QByteArray("/oauth/token"));
            QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            // The client id and secret travel in the body alone, not as basic authentication as
            // well.
            QVERIFY(!r.hasHeader("Authorization"));
        }
        QVERIFY(token.Success);
        QCOMPARE(token.access_token, QStringLiteral("fake-access-token"));
        QCOMPARE(token.refresh_token, QStringLiteral("fake-refresh-token"));
        QCOMPARE(token.scope, QStringLiteral("public-api"));
        QVERIFY(token.token_type.isEmpty()); // not taken over
        // the refused grant's error members stay
        QCOMPARE(token.ErrorCode, 401);
        QVERIFY(!token.ErrorDescription.isEmpty());
        QVERIFY(trace.has(QStringLiteral("errorMessage:"), mtError) ||
                trace.hasPrefix(QStringLiteral("errorMessage: ")));
        // neither secret nor password nor token in the trace
        for (const QString &secret :
             {QStringLiteral("s+cr&t"), QStringLiteral("p w=1"), QStringLiteral("fake-access-token"),
              QStringLiteral("fake-refresh-token"), QStringLiteral("s%2Bcr")})
            QVERIFY2(!trace.mentions(secret), qPrintable(secret));
    }

    // The endpoint would accept a password grant here, as the next test shows with the same
    // settings. A single client_credentials request therefore means the module skipped the
    // password grant by itself because the password was empty.
    void grants_userWithoutPassword_onlyClientCredentials()
    {
        FSvc->enableTokenEndpoint({});
        TTestModule dm;
        const tyToken token =
            dm.TryGetToken(TokenUrl(), QStringLiteral("cid"), QStringLiteral("sec"), QStringLiteral("user"), QString());
        QVERIFY(token.Success);
        QCOMPARE(FSvc->tokenRequests().size(), 1);
        QCOMPARE(FSvc->tokenRequests()[0].GrantType, QStringLiteral("client_credentials"));
    }

    // The first grant succeeds, so the fallback must not be sent; a second request would replace a
    // token that is already good.
    void grants_passwordAccepted_noSecondGrant()
    {
        FSvc->enableTokenEndpoint({});
        TTestModule dm;
        QVERIFY(dm.TryGetToken(TokenUrl(), QStringLiteral("cid"), QStringLiteral("sec"), QStringLiteral("u"),
                               QStringLiteral("p"))
                    .Success);
        QCOMPARE(FSvc->tokenRequests().size(), 1);
        QCOMPARE(FSvc->tokenRequests()[0].GrantType, QStringLiteral("password"));
    }

    // The lifetime is cut to whole minutes, and a token with no full minute left is no success.
    // 3599 s gives 59 minutes, 60 s gives 1 and still passes, 59 s gives 0 and fails.
    void validity_data()
    {
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("success");
        QTest::newRow("3599 s") << 3599 << 59 << true;
        QTest::newRow("60 s") << 60 << 1 << true;
        QTest::newRow("59 s") << 59 << 0 << false;
        QTest::newRow("0 s") << 0 << 0 << false;
    }
    void validity()
    {
        QFETCH(int, expiresIn);
        QFETCH(int, minutes);
        QFETCH(bool, success);
        tyFakeTokenConfig cfg;
        cfg.ExpiresIn = expiresIn;
        FSvc->enableTokenEndpoint(cfg);
        TTestModule dm;
        // Taken before the call, it is a lower bound that ValidFrom cannot fall below, however
        // long the request takes.
        const double before = NowDayCount();
        const tyToken token = dm.TryGetToken(TokenUrl(), QStringLiteral("cid"), QStringLiteral("sec"), {}, {});
        QCOMPARE(token.expires_in, expiresIn);
        QVERIFY(token.ValidFrom >= before);
        // Both times are day counts, so the difference times 1440 gives minutes. Near a day count
        // of 45000 a double resolves about 1e-8 minutes, so the tolerance absorbs rounding but not
        // a lost second.
        QVERIFY(qAbs((token.ValidTo - token.ValidFrom) * 1440.0 - minutes) < 1e-6);
        QCOMPARE(token.Success, success);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("raises");
        QTest::newRow("not json") << QByteArray("<html>ok</html>") << false;
        QTest::newRow("no access_token") << QByteArray(R"({"expires_in":3599})") << false;
        QTest::newRow("no expires_in") << QByteArray(R"({"access_token":"a"})") << false;
        // Valid JSON whose top level is an array raises, while text that is not JSON at all only
        // gives a token without success.
        QTest::newRow("json array") << QByteArray(R"([{"access_token":"a"}])") << true;
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, raises);
        // Each body is sent with status 200, so only its content can decide the outcome.
        FSvc->addRoute("POST", "/oauth/token", TFakeService::raw(body, 200, "application/json"));
        TTestModule dm;
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(EInvalidCast,
                                     dm.TryGetToken(TokenUrl(), QStringLiteral("c"), QStringLiteral("s"), {}, {}));
            return;
        }
        const tyToken token = dm.TryGetToken(TokenUrl(), QStringLiteral("c"), QStringLiteral("s"), {}, {});
        QVERIFY(!token.Success);
    }

    void transportFailure_raises()
    {
        // Fetched while the service still exists; after the reset nothing answers on that port and
        // the call must raise instead of returning a failed token.
        const QString url = TokenUrl();
        FSvc.reset();
        TTestModule dm;
        QVERIFY_THROWS_EXCEPTION(ETransportError, dm.TryGetToken(url, QStringLiteral("c"), QStringLiteral("s"),
                                                                 QStringLiteral("u"), QStringLiteral("p")));
    }

    void getToken_withoutAccess_noRequest()
    {
        FSvc->enableTokenEndpoint({});
        TTestModule dm;
        // The module points at a working endpoint, so the flag below is the only reason for
        // sending nothing.
        dm.UseFake(FSvc->port());
        dm.FApiAccessOk = false;
        TTraceRecorder trace;
        const tyToken token = dm.GetToken();
        QVERIFY(!token.Success);
        QVERIFY(token.access_token.isEmpty());
        QCOMPARE(FSvc->requestCount(), 0);
        QVERIFY(trace.lines().isEmpty());
        // the instance form looks at no flag
        QVERIFY(dm.GetToken(FakeInstance(FSvc->port())).Success);
        QCOMPARE(FSvc->requestCount(), 1);
    }

    // The cache holds the tokens only in protected form and gives them back.
    void cache_storedProtected()
    {
        // Declared before the module, so it is destroyed after it and the directory is removed
        // only once the module is gone.
        QTemporaryDir dir;
        TTestModule dm;
        dm.Db_Open(dir.filePath(QStringLiteral("cache.sqlite")));
        // An empty cache is told apart by its marks: no success, -1 for the numbers and 0.0 for
        // the end of validity.
        const tyToken none = dm.DB_GetToken();
        QVERIFY(!none.Success);
        QCOMPARE(none.expires_in, -1);
        QCOMPARE(none.ErrorCode, -1);
        QCOMPARE(none.ValidTo, 0.0);

        tyToken t;
        t.Success = true;
        t.access_token = QStringLiteral("clear-access-token");
        t.refresh_token = QStringLiteral("clear-refresh-token");
        t.expires_in = 3599;
        t.scope = QStringLiteral("public-api");
        t.ValidFrom = 45000.5;
        // 59 minutes as a fraction of a day; the decimal point matters, since 59 / 1440 in
        // integers would be 0.
        t.ValidTo = 45000.5 + 59.0 / 1440;
        t.ErrorDescription = QStringLiteral("refused");
        t.ErrorCode = 401;
        t.ErrorUri = QStringLiteral("/oauth/token");
        dm.DB_SaveToken(t);
        dm.DB_SaveToken(t); // still one row

        auto q = dm.DB_CreateQuery();
        q->SetSQL(QStringLiteral(
            "SELECT access_token, refresh_token, Success, (SELECT COUNT(*) FROM Token) AS n FROM Token"));
        q->Open();
        QVERIFY(q->Next());
        QCOMPARE(q->Value(QStringLiteral("n")).toInt(), 1);
        const QString storedAccess = q->Value(QStringLiteral("access_token")).toString();
        const QString storedRefresh = q->Value(QStringLiteral("refresh_token")).toString();
        QVERIFY(!storedAccess.isEmpty());
        QVERIFY(!storedAccess.contains(QStringLiteral("clear-access-token")));
        // Rules out a value that is merely Base64 of the clear token, which the plain text search
        // above would let through.
        QVERIFY(!QByteArray::fromBase64(storedAccess.toLatin1()).contains("clear-access-token"));
        QVERIFY(!storedRefresh.contains(QStringLiteral("clear-refresh-token")));
        q->Close();

        const tyToken back = dm.DB_GetToken();
        QVERIFY(back.Success);
        QCOMPARE(back.access_token, t.access_token);
        QCOMPARE(back.refresh_token, t.refresh_token);
        QCOMPARE(back.expires_in, 3599);
        QCOMPARE(back.scope, t.scope);
        // QCOMPARE on doubles is approximate: at this size it lets through a difference of about 4
        // milliseconds.
        QCOMPARE(back.ValidFrom, t.ValidFrom);
        QCOMPARE(back.ValidTo, t.ValidTo);
        QCOMPARE(back.ErrorCode, 401);
        QCOMPARE(back.ErrorUri, t.ErrorUri);
    }

    void cache_unreadableValue_readsAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("clear text") << QStringLiteral("clear-access-token");
        QTest::newRow("damaged") << QStringLiteral("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=");
    }
    void cache_unreadableValue_readsAsNone()
    {
        QFETCH(QString, stored);
        QTemporaryDir dir;
        TTestModule dm;
        dm.Db_Open(dir.filePath(QStringLiteral("cache.sqlite")));
        tyToken t;
        t.Success = true;
        t.access_token = QStringLiteral("x");
        // One day ahead, so expiry cannot be the reason why the token is refused below.
        t.ValidTo = NowDayCount() + 1;
        dm.DB_SaveToken(t);
        auto c = dm.DB_CreateCommand();
        // Written by SQL, past DB_SaveToken, so the value lands in the row unprotected. No WHERE
        // is needed, as the table holds one row.
        c->SetSQL(QStringLiteral("UPDATE Token SET access_token = :v"));
        c->BindText(QStringLiteral("v"), stored);
        c->Execute();
        const tyToken back = dm.DB_GetToken();
        QVERIFY(!back.Success);
        QVERIFY(back.access_token.isEmpty());
        // The whole token falls back to the state of an empty cache; clearing access_token alone
        // would leave the saved success in place.
        QCOMPARE(back.expires_in, -1);
    }
};

QTEST_GUILESS_MAIN(TestServiceToken)
#include "tst_service_token.moc"
