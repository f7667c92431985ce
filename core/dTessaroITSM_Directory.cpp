// Directory calls: organisations.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"

tyOrganizations TTessaroITSM::ListOrganizations()
{
    tyOrganizations result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ListOrganizations");
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/organization/list");
    call.Checks.EmptyBody = QStringLiteral("Réponse API vide.");
    // No kind check of its own: an answer that is not an array ends in the exception trace.
    call.Checks.Kind = tyJsonKind::Array;
    call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, OrganizationListFields()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}
