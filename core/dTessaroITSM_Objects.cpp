// Repository objects.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"

// Fetches the repository objects of one module, optionally limited to some types. Rest_Road sends
// the request, checks that the answer is a JSON array and has ReadList fill the result. An empty
// result can mean no objects or a failed call; FLastOutcome tells which.
tyObjects TTessaroITSM::GetObjects(const QString &pModule, const QString &pTypes)
{
    tyObjects result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetObjects");
    call.TraceArguments = [&pModule, &pTypes]() {
        SendDebug(QStringLiteral("module = ") + pModule);
        SendDebug(QStringLiteral("types = ") + pTypes);
    };
    call.Method = QByteArrayLiteral("GET");
    // Values typed by the user go into the query percent-encoded.
    call.Path = QStringLiteral("/api/repository/objects?module=") + UrlValue(pModule);
    if (!pTypes.isEmpty())
        call.Path += QStringLiteral("&types=") + UrlValue(pTypes);
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.Kind = tyJsonKind::Array;
    call.Checks.WrongKind = QStringLiteral("NOT (JSONValue IS TJSONArray)");
    // A text here turns an empty array into an early end with outcome Ok; the caller still gets an
    // empty list.
    call.Checks.EmptyList = QStringLiteral("JSONArray.Count = 0");
    call.Checks.CountTrace = QStringLiteral("JSONArray.Count");
    call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, ObjectFields()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}
