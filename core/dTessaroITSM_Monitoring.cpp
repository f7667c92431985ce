// Monitoring calls: one check, exceptional maintenance windows.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uJsonNested.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

namespace {

// Reads checks and exceptional maintenance windows from the service and sends new or changed
// windows to it. Static tables pair JSON member names with record members, and one table serves
// both the single window and the paged list. The methods describe a request and hand it to
// Rest_Road, or to Rest_PagedList for the list, which sends it and calls back to fill the records.
// Creating and updating judge FRESTStatus themselves, so no other request may come between
// Rest_Road and that test.
const TJsonFields<tyCheckThresholdInformation> &ThresholdFields()
{
    using T = tyCheckThresholdInformation;
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // the tables that take it.
    static const TJsonFields<T> f{JField("message", &T::_message), JField("notification", &T::notification),
                                  JField("severity", &T::severity), JField("team", &T::team)};
    return f;
}

const TJsonFields<tyLog> &LogFields()
{
    static const TJsonFields<tyLog> f{JField("timestamp", &tyLog::timestamp), JField("value", &tyLog::value),
                                      JField("details", &tyLog::details), JField("message", &tyLog::_message)};
    return f;
}

} // namespace

const TJsonFields<tyCheck> &CheckFields()
{
    using C = tyCheck;
    static const TJsonFields<C> f{
        JField("checkId", &C::checkId),
        JField("parentId", &C::parentId),
        JField("dependencyType", &C::dependencyType),
        JField("dependency", &C::dependency),
        JField("status", &C::status),
        JField("displayCount", &C::displayCount),
        JField("organization", &C::organization),
        JField("environment", &C::environment),
        JField("equipment", &C::equipment),
        JField("type", &C::CheckType),
        JField("subject", &C::subject),
        JField("details", &C::Details),
        JField("schedule", &C::schedule),
        JField("applications", &C::applications),
        JField("notes", &C::notes),
        JRecord("firstThreshold", &C::firstThreshold, ThresholdFields()),
        JRecord("secondThreshold", &C::secondThreshold, ThresholdFields()),
        JField("actionDocument", &C::actionDocument),
        JField("escalationDocument", &C::escalationDocument),
        JField("engine", &C::engine),
        JField("lastUpdateTimestamp", &C::lastUpdateTimestamp),
        JField("lastUpdateUser", &C::lastUpdateUser),
        // Read only when the member is an object; otherwise left as it was.
        {"lastResult",
         [](const TJson &pObj, C &c) {
             auto it = pObj.find("lastResult");
             // A missing member gives end(), which must not be dereferenced; a null lastResult is
             // found but is stopped by is_object().
             if (it == pObj.end() || !it->is_object())
                 return;
             ParseJSON(*it, "date", c.lastResult.date);
             ParseJSON(*it, "status", c.lastResult.status);
             auto logs = it->find("logs");
             if (logs != it->end() && logs->is_array())
                 ReadList(*logs, c.lastResult.logs, LogFields(), false);
         }},
    };
    return f;
}

const TJsonFields<tyExceptionalMaintenanceWindow> &ExceptionalMaintenanceWindowFields()
{
    using W = tyExceptionalMaintenanceWindow;
    static const TJsonFields<W> f{
        JField("id", &W::id),
        JField("organization", &W::organization),
        JField("description", &W::description),
        JField("notes", &W::notes),
        JField("disengagementMode", &W::disengagementMode),
        JField("creationUser", &W::creationUser),
        JField("creationTimestamp", &W::creationTimestamp),
        JField("lastUpdateUser", &W::lastUpdateUser),
        JField("lastUpdateTimestamp", &W::lastUpdateTimestamp),
        JField("timeZone", &W::timeZone),
        {"startDate",
         [](const TJson &o, W &w) {
             // Keeps the service's text and derives the day count from it: "2024-03-15T12:00:00"
             // gives 45366.5, an empty text 0. RestTimestamp2DateTime throws on a date it cannot
             // build, which stops the reading of the record.
             ParseJSON(o, "startDate", w.startDate);
             w.startDateDt = TTessaroITSM::RestTimestamp2DateTime(w.startDate);
         }},
        {"endDate",
         [](const TJson &o, W &w) {
             ParseJSON(o, "endDate", w.endDate);
             w.endDateDt = TTessaroITSM::RestTimestamp2DateTime(w.endDate);
         }},
        JField("serverIds", &W::serverIds),
        JField("hciIds", &W::hciIds),
        JField("networkIds", &W::networkIds),
        JField("storageIds", &W::storageIds),
        JField("specificNodeIds", &W::specificNodeIds),
        JField("checkIds", &W::checkIds),
    };
    return f;
}

// Builds the JSON for both POST and PUT; pWithId is true for the update, whose path carries no id.
// The dates come from the startDate and endDate texts, so changing only startDateDt or endDateDt
// has no effect on what is sent.
QByteArray ExceptionalMaintenanceWindowBody(const tyExceptionalMaintenanceWindow &pEMW, bool pWithId)
{
    nlohmann::ordered_json body;
    if (pWithId)
        body["id"] = pEMW.id;
    nlohmann::ordered_json org;
    org["id"] = pEMW.organization.id;
    org["name"] = pEMW.organization.name.toStdString();
    body["organization"] = org;
    body["description"] = pEMW.description.toStdString();
    body["disengagementMode"] = pEMW.disengagementMode.toStdString();
    body["startDate"] = pEMW.startDate.toStdString();
    body["endDate"] = pEMW.endDate.toStdString();
    body["notes"] = pEMW.notes.toStdString();
    // Only these two id lists travel, and only when not empty.
    if (!pEMW.serverIds.isEmpty())
        body["serverIds"] = std::vector<int>(pEMW.serverIds.cbegin(), pEMW.serverIds.cend());
    if (!pEMW.checkIds.isEmpty())
        body["checkIds"] = std::vector<int>(pEMW.checkIds.cbegin(), pEMW.checkIds.cend());
    return JsonBodyText(body);
}

// Returns the check, or a record with checkId -1 when none was read. Exceptions met in Rest_Road
// are traced there and not passed on, so the caller has to look at checkId or FLastOutcome.
tyCheck TTessaroITSM::GetCheck(int pCheckId)
{
    tyCheck lResult;
    lResult.checkId = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetCheck");
    call.EntryName = QStringLiteral("TTessaroITSM.GetCheck(%1)").arg(pCheckId);
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/monitoring/check/%1").arg(pCheckId);
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.Checks.Kind = tyJsonKind::Object;
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.NotJson = QStringLiteral("Réponse JSON invalide.");
    call.Checks.WrongKind = QStringLiteral("Format JSON incorrect, objet attendu.");
    call.Read = [&lResult](const TJson &pObj) { ReadRecord(pObj, lResult, CheckFields()); };
    // NoAccess comes before the entry trace and Ended has already written its exit trace, so
    // neither may reach SendMethodExit.
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    // After a failure the fields read so far stay; the id says nothing was read.
    if (FLastOutcome == tyRestOutcome::Exception)
        lResult.checkId = -1;
    SendMethodExit(call.Name);
    return lResult;
}

// On success stores the service's id in pEMW, or -1 when the answer has none. Returns false
// without access or for a status below 500 other than 200 and 201; from 500 up PassThrough lets
// the exception out, with pEMW.id unchanged.
bool TTessaroITSM::CreateExceptionalMaintenanceWindow(tyExceptionalMaintenanceWindow &pEMW)
{
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.CreateExceptionalMaintenanceWindow");
    call.Method = QByteArrayLiteral("POST");
    call.Path = QStringLiteral("/api/monitoring/exceptional-maintenance-window");
    call.HasBody = true;
    call.Body = ExceptionalMaintenanceWindowBody(pEMW, false);
    call.PassThrough = true;
    // Makes Rest_Road return right after sending, since its own test counts only 200 as a success.
    call.ReadAnswer = false;
    if (Rest_Road(call) == tyRestEnd::NoAccess)
        return false;
    bool lResult = false;
    // 201 (created) is a success as well as 200.
    if (FRESTStatus == 200 || FRESTStatus == 201) {
        int lId = -1;
        TJson lValue;
        // The status says the window exists: an answer that holds no object
        // only hides its id, and calling it a failure would invite a duplicate.
        if (ParseJsonText(FRESTContent, lValue) && !lValue.is_object())
            SendDebugWarning(QStringLiteral("Window created, but the answer is not a JSON object: its id is unknown."));
        ParseJSON(lValue, "id", lId);
        pEMW.id = lId;
        lResult = true;
    } else {
        // This runs outside the try block of Rest_Road, so an exception raised in it goes straight
        // to the caller.
        ManageRESTResponseStatusCodeNot200();
    }
    SendMethodExit(call.Name);
    return lResult;
}

// The window to change is named by pEMW.id in the body, as the path holds no id. Failures split as
// for a creation: false below 500, an exception from 500 up.
bool TTessaroITSM::UpdateExceptionalMaintenanceWindow(const tyExceptionalMaintenanceWindow &pEMW)
{
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.UpdateExceptionalMaintenanceWindow");
    call.Method = QByteArrayLiteral("PUT");
    call.Path = QStringLiteral("/api/monitoring/exceptional-maintenance-window");
    call.HasBody = true;
    call.Body = ExceptionalMaintenanceWindowBody(pEMW, true);
    call.PassThrough = true;
    call.ReadAnswer = false;
    if (Rest_Road(call) == tyRestEnd::NoAccess)
        return false;
    const bool lResult = FRESTStatus == 200 || FRESTStatus == 201;
    if (!lResult) {
        SendInteger(QStringLiteral("Code"), FRESTStatus);
        SendDebug(QString::fromUtf8(FRESTContent));
    }
    SendMethodExit(call.Name);
    return lResult;
}

// Returns id -1 when no window was read. Unlike GetCheck, it lets exceptions from the transport,
// the status or the date conversion reach the caller.
tyExceptionalMaintenanceWindow TTessaroITSM::GetExceptionalMaintenanceWindow(int pEmwId)
{
    tyExceptionalMaintenanceWindow lResult;
    lResult.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetExceptionalMaintenanceWindow");
    call.TraceArguments = [pEmwId] { SendInteger(QStringLiteral("Id"), pEmwId); };
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/monitoring/exceptional-maintenance-window/%1").arg(pEmwId);
    // No WrongKind text is given, so JSON that is not an object raises EInvalidCast for the
    // caller, whereas text that is not JSON just ends the call with id -1.
    call.Checks.Kind = tyJsonKind::Object;
    call.Checks.NotJson = QStringLiteral("Réponse JSON invalide.");
    call.PassThrough = true;
    call.Read = [&lResult](const TJson &pObj) { ReadRecord(pObj, lResult, ExceptionalMaintenanceWindowFields()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    SendMethodExit(call.Name);
    return lResult;
}

tyExceptionalMaintenanceWindows TTessaroITSM::ListExceptionalMaintenanceWindow(int pPage)
{
    // Built once and reused by later calls and later pages, so nothing that depends on pPage may
    // be stored in it.
    static const tyPagedCall lCall = [] {
        tyPagedCall c;
        c.Name = QStringLiteral("TTessaroITSM.ListExceptionalMaintenanceWindow");
        c.Path = QStringLiteral("/api/monitoring/exceptional-maintenance-window/list");
        c.Body = PageRequestBody;
        // 1200 windows take three requests, of 500, 500 and 200; pPage counts from 1 while
        // PageRequestBody gets an index from 0.
        c.PageSize = 500;
        c.TestStatus = false; // the answer is read whatever its status
        c.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
        c.Checks.NotJson = QStringLiteral("Réponse JSON invalide.");
        c.Checks.NoContent = QStringLiteral("NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)");
        // An empty list ends the call with outcome Ok, whereas a missing content array counts as
        // Unusable.
        c.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0");
        c.Checks.CountTrace = QStringLiteral("ContentArray.Count");
        return c;
    }();
    return Rest_PagedList(lCall, ExceptionalMaintenanceWindowFields(), pPage);
}
