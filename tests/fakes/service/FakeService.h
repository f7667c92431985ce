#pragma once
// A fake of the ITSM REST service: HTTPS on 127.0.0.1 with the certificate of a
// test CA, a route table, canned answers, a request log, the token endpoint and
// a paging helper. The server runs on its own threads from construction to
// destruction; every member may be called from the test thread at any time.
//
//   TFakeService lSvc;                                  // shared test CA, trusted via SSL_CERT_FILE
//   lSvc.addRoute("GET", "/api/organization/list", TFakeService::json("[{\"id\":1}]"));
//   lSvc.addPagedRoute("POST", "/api/operators/list", lOperators);
//   lSvc.enableTokenEndpoint({});
//   ... call lSvc.baseUrl() + path ...
//   QCOMPARE(lSvc.requests().last().Body, QByteArray("[0,1]"));
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class TTestCa;

using tyFakeHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the fake.
struct tyFakeRequest
{
    QByteArray Method;                                // "GET", "POST", ...
    QByteArray Target;                                // path and query exactly as sent (still percent-encoded)
    QByteArray Path;                                  // Target up to '?'
    QByteArray Query;                                 // Target after '?', empty when none
    QByteArray PathId;                                // the segment a route's "{id}" matched (still encoded)
    tyFakeHeaders Headers;                            // sorted by name, as the server library keeps them
    QByteArray Body;                                  // also the body of a GET
    int RemotePort = 0;                               // the client's port: equal ports, same connection
    QByteArray header(const QByteArray &pName) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &pName) const;
};
using tyFakeRequests = QList<tyFakeRequest>;

// One answer of the fake.
struct tyFakeAnswer
{
    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = "application/json";
    tyFakeHeaders Headers; // further headers
    int DelayMs = 0;       // wait before answering (ends early when the fake stops)
};

using tyFakeHandler = std::function<tyFakeAnswer(const tyFakeRequest &)>;

// The token endpoint's behaviour. A grant succeeds when its credentials fit;
// an empty expected value accepts any value of at least MinLength characters.
struct tyFakeTokenConfig
{
    QString ClientId;                   // expected client id; empty = any
    QString ClientSecret;               // expected client secret; empty = any
    QString Username;                   // expected user for the password grant; empty = any
    QString Password;                   // expected password for the password grant; empty = any
    int MinLength = 0;                  // minimal length of an "any" value
    bool PasswordGrant = true;          // false: the password grant is always refused (401)
    bool ClientCredentialsGrant = true; // false: that grant is always refused (401)
    QByteArray AccessToken = "fake-access-token";
    QByteArray RefreshToken = "fake-refresh-token";
    QByteArray Scope = "public-api";
    int ExpiresIn = 3599;
};

// A token request as the endpoint parsed it (form body, decoded).
struct tyFakeTokenRequest
{
    QString GrantType, ClientId, ClientSecret, Username, Password, Scope;
    QList<QPair<QString, QString>> Fields; // every field, in body order
    bool Granted = false;
};

// How a paged route answers: a slice of the items per the page body, and the
// totals, true ones unless told otherwise.
struct tyFakePaging
{
    std::optional<int> TotalPages;    // lie: this instead of the true page count
    std::optional<int> TotalElements; // lie: this instead of the item count
    bool OmitTotalPages = false;      // leave "totalNumberOfPages" out
    bool OmitTotalElements = false;   // leave "totalNumberOfElements" out
    int DefaultPageSize = 200;        // when the body gives none
    int MaxPageSize = 0;              // above 0: pages hold at most this many, whatever was asked
};

class TFakeService
{
public:
    // Listens on 127.0.0.1 with a server certificate of pCa; pPort 0 takes a free
    // port. Without a CA, the process-wide test CA (trusted via SSL_CERT_FILE).
    // Raises std::runtime_error when it cannot listen.
    // Without pKeepAlive every answer closes its connection ("Connection: close"),
    // so that stopping never waits on a client's idle connection; with it an idle
    // connection is kept 1 s and stopping may wait that long.
    explicit TFakeService(const TTestCa *pCa = nullptr, int pPort = 0, bool pKeepAlive = false);
    ~TFakeService();
    TFakeService(const TFakeService &) = delete;
    TFakeService &operator=(const TFakeService &) = delete;

    int port() const;
    QString baseUrl() const; // "https://127.0.0.1:<port>"
    void stop();             // also done by the destructor

    // Routes. pTarget is a path, optionally with "?query": with a query the route
    // matches that raw query only, without one any query. A query route wins over
    // a path route; a later route with the same method and target replaces the
    // earlier. A path segment "{id}" matches any one segment (tyFakeRequest::PathId);
    // an exact path wins over such a pattern. Unmatched requests get 404 with a JSON
    // "errorMessage".
    void addRoute(const QByteArray &pMethod, const QByteArray &pTarget, const tyFakeAnswer &pAnswer);
    void addRoute(const QByteArray &pMethod, const QByteArray &pTarget, tyFakeHandler pHandler);
    // The answers in turn, the last one repeated.
    void addRouteSequence(const QByteArray &pMethod, const QByteArray &pTarget, const QList<tyFakeAnswer> &pAnswers);
    // Slices pItems (a JSON array) by the "page" and "pageSize" of the request body
    // (any of the four page body forms) into {"content":[...],"totalNumberOfPages":P,
    // "totalNumberOfElements":E}.
    void addPagedRoute(const QByteArray &pMethod, const QByteArray &pTarget, const nlohmann::ordered_json &pItems,
                       const tyFakePaging &pPaging = {});
    void removeRoute(const QByteArray &pMethod, const QByteArray &pTarget);
    void clearRoutes();

    // POST /oauth/token answering both grants per pConfig.
    // Success: 200 {"access_token","token_type":"bearer","refresh_token","expires_in","scope"};
    // refusal: 401 {"errorCode":401,"description","uri","errorMessage","stacktrace"}.
    void enableTokenEndpoint(const tyFakeTokenConfig &pConfig);
    tyFakeTokenConfig tokenConfig() const;
    QList<tyFakeTokenRequest> tokenRequests() const;
    // When not empty, every route but the token endpoint answers 401 unless the
    // request carries "Authorization: Bearer <pToken>".
    void setRequiredBearer(const QByteArray &pToken);
    // Paths a browser reaches without a token: pPath exactly, or with pBelow
    // every path that starts with it.
    void addPublicPath(const QByteArray &pPath, bool pBelow = false);
    // Answers the requests no route takes (404 without one).
    void setFallbackHandler(tyFakeHandler pHandler);

    // Request log: every request, in arrival order.
    tyFakeRequests requests() const;
    tyFakeRequests requestsTo(const QByteArray &pPath) const; // same path, any query
    tyFakeRequest lastRequest() const;                        // empty when none
    int requestCount() const;
    void clearRequests(); // also clears the token requests

    // Helpers for answers and bodies.
    static tyFakeAnswer json(const QByteArray &pBody, int pStatus = 200);
    static tyFakeAnswer jsonValue(const nlohmann::ordered_json &pBody, int pStatus = 200);
    static tyFakeAnswer raw(const QByteArray &pBody, int pStatus, const QByteArray &pContentType = "text/plain");
    // The service's error form: {"errorMessage":...,"stacktrace":...}.
    static tyFakeAnswer error(int pStatus, const QString &pMessage, const QString &pStacktrace = QString());
    static QList<QPair<QString, QString>> parseForm(const QByteArray &pBody);
    // The page answer of addPagedRoute for one request body.
    static nlohmann::ordered_json pageAnswer(const nlohmann::ordered_json &pItems, const QByteArray &pRequestBody,
                                             const tyFakePaging &pPaging = {});
    // "page" and "pageSize" found in a page body of any form; nullopt when none.
    static std::optional<std::pair<int, int>> pageOf(const QByteArray &pRequestBody);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A TCP port on 127.0.0.1 that accepts connections and never answers: for time-outs.
class TSilentServer
{
public:
    TSilentServer();
    ~TSilentServer();
    TSilentServer(const TSilentServer &) = delete;
    TSilentServer &operator=(const TSilentServer &) = delete;
    int port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};
