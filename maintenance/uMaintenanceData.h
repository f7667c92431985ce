#pragma once
// What the maintenance-window pickers, wizard and dialog read from the local
// store, and the grids they fill, without widgets. Every value reaches SQL as a
// bound parameter (id lists as one placeholder each).
#include "core/dTessaroITSM.h"
#include "core/uTypesMonitoring.h"
#include "core/uTypesService.h"
#include "platform/GridSheet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <span>
#include <utility>
#include <vector>

// ---- nodes (servers and SAP systems) of one organisation ---------------------------
struct tyMWNode
{
    QString typeNode; // "SRV" or "SAP"
    int id = 0;
    QString uuid;
    QString environment;
    QString name; // servers only
    QString cleanName;
    QString description;
    QString os;
    QString status;
    bool Selected = false;
};
using tyMWNodes = QVector<tyMWNode>;

// The organisation's environments, in the order of the configured environments.
QStringList MW_Environments(int pOrganizationId);
// The distinct node types of the organisation's checks, sorted; with
// pEnvironment, only those of the checks of that environment.
QStringList MW_CheckTypes(const QString &pOrganization, const QString *pEnvironment = nullptr);
// The nodes a window can disengage: per environment and check type, the
// servers with checks (by name) and the SAP systems (by description).
tyMWNodes MW_NodeCatalogue(const tyOrganization &pOrganization);

// "Contains" as the store's LIKE tests Upper(text) LIKE '%' || Upper(typed) || '%':
// ASCII letters without regard to case, "%" and "_" typed act as wildcards.
bool MW_LikeContains(const QString &pText, const QString &pTyped);
// The store's upper(): ASCII letters only.
QString MW_AsciiUpper(const QString &pText);

// A tree of nodes: environment roots, check-type branches, node leaves.
struct tyMWTreeBranch
{
    QString Type;
    QVector<int> Leaves; // indexes into the node list
};
struct tyMWTreeRoot
{
    QString Environment;
    QVector<tyMWTreeBranch> Branches;
};
using tyMWTree = QVector<tyMWTreeRoot>;
// pTypesPerEnvironment: each environment lists only the types of its own
// checks (node picker); otherwise every type of the organisation (wizard).
// pFilter keeps the servers whose description contains it (SAP systems stay).
tyMWTree MW_NodeTree(const tyOrganization &pOrganization, const tyMWNodes &pNodes, bool pTypesPerEnvironment,
                     const QString &pFilter);

// ---- markup ----------------------------------------------------------------------------
// An environment root: bold name in the environment's colour.
QString MW_EnvironmentMarkup(const QString &pEnvironment);
// A node leaf: "<b>name</b>  description", or "<b>description</b>" for a SAP system.
QString MW_NodeLeafMarkup(const tyMWNode &pNode);
TGridColor MW_EnvironmentTint(const QString &pEnvironment);

// ---- grids -----------------------------------------------------------------------------
// "Check Id", "Node", "Check": one row per check.
void MW_FillChecksGrid(TGridSheet *pGrid, const tyChecksMW &pChecks);
// "Id", "Node": one row per server id, from the store (-1 and empty texts when not stored).
void MW_FillNodesGrid(TGridSheet *pGrid, const tyArrayInteger &pServerIds);
// "uuid", "Node": the nodes that are selected or whose uuid is in pSelected.
void MW_FillSelectedNodesGrid(TGridSheet *pGrid, const tyMWNodes &pNodes, const QSet<QString> &pSelected);
// The id of a selection-list uuid: positive for "SRV-", negative for others, 0 when not a number.
int MW_SelectionTag(const QString &pUuid);
QString MW_SelectionUuid(int pTag);

// ---- searches of the wizard ------------------------------------------------------------
// The ids of a search, repeats dropped (first kept).
struct tyMWSearch
{
    tyArrayInteger Nodes;
    tyArrayInteger ChecksId;
};
// Checks of any organisation whose subject holds "->" followed by pTarget;
// a check of a server whose id (as text) is in pExcluded is left out. An
// empty target finds nothing (it would match every arrow).
void MW_AddPointingChecks(const QString &pTarget, const QSet<QString> &pExcluded, tyArrayInteger &pChecksId);
// The SAP path: central-service and instance servers of the chosen systems
// (text order) and the checks pointing at their SIDs and servers.
tyMWSearch MW_SearchForSap(const QStringList &pSapSystemIds);
// The servers path: the ticked servers of pNodes, the servers of the SAP
// instances whose database runs on one of them (their uuids added to
// pSelected), and the checks pointing at them.
tyMWSearch MW_SearchForServers(const tyMWNodes &pNodes, QSet<QString> &pSelected);
// Keeps the first of repeated ids.
tyArrayInteger MW_Distinct(const tyArrayInteger &pIds);

// ---- the check picker's checks ---------------------------------------------------------
struct tyPickerCheck
{
    int RowID = 0;
    int NewRowID = 0;
    int Indentation = 0;
    int CheckID = 0;
    bool HasParent = false;
    int ParentID = 0;
    QString Dependency;
    QString Status;
    QString Organization;
    QString Environment;
    QString NodeType;
    QString Node;
    QString NodeDescription;
    QString Schedule;
    QString CheckType;
    QString Subject;    // escaped for markup
    QString RawSubject; // as stored, for the subject search
    QString Severity;
    bool HasChildren = false;
    bool Selected = false;
};
using tyPickerChecks = QVector<tyPickerCheck>;

// What selecting a node of the check picker's node tree applies: a
// structured condition, never SQL text. Empty members do not restrict.
struct tyCheckCondition
{
    bool Active = false;
    QString Environment;
    QString NodeType;
    QString Node;
    bool HasNode = false;
    QString Subject; // the subject search
    bool HasSubject = false;
    bool Matches(const tyPickerCheck &pCheck) const;
};

// Every row of Checks_API read once: the organisation's checks in tree
// order, and the children of each check (any organisation) by type and subject.
// The rows lie in one array (the organisation's first); the lookups are sorted
// arrays over it, not a container per check.
class TCheckCatalogue
{
public:
    void Load(const QString &pOrganization);
    // The organisation's checks, by NewRowID.
    std::span<tyPickerCheck> Checks() { return {FRows.data(), FMine}; }
    std::span<const tyPickerCheck> Checks() const { return {FRows.data(), FMine}; }
    // A row of the whole table by check id, nullptr when none.
    const tyPickerCheck *Row(int pCheckId) const;
    // Top-level rows of a view: roots of the organisation meeting pCondition
    // (pSearch false) or every check of it meeting pCondition (pSearch true).
    QVector<const tyPickerCheck *> TopLevel(bool pSearch, const tyCheckCondition &pCondition) const;
    // Children of a check, any organisation, by type then subject: indexes for RowAt.
    std::span<const int> Children(int pCheckId) const;
    // A row of the whole table: the organisation's checks, then the others in table order.
    const tyPickerCheck &RowAt(int pIndex) const { return FRows[size_t(pIndex)]; }

private:
    std::vector<tyPickerCheck> FRows;
    size_t FMine = 0;
    // (check id, index) by id; of two rows of one id the later in table order answers.
    std::vector<std::pair<int, int>> FById;
    // Rows with a parent: its id, and the row's index, by parent then type and subject.
    std::vector<int> FKidParent;
    std::vector<int> FKidIndex;
    QString FOrganization;
};

// The check picker's tree as shown, in flat arrays: one node per shown check
// (its catalogue row, its parent node, its place among its siblings) and the
// children of each node side by side. One walk of the catalogue builds it; a
// view asks it only for the rows it lays out.
class TCheckTree
{
public:
    // pSearch false: the roots meeting pCondition, each with its children (any
    // organisation) below it; true: every check meeting pCondition, flat. A
    // check is shown once, so a dependency cycle in the store ends.
    void Build(const TCheckCatalogue &pCatalogue, bool pSearch, const tyCheckCondition &pCondition);
    int Count() const { return int(FRow.size()); }
    // The children of pNode, -1 for the top level.
    int ChildCount(int pNode) const { return FFirst[size_t(pNode) + 2] - FFirst[size_t(pNode) + 1]; }
    int Child(int pNode, int pPlace) const { return FKids[size_t(FFirst[size_t(pNode) + 1] + pPlace)]; }
    int Parent(int pNode) const { return FParent[size_t(pNode)]; }
    int Place(int pNode) const { return FPlace[size_t(pNode)]; }
    const tyPickerCheck &Check(int pNode) const { return FCatalogue->RowAt(FRow[size_t(pNode)]); }

private:
    const TCheckCatalogue *FCatalogue = nullptr;
    std::vector<int> FRow;
    std::vector<int> FParent;
    std::vector<int> FPlace;
    // Children of node n: FKids[FFirst[n + 1] .. FFirst[n + 2]); n = -1 is the top level.
    std::vector<int> FFirst{0, 0};
    std::vector<int> FKids;
};

QString MW_CheckText(int pColumn, const tyPickerCheck &pCheck);
tyCheckMW MW_ToCheckMW(const tyPickerCheck &pCheck);
