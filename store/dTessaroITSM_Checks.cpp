// The monitoring-check tables: the export's rows stored, the tree ordered,
// checks read back and written one at a time.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/GridFill.h"
#include "store/uCheckTables.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The markers of the save's insert, found once for all its rows.
struct tyInsertParams
{
    TDbStatement::tyParam RowID, Env, Descr, EquipmentId;
    std::array<TDbStatement::tyParam, std::size(cExportColumns)> Columns;
};

tyInsertParams InsertParams(const TDbStatement &pInsert)
{
    tyInsertParams lAt;
    lAt.RowID = pInsert.Param("RowID");
    lAt.Env = pInsert.Param("env");
    lAt.Descr = pInsert.Param("descr");
    lAt.EquipmentId = pInsert.Param("equipment_id");
    for (size_t c = 0; c < std::size(cExportColumns); ++c)
        lAt.Columns[c] = pInsert.Param(cExportColumns[c].Param);
    return lAt;
}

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

// The order in which a save writes the export's rows: by check id, rows of
// one id in the export's order; empty for the export's own order (already
// so, or a row without a check id, to which the store gives the next free id).
std::vector<qsizetype> CheckIdOrder(const tyRows &pRows)
{
    const QLatin1String lName(cExportColumns[0].ColumnName);
    std::vector<std::pair<int, qsizetype>> lKeys;
    lKeys.reserve(size_t(pRows.size()));
    bool lSorted = true;
    for (qsizetype i = 0; i < pRows.size(); ++i) {
        const tyCell *lCell = nullptr;
        for (const tyCell &c : pRows[i].Cells)
            if (c.columnName == lName)
                lCell = &c; // of two cells of one name the later wins
        if (!lCell)
            return {};
        int lId = -1;
        if (!WholeNumber(lCell->value, lId))
            lId = -1;
        lSorted = lSorted && (lKeys.empty() || lKeys.back().first <= lId);
        lKeys.push_back({lId, i});
    }
    if (lSorted)
        return {};
    std::stable_sort(lKeys.begin(), lKeys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<qsizetype> lOrder(lKeys.size());
    for (size_t k = 0; k < lKeys.size(); ++k)
        lOrder[k] = lKeys[k].second;
    return lOrder;
}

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
    // A save of one organisation's checks into a large table touches most of
    // its pages (their check ids interleave with the others'): kept in memory,
    // not spilled mid-way. Rows written into an emptied table are appended in
    // key order: the usual cache does, and no memory is taken for it.
    std::optional<TDbCacheScope> lCache;
    if (!pTruncate)
        lCache.emplace(FStore, 64 * 1024);
    TDbTransaction lTransaction(FStore);
    if (pTruncate) {
        auto lDelete = DB_CreateCommand();
        lDelete->SetSQL(QStringLiteral("DELETE FROM Checks_API"));
        lDelete->Execute();
        lOwnChanges += lDelete->RowsAffected();
    }
    // The store as the last save left it: its node data and last RowID still hold.
    const bool lAsLeft = FChecksApiNodes && !FChecksApiSaved.IsEmpty() && lStart == FChecksApiSaved;
    qint64 lRowID = 0; // an emptied table is numbered from 1 again
    if (!pTruncate && lAsLeft)
        lRowID = FChecksApiLastRowID;
    else if (!pTruncate) {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT MAX(RowID) FROM Checks_API"));
        lQuery->Open();
        if (lQuery->Next() && !lQuery->Value(0).isNull())
            lRowID = lQuery->Value(0).toInt();
    }
    // A row whose check id is already stored replaces it. The plain insert
    // tells when that happens (it changes nothing), so the node counts of the
    // rows replaced are known to need the full count.
    const QString lInsert = QStringLiteral(
        "INTO Checks_API (RowID, CheckID, parentId, dependencyType, status, organization_name, "
        "equipment_type, equipment_name, schedule_description, CheckType, subject, firstThreshold_severity, "
        "environment_reference, NodeDescription, equipment_id) "
        "VALUES (:RowID, :CheckID, :parentId, :dependencyType, :status, :organization_name, :equipment_type, "
        ":equipment_name, :schedule_description, :CheckType, :subject, :firstThreshold_severity, :env, :descr, "
        ":equipment_id)");
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral("INSERT OR IGNORE ") + lInsert);
    const tyInsertParams lCmdAt = InsertParams(*lCmd);
    std::unique_ptr<TDbStatement> lReplace;
    tyInsertParams lReplaceAt;
    bool lReplaced = false;
    QSet<QString> lCountedOrgs; // organisations of the rows added: their nodes' counts change
    // Each row is written as the clean of the table would leave it ('' and
    // negative ids NULL, labels as codes, node data from Equipment), so the
    // clean after the save has nothing left to do on these rows.
    constexpr size_t kColumns = std::size(cExportColumns);
    QHash<QString, size_t> lColumns; // exact, case-sensitive names
    std::array<const TCheckRowClean::tyLabels *, kColumns> lLabels{};
    size_t lOrg = 0, lType = 0, lNode = 0;
    for (size_t c = 0; c < kColumns; ++c) {
        lColumns.insert(QString::fromLatin1(cExportColumns[c].ColumnName), c);
        lLabels[c] = TCheckRowClean::Labels(QLatin1String(cExportColumns[c].Param));
        const QLatin1String lParam(cExportColumns[c].Param);
        if (lParam == QLatin1String("organization_name"))
            lOrg = c;
        else if (lParam == QLatin1String("equipment_type"))
            lType = c;
        else if (lParam == QLatin1String("equipment_name"))
            lNode = c;
    }
    FChecksApiNodes = lAsLeft ? FChecksApiNodes : std::make_shared<const TCheckNodeData>(*this);
    const std::shared_ptr<const TCheckNodeData> lNodeData = FChecksApiNodes;
    const TCheckNodeData &lNodes = *lNodeData;
    struct tyValue
    {
        bool Set = false;
        bool Null = false;
        qint64 Id = 0;
        QString Text;
    };
    std::array<tyValue, kColumns> lValues;
    std::vector<std::pair<QString, size_t>> lLayout; // cell place -> column (kColumns: none)
    struct tyLastNode
    {
        bool Valid = false, NodeKnown = false, TypeKnown = false;
        QString Org, Node, Type;
        const TCheckNodeData::tyNode *Env = nullptr, *Desc = nullptr;
    } lLastNode;
    const int lMax = int(qMax<qsizetype>(pChecks.size() - 1, 0));
    if (pProgressBar) {
        pProgressBar->setRange(0, lMax);
        pProgressBar->setPosition(pProgressBar->minimum());
        pProgressBar->setVisible(true);
    }
    // The table keeps its rows in check-id order: rows written in that order
    // are appended, where the export's order (organisation after organisation)
    // would insert most of them into the middle of the table. Each keeps the
    // RowID of its place in the export, and of two rows of one check id the
    // later still replaces the earlier.
    const std::vector<qsizetype> lOrder = CheckIdOrder(pChecks);
    const qint64 lFirstRowID = lRowID;
    for (qsizetype k = 0; k < pChecks.size(); ++k) {
        const qsizetype i = lOrder.empty() ? k : lOrder[size_t(k)];
        if (pProgressBar)
            pProgressBar->setPosition(int(k));
        for (tyValue &v : lValues)
            v.Set = false;
        const QVector<tyCell> &lCells = pChecks[i].Cells;
        for (qsizetype j = 0; j < lCells.size(); ++j) {
            const tyCell &lCell = lCells[j];
            // The rows of an export share their layout: the previous row's cell
            // at this place names the column most of the time.
            size_t lColumn;
            if (size_t(j) < lLayout.size() && lLayout[size_t(j)].first == lCell.columnName)
                lColumn = lLayout[size_t(j)].second;
            else {
                const auto lFound = lColumns.constFind(lCell.columnName);
                lColumn = lFound == lColumns.cend() ? kColumns : *lFound;
                if (size_t(j) >= lLayout.size())
                    lLayout.resize(size_t(j) + 1);
                lLayout[size_t(j)] = {lCell.columnName, lColumn};
            }
            if (lColumn == kColumns)
                continue; // another column of the export; of two cells of one name the later wins
            tyValue &v = lValues[lColumn];
            v.Set = true;
            int lId = -1;
            switch (cExportColumns[lColumn].Kind) {
            case tyExportColumn::Id: // the row key: kept as it is, -1 included
                if (!WholeNumber(lCell.value, lId))
                    lId = -1;
                v.Null = false;
                v.Id = lId;
                break;
            case tyExportColumn::ParentId: // empty, not a number, 0 or negative: a root
                if (lCell.value.trimmed().isEmpty() || !WholeNumber(lCell.value, lId))
                    lId = -1;
                v.Null = lId <= 0;
                v.Id = lId;
                break;
            case tyExportColumn::Text:
                v.Text = Str2Db(lCell.value, false);
                v.Null = !TCheckRowClean::Text(lLabels[lColumn], v.Text);
                break;
            }
        }
        lRowID = lFirstRowID + i + 1;
        const auto present = [&](size_t c) { return lValues[c].Set && !lValues[c].Null; };
        // A node's checks come one after another: its data are looked up once.
        const bool lNodeKnown = present(lOrg) && present(lNode);
        const bool lTypeKnown = lNodeKnown && present(lType);
        if (!lLastNode.Valid || lLastNode.NodeKnown != lNodeKnown || lLastNode.TypeKnown != lTypeKnown ||
            (lNodeKnown && (lLastNode.Org != lValues[lOrg].Text || lLastNode.Node != lValues[lNode].Text)) ||
            (lTypeKnown && lLastNode.Type != lValues[lType].Text)) {
            lLastNode = {true, lNodeKnown, lTypeKnown, {}, {}, {}, nullptr, nullptr};
            if (lNodeKnown) {
                lLastNode.Org = lValues[lOrg].Text;
                lLastNode.Node = lValues[lNode].Text;
                const QByteArray lOrgBytes = lLastNode.Org.toUtf8(), lNodeBytes = lLastNode.Node.toUtf8();
                lLastNode.Env = lNodes.Find(lOrgBytes, nullptr, lNodeBytes);
                if (lTypeKnown) {
                    lLastNode.Type = lValues[lType].Text;
                    const QByteArray lTypeBytes = lLastNode.Type.toUtf8();
                    const QByteArrayView lTypeView(lTypeBytes);
                    lLastNode.Desc = lNodes.Find(lOrgBytes, &lTypeView, lNodeBytes);
                }
            }
        }
        const TCheckNodeData::tyNode *lEnv = lLastNode.Env, *lDesc = lLastNode.Desc;
        const auto run = [&](TDbStatement &pCmd, const tyInsertParams &pAt) {
            pCmd.BindInteger(pAt.RowID, lRowID);
            for (size_t c = 0; c < kColumns; ++c) {
                const tyValue &v = lValues[c];
                if (!v.Set)
                    continue; // unbound: NULL
                if (v.Null)
                    pCmd.BindNull(pAt.Columns[c]);
                else if (cExportColumns[c].Kind == tyExportColumn::Text)
                    pCmd.BindText(pAt.Columns[c], v.Text);
                else
                    pCmd.BindInteger(pAt.Columns[c], v.Id);
            }
            if (lEnv)
                pCmd.Bind(pAt.Env, lEnv->Env);
            if (lDesc) {
                pCmd.Bind(pAt.Descr, lDesc->Desc);
                pCmd.Bind(pAt.EquipmentId, lDesc->Id);
            }
            pCmd.Execute(); // forgets the values: a column missing from the next row is NULL
            lOwnChanges += pCmd.RowsAffected();
            return pCmd.RowsAffected() > 0;
        };
        if (!run(*lCmd, lCmdAt)) {
            if (!lReplace) {
                lReplace = DB_CreateCommand();
                lReplace->SetSQL(QStringLiteral("INSERT OR REPLACE ") + lInsert);
                lReplaceAt = InsertParams(*lReplace);
            }
            run(*lReplace, lReplaceAt);
            lReplaced = true;
        }
        if (present(lOrg))
            lCountedOrgs.insert(lValues[lOrg].Text);
        GridPumpEvents();
    }
    if (pProgressBar)
        pProgressBar->setPosition(lMax);
    PumpEvents();
    TDbStore::tyStamp lExpected = lStart;
    lExpected.Changes += lOwnChanges;
    // An emptied table holds only the rows just written, which are clean.
    const bool lWasClean = pTruncate || (!FChecksApiClean.IsEmpty() && lStart == FChecksApiClean);
    if (lWasClean && FStore.Stamp() == lExpected) {
        // The rows there were clean and the new ones are: only the node counts
        // change, and only those of the organisations written, unless rows
        // were deleted or replaced.
        const QString lClean = QStringLiteral("TTessaroITSM.Db_CleanTableChecks");
        SendMethodEnter(lClean);
        if (pTruncate || lReplaced)
            DB_ExecuteSQL(NodeCheckCountSQL(ChecksTable(true)));
        else if (!lCountedOrgs.isEmpty()) {
            auto lCount = DB_CreateCommand();
            lCount->SetSQL(NodeCheckCountSQL(ChecksTable(true)) + QStringLiteral(" WHERE organization_name = :org"));
            for (const QString &o : std::as_const(lCountedOrgs)) {
                lCount->BindText("org", o);
                lCount->Execute();
            }
        }
        SendMethodExit(lClean);
    } else
        Db_CleanTableChecks(true);
    {
        // The saves of a refresh follow one another: the pages they share are
        // copied back into the database once, by the next commit of anything else.
        TDbCheckpointScope lNoCheckpoint(FStore, 0);
        lTransaction.Commit();
    }
    FChecksApiClean = FStore.InTransaction() ? TDbStore::tyStamp() : FStore.Stamp();
    FChecksApiSaved = FChecksApiClean;
    FChecksApiLastRowID = lFirstRowID + pChecks.size();
    if (pProgressBar)
        pProgressBar->setVisible(false);
    SendMethodExit(lMethod);
}

namespace {

using tyKind = TDbStatement::tyValueKind;

// The distinct texts of one column, numbered as met; Ranks() then gives each
// number its place in SQLite's BINARY order (by UTF-8 bytes). A row keeps a
// number, not a copy of its text.
class TTextDictionary
{
public:
    // The number of pValue, read from column pColumn; -1 for NULL.
    int Number(const TDbStatement &pQuery, int pColumn, const TDbStatement::tyValueRef &pValue)
    {
        if (pValue.IsNull())
            return -1;
        const QByteArrayView lBytes = StoredBytes(pQuery, pColumn, pValue);
        if (FLast >= 0 && QByteArrayView(FTexts[size_t(FLast)]) == lBytes)
            return FLast; // rows come grouped: mostly the text of the row before
        auto it = FIndex.constFind(QByteArray::fromRawData(lBytes.data(), lBytes.size()));
        if (it == FIndex.cend()) {
            FTexts.push_back(lBytes.toByteArray());
            it = FIndex.insert(FTexts.back(), int(FTexts.size() - 1));
        }
        return FLast = *it;
    }
    int Count() const { return int(FTexts.size()); }
    // Number -> place among the distinct texts.
    std::vector<int> Ranks() const
    {
        std::vector<int> lOrder(FTexts.size());
        for (size_t i = 0; i < lOrder.size(); ++i)
            lOrder[i] = int(i);
        std::sort(lOrder.begin(), lOrder.end(), [this](int a, int b) { return FTexts[a] < FTexts[b]; });
        std::vector<int> lRank(lOrder.size());
        for (size_t i = 0; i < lOrder.size(); ++i)
            lRank[size_t(lOrder[i])] = int(i);
        return lRank;
    }

private:
    std::vector<QByteArray> FTexts;
    QHash<QByteArray, int> FIndex;
    int FLast = -1;
};

// One row of a check table as the sort needs it: numbers only, so 100,000
// rows fit in a few megabytes.
struct tySortRow
{
    qint64 CheckId = 0;
    qint64 ParentId = 0;
    qint64 EnvId = 0;
    qint64 RowID = 0; // the integer RowID; one neither NULL nor an integer: its place in the odd ones
    qint64 OldNewRowID = 0;
    qint64 OldIndentation = 0;
    int NewRowID = -1;                   // -1: none
    int Indentation = -1;                // -1: keeps its value
    int Org = -1, Node = -1, Type = -1;  // ranks among the distinct texts, -1 NULL
    int Schedule = -1, OldSchedule = -1; // among the distinct schedules, -1 NULL
    quint32 SubjectAt = 0;
    int SubjectSize = -1; // -1 NULL
    int NodeChange = -1;  // its node data change, -1 none
    tyKind RowIDKind = tyKind::Null, OldNewRowIDKind = tyKind::Null, OldIndentationKind = tyKind::Null;
    bool ParentNull = true;
    bool ParentInt = false; // a parent that can equal a check id
    bool EnvNull = true;    // no Environment row of that name
    bool OldMarked = false; // HasChildren holds the integer -1
    bool Marked = false;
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
    if (a.Org != b.Org)
        return a.Org < b.Org ? -1 : 1;
    if (int c = CompareEnv(a, b))
        return c;
    return a.Node < b.Node ? -1 : (a.Node > b.Node ? 1 : 0);
}

// Siblings: check type, subject (NULL first, then by bytes), then check id.
struct TSiblingLess
{
    const std::string &Subjects;
    bool operator()(const tySortRow &a, const tySortRow &b) const
    {
        if (a.Type != b.Type)
            return a.Type < b.Type;
        if (a.SubjectSize < 0 || b.SubjectSize < 0) {
            if ((a.SubjectSize < 0) != (b.SubjectSize < 0))
                return a.SubjectSize < 0;
        } else if (int c = std::string_view(Subjects)
                               .substr(a.SubjectAt, size_t(a.SubjectSize))
                               .compare(std::string_view(Subjects).substr(b.SubjectAt, size_t(b.SubjectSize))))
            return c < 0;
        return a.CheckId < b.CheckId;
    }
};

} // namespace

void TTessaroITSM::Db_SortChecks(bool pAPI, IProgressBar *pProgressBar)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_SortChecks");
    SendMethodEnter(lMethod);
    const QString lTable = ChecksTable(pAPI);
    // The usual cache: the rows are read, then rewritten in key order, each
    // page once; the engine writes out a rewritten page when it needs the room.
    // Holding the whole table (some 20 MB for 100,000 checks) took fresh memory,
    // slower to come by than reading each page again.
    std::optional<TDbTransaction> lTransaction(std::in_place, FStore);
    // Checks_API as its own clean left it (the refresh's saves and clean just
    // before): a clean would change nothing. Otherwise the node data its clean
    // changes are written below with the order: one write of each row, not two.
    std::unique_ptr<TCheckNodeFill> lFill;
    if (!pAPI)
        Db_CleanTableChecks(pAPI);
    else if (const TDbStore::tyStamp lNow = FStore.Stamp(); FChecksApiClean.IsEmpty() || lNow != FChecksApiClean)
        CleanChecks(true, ChecksApiRowsClean(lNow), &lFill);
    std::vector<tyCheckNodeChange> lNodeChanges;
    if (!pAPI) {
        // The document ids are asked of the service with the clean committed
        // and no transaction open, so another program may write the store
        // while the service answers; the sort then writes in a short one.
        const QString lAdd = QStringLiteral("TTessaroITSM.DB_AddDocumentsIds");
        SendMethodEnter(lAdd);
        lTransaction->Commit();
        lTransaction.reset();
        const TDbStore::tyStamp lCleaned = FStore.Stamp();
        const QVector<tyDocumentId> lIds = FetchDocumentIds(*this);
        lTransaction.emplace(FStore);
        if (FStore.Stamp() != lCleaned)
            Db_CleanTableChecks(pAPI); // written meanwhile
        WriteDocumentIds(*this, lIds);
        SendMethodExit(lAdd);
    }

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
    std::string lSubjects;            // every subject's bytes, one after the other
    std::vector<QVariant> lSchedules; // the distinct schedules as read
    std::vector<QVariant> lOddRowIDs;
    TTextDictionary lOrgs, lNodes, lTypes, lScheduleTexts;
    std::vector<int> lTextSchedules; // a text's number -> its place in lSchedules
    {
        auto lCount = DB_CreateQuery();
        lCount->SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlName(lTable)));
        lCount->Open();
        if (lCount->Next())
            lRows.reserve(size_t(lCount->ValueInteger(0)));
    }
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT checkId, RowID, parentId, organization_name, environment_reference, "
                                      "equipment_name, CheckType, Subject, schedule_description, NewRowID, "
                                      "Indentation, HasChildren, equipment_type, NodeDescription, equipment_id FROM %1")
                           .arg(SqlName(lTable)));
        lQuery->Open();
        const TCheckNodeFill::tyColumns lFillAt{3, 5, 12, 4, 13, 14};
        std::array<TDbStatement::tyValueRef, 15> lValues;
        tyCheckNodeChange lChange;
        bool lChangeEnvNull = true; // the last entry's environment: none of that name
        qint64 lChangeEnvId = 0;
        while (lQuery->Next()) {
            tySortRow &r = lRows.emplace_back();
            const TDbStatement &q = *lQuery;
            for (int i = 0; i < int(lValues.size()); ++i)
                lValues[size_t(i)] = q.ValueRef(i);
            const auto value = [&lValues](int i) -> const TDbStatement::tyValueRef & { return lValues[size_t(i)]; };
            r.CheckId = value(0).Kind == tyKind::Integer ? value(0).Integer : q.ValueInteger(0);
            const TDbStatement::tyValueRef &lRowID = value(1);
            r.RowIDKind = lRowID.Kind;
            if (r.RowIDKind == tyKind::Integer)
                r.RowID = lRowID.Integer;
            else if (r.RowIDKind != tyKind::Null) {
                r.RowID = qint64(lOddRowIDs.size());
                lOddRowIDs.push_back(q.Value(1));
            }
            const TDbStatement::tyValueRef &lParent = value(2);
            r.ParentNull = lParent.IsNull();
            r.ParentInt = lParent.Kind == tyKind::Integer;
            r.ParentId = r.ParentInt ? lParent.Integer : 0;
            r.Org = lOrgs.Number(q, 3, value(3));
            // Read as stored first: the filler reads the column as text of another encoding.
            if (const TDbStatement::tyValueRef &lEnv = value(4); !lEnv.IsNull()) {
                const QByteArrayView lBytes = StoredBytes(q, 4, lEnv);
                auto it = lEnvIds.constFind(QByteArray::fromRawData(lBytes.data(), lBytes.size()));
                if (it != lEnvIds.cend()) {
                    r.EnvNull = false;
                    r.EnvId = *it;
                }
            }
            if (lFill && lFill->Change(q, lFillAt, lValues.data(), lChange)) {
                // A node's rows come one after another and get the same values:
                // they share one entry (and its environment's place).
                if (lNodeChanges.empty() || !SameValue(lChange.Env, lNodeChanges.back().Env) ||
                    !SameValue(lChange.Desc, lNodeChanges.back().Desc) ||
                    !SameValue(lChange.Id, lNodeChanges.back().Id)) {
                    lChange.Row = -1; // rows are written by their own check id
                    lNodeChanges.push_back(lChange);
                    // Ordered by the environment it is given, as stored.
                    lChangeEnvNull = true;
                    if (!lChange.Env.isNull()) {
                        const QByteArray lEnv = lChange.Env.typeId() == QMetaType::QByteArray
                                                    ? lChange.Env.toByteArray()
                                                    : lChange.Env.toString().toUtf8();
                        auto it = lEnvIds.constFind(lEnv);
                        if (it != lEnvIds.cend()) {
                            lChangeEnvNull = false;
                            lChangeEnvId = *it;
                        }
                    }
                }
                r.NodeChange = int(lNodeChanges.size() - 1);
                r.EnvNull = lChangeEnvNull;
                r.EnvId = lChangeEnvNull ? 0 : lChangeEnvId;
            }
            r.Node = lNodes.Number(q, 5, value(5));
            r.Type = lTypes.Number(q, 6, value(6));
            if (const TDbStatement::tyValueRef &lSubject = value(7); !lSubject.IsNull()) {
                const QByteArrayView lBytes = StoredBytes(q, 7, lSubject);
                r.SubjectAt = quint32(lSubjects.size());
                r.SubjectSize = int(lBytes.size());
                lSubjects.append(lBytes.data(), size_t(lBytes.size()));
            }
            const TDbStatement::tyValueRef &lSchedule = value(8);
            if (lSchedule.Kind == tyKind::Text) {
                const int n = lScheduleTexts.Number(q, 8, lSchedule);
                if (size_t(n) == lTextSchedules.size()) {
                    lTextSchedules.push_back(int(lSchedules.size()));
                    lSchedules.push_back(q.Value(8));
                }
                r.Schedule = r.OldSchedule = lTextSchedules[size_t(n)];
            } else if (!lSchedule.IsNull()) {
                r.Schedule = r.OldSchedule = int(lSchedules.size()); // kept as it is
                lSchedules.push_back(q.Value(8));
            }
            const TDbStatement::tyValueRef &lNewRowID = value(9), &lIndentation = value(10), &lHasChildren = value(11);
            r.OldNewRowIDKind = lNewRowID.Kind;
            r.OldNewRowID = lNewRowID.Integer;
            r.OldIndentationKind = lIndentation.Kind;
            r.OldIndentation = lIndentation.Integer;
            r.OldMarked = lHasChildren.Kind == tyKind::Integer && lHasChildren.Integer == -1;
        }
    }
    // What a parent without schedule hands down: the empty text.
    const int lEmptySchedule = int(lSchedules.size());
    lSchedules.push_back(QVariant(QStringLiteral("")));

    // ---- the walk in memory ----
    {
        const std::vector<int> lOrgRank = lOrgs.Ranks(), lNodeRank = lNodes.Ranks(), lTypeRank = lTypes.Ranks();
        for (tySortRow &r : lRows) {
            if (r.Org >= 0)
                r.Org = lOrgRank[size_t(r.Org)];
            if (r.Node >= 0)
                r.Node = lNodeRank[size_t(r.Node)];
            if (r.Type >= 0)
                r.Type = lTypeRank[size_t(r.Type)];
        }
    }
    const int lNodeCount = lNodes.Count();
    const TSiblingLess lSiblingLess{lSubjects};
    const size_t n = lRows.size();
    std::vector<size_t> lByNode(n);
    for (size_t i = 0; i < n; ++i)
        lByNode[i] = i;
    std::stable_sort(lByNode.begin(), lByNode.end(),
                     [&](size_t a, size_t b) { return CompareNode(lRows[a], lRows[b]) < 0; });
    // The node list: each name (as its rank, NULL -1) at the place of its first row in that order.
    std::vector<int> lNodeList;
    {
        std::vector<bool> lSeen(size_t(lNodeCount) + 1); // NULL last
        for (size_t i : lByNode) {
            const int k = lRows[i].Node;
            const size_t lSlot = k < 0 ? size_t(lNodeCount) : size_t(k);
            if (lSeen[lSlot])
                continue;
            lSeen[lSlot] = true;
            lNodeList.push_back(k);
        }
    }
    auto lRoots = std::vector<std::vector<size_t>>(size_t(lNodeCount)); // node rank -> roots by ascending check id
    // A parent's row by its check id: the scan comes in the table's key order,
    // so a binary search finds it; a hash only if the rows came otherwise.
    const bool lById = std::is_sorted(lRows.begin(), lRows.end(),
                                      [](const tySortRow &a, const tySortRow &b) { return a.CheckId < b.CheckId; });
    QHash<qint64, quint32> lRowOfId;
    if (!lById)
        for (size_t i = 0; i < n; ++i)
            lRowOfId.insert(lRows[i].CheckId, quint32(i));
    auto rowOf = [&](qint64 pId) -> qint64 {
        if (!lById) {
            const quint32 i = lRowOfId.value(pId, quint32(n));
            return i < n ? qint64(i) : -1;
        }
        auto it = std::lower_bound(lRows.begin(), lRows.end(), pId,
                                   [](const tySortRow &r, qint64 pKey) { return r.CheckId < pKey; });
        return it != lRows.end() && it->CheckId == pId ? qint64(it - lRows.begin()) : -1;
    };
    // Children of row i: lKids[lKidsFrom[i] .. lKidsFrom[i + 1]), in sibling order.
    std::vector<quint32> lKidsFrom(n + 1, 0), lKids;
    {
        std::vector<qint64> lParentRow(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const tySortRow &r = lRows[i];
            if (r.ParentNull) {
                if (r.Node >= 0) // a NULL node name matches no row
                    lRoots[size_t(r.Node)].push_back(i);
            } else if (r.ParentInt && (lParentRow[i] = rowOf(r.ParentId)) >= 0)
                ++lKidsFrom[size_t(lParentRow[i]) + 1];
        }
        for (size_t i = 0; i < n; ++i)
            lKidsFrom[i + 1] += lKidsFrom[i];
        lKids.resize(lKidsFrom[n]);
        std::vector<quint32> lFill(lKidsFrom.begin(), lKidsFrom.end() - 1);
        for (size_t i = 0; i < n; ++i)
            if (lParentRow[i] >= 0)
                lKids[lFill[size_t(lParentRow[i])]++] = quint32(i);
        for (size_t i = 0; i < n; ++i)
            if (lKidsFrom[i + 1] - lKidsFrom[i] > 1)
                std::sort(lKids.begin() + lKidsFrom[i], lKids.begin() + lKidsFrom[i + 1],
                          [&](quint32 a, quint32 b) { return lSiblingLess(lRows[a], lRows[b]); });
    }
    for (auto &v : lRoots)
        std::sort(v.begin(), v.end(), [&](size_t a, size_t b) { return lRows[a].CheckId < lRows[b].CheckId; });

    FNewRowID = 0;
    if (pProgressBar) {
        pProgressBar->setRange(0, int(qMax<size_t>(lNodeList.size(), 1) - 1));
        pProgressBar->setPosition(0);
        pProgressBar->setVisible(true);
    }
    auto childrenOf = [&](size_t pIndex) {
        return std::span<const quint32>(lKids.data() + lKidsFrom[pIndex], lKidsFrom[pIndex + 1] - lKidsFrom[pIndex]);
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
        r.NewRowID = FNewRowID++;
        r.Indentation = pLevel;
        const std::span<const quint32> lKids = childrenOf(pIndex);
        if (lKids.empty())
            return;
        r.Marked = true;
        const int lSchedule = r.Schedule < 0 ? lEmptySchedule : r.Schedule;
        for (size_t k : lKids)
            if (lRows[k].Schedule < 0)
                lRows[k].Schedule = lSchedule;
        lStack.push_back({pIndex, pLevel, 0});
    };
    for (size_t lNode = 0; lNode < lNodeList.size(); ++lNode) {
        if (pProgressBar)
            pProgressBar->setPosition(int(lNode));
        if (lNodeList[lNode] < 0)
            continue;
        for (size_t lRoot : lRoots[size_t(lNodeList[lNode])]) {
            place(lRoot, 0);
            while (!lStack.empty()) {
                tyFrame &f = lStack.back();
                const std::span<const quint32> lKids = childrenOf(f.Parent);
                if (f.Next >= lKids.size()) {
                    lStack.pop_back();
                    continue;
                }
                const size_t lKid = lKids[f.Next++];
                place(lKid, f.Level + 1);
            }
        }
        // Every 50 ms at most: a pump per node cost more than placing its checks.
        GridPumpEvents();
    }
    if (pProgressBar)
        pProgressBar->setVisible(false);

    int lUnsorted = 0;
    for (const tySortRow &r : lRows)
        lUnsorted += r.NewRowID < 0 ? 1 : 0;
    SendInteger(QStringLiteral("NbUnsorted"), lUnsorted);
    if (lUnsorted > 0) {
        SendDebugWarning(QStringLiteral("Impossible de trier les checks hiérarchiquement"));
        SendDebugWarning(QStringLiteral("Applique donc un tri simplifié"));
        // Flat order from 1, matched on RowID: every row of that RowID takes the number.
        std::vector<size_t> lFlat = lByNode;
        std::stable_sort(lFlat.begin(), lFlat.end(), [&](size_t a, size_t b) {
            if (int c = CompareNode(lRows[a], lRows[b]))
                return c < 0;
            return lSiblingLess(lRows[a], lRows[b]);
        });
        QHash<qint64, std::vector<size_t>> lByRowID;     // integer RowIDs
        QHash<QString, std::vector<size_t>> lByOddRowID; // others, by type and text
        auto oddKey = [&](const tySortRow &r) {
            const QVariant &v = lOddRowIDs[size_t(r.RowID)];
            return QString::number(v.typeId()) + QLatin1Char(':') + v.toString();
        };
        for (size_t i = 0; i < n; ++i) {
            if (lRows[i].RowIDKind == tyKind::Integer)
                lByRowID[lRows[i].RowID].push_back(i);
            else if (lRows[i].RowIDKind != tyKind::Null)
                lByOddRowID[oddKey(lRows[i])].push_back(i);
        }
        FNewRowID = 0;
        for (size_t i : lFlat) {
            ++FNewRowID;
            const tySortRow &r = lRows[i];
            if (r.RowIDKind == tyKind::Null)
                continue;
            const bool lOdd = r.RowIDKind != tyKind::Integer; // not NULL here
            for (size_t j : lOdd ? lByOddRowID.value(oddKey(r)) : lByRowID.value(r.RowID)) {
                lRows[j].NewRowID = FNewRowID;
                lRows[j].Indentation = 0;
            }
        }
    }

    // ---- one prepared update per changed row, of the columns that change ----
    auto lCmd = DB_CreateCommand();
    lCmd->SetSQL(QStringLiteral("UPDATE %1 SET NewRowID = :NewRowID, Indentation = COALESCE(:Indentation, "
                                "Indentation), HasChildren = CASE WHEN :mark THEN -1 ELSE HasChildren END, "
                                "schedule_description = COALESCE(schedule_description, :schedule), "
                                "environment_reference = CASE WHEN :fill THEN :env ELSE environment_reference END, "
                                "NodeDescription = CASE WHEN :fill THEN :descr ELSE NodeDescription END, "
                                "equipment_id = CASE WHEN :fill THEN :id ELSE equipment_id END WHERE checkId = "
                                ":checkId")
                     .arg(SqlName(lTable)));
    using tyParam = TDbStatement::tyParam;
    const tyParam lParamNewRowID = lCmd->Param("NewRowID"), lParamIndentation = lCmd->Param("Indentation"),
                  lParamMark = lCmd->Param("mark"), lParamSchedule = lCmd->Param("schedule"),
                  lParamFill = lCmd->Param("fill"), lParamEnv = lCmd->Param("env"), lParamDescr = lCmd->Param("descr"),
                  lParamId = lCmd->Param("id"), lParamCheckId = lCmd->Param("checkId");
    for (const tySortRow &r : lRows) {
        const bool lSameRow = r.NewRowID < 0 ? r.OldNewRowIDKind == tyKind::Null
                                             : r.OldNewRowIDKind == tyKind::Integer && r.OldNewRowID == r.NewRowID;
        const bool lSameIndentation =
            r.Indentation < 0 || (r.OldIndentationKind == tyKind::Integer && r.OldIndentation == r.Indentation);
        const bool lMark = r.Marked && !r.OldMarked;
        const bool lInherits = r.Schedule != r.OldSchedule; // only a NULL schedule inherits
        if (lSameRow && lSameIndentation && !lMark && !lInherits && r.NodeChange < 0)
            continue;
        if (r.NewRowID < 0)
            lCmd->BindNull(lParamNewRowID);
        else
            lCmd->BindInteger(lParamNewRowID, r.NewRowID);
        if (r.Indentation < 0)
            lCmd->BindNull(lParamIndentation);
        else
            lCmd->BindInteger(lParamIndentation, r.Indentation);
        lCmd->BindInteger(lParamMark, lMark ? 1 : 0);
        if (lInherits)
            lCmd->Bind(lParamSchedule, lSchedules[size_t(r.Schedule)]);
        else
            lCmd->BindNull(lParamSchedule);
        lCmd->BindInteger(lParamFill, r.NodeChange >= 0 ? 1 : 0);
        if (r.NodeChange >= 0) {
            const tyCheckNodeChange &c = lNodeChanges[size_t(r.NodeChange)];
            lCmd->Bind(lParamEnv, c.Env);
            lCmd->Bind(lParamDescr, c.Desc);
            lCmd->Bind(lParamId, c.Id);
        }
        lCmd->BindInteger(lParamCheckId, r.CheckId);
        lCmd->Execute();
    }
    if (lUnsorted == 0 && !pAPI)
        Db_UpdateGroupCheck();
    lTransaction->Commit();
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
