// Directory calls: organisations, teams, operators, end users, departments.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uInventoryFields.h"

namespace {

// These texts are shared by ObjectChecks and by the list calls that set their checks one by one.
// Changing one changes the message of each call using it; a call that leaves a message out, as
// ListOrganizations does with NotJson, does so separately.
const QString cEmptyAnswer = QStringLiteral("Réponse API vide.");
const QString cNotJson = QStringLiteral("Réponse JSON invalide.");
const QString cNotObject = QStringLiteral("Format JSON incorrect, objet attendu.");

// The checks of a call answered by one object.
tyRestChecks ObjectChecks()
{
    tyRestChecks ck;
    ck.EmptyBody = cEmptyAnswer;
    ck.NotJson = cNotJson;
    ck.Kind = tyJsonKind::Object;
    ck.WrongKind = cNotObject;
    return ck;
}

} // namespace

// Runs a REST call inside another one without losing the state of the outer call. FLastOutcome and
// FRestCaught are shared members which the inner call may change, so both are saved first and put
// back afterwards. ListTeams and ListEndUsers wrap their extra requests in it.
void TTessaroITSM::Rest_Nested(const std::function<void()> &pCall)
{
    const tyRestOutcome lOuter = FLastOutcome;
    const bool lCaught = FRestCaught;
    pCall();
    // The inner outcome has to be copied before the next line overwrites it with the outer one.
    const tyRestOutcome lInner = FLastOutcome;
    FLastOutcome = lOuter;
    FRestCaught = lCaught;
    // The inner outcome is reported only once the outer state is back, so Rest_SetOutcome starts
    // from the outer outcome. The inner caught flag is not passed on: an exception caught in the
    // inner call does not count as one of the outer call.
    Rest_SetOutcome(lInner);
}

tyOrganizations TTessaroITSM::ListOrganizations()
{
    tyOrganizations result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ListOrganizations");
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/organization/list");
    call.Checks.EmptyBody = cEmptyAnswer;
    // No kind check of its own: an answer that is not an array ends in the exception trace.
    call.Checks.Kind = tyJsonKind::Array;
    call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, OrganizationListFields()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}

// The id is preset to -1, so a caller can tell a result for which no id was read. The name lambda
// captures by reference, which is enough because the call ends before pOrgName goes away.
tyOrganization TTessaroITSM::GetOrganizationByName(const QString &pOrgName)
{
    tyOrganization result;
    result.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetOrganizationByName");
    call.TraceArguments = [&pOrgName] { SendDebug(QStringLiteral("name = ") + pOrgName); };
    call.Method = QByteArrayLiteral("GET");
    // The whole name is encoded: a blank, "&" or "#" must not change the query.
    call.Path = QStringLiteral("/api/organization/by-name?name=") + UrlValue(pOrgName);
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.Checks = ObjectChecks();
    call.Read = [&result](const TJson &pObj) {
        // Built once from a copy of the shared organisation fields, so the erase below does not
        // touch the list other calls use.
        static const TJsonFields<tyOrganization> lRest = [] {
            TJsonFields<tyOrganization> f = OrganizationFields();
            // Relies on "id" and "name" being the first two entries of OrganizationFields(). If
            // that order changes, two other members are silently dropped here, and the ones left
            // in are read a second time.
            f.erase(f.begin(), f.begin() + 2); // id and name are read first, below
            return f;
        }();
        ParseJSON(pObj, "id", result.id);
        SendInteger(QStringLiteral("id"), result.id);
        // The name must be read before the test below, which sends it to the error trace when the
        // id is negative. Reading then goes on with the remaining members in either case.
        ParseJSON(pObj, "name", result.name);
        if (result.id < 0)
            SendDebugError(result.name);
        ReadRecord(pObj, result, lRest);
    };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}

// With pWithOrganizations, each team of the list costs one more request through GetTeamInfos: 40
// teams mean 41 requests. The teams are visited by reference, so the details land directly in the
// list that is returned.
tyTeams TTessaroITSM::ListTeams(int pOrgId, bool pWithOrganizations)
{
    tyTeams result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ListTeams");
    call.TraceArguments = [pWithOrganizations] {
        SendBoolean(QStringLiteral("WithOrganizations"), pWithOrganizations);
    };
    call.Method = QByteArrayLiteral("POST");
    // An organisation id below 1 means no filter: 0 asks "/api/teams", while 7 asks
    // "/api/teams?organizationId=7".
    call.Path = pOrgId < 1 ? QStringLiteral("/api/teams") : QStringLiteral("/api/teams?organizationId=%1").arg(pOrgId);
    call.Checks.EmptyBody = cEmptyAnswer;
    call.Checks.EmptyBodyBelow = 3; // "[]" is an empty answer too
    call.Checks.NotJson = cNotJson;
    call.Checks.Kind = tyJsonKind::Array;
    call.Read = [&result](const TJson &pItems) {
        static const TJsonFields<tyTeam> f =
            TeamDescription().Members({"id", "name", "remarks", "members", "organizations"});
        ReadList(pItems, result, f);
    };
    // An end other than Done also skips the detail requests below.
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    // Also after a failed status or a caught exception, with what the list holds.
    if (pWithOrganizations)
        for (tyTeam &lTeam : result)
            Rest_Nested([&] { GetTeamInfos(lTeam); });
    SendMethodExit(call.Name);
    return result;
}

// Refreshes the given team in place. Only its id has to be set on entry, so it suits the teams
// from ListTeams as well as the bare ones from GetTeamsFromOrganization.
void TTessaroITSM::GetTeamInfos(tyTeam &pTeam)
{
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetTeamInfos");
    call.Method = QByteArrayLiteral("GET");
    // The path takes the id now, before the reader below may write the member again from the
    // answer.
    call.Path = QStringLiteral("/api/teams/%1").arg(pTeam.id);
    call.Checks = ObjectChecks();
    call.Read = [&pTeam](const TJson &pObj) {
        static const TJsonFields<tyTeam> f =
            TeamDescription().Members({"id", "members", "name", "organizations", "remarks"});
        ReadRecord(pObj, pTeam, f);
    };
    if (Rest_Road(call) != tyRestEnd::Done)
        return;
    SendMethodExit(call.Name);
}

// Sends no request: it gathers the team references already held by the organisations. Only id and
// name are set in the resulting teams; other members keep their defaults.
tyTeams TTessaroITSM::GetTeamsFromOrganization(const tyOrganizations &pOrga)
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.GetTeamsFromOrganization"));
    tyTeams result;
    for (const tyOrganization &lOrg : pOrga)
        for (const tyName &lRef : lOrg.teams) {
            // Teams are compared by id alone and the first one met keeps its name and place.
            // Organisations with teams 3, 5 and 5, 8 give 3, 5, 8.
            const bool lKnown =
                std::any_of(result.cbegin(), result.cend(), [&](const tyTeam &t) { return t.id == lRef.id; });
            if (lKnown)
                continue;
            tyTeam lTeam;
            lTeam.id = lRef.id;
            lTeam.name = lRef.name;
            result.append(lTeam);
        }
    SendMethodExit(QStringLiteral("TTessaroITSM.GetTeamsFromOrganization"));
    return result;
}

tyOperators TTessaroITSM::ListOperators(int pPage)
{
    // Can be static because nothing in it depends on the object or on pPage. The %1 in EntryName
    // is left open for the page number.
    static const tyPagedCall lCall = [] {
        tyPagedCall c;
        c.Name = QStringLiteral("TTessaroITSM.ListOperators");
        c.EntryName = QStringLiteral("TTessaroITSM.ListOperators (Page %1)");
        c.Path = QStringLiteral("/api/operators/list");
        c.Body = PageRequestBody;
        c.PageSize = 200;
        // No tests of its own: a page without "content" brings no record.
        c.Checks.NoContentIsEmpty = true;
        c.Checks.CountTrace = QStringLiteral("ContentArray.Count");
        return c;
    }();
    // Starts from a copy of all operator members and swaps the reader of two of them. Replacing
    // Read in place keeps each entry at its position, and the shared description stays unchanged.
    static const TJsonFields<tyOperator> lFields = [] {
        TJsonFields<tyOperator> f = OperatorDescription().AllMembers();
        // The two day counts follow their texts.
        for (TJsonField<tyOperator> &lField : f) {
            // qstrcmp compares the characters; a plain == would compare pointers.
            if (qstrcmp(lField.Member, "creationTimestamp") == 0)
                lField.Read = [](const TJson &pObj, tyOperator &pRec) {
                    ParseJSON(pObj, "creationTimestamp", pRec.creationTimestamp);
                    // Converts the text parsed just above, so the two lines cannot change places.
                    pRec.creationTimestampDt = RestTimestamp2DateTime(pRec.creationTimestamp);
                };
            else if (qstrcmp(lField.Member, "lastConnectionTimestamp") == 0)
                lField.Read = [](const TJson &pObj, tyOperator &pRec) {
                    ParseJSON(pObj, "lastConnectionTimestamp", pRec.lastConnectionTimestamp);
                    pRec.lastConnectionTimestampDt = RestTimestamp2DateTime(pRec.lastConnectionTimestamp);
                };
        }
        return f;
    }();
    return Rest_PagedList(lCall, lFields, pPage);
}

tyEndUsers TTessaroITSM::ListEndUsers(int pPage)
{
    tyPagedCall lCall;
    lCall.Name = QStringLiteral("TTessaroITSM.ListEndUsers");
    lCall.EntryName = QStringLiteral("TTessaroITSM.ListEndUsers (Page %1)");
    lCall.Path = QStringLiteral("/api/end-users/list");
    lCall.Body = PageRequestBody;
    lCall.PageSize = 500;
    lCall.Checks.EmptyBody = cEmptyAnswer;
    lCall.Checks.NotJson = cNotJson;
    lCall.Checks.NoContent = QStringLiteral(" NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)");
    lCall.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0.");
    lCall.Checks.CountTrace = QStringLiteral("ContentArray.Count");
    // Asked again at every page while the service holds no department.
    lCall.BeforePage = [this] {
        if (FDepartments.isEmpty())
            Rest_Nested([this] { FDepartments = ListDepartments(); });
    };
    // Must stay a reference. On a first call the member is still empty here and is filled later by
    // BeforePage; a copy would stay empty and no organisation would be found.
    const tyDepartments &lDepartments = FDepartments;
    // Not static, unlike the operator fields, since the department reader refers to this object's
    // FDepartments. The list is ordered by hand: id, department, then the others.
    TJsonFields<tyEndUser> lFields = EndUserDescription().Members({"id"});
    // The organisation is looked up from the department just read. Without a matching department
    // it is left untouched; the loop has no break, so with duplicate ids the last match wins.
    lFields.push_back({"department", [&lDepartments](const TJson &pObj, tyEndUser &pRec) {
                           ParseJSON(pObj, "department", pRec.department);
                           for (const tyDepartment &d : lDepartments)
                               if (d.id == pRec.department.id)
                                   pRec.organization = d.organization;
                       }});
    // Both members skipped here are already in the list. Adding "department" again would read it a
    // second time with the plain reader.
    for (const TJsonField<tyEndUser> &f : EndUserDescription().AllMembers())
        if (qstrcmp(f.Member, "id") != 0 && qstrcmp(f.Member, "department") != 0)
            lFields.push_back(f);
    return Rest_PagedList(lCall, lFields, pPage);
}

// Also feeds the department cache of ListEndUsers, which stores whatever comes back. An empty
// result there leads to a new request at the next page.
tyDepartments TTessaroITSM::ListDepartments()
{
    tyDepartments result;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.ListDepartments");
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/department/list");
    call.HasBody = true;
    call.Body = QByteArrayLiteral("{}");
    call.Checks.EmptyBody = cEmptyAnswer;
    call.Checks.Kind = tyJsonKind::Array;
    call.Checks.WrongKind = QStringLiteral("NOT (JSONValue IS TJSONArray)");
    call.Checks.EmptyList = QStringLiteral("JSONArray.Count = 0");
    call.Checks.CountTrace = QStringLiteral("JSONArray.Count");
    call.Read = [&result](const TJson &pItems) { ReadList(pItems, result, DepartmentDescription().AllMembers()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}

QString TTessaroITSM::Names2String(const tyNames &pNames)
{
    QString lText;
    for (const tyName &n : pNames) {
        // An empty text stands for "nothing written yet", so empty names at the start vanish
        // without a separator: "", "A" gives "A", but "A", "" gives "A, ". The ids are not
        // written.
        if (lText.isEmpty())
            lText = n.name;
        else
            lText += QStringLiteral(", ") + n.name;
    }
    return lText;
}

QString TTessaroITSM::Tags2String(const tyNames &pTags)
{
    return Names2String(pTags);
}

// String2Organization reads this form back, for instance "Sales / 12", so the slash and the order
// of name and id must match on both sides.
QString TTessaroITSM::Organization2String(const tyName &pName)
{
    return pName.name + QStringLiteral(" / ") + QString::number(pName.id);
}

tyName TTessaroITSM::String2Organization(const QString &pOrga)
{
    tyName lResult;
    // The last slash separates the id, so a name may contain slashes itself: "A/B / 12" gives name
    // "A/B" and id 12.
    const qsizetype lSlash = pOrga.lastIndexOf(QLatin1Char('/'));
    // Without a slash the whole text is taken as the id and the name stays unset: "12" gives id
    // 12.
    const QString lIdText = (lSlash < 0 ? pOrga : pOrga.mid(lSlash + 1, 1000)).trimmed();
    if (lSlash >= 0)
        lResult.name = pOrga.left(lSlash).trimmed();
    bool lOk = false;
    // toInt returns 0 on failure, which could pass for an id, so lOk decides. "Sales / x" and an
    // empty text both end with id -1.
    lResult.id = lIdText.toInt(&lOk);
    if (!lOk)
        lResult.id = -1;
    return lResult;
}

// Reverses Tags2String as far as the text allows: the ids are lost there, so each tag gets id 0,
// and a name containing a comma and a blank comes back as two tags. An empty text gives an empty
// list.
tyNames TTessaroITSM::String2Tags(const QString &pString)
{
    tyNames lTags;
    QString lRest = pString.trimmed();
    const QString lSep = QStringLiteral(", ");
    qsizetype lAt;
    // Only a comma followed by a blank separates, so "a,b" stays one tag. "a, , b" gives three
    // tags, the middle one with an empty name.
    while ((lAt = lRest.indexOf(lSep)) >= 0) {
        lTags.append({0, lRest.left(lAt)});
        // Skips the comma only; trimmed() takes the blank. For "a, b" the separator is at 1,
        // mid(2) gives " b" and the rest becomes "b", which has no separator left and is added
        // after the loop.
        lRest = lRest.mid(lAt + 1).trimmed();
    }
    if (!lRest.isEmpty())
        lTags.append({0, lRest});
    return lTags;
}
