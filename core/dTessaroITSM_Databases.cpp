// Database servers and SAP systems.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uInventoryFields.h"

namespace {

// Returned by value, so each caller owns its copy and may add to it, as
// ListDatabasesFromOrganization does with its two list messages. The anonymous namespace keeps
// this function local to the file; the directory file has a function of the same name, and without
// internal linkage the two would clash.
tyRestChecks ObjectChecks()
{
    tyRestChecks ck;
    ck.EmptyBody = QStringLiteral("Réponse API vide.");
    ck.NotJson = QStringLiteral("Réponse JSON invalide.");
    ck.Kind = tyJsonKind::Object;
    ck.WrongKind = QStringLiteral("Format JSON incorrect, objet attendu.");
    return ck;
}

// One member list serves both the paged list and GetDatabase, so a member added or removed here
// changes both. The static local is built on the first call and lives until the program ends,
// which keeps the returned reference valid.
const TJsonFields<tyDatabase> &DatabaseFields()
{
    static const TJsonFields<tyDatabase> f = DatabaseDescription().Members(
        {"id", "uuid", "connectionOption", "connectionType", "dbDriver", "description", "equipment",
         "externalReference", "jdbcUrl", "metricsEnabled", "organization", "port", "remarks", "username", "databases"});
    return f;
}

} // namespace

tyDatabases TTessaroITSM::ListDatabasesFromOrganization(int pOrgId, int pPage)
{
    tyPagedCall c;
    c.Name = QStringLiteral("TTessaroITSM.ListDatabasesFromOrganization");
    // The id is captured by value, so the callback does not depend on the parameter's lifetime.
    // The unnamed int it receives is ignored: only the organisation is traced.
    c.TraceArguments = [pOrgId](int) { SendInteger(QStringLiteral("organizationId"), pOrgId); };
    c.Path = QStringLiteral("/api/infrastructure/db/list?organizationId=%1").arg(pOrgId);
    // The function itself is stored here, not its result, so the body can be built for the page
    // being asked. GetSapSystem, which has no pages, calls it at once instead.
    c.Body = PageRequestBody;
    c.PageSize = 200;
    c.TestStatus = false;
    c.Checks = ObjectChecks();
    // The two list messages must be set after the assignment of ObjectChecks(), which replaces the
    // whole Checks member and would wipe them.
    c.Checks.NoContent = QStringLiteral("Le champ \"content\" est manquant ou incorrect.");
    c.Checks.EmptyList = QStringLiteral("Le tableau JSON \"content\" est vide.");
    return Rest_PagedList(c, DatabaseFields(), pPage);
}

// Callers must test the id before using the record. It starts at -1 and goes back to -1 after a
// caught exception, but the other members are not cleared then and may hold part of an answer.
tyDatabase TTessaroITSM::GetDatabase(int pDbId)
{
    tyDatabase result;
    result.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetDatabase");
    call.TraceArguments = [pDbId] { SendInteger(QStringLiteral("db"), pDbId); };
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/infrastructure/db/server/%1").arg(pDbId);
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.TestStatus = false;
    call.Checks = ObjectChecks();
    // The reader fills the local result through a reference. This holds because call is local too
    // and is used up before the function returns.
    call.Read = [&result](const TJson &pObj) { ReadRecord(pObj, result, DatabaseFields()); };
    // Done does not rule out an exception caught on the way, which is why FRestCaught is still
    // tested after this return.
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    // A server read in part is not one: nothing was read.
    if (FRestCaught)
        result.id = -1;
    SendMethodExit(call.Name);
    return result;
}

// The organisation goes into the path and the page number is handed to Rest_PagedList. The field
// list is the same for all calls and is built once; the call description depends on pOrgId and is
// built anew each time.
tySAPSystems TTessaroITSM::ListSapSystemsFromOrganization(int pOrgId, int pPage)
{
    // The lambda runs once, on the first call, because a static needs its complete value at
    // initialisation. Later calls reuse the finished list.
    static const TJsonFields<tySAPSystem> lFields = [] {
        // Static as well, so the instance fields outlive the lambda and stay valid however the
        // "instances" entry holds on to them.
        static const TJsonFields<tySAPInstance> lInstance = SAPInstanceDescription().Members(
            {"id", "systemNumber", "description", "equipment", "equipmentName", "javaCheckPort", "javaPort", "system",
             "type", "useForInventory", "useForReports"});
        // This is a local, modifiable list, so the nested "instances" entry can be appended after
        // the plain members before the list is frozen in lFields.
        TJsonFields<tySAPSystem> f = SAPSystemDescription().Members({"id",
                                                                     "uuid",
                                                                     "organization",
                                                                     "environment",
                                                                     "description",
                                                                     "systemId",
                                                                     "stackType",
                                                                     "infrastructureMode",
                                                                     "serverName",
                                                                     "engine",
                                                                     "equipment",
                                                                     "authenticationMode",
                                                                     "authUser",
                                                                     "authPort",
                                                                     "authClientId",
                                                                     "fingerprint",
                                                                     "region",
                                                                     "tenant",
                                                                     "abapCentralService",
                                                                     "username",
                                                                     "javaCentralService",
                                                                     "javaUsername",
                                                                     "clientId",
                                                                     "router",
                                                                     "logonGroupEnabled",
                                                                     "logonGroup",
                                                                     "logonGroupPort",
                                                                     "sncEnabled",
                                                                     "sncSecurityLevel",
                                                                     "sncMyName",
                                                                     "sncPartnerName",
                                                                     "monitoringEnabled",
                                                                     "inventoryEnabled",
                                                                     "lastInventoryTimestamp",
                                                                     "lastInventoryUser",
                                                                     "lastInventoryMessage",
                                                                     "remarks",
                                                                     "tags"});
        // The list pumps events per instance as well as per system.
        f.push_back(JRecordList("instances", &tySAPSystem::instances, lInstance, true));
        return f;
    }();
    tyPagedCall c;
    c.Name = QStringLiteral("TTessaroITSM.ListSapSystemsFromOrganization");
    // The text is joined in two steps on purpose. The first arg() fills in the organisation, then
    // a fresh %1 is appended for a later value: for organisation 12 this gives
    // "TTessaroITSM.ListSapSystemsFromOrganization(12, %1)". With both markers in one literal, a
    // single arg(12) would replace both.
    c.EntryName =
        QStringLiteral("TTessaroITSM.ListSapSystemsFromOrganization(%1, ").arg(pOrgId) + QStringLiteral("%1)");
    c.Path = QStringLiteral("/api/infrastructure/sap/list?organizationId=%1").arg(pOrgId);
    c.Body = PageRequestBody;
    c.PageSize = 200;
    // No shape tests: an answer that is not a page fails as such; one guard over the page and its tail.
    c.TailAfterFailure = false;
    return Rest_PagedList(c, lFields, pPage);
}

// The id starts at -1, but unlike GetDatabase nothing resets it after a caught exception. An id
// other than -1 therefore shows that the id was read, not that the record is complete.
tySAPSystem TTessaroITSM::GetSapSystem(int pSapId)
{
    tySAPSystem result;
    result.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetSapSystem");
    call.TraceArguments = [pSapId] { SendInteger(QStringLiteral("SapId"), pSapId); };
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/infrastructure/sap/system/%1").arg(pSapId);
    call.HasBody = true;
    // The body is built here with fixed arguments, as a single system has no page to choose. It is
    // a paging body, where GetDatabase sends an empty object.
    call.Body = PageRequestBody(0, 200);
    call.TestStatus = false;
    call.Checks = ObjectChecks();
    // Everything but the password, in declaration order; a failure keeps what was read, the id included.
    call.Read = [&result](const TJson &pObj) { ReadRecord(pObj, result, SAPSystemDescription().AllMembers()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}
