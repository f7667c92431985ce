// The REST road every service call follows.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"
#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"

#include <QDate>
#include <new>

namespace {

// Carries a service call from its description to its result. Rest_Road tests access, writes the
// traces, lets Rest_Send add the token and send, then checks the shape of the answer and passes
// the JSON to the call's reader. FRESTStatus and FRESTContent hold the latest answer and are
// overwritten by the next request, so a caller must read them before that. FLastOutcome keeps the
// first failure of a call, and FRestCaught tells whether the latest request ended in a caught
// exception. The last function turns service timestamps into day counts.
const QString cStatusTrace = QStringLiteral("RESTResponse.StatusCode");

QString StatusMessage(int pStatus)
{
    return QStringLiteral("Le service a répondu avec le statut HTTP %1.").arg(pStatus);
}

} // namespace

// Starts the request afresh by clearing body and headers, so it has to run before anything else is
// put in them.
void TTessaroITSM::AssignToken(tyHttpRequest &pRequest) const
{
    pRequest.Body.clear();
    pRequest.Headers.clear();
    pRequest.Headers.append(
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + FTessaroItsmToken.access_token.toUtf8()});
    pRequest.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
}

// Traces the error texts found in FRESTContent. Content that is not JSON gives two empty traces,
// while JSON other than an object goes to RaiseNotAnObject before a member is looked up.
void TTessaroITSM::ManageRESTResponseStatusCodeNot200()
{
    QString message;
    QString stacktrace;
    TJson value;
    if (ParseJsonText(FRESTContent, value)) {
        if (!value.is_object())
            RaiseNotAnObject();
        ParseJSON(value, "errorMessage", message);
        ParseJSON(value, "stacktrace", stacktrace);
    }
    SendDebugError(QStringLiteral("errorMessage: ") + message);
    SendDebug(QStringLiteral("stacktrace: ") + stacktrace);
}

void TTessaroITSM::Rest_SetOutcome(tyRestOutcome pOutcome)
{
    // The first failure of a call, over all its pages, is the one reported; a
    // first page has reset the outcome before it started.
    if (FLastOutcome == tyRestOutcome::Ok)
        FLastOutcome = pOutcome;
}

void TTessaroITSM::Rest_RenewExpiredToken()
{
    // ValidTo is on the same day-count scale as NowDayCount, and reaching it already counts as
    // expired. A token without Success is not renewed here.
    if (FTokenRenewTried || !FTessaroItsmToken.Success || NowDayCount() < FTessaroItsmToken.ValidTo)
        return;
    // One attempt per token: when the service refuses, the calls fail with its
    // status instead of asking for a token before every request.
    FTokenRenewTried = true;
    SendDebugWarning(QStringLiteral("Jeton expiré : renouvellement."));
    // The flag is already set, so a GetToken that throws also uses up the attempt; on a refusal
    // the old token stays in place.
    const tyToken token = GetToken();
    if (!token.Success)
        return;
    FTessaroItsmToken = token;
    FTokenRenewTried = false;
    if (FWithoutDatabase || FFichDb.isEmpty())
        return;
    try {
        DB_SaveToken(FTessaroItsmToken);
    } catch (const EZdkError &e) {
        // The token in use is good; only the cache could not follow.
        SendDebugError(QStringLiteral("DB_SaveToken : ") + e.message());
    }
}

// Sends one request and returns a status below 500. From 500 up it throws, after storing status
// and content for whoever handles the exception.
int TTessaroITSM::Rest_Send(const tyRestCall &pCall)
{
    tyHttpRequest request;
    request.Method = pCall.Method;
    request.Url = BaseURL() + pCall.Path;
    SendDebug(QString::fromLatin1(pCall.Method) + QLatin1Char(' ') + request.Url);
    if (pCall.TraceRequest)
        pCall.TraceRequest();
    // Cleared first so that a failed transport leaves status 0 and no content instead of the
    // previous answer.
    FRESTStatus = 0;
    FRESTContent.clear();
    // Renewal must precede AssignToken, which copies the access token into the header.
    Rest_RenewExpiredToken();
    AssignToken(request);
    // One Content-Type: the call's own replaces the token's default.
    for (auto &h : request.Headers)
        if (h.first == "Content-Type")
            h.second = pCall.ContentType;
    if (pCall.HasBody)
        request.Body = pCall.Body;
    if (!FRESTClient)
        FRESTClient = std::make_shared<THttpTransport>();
    const tyHttpResponse response = FRESTClient->Execute(request);
    FRESTStatus = response.Status;
    FRESTContent = response.Body;
    if (response.Status >= 500)
        throw ERESTError(StatusMessage(response.Status), response.Status);
    SendInteger(cStatusTrace, response.Status);
    return response.Status;
}

// NoAccess means nothing was traced or sent, Answered that AnswerFirst replaced the request, Ended
// that a shape check closed the call and wrote the exit trace. Done covers the rest, caught
// exceptions and bad statuses included, so it does not mean success. The caller writes the exit
// trace for Answered and Done.
tyRestEnd TTessaroITSM::Rest_Road(const tyRestCall &pCall, tyRestTotals *pTotals)
{
    if (pTotals)
        *pTotals = tyRestTotals();
    // Rest_PagedList sets LaterPage even for page 1, having reset the outcome itself.
    if (!pCall.LaterPage)
        FLastOutcome = tyRestOutcome::Ok;
    // 1. access test
    if (!FApiAccessOk) {
        Rest_SetOutcome(tyRestOutcome::NoAccess);
        return tyRestEnd::NoAccess;
    }
    // 2. request set-up
    SendMethodEnter(pCall.EntryName.isEmpty() ? pCall.Name : pCall.EntryName);
    if (pCall.TraceArguments)
        pCall.TraceArguments();
    FRestCaught = false;
    if (pCall.BeforeRequest)
        pCall.BeforeRequest();
    if (pCall.AnswerFirst && pCall.AnswerFirst())
        return tyRestEnd::Answered;

    // A shape check that fails ends the call with its text as the exit.
    auto endCall = [&](const QString &pText, tyRestOutcome pOutcome) {
        SendMethodExitError(pText);
        Rest_SetOutcome(pOutcome);
        return tyRestEnd::Ended;
    };
    const tyRestChecks &ck = pCall.Checks;

    try {
        const int status = Rest_Send(pCall);
        if (status != 200)
            Rest_SetOutcome(tyRestOutcome::Status);
        if (!pCall.ReadAnswer)
            return tyRestEnd::Done;
        // A handler that returns true has dealt with the status, so the answer is neither read nor
        // traced as a failure.
        if (status != 200 && pCall.OnStatus && pCall.OnStatus(status))
            return tyRestEnd::Done;
        if (status == 200 || !pCall.TestStatus) {
            // 6. answer reading
            if (!ck.EmptyBody.isEmpty()) {
                const QByteArray trimmed = FRESTContent.trimmed();
                // EmptyBodyBelow 0 or 1 stops only a blank body; with 3, a two-byte {} counts as
                // empty too.
                if (trimmed.size() < qMax(ck.EmptyBodyBelow, 1)) {
                    if (ck.EmptyBodyBelow > 1)
                        SendDebugInformation(QString::fromUtf8(trimmed));
                    return endCall(ck.EmptyBody, tyRestOutcome::Unusable);
                }
            }
            TJson value;
            if (!ParseJsonText(FRESTContent, value)) {
                const QString &text = ck.NotJson.isEmpty() ? ck.WrongKind : ck.NotJson;
                if (!text.isEmpty())
                    return endCall(text, tyRestOutcome::Unusable);
                throw EConvertError(QStringLiteral("Réponse JSON invalide."));
            }
            // A page is an object too: its records sit in the content array taken out below.
            const bool kindOk = ck.Kind == tyJsonKind::Array ? value.is_array() : value.is_object();
            if (!kindOk) {
                if (!ck.WrongKind.isEmpty())
                    return endCall(ck.WrongKind, tyRestOutcome::Unusable);
                throw EInvalidCast(ck.Kind == tyJsonKind::Array
                                       ? QStringLiteral("Transtypage de classe incorrect : tableau JSON attendu")
                                       : QStringLiteral("Transtypage de classe incorrect : objet JSON attendu"));
            }
            const TJson *items = &value;
            if (ck.Kind == tyJsonKind::Page) {
                if (pCall.ReadTotals && pTotals) {
                    ParseJSON(value, "totalNumberOfPages", pTotals->Pages);
                    ParseJSON(value, "totalNumberOfElements", pTotals->Elements);
                    pTotals->Read = true;
                }
                auto content = value.find("content");
                // Static because items keeps pointing to it after this block.
                static const TJson emptyPage = TJson::array();
                if ((content == value.end() || !content->is_array()) && ck.NoContentIsEmpty) {
                    items = &emptyPage;
                } else if (content == value.end() || !content->is_array()) {
                    if (!ck.NoContent.isEmpty())
                        return endCall(ck.NoContent, tyRestOutcome::Unusable);
                    // Without the check the page fails where its records are taken.
                    throw EInvalidCast(QStringLiteral("Transtypage de classe incorrect : tableau \"content\" attendu"));
                } else {
                    items = &*content;
                }
            }
            if (ck.Kind != tyJsonKind::Object) {
                if (items->empty() && !ck.EmptyList.isEmpty())
                    return endCall(ck.EmptyList, tyRestOutcome::Ok); // the service has nothing: an empty answer
                if (!ck.CountTrace.isEmpty())
                    SendInteger(ck.CountTrace, int(items->size()));
            }
            if (pCall.Read)
                pCall.Read(*items);
        } else {
            // 7. failure trace
            ManageRESTResponseStatusCodeNot200();
        }
    } catch (const EZdkError &e) {
        Rest_SetOutcome(tyRestOutcome::Exception);
        if (pCall.PassThrough)
            throw;
        // 8. exception trace
        SendDebugError(QStringLiteral("Erreur API : ") + e.message());
        FRestCaught = true;
    } catch (const nlohmann::json::exception &e) {
        Rest_SetOutcome(tyRestOutcome::Exception);
        // The JSON library's exception is rethrown as EConvertError, so callers need not know the
        // library's type.
        if (pCall.PassThrough)
            throw EConvertError(QString::fromUtf8(e.what()));
        SendDebugError(QStringLiteral("Erreur API : ") + QString::fromUtf8(e.what()));
        FRestCaught = true;
    } catch (const std::bad_alloc &) {
        // An answer too large to hold is a failed call, not the end of the program.
        Rest_SetOutcome(tyRestOutcome::Exception);
        // The size has to be taken before the content is cleared.
        const QString lText = OutOfMemoryMessage(FRESTContent.size());
        FRESTContent.clear();
        if (pCall.PassThrough)
            throw ERESTError(lText, FRESTStatus);
        SendDebugError(QStringLiteral("Erreur API : ") + lText);
        FRestCaught = true;
    }
    // Reached after caught exceptions as well; the reader may then have filled part of the result.
    return tyRestEnd::Done;
}

QString TTessaroITSM::OutOfMemoryMessage(qsizetype pAnswerBytes)
{
    // A negative size marks the joining of pages, where there is no single answer to measure;
    // Rest_PagedList passes -1.
    if (pAnswerBytes < 0)
        return QStringLiteral("Mémoire insuffisante pour réunir les pages du service : l'appel a échoué.");
    return QStringLiteral("Mémoire insuffisante pour lire la réponse du service (%1 octets) : l'appel a échoué.")
        .arg(pAnswerBytes);
}

// Service timestamps are read by fixed positions; no time-zone conversion.
double TTessaroITSM::RestTimestamp2DateTime(const QString &pText)
{
    if (pText.isEmpty())
        return 0;
    // Positions count from 1. A part that is not a number takes its default, so "2024-03-15" gets
    // the time 00:00:00.000.
    auto part = [&pText](int pPos, int pLen, int pDefault) {
        bool ok = false;
        const int v = pText.mid(pPos - 1, pLen).toInt(&ok);
        if (!ok)
            return pDefault;
        // toInt accepts a sign, so "-1" in the month's place gets this far and is refused here.
        if (v < 0 || v > 65535)
            throw ERangeError(QStringLiteral("Erreur d'étendue : %1").arg(pText));
        return v;
    };
    const int year = part(1, 4, 1899);
    const int month = part(6, 2, 1);
    const int day = part(9, 2, 1);
    const int hour = part(12, 2, 0);
    const int minute = part(15, 2, 0);
    const int second = part(18, 2, 0);
    const int msec = part(21, 3, 0);
    // Out-of-range months and days carry over into the next year or month.
    const QDate first(year, 1, 1);
    // QDate has no year 0, so a text starting with "0000" throws here.
    if (!first.isValid())
        throw EConvertError(QStringLiteral("Date incorrecte : %1").arg(pText));
    // "2023-02-30" becomes 1 February plus 29 days, which is 2 March 2023.
    const QDate date = first.addMonths(month - 1).addDays(day - 1);
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    // 12:00 gives 0.5. For 29 December 1899 at 06:00 the day count is -1 and the result is -1 -
    // 0.25 = -1.25.
    const double time = (double(hour) * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    // Before 30 December 1899 the day count is negative and the time of day still counts forward.
    return days < 0 ? days - time : days + time;
}
