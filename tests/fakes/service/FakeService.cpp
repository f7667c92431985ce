/*
 * Answers HTTPS requests on loopback from a table of routes and records what arrived. A request
 * first passes the pre-routing hook, which collects a body the library would not read. serve()
 * then picks a handler and logs the request under FMutex, and runs the handler with the lock
 * released. Token, paged and sequence routes are handlers in that same table. The constructor
 * binds before it starts the listening thread, and stop() wakes delayed answers before it joins
 * that thread. A second, independent server only listens and never replies.
 */
#include "FakeService.h"

#include "TestCa.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The size is passed along, so a body with NUL bytes inside keeps its full length.
QByteArray ToBytes(const std::string &pText)
{
    return QByteArray(pText.data(), static_cast<qsizetype>(pText.size()));
}
std::string ToStd(const QByteArray &pBytes)
{
    return std::string(pBytes.constData(), static_cast<size_t>(pBytes.size()));
}

// The server library reads no body for GET; the road sends JSON bodies with GET,
// so the body is taken from the TLS stream here, before routing, and handed on.
thread_local std::string tGetBody;

// The pre-routing hook and serve() both ask this function, so they agree on where a body is. True
// means it is in the library's request, false means it was read into tGetBody. The list has to
// match the methods the library reads bodies for, or a body is lost or read from the wrong place.
bool LibraryReadsBody(const std::string &pMethod)
{
    return pMethod == "POST" || pMethod == "PUT" || pMethod == "PATCH" || pMethod == "DELETE" || pMethod == "PRI";
}

struct TRoute
{
    QByteArray Method;
    QByteArray Path;
    QByteArray Query;
    // Tells "/a" (any query) from "/a?" (an empty query only); Query is empty in both.
    bool HasQuery = false;
    tyFakeHandler Handler;
};

// A route path with an "{id}" segment matches any one non-empty segment there;
// that segment (still percent-encoded) comes back in pId.
bool MatchesPattern(const QByteArray &pPattern, const QByteArray &pPath, QByteArray &pId)
{
    const QList<QByteArray> lWanted = pPattern.split('/');
    const QList<QByteArray> lGiven = pPath.split('/');
    // Both sides are cut at every '/', so a trailing slash counts: "/a/{id}" gives three parts and
    // "/a/7/" four, which is no match.
    if (lWanted.size() != lGiven.size())
        return false;
    QByteArray lId;
    for (qsizetype i = 0; i < lWanted.size(); ++i) {
        if (lWanted[i] == "{id}") {
            if (lGiven[i].isEmpty())
                return false;
            lId = lGiven[i];
        } else if (lWanted[i] != lGiven[i]) {
            return false;
        }
    }
    // pId is written on success only, so a caller trying several patterns keeps the segment of the
    // last one that matched. With more than one "{id}" in the pattern, the rightmost segment is
    // returned.
    pId = lId;
    return true;
}

// Cuts at the first '?' and leaves later ones in the query: "/a?x=1?y" gives "/a" and "x=1?y".
// Nothing is decoded, so routes and requests are compared in their percent-encoded form.
void SplitTarget(const QByteArray &pTarget, QByteArray &pPath, QByteArray &pQuery, bool &pHasQuery)
{
    const qsizetype lMark = pTarget.indexOf('?');
    pHasQuery = lMark >= 0;
    pPath = pHasQuery ? pTarget.left(lMark) : pTarget;
    pQuery = pHasQuery ? pTarget.mid(lMark + 1) : QByteArray();
}

// Searches depth first for an object whose "page" is an integer. A "page" that is itself an object
// is descended into: {"page":{"page":2,"pageSize":50}} yields the inner object. Arrays and plain
// values end the search, and so does the discarded value of a failed parse. The pointer refers
// into pValue and lives no longer than it.
const nlohmann::json *FindPageObject(const nlohmann::json &pValue)
{
    if (!pValue.is_object())
        return nullptr;
    if (pValue.contains("page") && pValue["page"].is_number_integer())
        return &pValue;
    for (const auto &lMember : pValue) {
        if (const nlohmann::json *lFound = FindPageObject(lMember))
            return lFound;
    }
    return nullptr;
}

} // namespace

QByteArray tyFakeRequest::header(const QByteArray &pName) const
{
    for (const auto &lHeader : Headers) {
        if (lHeader.first.compare(pName, Qt::CaseInsensitive) == 0)
            return lHeader.second;
    }
    // When a name occurs more than once, the first value is returned; an absent header and an
    // empty one look alike here, which hasHeader() tells apart.
    return {};
}

bool tyFakeRequest::hasHeader(const QByteArray &pName) const
{
    return std::any_of(Headers.begin(), Headers.end(),
                       [&](const auto &lHeader) { return lHeader.first.compare(pName, Qt::CaseInsensitive) == 0; });
}

// State shared between the server's threads and the test thread. FMutex guards the routes, both
// logs, the token settings, the bearer, the public paths and the fallback; FStopMutex guards
// FStopping alone, so a delayed answer never holds up the route table.
struct TFakeService::TImpl
{
    std::unique_ptr<httplib::SSLServer> FServer;
    std::thread FThread;
    // Set before the listening thread starts and not changed afterwards, so it is read without a
    // lock.
    int FPort = 0;

    mutable std::mutex FMutex;
    QList<TRoute> FRoutes;
    tyFakeRequests FLog;
    QList<tyFakeTokenRequest> FTokenLog;
    tyFakeTokenConfig FTokenConfig;
    QByteArray FBearer;
    QList<QPair<QByteArray, bool>> FPublicPaths; // path, and every path below it
    tyFakeHandler FFallback;

    std::mutex FStopMutex;
    std::condition_variable FStopCv;
    bool FStopping = false;

    void serve(const httplib::Request &pReq, httplib::Response &pRes);
    tyFakeAnswer tokenAnswer(const tyFakeRequest &pRequest);
    void addRoute(const QByteArray &pMethod, const QByteArray &pTarget, tyFakeHandler pHandler);
};

// Takes FMutex itself, and that mutex is not recursive: callers must not hold it.
void TFakeService::TImpl::addRoute(const QByteArray &pMethod, const QByteArray &pTarget, tyFakeHandler pHandler)
{
    TRoute lRoute;
    lRoute.Method = pMethod.toUpper();
    SplitTarget(pTarget, lRoute.Path, lRoute.Query, lRoute.HasQuery);
    lRoute.Handler = std::move(pHandler);
    std::lock_guard lLock(FMutex);
    // The old route is removed and the new one appended, so at most one route exists per method,
    // path and query. Registering a pattern again also moves it to the end, where it wins over
    // other patterns that match the same path.
    FRoutes.removeIf([&](const TRoute &lOld) {
        return lOld.Method == lRoute.Method && lOld.Path == lRoute.Path && lOld.HasQuery == lRoute.HasQuery &&
               lOld.Query == lRoute.Query;
    });
    FRoutes.append(std::move(lRoute));
}

void TFakeService::TImpl::serve(const httplib::Request &pReq, httplib::Response &pRes)
{
    tyFakeRequest lRequest;
    lRequest.Method = ToBytes(pReq.method);
    lRequest.Target = ToBytes(pReq.target);
    bool lHasQuery = false;
    SplitTarget(lRequest.Target, lRequest.Path, lRequest.Query, lHasQuery);
    for (const auto &[lName, lValue] : pReq.headers) {
        // The library adds the peer's and its own address as pseudo headers.
        if (lName == "REMOTE_ADDR" || lName == "REMOTE_PORT" || lName == "LOCAL_ADDR" || lName == "LOCAL_PORT")
            continue;
        lRequest.Headers.append({ToBytes(lName), ToBytes(lValue)});
    }
    // tGetBody is per thread, so this relies on the hook having run on the same thread for this
    // very request.
    lRequest.Body = LibraryReadsBody(pReq.method) ? ToBytes(pReq.body) : ToBytes(tGetBody);
    lRequest.RemotePort = pReq.remote_port;

    tyFakeHandler lHandler;
    QByteArray lBearer;
    {
        // The route pointers below refer into FRoutes and are valid only under this lock. The
        // handler is therefore copied out and called later without it, which lets a handler add
        // routes or read the log without a deadlock.
        std::lock_guard lLock(FMutex);
        lBearer = FBearer;
        const TRoute *lPathRoute = nullptr;
        const TRoute *lQueryRoute = nullptr;
        const TRoute *lPatternRoute = nullptr;
        QByteArray lPatternId;
        // The loop runs to the end, since a better match may come later: with "/a/{id}", "/a/b"
        // and "/a/b?x=1" registered, a request for "/a/b?x=1" takes the third, "/a/b?x=2" the
        // second and "/a/c" the first.
        for (const TRoute &lRoute : FRoutes) {
            if (lRoute.Method != lRequest.Method)
                continue;
            if (lRoute.Path != lRequest.Path) {
                if (lRoute.Path.contains("{id}") && MatchesPattern(lRoute.Path, lRequest.Path, lPatternId))
                    lPatternRoute = &lRoute;
                continue;
            }
            if (!lRoute.HasQuery)
                lPathRoute = &lRoute;
            else if (lHasQuery && lRoute.Query == lRequest.Query)
                lQueryRoute = &lRoute;
        }
        if (lQueryRoute)
            lHandler = lQueryRoute->Handler;
        else if (lPathRoute)
            lHandler = lPathRoute->Handler;
        else if (lPatternRoute) {
            lHandler = lPatternRoute->Handler;
            lRequest.PathId = lPatternId; // the last pattern that matched, as lPatternRoute
        } else
            lHandler = FFallback;
        // Only the local copy of the bearer is cleared, which switches the check off for this
        // request alone. The below form is a plain prefix test on the path.
        for (const auto &[lPublic, lBelow] : FPublicPaths)
            if (lRequest.Path == lPublic || (lBelow && lRequest.Path.startsWith(lPublic)))
                lBearer.clear();
        // Logged after PathId is set and before the token check, so requests answered 401, 404 or
        // 500 are in the log too.
        FLog.append(lRequest);
    }

    tyFakeAnswer lAnswer;
    // The token is checked before the route, so an unknown path without a token gives 401, not
    // 404. The token endpoint is exempt because a client has no token yet when it calls it.
    if (!lBearer.isEmpty() && lRequest.Path != "/oauth/token" &&
        lRequest.header("Authorization") != "Bearer " + lBearer) {
        lAnswer = TFakeService::error(401, QStringLiteral("Unauthorized"));
    } else if (!lHandler) {
        lAnswer =
            TFakeService::error(404, QStringLiteral("No route for %1 %2")
                                         .arg(QString::fromUtf8(lRequest.Method), QString::fromUtf8(lRequest.Target)));
    } else {
        // An exception from a handler becomes a 500 whose "errorMessage" is the exception's text,
        // so a failing handler is visible to the client.
        try {
            lAnswer = lHandler(lRequest);
        } catch (const std::exception &lError) {
            lAnswer = TFakeService::error(500, QString::fromUtf8(lError.what()));
        }
    }

    if (lAnswer.DelayMs > 0) {
        std::unique_lock lLock(FStopMutex);
        // Waits for the delay or for stop(), whichever comes first. The predicate also covers a
        // stop that happened before the wait began, and then there is no wait at all.
        FStopCv.wait_for(lLock, std::chrono::milliseconds(lAnswer.DelayMs), [this] { return FStopping; });
    }
    pRes.status = lAnswer.Status;
    for (const auto &lHeader : lAnswer.Headers)
        pRes.set_header(ToStd(lHeader.first), ToStd(lHeader.second));
    pRes.set_content(ToStd(lAnswer.Body), lAnswer.ContentType.constData());
}

// Parses the form, judges the grant against a copy of the settings and logs the outcome, granted
// or not. It runs as a route handler, outside serve()'s lock, and so may take FMutex itself.
tyFakeAnswer TFakeService::TImpl::tokenAnswer(const tyFakeRequest &pRequest)
{
    tyFakeTokenRequest lToken;
    lToken.Fields = TFakeService::parseForm(pRequest.Body);
    // If a field is repeated, the last value counts; Fields keeps all of them.
    for (const auto &[lName, lValue] : lToken.Fields) {
        if (lName == QLatin1String("grant_type"))
            lToken.GrantType = lValue;
        else if (lName == QLatin1String("client_id"))
            lToken.ClientId = lValue;
        else if (lName == QLatin1String("client_secret"))
            lToken.ClientSecret = lValue;
        else if (lName == QLatin1String("username"))
            lToken.Username = lValue;
        else if (lName == QLatin1String("password"))
            lToken.Password = lValue;
        else if (lName == QLatin1String("scope"))
            lToken.Scope = lValue;
    }

    tyFakeTokenConfig lConfig;
    {
        std::lock_guard lLock(FMutex);
        lConfig = FTokenConfig;
    }
    // An expected value must match exactly. An empty one is a length test: with MinLength 3, "ab"
    // is refused and "abc" accepted; with 0 even a missing field passes.
    const auto lFits = [&](const QString &pExpected, const QString &pValue) {
        return pExpected.isEmpty() ? pValue.size() >= lConfig.MinLength : pValue == pExpected;
    };
    const bool lClientOk = lFits(lConfig.ClientId, lToken.ClientId) && lFits(lConfig.ClientSecret, lToken.ClientSecret);
    tyFakeAnswer lAnswer;
    if (lToken.GrantType == QLatin1String("password")) {
        lToken.Granted = lConfig.PasswordGrant && lClientOk && lFits(lConfig.Username, lToken.Username) &&
                         lFits(lConfig.Password, lToken.Password);
    } else if (lToken.GrantType == QLatin1String("client_credentials")) {
        lToken.Granted = lConfig.ClientCredentialsGrant && lClientOk;
    } else {
        lAnswer = TFakeService::error(400, QStringLiteral("Unsupported grant type"));
    }
    if (lToken.Granted) {
        nlohmann::ordered_json lBody;
        lBody["access_token"] = ToStd(lConfig.AccessToken);
        lBody["token_type"] = "bearer";
        lBody["refresh_token"] = ToStd(lConfig.RefreshToken);
        lBody["expires_in"] = lConfig.ExpiresIn;
        lBody["scope"] = ToStd(lConfig.Scope);
        lAnswer = TFakeService::jsonValue(lBody);
    } else if (lAnswer.Status == 200) {
        nlohmann::ordered_json lBody;
        lBody["errorCode"] = 401;
        lBody["description"] = "Bad credentials";
        lBody["uri"] = "/oauth/token";
        lBody["errorMessage"] = "Bad credentials";
        lBody["stacktrace"] = "";
        lAnswer = TFakeService::jsonValue(lBody, 401);
    }
    std::lock_guard lLock(FMutex);
    FTokenLog.append(lToken);
    return lAnswer;
}

TFakeService::TFakeService(const TTestCa *pCa, int pPort, bool pKeepAlive) : FImpl(std::make_unique<TImpl>())
{
    // Without a CA argument the shared one supplies the certificate and key files.
    const TTestCa &lCa = pCa ? *pCa : TTestCa::shared();
    const QByteArray lCert = lCa.certFile().toLocal8Bit();
    const QByteArray lKey = lCa.keyFile().toLocal8Bit();
    FImpl->FServer = std::make_unique<httplib::SSLServer>(lCert.constData(), lKey.constData());
    httplib::SSLServer &lServer = *FImpl->FServer;
    if (!lServer.is_valid())
        throw std::runtime_error("fake service: cannot load the server certificate");

    // Short keep-alive, so that stopping never waits long on an idle client connection.
    lServer.set_keep_alive_timeout(1);
    // One request per connection makes the server close it after the answer.
    if (!pKeepAlive)
        lServer.set_keep_alive_max_count(1);
    lServer.set_pre_routing_handler([](const httplib::Request &pReq, httplib::Response &) {
        // A thread serves many requests, so a body left from an earlier one would otherwise be
        // reported for this one.
        tGetBody.clear();
        if (!LibraryReadsBody(pReq.method) && pReq.ssl && pReq.has_header("Content-Length")) {
            const size_t lLength = std::stoull(pReq.get_header_value("Content-Length"));
            SSL *lSsl = const_cast<SSL *>(pReq.ssl);
            char lBuffer[4096];
            while (tGetBody.size() < lLength) {
                // Never asks for more than the rest of this body, so bytes of a following request
                // on the same connection stay unread. A body of 10000 bytes takes at least three
                // reads: up to 4096, 4096 and 1808.
                const int lWanted = static_cast<int>(std::min(sizeof lBuffer, lLength - tGetBody.size()));
                const int lRead = SSL_read(lSsl, lBuffer, lWanted);
                // On a closed connection, an error or a time-out the loop ends, and the request
                // goes on with the part of the body that arrived.
                if (lRead <= 0)
                    break;
                tGetBody.append(lBuffer, static_cast<size_t>(lRead));
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every registered method ends in serve(), since the choice of route is made there and not by
    // the library. Capturing this is sound because the class cannot be copied and stop() joins the
    // thread before the object goes.
    const auto lHandler = [this](const httplib::Request &pReq, httplib::Response &pRes) { FImpl->serve(pReq, pRes); };
    lServer.Get(".*", lHandler);
    lServer.Post(".*", lHandler);
    lServer.Put(".*", lHandler);
    lServer.Patch(".*", lHandler);
    lServer.Delete(".*", lHandler);
    lServer.Options(".*", lHandler);

    if (pPort > 0)
        FImpl->FPort = lServer.bind_to_port("127.0.0.1", pPort) ? pPort : -1;
    else
        FImpl->FPort = lServer.bind_to_any_port("127.0.0.1");
    // Both ways of binding report failure as a port that is not positive. The thread does not
    // exist yet, so throwing here leaves nothing to join.
    if (FImpl->FPort <= 0)
        throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
    FImpl->FThread = std::thread([&lServer] { lServer.listen_after_bind(); });
    // The socket listens already; wait for the accept loop so that stop() always finds it running.
    for (int lTry = 0; lTry < 5000 && !lServer.is_running(); ++lTry)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TFakeService::~TFakeService()
{
    stop();
}

// May be called repeatedly: after the first call the thread is no longer joinable and the rest is
// skipped.
void TFakeService::stop()
{
    {
        // The flag is set under the mutex the waiting answers use, so none can miss the
        // notification between testing the flag and falling asleep. Waking them first keeps the
        // join from lasting as long as their delays.
        std::lock_guard lLock(FImpl->FStopMutex);
        FImpl->FStopping = true;
    }
    FImpl->FStopCv.notify_all();
    if (FImpl->FThread.joinable()) {
        FImpl->FServer->stop();
        FImpl->FThread.join();
    }
}

int TFakeService::port() const
{
    return FImpl->FPort;
}

QString TFakeService::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(FImpl->FPort);
}

void TFakeService::addRoute(const QByteArray &pMethod, const QByteArray &pTarget, const tyFakeAnswer &pAnswer)
{
    FImpl->addRoute(pMethod, pTarget, [pAnswer](const tyFakeRequest &) { return pAnswer; });
}

void TFakeService::addRoute(const QByteArray &pMethod, const QByteArray &pTarget, tyFakeHandler pHandler)
{
    FImpl->addRoute(pMethod, pTarget, std::move(pHandler));
}

void TFakeService::addRouteSequence(const QByteArray &pMethod, const QByteArray &pTarget,
                                    const QList<tyFakeAnswer> &pAnswers)
{
    // The counter is shared because serve() copies the handler for each request; a counter held by
    // value would start anew in every copy. It is atomic since requests may run in parallel.
    auto lNext = std::make_shared<std::atomic<int>>(0);
    FImpl->addRoute(pMethod, pTarget, [pAnswers, lNext](const tyFakeRequest &) {
        if (pAnswers.isEmpty())
            return TFakeService::error(404, QStringLiteral("No answer"));
        // The index stops at the last answer: three answers are given as 0, 1, 2, 2, 2 and so on.
        const int lIndex = std::min<int>(lNext->fetch_add(1), static_cast<int>(pAnswers.size()) - 1);
        return pAnswers.at(lIndex);
    });
}

void TFakeService::addPagedRoute(const QByteArray &pMethod, const QByteArray &pTarget,
                                 const nlohmann::ordered_json &pItems, const tyFakePaging &pPaging)
{
    // Items and paging are copied when the route is added, so later changes to the caller's
    // objects do not show in the answers.
    FImpl->addRoute(pMethod, pTarget, [pItems, pPaging](const tyFakeRequest &pRequest) {
        return TFakeService::jsonValue(pageAnswer(pItems, pRequest.Body, pPaging));
    });
}

void TFakeService::removeRoute(const QByteArray &pMethod, const QByteArray &pTarget)
{
    QByteArray lPath, lQuery;
    bool lHasQuery = false;
    SplitTarget(pTarget, lPath, lQuery, lHasQuery);
    const QByteArray lMethod = pMethod.toUpper();
    std::lock_guard lLock(FImpl->FMutex);
    // Compares the same four values as adding does, so removing "/a" leaves "/a?x=1" in place.
    FImpl->FRoutes.removeIf([&](const TRoute &lRoute) {
        return lRoute.Method == lMethod && lRoute.Path == lPath && lRoute.HasQuery == lHasQuery &&
               lRoute.Query == lQuery;
    });
}

void TFakeService::clearRoutes()
{
    std::lock_guard lLock(FImpl->FMutex);
    // The token endpoint is a route as well and goes with the others; the fallback, the bearer and
    // the public paths stay.
    FImpl->FRoutes.clear();
}

void TFakeService::enableTokenEndpoint(const tyFakeTokenConfig &pConfig)
{
    {
        // The lock is released before addRoute(), which takes the same mutex. The settings go in
        // first, so the route never answers from older ones.
        std::lock_guard lLock(FImpl->FMutex);
        FImpl->FTokenConfig = pConfig;
    }
    FImpl->addRoute("POST", "/oauth/token",
                    [this](const tyFakeRequest &pRequest) { return FImpl->tokenAnswer(pRequest); });
}

tyFakeTokenConfig TFakeService::tokenConfig() const
{
    std::lock_guard lLock(FImpl->FMutex);
    return FImpl->FTokenConfig;
}

QList<tyFakeTokenRequest> TFakeService::tokenRequests() const
{
    std::lock_guard lLock(FImpl->FMutex);
    return FImpl->FTokenLog;
}

void TFakeService::setRequiredBearer(const QByteArray &pToken)
{
    std::lock_guard lLock(FImpl->FMutex);
    FImpl->FBearer = pToken;
}

void TFakeService::addPublicPath(const QByteArray &pPath, bool pBelow)
{
    std::lock_guard lLock(FImpl->FMutex);
    FImpl->FPublicPaths.append({pPath, pBelow});
}

void TFakeService::setFallbackHandler(tyFakeHandler pHandler)
{
    std::lock_guard lLock(FImpl->FMutex);
    FImpl->FFallback = std::move(pHandler);
}

tyFakeRequests TFakeService::requests() const
{
    // Returns a copy, which later requests do not change.
    std::lock_guard lLock(FImpl->FMutex);
    return FImpl->FLog;
}

tyFakeRequests TFakeService::requestsTo(const QByteArray &pPath) const
{
    tyFakeRequests lResult;
    std::lock_guard lLock(FImpl->FMutex);
    for (const tyFakeRequest &lRequest : FImpl->FLog) {
        if (lRequest.Path == pPath)
            lResult.append(lRequest);
    }
    return lResult;
}

tyFakeRequest TFakeService::lastRequest() const
{
    std::lock_guard lLock(FImpl->FMutex);
    return FImpl->FLog.isEmpty() ? tyFakeRequest() : FImpl->FLog.last();
}

int TFakeService::requestCount() const
{
    std::lock_guard lLock(FImpl->FMutex);
    return static_cast<int>(FImpl->FLog.size());
}

void TFakeService::clearRequests()
{
    std::lock_guard lLock(FImpl->FMutex);
    FImpl->FLog.clear();
    FImpl->FTokenLog.clear();
}

tyFakeAnswer TFakeService::json(const QByteArray &pBody, int pStatus)
{
    tyFakeAnswer lAnswer;
    lAnswer.Status = pStatus;
    lAnswer.Body = pBody;
    return lAnswer;
}

tyFakeAnswer TFakeService::jsonValue(const nlohmann::ordered_json &pBody, int pStatus)
{
    // The ordered type writes members in the order they were set. dump() throws on text that is
    // not valid UTF-8; within a route handler serve() turns that into a 500.
    return json(QByteArray::fromStdString(pBody.dump()), pStatus);
}

tyFakeAnswer TFakeService::raw(const QByteArray &pBody, int pStatus, const QByteArray &pContentType)
{
    tyFakeAnswer lAnswer;
    lAnswer.Status = pStatus;
    lAnswer.Body = pBody;
    lAnswer.ContentType = pContentType;
    return lAnswer;
}

tyFakeAnswer TFakeService::error(int pStatus, const QString &pMessage, const QString &pStacktrace)
{
    nlohmann::ordered_json lBody;
    lBody["errorMessage"] = pMessage.toStdString();
    lBody["stacktrace"] = pStacktrace.toStdString();
    return jsonValue(lBody, pStatus);
}

QList<QPair<QString, QString>> TFakeService::parseForm(const QByteArray &pBody)
{
    QList<QPair<QString, QString>> lFields;
    // split() gives one empty part for an empty body, which would come out as one nameless field.
    if (pBody.isEmpty())
        return lFields;
    for (const QByteArray &lPair : pBody.split('&')) {
        const qsizetype lEqual = lPair.indexOf('=');
        const auto lDecode = [](QByteArray pPart) {
            // '+' becomes a space before the percent decoding, so an encoded plus survives:
            // "a+b%2Bc" gives "a b+c". The other order would turn both into spaces.
            return QString::fromUtf8(QByteArray::fromPercentEncoding(pPart.replace('+', ' ')));
        };
        if (lEqual < 0)
            lFields.append({lDecode(lPair), QString()});
        else
            lFields.append({lDecode(lPair.left(lEqual)), lDecode(lPair.mid(lEqual + 1))});
    }
    return lFields;
}

std::optional<std::pair<int, int>> TFakeService::pageOf(const QByteArray &pRequestBody)
{
    // Parsing without exceptions: an empty or malformed body yields a discarded value, in which no
    // page is found.
    const nlohmann::json lBody = nlohmann::json::parse(ToStd(pRequestBody), nullptr, false);
    const nlohmann::json *lPage = FindPageObject(lBody);
    if (!lPage)
        return std::nullopt;
    // -1 stands for a missing or non-integer size, and pageAnswer() then keeps its default.
    const int lSize =
        lPage->contains("pageSize") && (*lPage)["pageSize"].is_number_integer() ? (*lPage)["pageSize"].get<int>() : -1;
    return std::make_pair((*lPage)["page"].get<int>(), lSize);
}

// Pages count from 0. Five items with page 1 and size 2 give items 2 and 3 and a total of three
// pages. A page past the end has empty content but the same totals; items that are not an array
// count as none.
nlohmann::ordered_json TFakeService::pageAnswer(const nlohmann::ordered_json &pItems, const QByteArray &pRequestBody,
                                                const tyFakePaging &pPaging)
{
    const int lCount = pItems.is_array() ? static_cast<int>(pItems.size()) : 0;
    int lPage = 0;
    int lSize = pPaging.DefaultPageSize;
    if (const auto lAsked = pageOf(pRequestBody)) {
        lPage = std::max(0, lAsked->first);
        if (lAsked->second > 0)
            lSize = lAsked->second;
    }
    // The cap applies before the slice is computed, so it moves the start as well: page 2 with 500
    // asked and a cap of 100 starts at item 200.
    if (pPaging.MaxPageSize > 0)
        lSize = std::min(lSize, pPaging.MaxPageSize);
    // Keeps the division below from dividing by zero if the default size is 0.
    lSize = std::max(1, lSize);
    nlohmann::ordered_json lAnswer;
    lAnswer["content"] = nlohmann::ordered_json::array();
    // Computed in 64 bits, as a large page times the size can exceed an int.
    const qint64 lFirst = static_cast<qint64>(lPage) * lSize;
    for (qint64 lIndex = lFirst; lIndex < lCount && lIndex < lFirst + lSize; ++lIndex)
        lAnswer["content"].push_back(pItems[static_cast<size_t>(lIndex)]);
    if (!pPaging.OmitTotalPages)
        lAnswer["totalNumberOfPages"] = pPaging.TotalPages.value_or((lCount + lSize - 1) / lSize);
    if (!pPaging.OmitTotalElements)
        lAnswer["totalNumberOfElements"] = pPaging.TotalElements.value_or(lCount);
    return lAnswer;
}

// Listens but never calls accept(): the kernel completes connections into the backlog, so a client
// connects and then waits for bytes that never come.
TSilentServer::TSilentServer()
{
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        throw std::runtime_error("silent server: socket");
    sockaddr_in lAddress{};
    lAddress.sin_family = AF_INET;
    lAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname() below reads back which.
    lAddress.sin_port = 0;
    socklen_t lLength = sizeof lAddress;
    if (::bind(FSocket, reinterpret_cast<sockaddr *>(&lAddress), sizeof lAddress) != 0 || ::listen(FSocket, 16) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&lAddress), &lLength) != 0) {
        ::close(FSocket);
        throw std::runtime_error("silent server: cannot listen");
    }
    FPort = ntohs(lAddress.sin_port);
}

TSilentServer::~TSilentServer()
{
    if (FSocket >= 0)
        ::close(FSocket);
}
