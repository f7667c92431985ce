// Server-side exports: list, parameters, run, and the "Checks" run with its retry.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

#include <QThread>

namespace {

// Lists the exports, reads their parameter names and runs them, each through Rest_Road with a Read
// callback that fills the method's local result. ExecuteExport reports a 429 status as timedOut in
// its result, and ExecuteChecksExport builds on that flag: it waits and repeats the run until the
// flag stays off or the attempts are used up. The rows of an answer are read strictly, since
// ArrayMember throws where an array is absent. CellFields maps the members of one cell within such
// a row.
const TJsonFields<tyCell> &CellFields()
{
    static const TJsonFields<tyCell> f{JField("type", &tyCell::_type), JField("columnName", &tyCell::columnName),
                                       JField("value", &tyCell::value)};
    return f;
}

// The array member pName of pObj; a missing member or another kind is a failure.
const TJson &ArrayMember(const TJson &pObj, const char *pName)
{
    // An empty array passes, a JSON null does not. The returned reference points into pObj, so it
    // must not outlive the parsed answer.
    auto it = pObj.find(pName);
    if (it == pObj.end() || !it->is_array())
        throw EInvalidCast(
            QStringLiteral("Transtypage de classe incorrect : tableau \"%1\" attendu").arg(QLatin1String(pName)));
    return *it;
}

} // namespace

tyNames TTessaroITSM::ListExports()
{
    tyNames lResult;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ListExports");
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/export/list");
    call.PassThrough = true;
    call.Checks.Kind = tyJsonKind::Array;
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.WrongKind = QStringLiteral("NOT (JSONValue IS TJSONArray)");
    call.Checks.EmptyList = QStringLiteral("JSONArray.Count = 0");
    call.Checks.CountTrace = QStringLiteral("JSONArray.Count");
    call.Read = [&lResult](const TJson &pItems) { ReadList(pItems, lResult, NameFields()); };
    // Read fills lResult by reference during this call. If the call ends before Read has run, the
    // caller gets an empty list.
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    SendMethodExit(call.Name);
    return lResult;
}

tyArrayString TTessaroITSM::GetParameters(int pExportId)
{
    tyArrayString lResult;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetParameters");
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/export/%1/parameters").arg(pExportId);
    call.PassThrough = true;
    call.Checks.Kind = tyJsonKind::Array;
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.WrongKind = QStringLiteral("NOT (JSONValue IS TJSONArray)");
    call.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0");
    call.Checks.CountTrace = QStringLiteral("ContentArray.Count");
    call.Read = [&lResult](const TJson &pItems) {
        // Sized once to the item count and then filled by index, so the order of the answer is
        // kept and each item has its place.
        lResult = tyArrayString(qsizetype(pItems.size()));
        qsizetype i = 0;
        // An item that is not a text gives its JSON text.
        for (const auto &el : pItems)
            lResult[i++] =
                el.is_string() ? QString::fromStdString(el.get<std::string>()) : QString::fromStdString(el.dump());
    };
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    SendMethodExit(call.Name);
    return lResult;
}

// Runs one export with a single parameter. The export is addressed by its name; its id takes no
// part in the request.
tyExportResult TTessaroITSM::ExecuteExport(const tyName &pExport, const QString &pName, const QString &pType,
                                           const QString &pValue)
{
    tyExportResult lResult;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ExecuteExport");
    call.Method = QByteArrayLiteral("POST");
    // The name is one path segment: a slash or a question mark in it stays inside.
    call.Path = QStringLiteral("/api/export/by-name/") + UrlValue(pExport.name);
    // Capturing by reference is enough here: the parameters live until this method returns, and
    // Rest_Road runs before that.
    call.TraceRequest = [&] {
        SendDebugInformation(QStringLiteral("name  = ") + pName);
        SendDebugInformation(QStringLiteral("type  = ") + pType);
        SendDebugInformation(QStringLiteral("value = ") + pValue);
    };
    nlohmann::ordered_json lParam;
    lParam["name"] = pName.toStdString();
    lParam["type"] = pType.toStdString();
    lParam["value"] = pValue.toStdString();
    call.HasBody = true;
    // The service is sent an array even for one parameter, for example
    // [{"name":"organization","type":"STRING","value":"X"}]. The value travels as a JSON string
    // whatever pType says.
    call.Body = JsonBodyText(nlohmann::ordered_json::array({lParam}));
    call.Checks.Kind = tyJsonKind::Object;
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.NotJson = QStringLiteral("Réponse JSON invalide.");
    // Claims 429 alone by returning true; for another status the callback returns false and leaves
    // the result untouched.
    call.OnStatus = [&lResult](int pStatus) {
        if (pStatus != 429)
            return false;
        lResult.timedOut = true; // too many export requests: the caller tries again
        return true;
    };
    call.Read = [&lResult](const TJson &pObj) {
        ParseJSON(pObj, "id", lResult.id);
        ParseJSON(pObj, "name", lResult.name);
        ParseJSON(pObj, "author", lResult.author);
        ParseJSON(pObj, "timestamp", lResult.timestamp);
        ParseJSON(pObj, "executionTimeInMs", lResult.executionTimeInMs);
        // Shares its field with the 429 case above, so an answer that itself says timedOut also
        // makes ExecuteChecksExport wait and run again.
        ParseJSON(pObj, "timedOut", lResult.timedOut);
        const TJson &lRows = ArrayMember(pObj, "rows");
        lResult.rows = tyRows(qsizetype(lRows.size()));
        qsizetype i = 0;
        for (const auto &lItem : lRows) {
            if (!lItem.is_object())
                RaiseNotAnObject();
            // Built anew for each item, so no cells carry over from the row before; it is then
            // moved into its place in the list.
            tyRow lRow;
            ReadList(ArrayMember(lItem, "cells"), lRow.Cells, CellFields(), false);
            lResult.rows[i++] = std::move(lRow);
        }
    };
    if (Rest_Road(call) != tyRestEnd::Done)
        return lResult;
    SendMethodExit(call.Name);
    return lResult;
}

// Runs the export for one organization and comes back only with a result whose timedOut is false;
// otherwise it throws. An exception from ExecuteExport itself is not caught here and ends the
// attempts at once.
tyExportResult TTessaroITSM::ExecuteChecksExport(const tyName &pExport, const QString &pOrganization)
{
    for (int lAttempt = 1;; ++lAttempt) {
        tyExportResult lResult =
            ExecuteExport(pExport, QStringLiteral("organization"), QStringLiteral("STRING"), pOrganization);
        if (!lResult.timedOut)
            return lResult;
        SendDebugWarning(QStringLiteral("Too many export requests, try again later"));
        // A service that never accepts would hold the refresh for ever.
        if (lAttempt >= MaxExportAttempts)
            throw ERESTError(QStringLiteral("The service refused the export \"%1\" of \"%2\" %3 times: too many "
                                            "export requests. Try again later.")
                                 .arg(pExport.name, pOrganization)
                                 .arg(MaxExportAttempts),
                             429);
        // The random part spreads the retries. With a minimum of 500 and a maximum of 1500 the
        // argument is 1001, the number of whole values from one end to the other. The maximum must
        // not lie below the minimum.
        const int lWaits = FExportWaitMinMs + RandomInt(FExportWaitMaxMs - FExportWaitMinMs + 1);
        // Waits in steps of a millisecond so that events are handled in between instead of being
        // held up for the whole delay. Handling them takes time too, so the wait can last longer
        // than lWaits milliseconds.
        for (int i = 0; i < lWaits; ++i) {
            QThread::msleep(1);
            PumpEvents();
        }
    }
}
