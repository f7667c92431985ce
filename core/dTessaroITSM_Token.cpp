// Access token: the two grants of the token endpoint.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"
#include "core/uTools.h"
#include "platform/HttpTransport.h"

namespace {

// Kept as constants because enter and exit must trace the same text. Both GetToken overloads share
// one name, so a trace does not show which of them ran.
const QString cTryGetToken = QStringLiteral("TTessaroITSM.TryGetToken");
const QString cGetToken = QStringLiteral("TTessaroITSM.GetToken");

// One grant: a fresh HTTP client, the form body, exactly one header of ours.
// Transport failures raise; a refused grant is traced and leaves Success False.
void RequestGrant(const QString &pUrl, const QByteArray &pBody, tyToken &pToken)
{
    THttpTransport http;
    tyHttpRequest request;
    request.Method = QByteArrayLiteral("POST");
    request.Url = pUrl;
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    request.Body = pBody;
    // Taken before the request, so the time the answer needs counts against the lifetime and the
    // token expires here slightly early, not late.
    pToken.ValidFrom = NowDayCount();
    const tyHttpResponse response = http.Execute(request);
    TJson value;
    if (response.Status == 200) {
        // A 200 answer that cannot be parsed returns quietly with Success still False, whereas
        // valid JSON that is not an object raises.
        if (!ParseJsonText(response.Body, value))
            return;
        if (!value.is_object())
            RaiseNotAnObject();
        ParseJSON(value, "access_token", pToken.access_token);
        ParseJSON(value, "expires_in", pToken.expires_in);
        ParseJSON(value, "refresh_token", pToken.refresh_token);
        ParseJSON(value, "scope", pToken.scope);
        // Whole minutes only: a lifetime under a minute gives an unusable token.
        const int minutes = pToken.expires_in / 60;
        // The day count is in days, and a day has 1440 minutes. A lifetime of 3599 seconds gives
        // 59 minutes, about 0.041 day; 59 seconds give 0, so ValidTo equals ValidFrom and the test
        // below fails.
        pToken.ValidTo = pToken.ValidFrom + double(minutes) / 1440.0;
        pToken.Success = !pToken.access_token.isEmpty() && pToken.ValidTo > NowDayCount();
        return;
    }
    // A refusal whose body is not a JSON object leaves no error details. The message and stack
    // trace go to the trace only; description, code and uri stay in the token.
    if (ParseJsonText(response.Body, value) && value.is_object()) {
        ParseJSON(value, "description", pToken.ErrorDescription);
        ParseJSON(value, "errorCode", pToken.ErrorCode);
        ParseJSON(value, "uri", pToken.ErrorUri);
        QString message;
        QString stacktrace;
        ParseJSON(value, "errorMessage", message);
        ParseJSON(value, "stacktrace", stacktrace);
        SendDebugError(QStringLiteral("errorMessage: ") + message);
        SendDebug(QStringLiteral("stacktrace: ") + stacktrace);
    }
}

} // namespace

// Tries the password grant when both user name and password are given, then falls back to client
// credentials. Both write to the same token, so error details of a refused first grant remain
// after a successful second one: test Success, not the error members. A transport failure in the
// first raises and skips the second.
tyToken TTessaroITSM::TryGetToken(const QString &pUrl, const QString &pClientId, const QString &pClientSecret,
                                  const QString &pUserName, const QString &pPassword)
{
    SendMethodEnter(cTryGetToken);
    tyToken token;
    token.Success = false;
    const QByteArray scope = QByteArrayLiteral("&scope=") + FormValue(QStringLiteral("public-api"));
    if (!pUserName.isEmpty() && !pPassword.isEmpty()) {
        const QByteArray body = QByteArrayLiteral("grant_type=password&client_id=") + FormValue(pClientId) +
                                QByteArrayLiteral("&client_secret=") + FormValue(pClientSecret) +
                                QByteArrayLiteral("&username=") + FormValue(pUserName) +
                                QByteArrayLiteral("&password=") + FormValue(pPassword) + scope;
        RequestGrant(pUrl, body, token);
    }
    if (!token.Success) {
        const QByteArray body = QByteArrayLiteral("grant_type=client_credentials&client_id=") + FormValue(pClientId) +
                                QByteArrayLiteral("&client_secret=") + FormValue(pClientSecret) + scope;
        RequestGrant(pUrl, body, token);
    }
    SendMethodExit(cTryGetToken);
    return token;
}

tyToken TTessaroITSM::GetToken()
{
    // Without API access the caller gets a default token, with no request and no trace.
    if (!FApiAccessOk)
        return tyToken();
    SendMethodEnter(cGetToken);
    const tyToken token = TryGetToken(BaseURL() + QStringLiteral("/oauth/token"), FInstance.ClientID,
                                      FInstance.ClientSecret, FInstance.Username, FInstance.Password);
    SendMethodExit(cGetToken);
    return token;
}

// Works from the given instance alone: neither FInstance nor the API access flag is consulted.
tyToken TTessaroITSM::GetToken(const tyTessaroItsmInstance &pInst)
{
    SendMethodEnter(cGetToken);
    const tyToken token = TryGetToken(GetTessaroItsmUrl(pInst) + QStringLiteral("/oauth/token"), pInst.ClientID,
                                      pInst.ClientSecret, pInst.Username, pInst.Password);
    SendMethodExit(cGetToken);
    return token;
}
