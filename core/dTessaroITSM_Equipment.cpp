// Equipment calls: servers, storages, network components, specific nodes, HCI
// platforms; the name routines of servers and database hosts.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uInventoryFields.h"
#include "core/uTools.h"

#include <QRegularExpression>

namespace {

// Asks the service for an organization's equipment page by page, reads single servers, and
// extracts clean names, ids and addresses from text. Each list method takes the call built by
// EquipmentCall, adds its own settings, and passes it with a field table to Rest_PagedList. Those
// tables are static locals, built at the first call and reused afterwards. GetServer takes another
// road: Rest_Road runs its Read callback, which fills the record through the same ServerFields
// table as the server list. The text routines at the end work on their argument alone.
const QString cNotObject = QStringLiteral("NOT Assigned(JSONValue) OR NOT (JSONValue IS TJSONObject)");

// With "server" and 7 the result is "/api/infrastructure/server/list?organizationId=7". pKind goes
// in unescaped, so it must be a plain path segment.
QString ListPath(const char *pKind, int pOrgId)
{
    return QStringLiteral("/api/infrastructure/%1/list?organizationId=%2").arg(QLatin1String(pKind)).arg(pOrgId);
}

// Server members in alphabetical order: "type" into EquipmentType, the
// accounting members into Accounting.
const TJsonFields<tyServer> &ServerFields()
{
    static const TJsonFields<tyServer> f = ServerDescription().AllMembers(true);
    return f;
}

// Network-like members in field order, "assetReference" read after "organizations".
template <class R> TJsonFields<R> NetworkLikeFields(const TRecordDescription<R> &pRecord)
{
    TJsonFields<R> f = pRecord.AllMembers();
    auto lAsset =
        std::find_if(f.begin(), f.end(), [](const auto &x) { return qstrcmp(x.Member, "assetReference") == 0; });
    // Copied before the erase, which destroys the element. The iterator is used without a test, so
    // the description must contain "assetReference"; the insert below needs "organizations" in the
    // same way.
    const TJsonField<R> lMoved = *lAsset;
    f.erase(lAsset);
    // Searched only after the erase, because erasing invalidates iterators to the elements behind
    // the gap.
    auto lOrgs =
        std::find_if(f.begin(), f.end(), [](const auto &x) { return qstrcmp(x.Member, "organizations") == 0; });
    f.insert(lOrgs + 1, lMoved);
    return f;
}

// Common start of the list calls; a caller overrides what differs, as the server list does with
// the page size. Body receives the function itself, not a finished text.
tyPagedCall EquipmentCall(const char *pKind, int pOrgId)
{
    tyPagedCall c;
    c.Path = ListPath(pKind, pOrgId);
    c.Body = SearchBeanPageBody;
    c.PageSize = 200;
    return c;
}

void TraceOrganizationId(int pOrgId)
{
    SendInteger(QStringLiteral("organizationId"), pOrgId);
}

} // namespace

tyServers TTessaroITSM::ListServersFromOrganization(int pOrgId)
{
    tyPagedCall c = EquipmentCall("server", pOrgId);
    c.Name = QStringLiteral("TTessaroITSM.ListServersFromOrganization");
    c.TraceArguments = [pOrgId](int) { TraceOrganizationId(pOrgId); };
    // One request of 450 as before; past 450 the later pages follow and the
    // list is cut to the total, so a truncating save no longer loses servers.
    c.PageSize = 450;
    c.TestStatus = false;
    c.Checks.EmptyBody = QStringLiteral("Empty result");
    // The condition text covers both a missing value and one that is not an object, so the
    // wrong-kind check carries it too.
    c.Checks.NotJson = cNotObject;
    c.Checks.WrongKind = cNotObject;
    c.Checks.NoContent = QStringLiteral("NOT JSONObject.TryGetValue<TJSONArray>('content', ContentArray)");
    c.Checks.EmptyList = QStringLiteral("ContentArray.Count = 0");
    c.TailAfterFailure = false;
    return Rest_PagedList(c, ServerFields(), 1);
}

tyServer TTessaroITSM::GetServer(int pSrvId)
{
    tyServer result;
    // Preset so that a call which ends before Read has run returns a record with id -1, which the
    // caller can tell from a server that was found.
    result.id = -1;
    tyRestCall call;
    call.Name = QStringLiteral("TTessaroITSM.GetServer");
    call.TraceArguments = [pSrvId] { SendInteger(QStringLiteral("equipment"), pSrvId); };
    call.Method = QByteArrayLiteral("GET");
    call.Path = QStringLiteral("/api/infrastructure/equipment/1/%1").arg(pSrvId);
    call.HasBody = true;
    call.Body = SearchBeanPageBody(0, 450);
    call.TestStatus = false;
    call.Checks.EmptyBody = QStringLiteral("RESTResponse.Content.Trim = '");
    call.Checks.NotJson = cNotObject;
    call.Checks.Kind = tyJsonKind::Object;
    call.Checks.WrongKind = cNotObject;
    call.Read = [&result](const TJson &pObj) { ReadRecord(pObj, result, ServerFields()); };
    if (Rest_Road(call) != tyRestEnd::Done)
        return result;
    SendMethodExit(call.Name);
    return result;
}

tyStorages TTessaroITSM::ListStoragesFromOrganization(int pOrgId, int pPage)
{
    tyPagedCall c = EquipmentCall("storage", pOrgId);
    c.Name = QStringLiteral("TTessaroITSM.ListStoragesFromOrganization");
    // The second literal is joined after arg has run, so its "%1" stays in the text as a marker.
    // Within the first literal, arg would have replaced it with the organization id as well.
    c.EntryName = QStringLiteral("TTessaroITSM.ListStoragesFromOrganization(%1, ").arg(pOrgId) + QStringLiteral("%1)");
    static const TJsonFields<tyStorage> lFields = StorageDescription().AllMembers();
    return Rest_PagedList(c, lFields, pPage);
}

tyNetworks TTessaroITSM::ListNetworksFromOrganization(int pOrgId, int pPage)
{
    tyPagedCall c = EquipmentCall("network", pOrgId);
    c.Name = QStringLiteral("TTessaroITSM.ListNetworksFromOrganization");
    c.TraceArguments = [pOrgId](int) { TraceOrganizationId(pOrgId); };
    c.Checks.CountTrace = QStringLiteral("ContentArray.Count");
    c.TailAfterFailure = false;
    static const TJsonFields<tyNetwork> lFields = NetworkLikeFields(NetworkDescription());
    return Rest_PagedList(c, lFields, pPage);
}

tySpecificNodes TTessaroITSM::ListSpecificNodesFromOrganization(int pOrgId, int pPage)
{
    tyPagedCall c = EquipmentCall("specific-node", pOrgId);
    c.Name = QStringLiteral("TTessaroITSM.ListSpecificNodesFromOrganization");
    c.EntryName = QStringLiteral("TTessaroITSM.ListSpecificNodesFromOrganization(%1)").arg(pOrgId);
    c.TestStatus = false;
    c.TailAfterFailure = false;
    static const TJsonFields<tySpecificNode> lFields = NetworkLikeFields(SpecificNodeDescription());
    return Rest_PagedList(c, lFields, pPage);
}

tyHcis TTessaroITSM::ListHciFromOrganization(int pOrgId, int pPage)
{
    tyPagedCall c = EquipmentCall("hci", pOrgId);
    c.Name = QStringLiteral("TTessaroITSM.ListHciFromOrganization");
    c.EntryName = QStringLiteral("TTessaroITSM.ListHciFromOrganization(%1)").arg(pOrgId);
    c.TestStatus = false;
    c.TailAfterFailure = false;
    static const TJsonFields<tyHci> lFields = NetworkLikeFields(HciDescription());
    return Rest_PagedList(c, lFields, pPage);
}

// Reduces a free-form name to the bare upper-case host: " srv01.corp.local (old)" becomes "SRV01".
// A name starting with "(" or "ZZ " gives an empty text, but "ZZTOP" is kept because the test
// includes the space.
QString TTessaroITSM::GetCleanServerName(const QString &pName)
{
    QString s = pName.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('(')) || s.startsWith(QLatin1String("ZZ ")))
        return QString();
    auto cut = [&s](QChar pAt) {
        const qsizetype i = s.indexOf(pAt);
        if (i >= 0)
            s = s.left(i).trimmed();
    };
    cut(QLatin1Char(' '));
    cut(QLatin1Char('&'));
    if (s.contains(QLatin1Char('.')) && !IsIp4Address(s))
        cut(QLatin1Char('.'));
    return s;
}

// Drops an instance name and a port: "db01\inst,1433" becomes "DB01". Unlike GetCleanServerName it
// keeps the domain, so "db01.corp.local,1433" gives "DB01.CORP.LOCAL".
QString TTessaroITSM::GetCleanDbHost(const QString &pHost)
{
    QString s = pHost.trimmed().toUpper();
    for (QChar c : {QLatin1Char('\\'), QLatin1Char(',')}) {
        const qsizetype i = s.indexOf(c);
        if (i >= 0)
            s = s.left(i).trimmed();
    }
    return s;
}

int TTessaroITSM::GetIdFromUuid(const QString &pUuid)
{
    // Without a dash i is -1 and mid(0) takes the whole text, so "34" gives 34 just as "12-34"
    // does. Only the first dash splits: "a-b-5" leaves "b-5", which is no number and gives -1.
    const qsizetype i = pUuid.indexOf(QLatin1Char('-'));
    bool ok = false;
    const int id = pUuid.mid(i + 1).toInt(&ok);
    return ok ? id : -1;
}

QString TTessaroITSM::GetIpFromTechnicalNotes(const QString &pNotes)
{
    if (pNotes.trimmed().isEmpty())
        return QString();
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &lRaw : pNotes.split(kBreak)) {
        const QString lLine = lRaw.trimmed();
        if (lLine.isEmpty() || lLine.left(2).toUpper() != QLatin1String("IP"))
            continue;
        QString lRest = lLine.mid(2);
        auto dropLeading = [](QString &t) {
            qsizetype k = 0;
            while (k < t.size() && t[k].isSpace())
                ++k;
            t = t.mid(k);
        };
        dropLeading(lRest);
        if (lRest.startsWith(QLatin1Char(':')) || lRest.startsWith(QLatin1Char('='))) {
            lRest = lRest.mid(1);
            dropLeading(lRest);
        }
        lRest = lRest.trimmed();
        // The whole rest must be the address: "IPMI: 10.2.2.2" names no address of its own.
        static const QRegularExpression kDotted(QStringLiteral("^[0-9.]+$"));
        if (kDotted.match(lRest).hasMatch() && IsIp4Address(lRest))
            return lRest;
    }
    return QString();
}
