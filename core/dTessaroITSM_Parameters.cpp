// Configuration parameters of the service.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"

// Fetches the service's configuration parameters, either all or a short selection named in the
// request body. Rest_Road checks that the answer is a JSON array, ReadList fills the result, and
// what was read before a failure is still returned.
tyConfigurationParameters TTessaroITSM::GetConfigurationParameters(bool pAll)
{
    tyConfigurationParameters result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetConfigurationParameters");
    call.Method = QByteArrayLiteral("POST");
    call.Path = QStringLiteral("/api/configuration-parameters");
    // The switch only needs parameter 1; everything is asked for without a body.
    if (!pAll) {
        call.HasBody = true;
        call.Body = QByteArrayLiteral("[0,1]");
    }
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    call.Checks.Kind = tyJsonKind::Array;
    call.Checks.WrongKind = QStringLiteral("NOT (JSONValue IS TJSONArray)");
    call.Checks.EmptyList = QStringLiteral("JSONArrayy.Count = 0");
    call.Checks.CountTrace = QStringLiteral("JSONArray.Count");
    call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, ConfigurationParameterFields()); };
    // A call that ended early has written its exit trace already, so only Done goes on to
    // SendMethodExit.
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}
