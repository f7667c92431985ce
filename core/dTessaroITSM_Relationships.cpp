// Relationships between the nodes of the instance.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"
#include "core/uJsonNested.h"

namespace {

// The node's identifier from its type: kind prefix and id; empty for a type without one.
QString StreamNodeUuid(const tyStreamNode &pNode)
{
    static const QHash<int, QString> kPrefixes{
        {1, QStringLiteral("SRV-")}, {2, QStringLiteral("STR-")},     {3, QStringLiteral("NET-")},
        {4, QStringLiteral("DTB-")}, {5, QStringLiteral("SAP-")},     {6, QStringLiteral("APP-")},
        {8, QStringLiteral("HCI-")}, {10011, QStringLiteral("SPC-")},
    };
    const QString lPrefix = kPrefixes.value(pNode.NodeType.id);
    return lPrefix.isEmpty() ? QString() : lPrefix + QString::number(pNode.id);
}

// The node object's members do not carry the field names; the uuid is
// computed last, from what was read.
const TJsonFields<tyStreamNode> &StreamNodeFields()
{
    using N = tyStreamNode;
    static const TJsonFields<N> f{
        JField("id", &N::id),
        {"structureId", [](const TJson &o, N &n) { ParseJSON(o, "structureId", n.Organization.id); }},
        {"structureName", [](const TJson &o, N &n) { ParseJSON(o, "structureName", n.Organization.name); }},
        JField("name", &N::Name),
        JField("description", &N::Description),
        {"typeId", [](const TJson &o, N &n) { ParseJSON(o, "typeId", n.NodeType.id); }},
        {"type", [](const TJson &o, N &n) { ParseJSON(o, "type", n.NodeType.name); }},
        {"environmentId", [](const TJson &o, N &n) { ParseJSON(o, "environmentId", n.Environment.id); }},
        {"environmentName", [](const TJson &o, N &n) { ParseJSON(o, "environmentName", n.Environment.name); }},
        {"", [](const TJson &, N &n) { n.uuid = StreamNodeUuid(n); }},
    };
    return f;
}

const TJsonFields<tyRelationship> &RelationshipFields()
{
    using R = tyRelationship;
    static const TJsonFields<R> f{JField("id", &R::Id), JRecord("upstreamNode", &R::UpstreamNode, StreamNodeFields()),
                                  JRecord("downstreamNode", &R::DownstreamNode, StreamNodeFields()),
                                  JField("relation", &R::Relation)};
    return f;
}

} // namespace

tyRelationships TTessaroITSM::GetRelationships(int pPage)
{
    tyPagedCall c;
    c.Name = QStringLiteral("TTessaroITSM.GetRelationships");
    c.Path = QStringLiteral("/api/infrastructure/relationships/list");
    c.Body = PageRequestBody;
    c.PageSize = 200;
    // No shape texts: an answer that is not a page fails where it shows.
    return Rest_PagedList(c, RelationshipFields(), pPage);
}
