#pragma once
// A small check forest of depth 3, the rows the checks grid is tried on, and a
// data module whose instance address is known.
#include "core/dTessaroITSM.h"

inline tyCheck MakeCheck(int pId, int pIndentation, const QString &pDependency, const QString &pGroup,
                         const QString &pType, int pNodeId, const QString &pNode, const QString &pStatus)
{
    tyCheck k;
    k.checkId = pId;
    k.Indentation = pIndentation;
    k.dependencyType = pDependency;
    k.GroupCheck = pGroup;
    k.equipment._type = pType;
    k.equipment.id = pNodeId;
    k.equipment.name = pNode;
    k.status = pStatus;
    k.actionDocument.id = -1;
    k.escalationDocument.id = -1;
    return k;
}

// Rows 1 to 5 of the grid; the store's check table must say M = 3.
inline tyChecks ChecksForest()
{
    tyChecks l;
    l << MakeCheck(10, 0, QString(), QString(), QStringLiteral("Server"), 5, QStringLiteral("srv<1>"),
                   QStringLiteral("ACTIVE"));
    l[0].subject = QStringLiteral("<tag> up");
    l[0].firstThreshold.severity = QStringLiteral("VERY_HIGH");
    l[0].actionDocument = {7, QStringLiteral("Doc & co")};
    l[0].applications = {{1, QStringLiteral("Billing")}, {2, QStringLiteral("Web")}};
    l << MakeCheck(11, 1, QStringLiteral("ON_PARENT_SUCCESS"), QStringLiteral("10"), QStringLiteral("Storage"), 0,
                   QStringLiteral("st0"), QStringLiteral("TEST"));
    l[1].parentId = 10;
    l[1].actionDocument = {0, QStringLiteral("none")};
    l << MakeCheck(12, 2, QStringLiteral("ON_PARENT_FAILURE"), QStringLiteral("10, 11"), QStringLiteral("Server"), 0,
                   QStringLiteral("srv0"), QStringLiteral("ACTIVE"));
    l[2].parentId = 11;
    l << MakeCheck(13, 3, QString(), QStringLiteral(" a/b?c "), QStringLiteral("SAP"), 9, QStringLiteral("sapsys"),
                   QStringLiteral("INACTIVE"));
    l << MakeCheck(14, 5, QString(), QString(), QStringLiteral("Unknown"), 9, QStringLiteral("x"),
                   QStringLiteral("inactive"));
    return l;
}

// The data module with a fixed instance address, as a switch would leave it.
class TGridTestModule : public TTessaroITSM
{
public:
    TGridTestModule()
    {
        FInstance.SaaS = false;
        FInstance.Instance = QStringLiteral("acme.example");
    }
};
