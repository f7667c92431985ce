// Relationships between the nodes of the instance.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/dTessaroITSM_Paged.h"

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

// The node object's members do not carry the field names. A missing node, or
// one that is not an object, reads as every member missing.
TJsonField<tyRelationship> StreamNodeField(const char *pMember, tyStreamNode tyRelationship::*pNode)
{
    return {pMember, [pMember, pNode](const TJson &pObj, tyRelationship &pRec) {
                static const TJson kNone;
                const TJson *lNode = &kNone;
                if (pObj.is_object())
                    if (auto it = pObj.find(pMember); it != pObj.end())
                        lNode = &*it;
                tyStreamNode &n = pRec.*pNode;
                n = tyStreamNode();
                ParseJSON(*lNode, "id", n.id);
                ParseJSON(*lNode, "structureId", n.Organization.id);
                ParseJSON(*lNode, "structureName", n.Organization.name);
                ParseJSON(*lNode, "name", n.Name);
                ParseJSON(*lNode, "description", n.Description);
                ParseJSON(*lNode, "typeId", n.NodeType.id);
                ParseJSON(*lNode, "type", n.NodeType.name);
                ParseJSON(*lNode, "environmentId", n.Environment.id);
                ParseJSON(*lNode, "environmentName", n.Environment.name);
                n.uuid = StreamNodeUuid(n);
            }};
}

const TJsonFields<tyRelationship> &RelationshipFields()
{
    using R = tyRelationship;
    static const TJsonFields<R> f{JField("id", &R::Id), StreamNodeField("upstreamNode", &R::UpstreamNode),
                                  StreamNodeField("downstreamNode", &R::DownstreamNode),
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
