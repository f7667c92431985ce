// The fake service itself: route matching, the token endpoint and the paging helper,
// as the service-road tests rely on them.
#include "FakeService.h"
#include "platform/HttpTransport.h"

#include <QtTest>

// Sends real HTTP requests to one TFakeService and compares the answers, and the requests the fake
// logged, with expected values. initTestCase starts the service once; Qt Test then calls init
// before each test function and each data row, so a test has to add its routes or token endpoint
// itself before it sends. The requests pass through send, which joins a raw target to the
// service's base URL and runs it on one transport shared by the class. The functions ending in
// _data supply the rows that their namesakes fetch by column name.
class TestFakeService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void routeMatching_data();
    void routeMatching();
    void routeSequence();
    void requiredBearer();
    void tokenEndpoint_data();
    void tokenEndpoint();
    void paging_data();
    void paging();

private:
    std::unique_ptr<TFakeService> FService;
    THttpTransport FTransport;
    // Hands back error statuses such as 401 and 404 like any other answer, so the tests compare
    // them themselves.
    tyHttpResponse send(const QByteArray &pMethod, const QByteArray &pTarget, const QByteArray &pBody = QByteArray(),
                        const tyHttpHeaders &pHeaders = {});
};

void TestFakeService::initTestCase()
{
    FService = std::make_unique<TFakeService>();
}

void TestFakeService::init()
{
    FService->clearRoutes();
    FService->clearRequests();
    // requiredBearer leaves tok1 in force. Without this reset paging, which runs later and sends
    // no Authorization header, would get 401 instead of 200.
    FService->setRequiredBearer(QByteArray());
}

tyHttpResponse TestFakeService::send(const QByteArray &pMethod, const QByteArray &pTarget, const QByteArray &pBody,
                                     const tyHttpHeaders &pHeaders)
{
    tyHttpRequest lRequest;
    lRequest.Method = pMethod;
    // The target is joined as text and keeps escapes such as %2B; routeMatching compares the
    // logged target with it byte for byte.
    lRequest.Url = FService->baseUrl() + QString::fromLatin1(pTarget);
    lRequest.Body = pBody;
    lRequest.Headers = pHeaders;
    return FTransport.Execute(lRequest);
}

void TestFakeService::routeMatching_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("path route, no query")
        << QByteArray("POST") << QByteArray("/api/teams") << 200 << QByteArray("\"all\"");
    // No route names organizationId=9, so the route added without a query answers.
    QTest::newRow("path route, other query")
        << QByteArray("POST") << QByteArray("/api/teams?organizationId=9") << 200 << QByteArray("\"all\"");
    // Both POST routes fit this target. The plain one is added first, so a lookup that stopped at
    // the first fit would answer "all".
    QTest::newRow("query route wins") << QByteArray("POST") << QByteArray("/api/teams?organizationId=3") << 200
                                      << QByteArray("\"org3\"");
    QTest::newRow("raw query compared") << QByteArray("GET") << QByteArray("/api/organization/by-name?name=A%2BB")
                                        << 200 << QByteArray("\"plus\"");
    // The route holds A%2BB, and A+B is different text. This path has no route without a query
    // that could catch the request instead.
    QTest::newRow("raw query differs") << QByteArray("GET") << QByteArray("/api/organization/by-name?name=A+B") << 404
                                       << QByteArray();
    QTest::newRow("other method") << QByteArray("GET") << QByteArray("/api/teams") << 404 << QByteArray();
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api/nothing") << 404 << QByteArray();
}

void TestFakeService::routeMatching()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FService->addRoute("POST", "/api/teams", TFakeService::json("\"all\""));
    FService->addRoute("POST", "/api/teams?organizationId=3", TFakeService::json("\"org3\""));
    FService->addRoute("GET", "/api/organization/by-name?name=A%2BB", TFakeService::json("\"plus\""));
    const tyHttpResponse lResponse = send(method, target);
    QCOMPARE(lResponse.Status, status);
    // The 404 rows leave the body column empty, because only the presence of an errorMessage
    // member is checked for them.
    if (status == 200)
        QCOMPARE(lResponse.Body, body);
    else
        QVERIFY(lResponse.Body.contains("\"errorMessage\""));
    // Runs for the 404 rows too: a request that matches no route must still be logged, query
    // included.
    QCOMPARE(FService->lastRequest().Target, target);
}

void TestFakeService::routeSequence()
{
    // Each call takes the next answer and the last one repeats: two answers give 429, 200 and 200
    // again.
    FService->addRouteSequence(
        "POST", "/api/export/by-name/Checks",
        {TFakeService::error(429, QStringLiteral("Too many export requests")), TFakeService::json("{\"ok\":true}")});
    QCOMPARE(send("POST", "/api/export/by-name/Checks").Status, 429);
    QCOMPARE(send("POST", "/api/export/by-name/Checks").Status, 200);
    QCOMPARE(send("POST", "/api/export/by-name/Checks").Status, 200);
}

void TestFakeService::requiredBearer()
{
    FService->enableTokenEndpoint({});
    FService->addRoute("GET", "/api/organization/list", TFakeService::json("[]"));
    FService->setRequiredBearer("tok1");
    QCOMPARE(send("GET", "/api/organization/list").Status, 401);
    QCOMPARE(send("GET", "/api/organization/list", {}, {{"Authorization", "Bearer other"}}).Status, 401);
    QCOMPARE(send("GET", "/api/organization/list", {}, {{"Authorization", "Bearer tok1"}}).Status, 200);
    // The token endpoint stays open while a bearer is required, since a client has no token before
    // it asks here.
    QCOMPARE(send("POST", "/oauth/token", "grant_type=client_credentials&client_id=a&client_secret=b").Status, 200);
}

void TestFakeService::tokenEndpoint_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // grant and user are what the fake must log about the request, whether or not it grants a
    // token.
    QTest::addColumn<QString>("grant");
    QTest::addColumn<QString>("user");

    // s%26cr%2Bt decodes to s&cr+t. Left unescaped, the & would end the field and the + would read
    // as a space.
    QTest::newRow("client credentials")
        << QByteArray("grant_type=client_credentials&client_id=myclient&client_secret=s%26cr%2Bt&scope=public-api")
        << 200 << QStringLiteral("client_credentials") << QString();
    // Form decoding turns jean+dupont into "jean dupont" and the UTF-8 escapes %C3%A9t%C3%A9 into
    // "été", the values configured in tokenEndpoint.
    QTest::newRow("password grant, decoded fields")
        << QByteArray("grant_type=password&client_id=myclient&client_secret=s%26cr%2Bt&username=jean+dupont"
                      "&password=%C3%A9t%C3%A9&scope=public-api")
        << 200 << QStringLiteral("password") << QStringLiteral("jean dupont");
    QTest::newRow("password grant, wrong password")
        << QByteArray("grant_type=password&client_id=myclient&client_secret=s%26cr%2Bt&username=jean+dupont"
                      "&password=x&scope=public-api")
        << 401 << QStringLiteral("password") << QStringLiteral("jean dupont");
    // The secret sent is only the first character of the real one, so a comparison by prefix would
    // wrongly grant it.
    QTest::newRow("wrong secret") << QByteArray("grant_type=client_credentials&client_id=myclient&client_secret=s")
                                  << 401 << QStringLiteral("client_credentials") << QString();
    QTest::newRow("unknown grant") << QByteArray("grant_type=refresh_token&client_id=myclient") << 400
                                   << QStringLiteral("refresh_token") << QString();
}

void TestFakeService::tokenEndpoint()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, grant);
    QFETCH(QString, user);
    tyFakeTokenConfig lConfig;
    lConfig.ClientId = QStringLiteral("myclient");
    lConfig.ClientSecret = QStringLiteral("s&cr+t");
    lConfig.Username = QStringLiteral("jean dupont");
    lConfig.Password = QStringLiteral("été");
    // An odd lifetime that must come back as expires_in, which shows that the answer takes it from
    // the configuration.
    lConfig.ExpiresIn = 59;
    FService->enableTokenEndpoint(lConfig);

    const tyHttpResponse lResponse =
        send("POST", "/oauth/token", body, {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(lResponse.Status, status);
    // Parsed before the status is looked at, so the 400 answer has to be JSON as well; parse
    // throws on anything else.
    const nlohmann::json lAnswer = nlohmann::json::parse(lResponse.Body.toStdString());
    if (status == 200) {
        QCOMPARE(lAnswer["access_token"].get<std::string>(), std::string("fake-access-token"));
        QCOMPARE(lAnswer["expires_in"].get<int>(), 59);
        QCOMPARE(lAnswer["scope"].get<std::string>(), std::string("public-api"));
    } else if (status == 401) {
        QCOMPARE(lAnswer["errorCode"].get<int>(), 401);
        QVERIFY(lAnswer.contains("description") && lAnswer.contains("uri") && lAnswer.contains("errorMessage"));
    }
    const QList<tyFakeTokenRequest> lSeen = FService->tokenRequests();
    // Exactly one entry per row, refused or granted. The check also guards the index below, as
    // QCOMPARE leaves the function on failure.
    QCOMPARE(lSeen.size(), 1);
    QCOMPARE(lSeen[0].GrantType, grant);
    QCOMPARE(lSeen[0].Username, user);
    QCOMPARE(lSeen[0].Granted, status == 200);
    // The general request log keeps the body as sent, still escaped, while the token log above
    // holds decoded fields.
    QCOMPARE(FService->lastRequest().Body, body);
}

void TestFakeService::paging_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("lieElements"); // -1: the truth
    QTest::addColumn<bool>("omitElements");
    QTest::addColumn<int>("firstId"); // -1: empty page
    QTest::addColumn<int>("contentSize");
    QTest::addColumn<int>("totalPages");
    QTest::addColumn<int>("totalElements"); // -1: member absent
    QTest::addColumn<int>("maxPageSize");   // 0: the size asked

    // The 450 items make three pages of 200, 200 and 50.
    QTest::newRow("page request, first page")
        << QByteArray("{\"pageRequest\":{\"page\":0,\"pageSize\":200}}") << -1 << false << 0 << 200 << 3 << 450 << 0;
    // Page 2 starts at 2 * 200 = 400 and has 450 - 400 = 50 items left.
    QTest::newRow("search bean, last page")
        << QByteArray("{\"pageRequestWithSearchBean\":{\"pageRequest\":{\"page\":2,\"pageSize\":200}}}") << -1 << false
        << 400 << 50 << 3 << 450 << 0;
    QTest::newRow("bean body with id and search")
        << QByteArray("{\"pageRequestBean\":{\"page\":1,\"pageSize\":200},\"serverId\":5,\"search\":\"x\"}") << -1
        << false << 200 << 200 << 3 << 450 << 0;
    QTest::newRow("flat body") << QByteArray("{\"organizationId\":1,\"page\":0,\"pageSize\":500,\"sort\":[]}") << -1
                               << false << 0 << 450 << 1 << 450 << 0;
    // Page 5 would start at id 1000. The answer is still 200, with empty content and unchanged
    // totals.
    QTest::newRow("beyond the end") << QByteArray("{\"pageRequest\":{\"page\":5,\"pageSize\":200}}") << -1 << false
                                    << -1 << 0 << 3 << 450 << 0;
    // Only the element total lies: 300 elements would make two pages of 200, yet the page count
    // stays at the true three.
    QTest::newRow("lying total") << QByteArray("{\"pageRequest\":{\"page\":0,\"pageSize\":200}}") << 300 << false << 0
                                 << 200 << 3 << 300 << 0;
    // The cap replaces the size asked before the offset is worked out: page 1 starts at 100, not
    // 200, and 450 items make five pages.
    QTest::newRow("capped page size") << QByteArray("{\"pageRequest\":{\"page\":1,\"pageSize\":200}}") << -1
                                      << false << 100 << 100 << 5 << 450 << 100;
    QTest::newRow("total left out") << QByteArray("{\"pageRequest\":{\"page\":0,\"pageSize\":200}}") << -1 << true << 0
                                    << 200 << 3 << -1 << 0;
}

void TestFakeService::paging()
{
    QFETCH(QByteArray, body);
    QFETCH(int, lieElements);
    QFETCH(bool, omitElements);
    QFETCH(int, firstId);
    QFETCH(int, contentSize);
    QFETCH(int, totalPages);
    QFETCH(int, totalElements);
    QFETCH(int, maxPageSize);
    nlohmann::json lItems = nlohmann::json::array();
    // Each id equals its index, so the first id of a page reveals the offset it was cut from.
    for (int lId = 0; lId < 450; ++lId)
        lItems.push_back({{"id", lId}});
    tyFakePaging lPaging;
    // With -1 the field keeps its default, and the fake reports the true count.
    if (lieElements >= 0)
        lPaging.TotalElements = lieElements;
    lPaging.OmitTotalElements = omitElements;
    lPaging.MaxPageSize = maxPageSize;
    FService->addPagedRoute("POST", "/api/operators/list", lItems, lPaging);

    const tyHttpResponse lResponse = send("POST", "/api/operators/list", body);
    QCOMPARE(lResponse.Status, 200);
    const nlohmann::json lAnswer = nlohmann::json::parse(lResponse.Body.toStdString());
    QCOMPARE(static_cast<int>(lAnswer["content"].size()), contentSize);
    // An empty page has no element 0, and indexing past the end of a const json array is
    // undefined.
    if (firstId >= 0)
        QCOMPARE(lAnswer["content"][0]["id"].get<int>(), firstId);
    QCOMPARE(lAnswer["totalNumberOfPages"].get<int>(), totalPages);
    if (totalElements < 0)
        QVERIFY(!lAnswer.contains("totalNumberOfElements"));
    else
        QCOMPARE(lAnswer["totalNumberOfElements"].get<int>(), totalElements);
}

// Provides a main with a QCoreApplication, so no display is needed. The moc file must be included
// below because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
