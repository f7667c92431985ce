// The monitoring-check tables: the export's rows stored, the tree ordered,
// checks read back and written one at a time.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "store/uCheckTables.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

// A whole number as the export writes it; false when the text is not one.
bool WholeNumber(const QString &pText, int &pValue)
{
    bool lOk = false;
    const int v = pText.toInt(&lOk, 10);
    if (lOk)
        pValue = v;
    return lOk;
}

// How one export column fills the insert's parameter.
struct tyExportColumn
{
    const char *ColumnName; // as the export names it, compared exactly
    const char *Param;      // as the statement spells its marker
    enum { Id, ParentId, Text } Kind;
};

const tyExportColumn cExportColumns[] = {
    {"Check ID", "CheckID", tyExportColumn::Id},
    {"Parent ID", "parentId", tyExportColumn::ParentId},
    {"Dependency", "dependencyType", tyExportColumn::Text},
    {"Status", "status", tyExportColumn::Text},
    {"Organization", "organization_name", tyExportColumn::Text},
    {"Node type", "equipment_type", tyExportColumn::Text},
    {"Node", "equipment_name", tyExportColumn::Text},
    {"Type", "CheckType", tyExportColumn::Text},
    {"Subject", "subject", tyExportColumn::Text},
    {"Schedule", "schedule_description", tyExportColumn::Text},
    {"First threshold - severity", "firstThreshold_severity", tyExportColumn::Text},
};

// ---- the columns of tyCheck, described once ---------------------------------
// Read by Db_LoadChecks; the ones marked Written are set by Db_UpdateCheck.
struct tyCheckColumn
{
    const char *Column;
    bool Written;
    std::function<void(tyCheck &, const QVariant &)> Read; // NULL reads as 0 or the empty text
    std::function<QVariant(const tyCheck &)> Value;        // what Db_UpdateCheck binds
};

template <class T> std::function<void(tyCheck &, const QVariant &)> ReadInt(T pSet)
{
    return [pSet](tyCheck &c, const QVariant &v) { pSet(c) = v.isNull() ? 0 : v.toInt(); };
}
template <class T> std::function<void(tyCheck &, const QVariant &)> ReadText(T pSet)
{
    return [pSet](tyCheck &c, const QVariant &v) { pSet(c) = v.isNull() ? QString() : v.toString(); };
}

#define CHK_INT(col, written, expr)                                                                                    \
    {                                                                                                                  \
        col, written, ReadInt([](tyCheck &c) -> int & { return expr; }),                                               \
            [](const tyCheck &c) -> QVariant { return qlonglong(expr); }                                               \
    }
#define CHK_TEXT(col, written, expr)                                                                                   \
    {                                                                                                                  \
        col, written, ReadText([](tyCheck &c) -> QString & { return expr; }),                                          \
            [](const tyCheck &c) -> QVariant { return QVariant(expr); }                                                \
    }

const std::vector<tyCheckColumn> &CheckColumns()
{
    static const std::vector<tyCheckColumn> cColumns = {
        CHK_INT("RowID", false, c.RowID),
        CHK_INT("NewRowID", false, c.NewRowID),
        CHK_INT("Indentation", false, c.Indentation),
        CHK_INT("checkId", false, c.checkId),
        CHK_TEXT("GroupCheck", false, c.GroupCheck),
        CHK_INT("parentId", true, c.parentId),
        CHK_TEXT("dependency", true, c.dependency),
        CHK_TEXT("dependencyType", true, c.dependencyType),
        CHK_TEXT("status", true, c.status),
        CHK_INT("displayCount", true, c.displayCount),
        CHK_INT("organization_id", true, c.organization.id),
        CHK_TEXT("organization_name", true, c.organization.name),
        CHK_INT("environment_id", true, c.environment.id),
        CHK_TEXT("environment_reference", true, c.environment.reference),
        CHK_INT("equipment_id", true, c.equipment.id),
        CHK_TEXT("equipment_name", true, c.equipment.name),
        CHK_TEXT("equipment_type", false, c.equipment._type),
        CHK_TEXT("NodeDescription", false, c.NodeDescription),
        CHK_TEXT("EquipmentStatus", false, c.EquipmentStatus),
        CHK_TEXT("CheckType", true, c.CheckType),
        CHK_TEXT("subject", true, c.subject),
        CHK_TEXT("details", true, c.Details),
        CHK_INT("schedule_id", true, c.schedule.id),
        CHK_TEXT("schedule_description", true, c.schedule.description),
        CHK_TEXT("Notes", false, c.notes),
        CHK_TEXT("firstThreshold_message", true, c.firstThreshold._message),
        CHK_INT("firstThreshold_notification_id", true, c.firstThreshold.notification.id),
        CHK_TEXT("firstThreshold_notification_description", true, c.firstThreshold.notification.description),
        CHK_TEXT("firstThreshold_severity", true, c.firstThreshold.severity),
        CHK_INT("firstThreshold_team_id", true, c.firstThreshold.team.id),
        CHK_TEXT("firstThreshold_team_name", true, c.firstThreshold.team.name),
        CHK_TEXT("secondThreshold_message", true, c.secondThreshold._message),
        CHK_INT("secondThreshold_notification_id", true, c.secondThreshold.notification.id),
        CHK_TEXT("secondThreshold_notification_description", true, c.secondThreshold.notification.description),
        CHK_TEXT("secondThreshold_severity", true, c.secondThreshold.severity),
        CHK_INT("secondThreshold_team_id", true, c.secondThreshold.team.id),
        CHK_TEXT("secondThreshold_team_name", true, c.secondThreshold.team.name),
        CHK_INT("actionDocument_id", true, c.actionDocument.id),
        CHK_TEXT("actionDocument_name", true, c.actionDocument.name),
        CHK_INT("escalationDocument_id", true, c.escalationDocument.id),
        CHK_TEXT("escalationDocument_name", true, c.escalationDocument.name),
        CHK_INT("engine_id", true, c.engine.id),
        CHK_TEXT("engine_description", true, c.engine.description),
        // Written from lastResult.status, not from the record's own text.
        {"lastResultMessage", true, ReadText([](tyCheck &c) -> QString & { return c.lastResultMessage; }),
         [](const tyCheck &c) -> QVariant {
             return c.lastResult.status != 0 ? QStringLiteral("FAILURE") : QStringLiteral("SUCCESS");
         }},
        CHK_TEXT("lastResultTimestamp", true, c.lastResult.date),
        CHK_TEXT("lastUpdateUser", true, c.lastUpdateUser),
        CHK_TEXT("lastUpdateTimestamp", true, c.lastUpdateTimestamp),
        {"HasChildren", false, [](tyCheck &c, const QVariant &v) { c.HasChildren = !v.isNull() && v.toInt() != 0; },
         [](const tyCheck &c) -> QVariant { return c.HasChildren ? -1 : 0; }},
    };
    return cColumns;
}

#undef CHK_INT
#undef CHK_TEXT

} // namespace

void TTessaroITSM::Db_SaveChecks(const tyRows &pChecks, IProgressBar *pProgressBar, bool pTruncate)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_SaveChecks");
    SendMethodEnter(lMethod);
    // Nothing changed since the table was last cleaned and filled but this
    // save's own rows: the rows already there would come out of the clean as
    // they are, so only the new ones go through it. Saving the export's sheets
    // one after another then costs each sheet's rows, not the whole table each time.
    const TDbStore::tyStamp lStart = FStore.Stamp();
    qint64 lOwnChanges = 0;
    TDbTransaction lTransaction(FStore);
    if (pTruncate) {
        auto lDelete = DB_CreateCommand();
        lDelete->SetSQL(QStringLiteral("DELETE FROM Checks_API"));
        lDelete->Execute();
        lOwnChanges += lDelete->RowsAffected();
    }
    int lRowID = 0;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT MAX(RowID) FROM Checks_API"));
        lQuery->Open();
        if (lQuery->Next() && !lQuery->Value(0).isNull())
            lRowID = lQuery->Value(0).toInt();
    }
    const int lFirstRowID = lRowID + 1;
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral(
        "INSERT OR REPLACE INTO Checks_API (RowID, CheckID, parentId, dependencyType, status, organization_name, "
        "equipment_type, equipment_name, schedule_description, CheckType, subject, firstThreshold_severity) "
        "VALUES (:RowID, :CheckID, :parentId, :dependencyType, :status, :organization_name, :equipment_type, "
        ":equipment_name, :schedule_description, :CheckType, :subject, :firstThreshold_severity)"));
    QHash<QString, const tyExportColumn *> lColumns; // exact, case-sensitive names
    for (const tyExportColumn &c : cExportColumns)
        lColumns.insert(QString::fromLatin1(c.ColumnName), &c);
    const int lMax = int(qMax<qsizetype>(pChecks.size() - 1, 0));
    if (pProgressBar) {
        pProgressBar->setRange(0, lMax);
        pProgressBar->setPosition(pProgressBar->minimum());
        pProgressBar->setVisible(true);
    }
    for (qsizetype i = 0; i < pChecks.size(); ++i) {
        if (pProgressBar)
            pProgressBar->setPosition(int(i));
        lCmd->BindInteger("RowID", ++lRowID);
        for (const tyCell &lCell : pChecks[i].Cells) {
            const auto lFound = lColumns.constFind(lCell.columnName);
            if (lFound == lColumns.cend())
                continue; // another column of the export
            {
                const tyExportColumn &c = **lFound;
                int lId = -1;
                switch (c.Kind) {
                case tyExportColumn::Id:
                    if (!WholeNumber(lCell.value, lId))
                        lId = -1;
                    lCmd->BindInteger(c.Param, lId);
                    break;
                case tyExportColumn::ParentId:
                    if (lCell.value.trimmed().isEmpty() || !WholeNumber(lCell.value, lId))
                        lId = -1;
                    lCmd->BindInteger(c.Param, lId);
                    break;
                case tyExportColumn::Text:
                    lCmd->BindText(c.Param, Str2Db(lCell.value, false));
                    break;
                }
            }
        }
        lCmd->Execute(); // forgets the values: a column missing from the next row is NULL
        lOwnChanges += lCmd->RowsAffected();
        PumpEvents();
    }
    if (pProgressBar)
        pProgressBar->setPosition(lMax);
    PumpEvents();
    TDbStore::tyStamp lExpected = lStart;
    lExpected.Changes += lOwnChanges;
    if (!FChecksApiClean.IsEmpty() && lStart == FChecksApiClean && FStore.Stamp() == lExpected)
        CleanChecks(true, lFirstRowID, lRowID);
    else
        Db_CleanTableChecks(true);
    lTransaction.Commit();
    FChecksApiClean = FStore.InTransaction() ? TDbStore::tyStamp() : FStore.Stamp();
    if (pProgressBar)
        pProgressBar->setVisible(false);
    SendMethodExit(lMethod);
}

namespace {

// A TEXT value in SQLite's BINARY order: NULL first, then by UTF-8 bytes.
struct tyTextKey
{
    bool Null = true;
    QByteArray Bytes;
    static tyTextKey From(const TDbStatement &pQuery, int pColumn)
    {
        tyTextKey k;
        if (pQuery.ValueKind(pColumn) != TDbStatement::tyValueKind::Null) {
            k.Null = false;
            k.Bytes = pQuery.ValueBytes(pColumn);
        }
        return k;
    }
    int Compare(const tyTextKey &o) const
    {
        if (Null || o.Null)
            return int(o.Null) - int(Null);
        return Bytes < o.Bytes ? -1 : (o.Bytes < Bytes ? 1 : 0);
    }
};

// One row of a check table as the sort needs it.
struct tySortRow
{
    qint64 CheckId = 0;
    QVariant RowID;
    bool ParentNull = true;
    bool ParentInt = false; // a parent that can equal a check id
    qint64 ParentId = 0;
    tyTextKey Org, Node, Type, Subject;
    // Places of Org and Node among the table's distinct values (-1 NULL), so
    // the node order compares numbers.
    int OrgRank = -1, NodeRank = -1;
    bool EnvNull = true; // no Environment row of that name
    qint64 EnvId = 0;
    // Read, then computed.
    QVariant Schedule, NewRowID, Indentation, HasChildren;
    QVariant OldSchedule, OldNewRowID, OldIndentation, OldHasChildren;
};

int CompareEnv(const tySortRow &a, const tySortRow &b)
{
    if (a.EnvNull || b.EnvNull)
        return int(b.EnvNull) - int(a.EnvNull);
    return a.EnvId < b.EnvId ? -1 : (a.EnvId > b.EnvId ? 1 : 0);
}

// Organisation, environment order, node name (the node list and the flat order).
int CompareNode(const tySortRow &a, const tySortRow &b)
{
    if (a.OrgRank != b.OrgRank)
        return a.OrgRank < b.OrgRank ? -1 : 1;
    if (int c = CompareEnv(a, b))
        return c;
    return a.NodeRank < b.NodeRank ? -1 : (a.NodeRank > b.NodeRank ? 1 : 0);
}

// Gives each row the place of its pKey among the distinct values (NULL -1).
template <typename K, typename R> int RankRows(std::vector<tySortRow> &pRows, K pKey, R pRank)
{
    QHash<QByteArray, int> lIndex;
    std::vector<const QByteArray *> lValues;
    for (tySortRow &r : pRows) {
        const tyTextKey &k = pKey(r);
        if (k.Null)
            continue;
        auto it = lIndex.constFind(k.Bytes);
        if (it == lIndex.cend()) {
            it = lIndex.insert(k.Bytes, int(lValues.size()));
            lValues.push_back(&k.Bytes);
        }
        pRank(r) = *it;
    }
    std::vector<int> lOrder(lValues.size());
    for (size_t i = 0; i < lOrder.size(); ++i)
        lOrder[i] = int(i);
    std::sort(lOrder.begin(), lOrder.end(), [&](int a, int b) { return *lValues[a] < *lValues[b]; });
    std::vector<int> lRank(lValues.size());
    for (size_t i = 0; i < lOrder.size(); ++i)
        lRank[lOrder[i]] = int(i);
    for (tySortRow &r : pRows)
        if (pRank(r) >= 0)
            pRank(r) = lRank[pRank(r)];
    return int(lValues.size());
}

// Siblings: check type, subject, then check id.
bool SiblingLess(const tySortRow &a, const tySortRow &b)
{
    if (int c = a.Type.Compare(b.Type))
        return c < 0;
    if (int c = a.Subject.Compare(b.Subject))
        return c < 0;
    return a.CheckId < b.CheckId;
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

void TTessaroITSM::Db_SortChecks(bool pAPI, IProgressBar *pProgressBar)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_SortChecks");
    SendMethodEnter(lMethod);
    const QString lTable = ChecksTable(pAPI);
    // 100,000 checks rewritten in one transaction are some 20 MB of pages.
    TDbCacheScope lCache(FStore, 64 * 1024);
    TDbTransaction lTransaction(FStore);
    Db_CleanTableChecks(pAPI);
    if (!pAPI)
        DB_AddDocumentsIds();

    // ---- one read ----
    QHash<QByteArray, qint64> lEnvIds; // environment name -> the smallest Id of that name
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT Id, Name FROM Environment WHERE Name IS NOT NULL ORDER BY Id"));
        lQuery->Open();
        while (lQuery->Next()) {
            const QByteArray lName = lQuery->Value(1).toString().toUtf8();
            if (!lEnvIds.contains(lName))
                lEnvIds.insert(lName, lQuery->Value(0).toLongLong());
        }
    }
    std::vector<tySortRow> lRows;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT checkId, RowID, parentId, organization_name, environment_reference, "
                                      "equipment_name, CheckType, Subject, schedule_description, NewRowID, "
                                      "Indentation, HasChildren FROM %1")
                           .arg(SqlName(lTable)));
        lQuery->Open();
        using tyKind = TDbStatement::tyValueKind;
        while (lQuery->Next()) {
            tySortRow r;
            r.CheckId = lQuery->ValueInteger(0);
            r.RowID = lQuery->Value(1);
            const tyKind lParent = lQuery->ValueKind(2);
            r.ParentNull = lParent == tyKind::Null;
            r.ParentInt = lParent == tyKind::Integer;
            r.ParentId = r.ParentInt ? lQuery->ValueInteger(2) : 0;
            r.Org = tyTextKey::From(*lQuery, 3);
            if (lQuery->ValueKind(4) != tyKind::Null) {
                auto it = lEnvIds.constFind(lQuery->ValueBytes(4));
                if (it != lEnvIds.cend()) {
                    r.EnvNull = false;
                    r.EnvId = *it;
                }
            }
            r.Node = tyTextKey::From(*lQuery, 5);
            r.Type = tyTextKey::From(*lQuery, 6);
            r.Subject = tyTextKey::From(*lQuery, 7);
            r.Schedule = r.OldSchedule = lQuery->Value(8);
            r.OldNewRowID = lQuery->Value(9);
            r.Indentation = r.OldIndentation = lQuery->Value(10);
            r.HasChildren = r.OldHasChildren = lQuery->Value(11);
            lRows.push_back(std::move(r));
        }
    }

    // ---- the walk in memory ----
    RankRows(
        lRows, [](tySortRow &r) -> const tyTextKey & { return r.Org; },
        [](tySortRow &r) -> int & { return r.OrgRank; });
    const int lNodeCount = RankRows(
        lRows, [](tySortRow &r) -> const tyTextKey & { return r.Node; },
        [](tySortRow &r) -> int & { return r.NodeRank; });
    const size_t n = lRows.size();
    std::vector<size_t> lByNode(n);
    for (size_t i = 0; i < n; ++i)
        lByNode[i] = i;
    std::stable_sort(lByNode.begin(), lByNode.end(),
                     [&](size_t a, size_t b) { return CompareNode(lRows[a], lRows[b]) < 0; });
    // The node list: each name (as its rank, NULL -1) at the place of its first row in that order.
    std::vector<int> lNodes;
    {
        std::vector<bool> lSeen(size_t(lNodeCount) + 1); // NULL last
        for (size_t i : lByNode) {
            const int k = lRows[i].NodeRank;
            const size_t lSlot = k < 0 ? size_t(lNodeCount) : size_t(k);
            if (lSeen[lSlot])
                continue;
            lSeen[lSlot] = true;
            lNodes.push_back(k);
        }
    }
    auto lRoots = std::vector<std::vector<size_t>>(size_t(lNodeCount)); // node rank -> roots by ascending check id
    QHash<qint64, std::vector<size_t>> lChildren;                       // parent id -> children in sibling order
    for (size_t i = 0; i < n; ++i) {
        const tySortRow &r = lRows[i];
        if (r.ParentNull) {
            if (r.NodeRank >= 0) // a NULL node name matches no row
                lRoots[size_t(r.NodeRank)].push_back(i);
        } else if (r.ParentInt) {
            lChildren[r.ParentId].push_back(i);
        }
    }
    for (auto &v : lRoots)
        std::sort(v.begin(), v.end(), [&](size_t a, size_t b) { return lRows[a].CheckId < lRows[b].CheckId; });
    for (auto &v : lChildren)
        std::sort(v.begin(), v.end(), [&](size_t a, size_t b) { return SiblingLess(lRows[a], lRows[b]); });

    for (tySortRow &r : lRows)
        r.NewRowID = QVariant();
    FNewRowID = 0;
    if (pProgressBar) {
        pProgressBar->setRange(0, int(qMax<size_t>(lNodes.size(), 1) - 1));
        pProgressBar->setPosition(0);
        pProgressBar->setVisible(true);
    }
    static const std::vector<size_t> cNone;
    auto childrenOf = [&](size_t pIndex) -> const std::vector<size_t> & {
        auto it = lChildren.constFind(lRows[pIndex].CheckId);
        return it == lChildren.cend() ? cNone : *it;
    };
    // Places one check; a parent hands its schedule (the empty text for none)
    // to its children without one, then its children are placed in order.
    struct tyFrame
    {
        size_t Parent;
        int Level;
        size_t Next;
    };
    std::vector<tyFrame> lStack;
    auto place = [&](size_t pIndex, int pLevel) {
        tySortRow &r = lRows[pIndex];
        r.NewRowID = qlonglong(FNewRowID++);
        r.Indentation = qlonglong(pLevel);
        const std::vector<size_t> &lKids = childrenOf(pIndex);
        if (lKids.empty())
            return;
        r.HasChildren = qlonglong(-1);
        const QVariant lSchedule = r.Schedule.isNull() ? QVariant(QString()) : r.Schedule;
        for (size_t k : lKids)
            if (lRows[k].Schedule.isNull())
                lRows[k].Schedule = lSchedule;
        lStack.push_back({pIndex, pLevel, 0});
    };
    for (size_t lNode = 0; lNode < lNodes.size(); ++lNode) {
        if (pProgressBar)
            pProgressBar->setPosition(int(lNode));
        if (lNodes[lNode] < 0)
            continue;
        for (size_t lRoot : lRoots[size_t(lNodes[lNode])]) {
            place(lRoot, 0);
            while (!lStack.empty()) {
                tyFrame &f = lStack.back();
                const std::vector<size_t> &lKids = childrenOf(f.Parent);
                if (f.Next >= lKids.size()) {
                    lStack.pop_back();
                    continue;
                }
                const size_t lKid = lKids[f.Next++];
                place(lKid, f.Level + 1);
            }
        }
        PumpEvents();
    }
    if (pProgressBar)
        pProgressBar->setVisible(false);

    int lUnsorted = 0;
    for (const tySortRow &r : lRows)
        lUnsorted += r.NewRowID.isNull() ? 1 : 0;
    SendInteger(QStringLiteral("NbUnsorted"), lUnsorted);
    if (lUnsorted > 0) {
        SendDebugWarning(QStringLiteral("Impossible de trier les checks hiérarchiquement"));
        SendDebugWarning(QStringLiteral("Applique donc un tri simplifié"));
        // Flat order from 1, matched on RowID: every row of that RowID takes the number.
        std::vector<size_t> lFlat = lByNode;
        std::stable_sort(lFlat.begin(), lFlat.end(), [&](size_t a, size_t b) {
            if (int c = CompareNode(lRows[a], lRows[b]))
                return c < 0;
            return SiblingLess(lRows[a], lRows[b]);
        });
        QHash<QString, std::vector<size_t>> lByRowID;
        auto rowIdKey = [](const QVariant &v) { return QString::number(v.typeId()) + QLatin1Char(':') + v.toString(); };
        for (size_t i = 0; i < n; ++i)
            if (!lRows[i].RowID.isNull())
                lByRowID[rowIdKey(lRows[i].RowID)].push_back(i);
        FNewRowID = 0;
        for (size_t i : lFlat) {
            ++FNewRowID;
            if (lRows[i].RowID.isNull())
                continue;
            for (size_t j : lByRowID.value(rowIdKey(lRows[i].RowID))) {
                lRows[j].NewRowID = qlonglong(FNewRowID);
                lRows[j].Indentation = qlonglong(0);
            }
        }
    }

    // ---- one prepared update per changed row ----
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral("UPDATE %1 SET NewRowID = :NewRowID, Indentation = :Indentation, HasChildren = "
                                ":HasChildren, schedule_description = :schedule WHERE checkId = :checkId")
                     .arg(SqlName(lTable)));
    for (const tySortRow &r : lRows) {
        if (SameValue(r.NewRowID, r.OldNewRowID) && SameValue(r.Indentation, r.OldIndentation) &&
            SameValue(r.HasChildren, r.OldHasChildren) && SameValue(r.Schedule, r.OldSchedule))
            continue;
        lCmd->Bind("NewRowID", r.NewRowID);
        lCmd->Bind("Indentation", r.Indentation);
        lCmd->Bind("HasChildren", r.HasChildren);
        lCmd->Bind("schedule", r.Schedule);
        lCmd->BindInteger("checkId", r.CheckId);
        lCmd->Execute();
    }
    lTransaction.Commit();
    if (lUnsorted == 0 && !pAPI)
        Db_UpdateGroupCheck();
    SendMethodExit(lMethod);
}

bool TTessaroITSM::Db_CheckHasChildren(bool pAPI, const QString &pCheckID)
{
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE parentId = :id").arg(SqlName(ChecksTable(pAPI))));
    lQuery->BindInteger("id", pCheckID.toLongLong());
    lQuery->Open();
    return lQuery->Next() && lQuery->Value(0).toInt() > 0;
}

QString TTessaroITSM::Db_GetCheckParentSchedule(bool pAPI, const QString &pCheckID)
{
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(
        QStringLiteral("SELECT schedule_description FROM %1 WHERE checkId = :id").arg(SqlName(ChecksTable(pAPI))));
    lQuery->BindInteger("id", pCheckID.toLongLong());
    lQuery->Open();
    return lQuery->Next() ? lQuery->Value(0).toString() : QString();
}

void TTessaroITSM::Db_CheckUpdateSchedule(bool pAPI, const QString &pParentId, const QString &pParentSchedule)
{
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral("UPDATE %1 SET schedule_description = :schedule WHERE parentId = :id AND "
                                "schedule_description IS NULL")
                     .arg(SqlName(ChecksTable(pAPI))));
    lCmd->BindText("schedule", pParentSchedule);
    lCmd->BindInteger("id", pParentId.toLongLong());
    lCmd->Execute();
}

tyChecks TTessaroITSM::Db_LoadChecks(bool pAPI)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_LoadChecks");
    SendMethodEnter(lMethod);
    tyChecks lResult;
    const auto &lColumns = CheckColumns();
    QStringList lNames;
    for (const tyCheckColumn &c : lColumns)
        lNames << SqlName(QLatin1String(c.Column));
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT %1 FROM %2 ORDER BY NewRowID, checkId")
                       .arg(lNames.join(QStringLiteral(", ")), SqlName(ChecksTable(pAPI))));
    lQuery->Open();
    while (lQuery->Next()) {
        tyCheck lCheck;
        for (size_t i = 0; i < lColumns.size(); ++i)
            lColumns[i].Read(lCheck, lQuery->Value(int(i)));
        // The export's checks name their organisation; the self-made table is nobody's.
        if (pAPI && !Db_InOrganizationScope(lCheck.organization.name))
            continue;
        lResult.append(std::move(lCheck));
    }
    SendMethodExit(lMethod);
    return lResult;
}

void TTessaroITSM::Db_GetChecks(const tyArrayInteger &pcheckIds, tyChecksMW &pChecks)
{
    pChecks = tyChecksMW(pcheckIds.size());
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(
        QStringLiteral("SELECT checkId, CheckType, Subject, environment_reference, equipment_name, "
                       "NodeDescription, firstThreshold_severity, status FROM Checks_API WHERE checkId = :id"));
    for (qsizetype i = 0; i < pcheckIds.size(); ++i) {
        lQuery->BindInteger("id", pcheckIds[i]);
        lQuery->Open();
        if (!lQuery->Next())
            continue;
        tyCheckMW &c = pChecks[i];
        c.CheckId = lQuery->Value(0).toInt();
        c.CheckType = lQuery->Value(1).toString();
        c.Subject = lQuery->Value(2).toString();
        c.Environment = lQuery->Value(3).toString();
        c.NodeName = lQuery->Value(4).toString();
        c.NodeDescription = lQuery->Value(5).toString();
        c.Severity1 = lQuery->Value(6).toString();
        c.Status = lQuery->Value(7).toString();
        lQuery->Close();
    }
}

void TTessaroITSM::Db_UpdateCheck(bool pAPI, const tyCheck &pCheck)
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_UpdateCheck(%1)").arg(pCheck.checkId));
    if (pCheck.checkId < 0) {
        SendMethodExitError(QStringLiteral("Invalid CheckId"));
        return;
    }
    QStringList lSets;
    for (const tyCheckColumn &c : CheckColumns())
        if (c.Written)
            lSets << QStringLiteral("%1 = :%2").arg(SqlName(QLatin1String(c.Column)), QLatin1String(c.Column));
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral("UPDATE %1 SET %2 WHERE checkId = :checkId")
                     .arg(SqlName(ChecksTable(pAPI)), lSets.join(QStringLiteral(", "))));
    for (const tyCheckColumn &c : CheckColumns())
        if (c.Written)
            lCmd->Bind(QLatin1String(c.Column), c.Value(pCheck));
    lCmd->BindInteger("checkId", pCheck.checkId);
    lCmd->Execute();
    Db_CleanTableChecks(pAPI);
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_UpdateCheck"));
}

int TTessaroITSM::Db_GetChecksMaxIndentation(bool pAPI)
{
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT MAX(Indentation) FROM %1").arg(SqlName(ChecksTable(pAPI))));
    lQuery->Open();
    return lQuery->Next() ? lQuery->Value(0).toInt() : 0;
}
