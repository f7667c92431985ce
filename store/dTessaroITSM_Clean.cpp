// Table cleaning and label normalisation after every load.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "store/uCheckTables.h"

#include <QHash>
#include <array>

namespace {

// One label of the workbook exports and the code the program uses instead.
struct tyClean
{
    const char *Field;
    const char *OldValue;
    const char *NewValue;
};

// Applied in this order; a label never equals another label's code, so the
// replacements of one field fold into one statement with the same result.
const tyClean cCheckCleans[] = {
    {"dependencyType", "Execute on parent success", "ON_PARENT_SUCCESS"},
    {"dependencyType", "Exécuter si le résultat du parent est correct", "ON_PARENT_SUCCESS"},
    {"dependencyType", "Execute on parent failure", "ON_PARENT_FAILURE"},
    {"dependencyType", "Exécuter si le résultat du parent est en erreur", "ON_PARENT_FAILURE"},
    {"status", "Actif", "ACTIVE"},
    {"status", "En test", "TEST"},
    {"status", "Inactif", "INACTIVE"},
    {"status", "Active", "ACTIVE"},
    {"status", "Under test", "TEST"},
    {"status", "Inactive", "INACTIVE"},
    {"equipment_type", "Stockage", "Storage"},
    {"equipment_type", "Serveur", "Server"},
    {"equipment_type", "Réseau", "Network"},
    {"equipment_type", "Autre", "Other"},
    {"firstThreshold_severity", "Very high", "VERY_HIGH"},
    {"firstThreshold_severity", "High", "HIGH"},
    {"firstThreshold_severity", "Medium", "MEDIUM"},
    {"firstThreshold_severity", "Low", "LOW"},
    {"firstThreshold_severity", "Information", "INFO"},
    {"secondThreshold_severity", "Very high", "VERY_HIGH"},
    {"secondThreshold_severity", "High", "HIGH"},
    {"secondThreshold_severity", "Medium", "MEDIUM"},
    {"secondThreshold_severity", "Low", "LOW"},
    {"secondThreshold_severity", "Information", "INFO"},
    {"firstThreshold_severity", "Très haute", "VERY_HIGH"},
    {"firstThreshold_severity", "Haute", "HIGH"},
    {"firstThreshold_severity", "Moyenne", "MEDIUM"},
    {"firstThreshold_severity", "Faible", "LOW"},
    {"firstThreshold_severity", "Information", "INFO"},
    {"secondThreshold_severity", "Très haute", "VERY_HIGH"},
    {"secondThreshold_severity", "Haute", "HIGH"},
    {"secondThreshold_severity", "Moyenne", "MEDIUM"},
    {"secondThreshold_severity", "Faible", "LOW"},
    {"secondThreshold_severity", "Information", "INFO"},
};

// Operating-system labels of Equipment.os and their codes, in this order.
const tyClean cOsCleans[] = {
    {"os", "HP UX", "HP_UX"},
    {"os", "Linux", "LINUX"},
    {"os", "MAC OS X", "MAC_OS"},
    {"os", "OS/400", "AS400"},
    {"os", "Other", "OTHER"},
    {"os", "Autre", "OTHER"},
    {"os", "Other UNIX", "OTHER_UNIX"},
    {"os", "Autre UNIX", "OTHER_UNIX"},
    {"os", "Solaris", "SOLARIS"},
    {"os", "VMware ESX / ESXi", "ESX"},
    {"os", "VMware vSphere - vCenter", "VSPHERE_SERVER"},
    {"os", "Windows", "WINDOWS"},
    {"os", "AIX", "AIX"},
};

} // namespace

namespace {

QString Literal(const char *pText)
{
    return QLatin1Char('\'') + QString::fromUtf8(pText).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Extra replacements of one column, after the generic clean of its value.
using tyColumnCleans = QHash<QString, QVector<QPair<QString, QString>>>; // column -> (label, code) as SQL

// The generic clean of pTable, with pExtra folded in: one statement, one pass.
// Generic: '' of a TEXT column and negatives of an INTEGER column become NULL
// (not the single INTEGER row key, which cannot hold NULL). The extra
// replacements never meet '' or a negative value, so the order is kept.
// Columns in pLeave are not touched: their caller sets them right after.
// pOnly, when given, limits the clean to those columns.
void CleanTable(TTessaroITSM &pDm, const QString &pTable, const tyColumnCleans &pExtra, const QStringList &pLeave = {},
                const QStringList &pOnly = {})
{
    struct tyColumn
    {
        QString Name;
        QString Type;
        int Pk = 0;
    };
    QVector<tyColumn> lColumns;
    {
        auto lQuery = pDm.DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("pragma table_info(%1)").arg(SqlName(pTable)));
        lQuery->Open();
        while (lQuery->Next())
            lColumns.append(
                {lQuery->Value("name").toString(), lQuery->Value("type").toString(), lQuery->Value("pk").toInt()});
    }
    int lKeys = 0;
    for (const tyColumn &c : std::as_const(lColumns))
        lKeys += c.Pk > 0 ? 1 : 0;
    QStringList lSets;
    QStringList lWhere;
    for (const tyColumn &c : std::as_const(lColumns)) {
        if (pLeave.contains(c.Name) || (!pOnly.isEmpty() && !pOnly.contains(c.Name)))
            continue;
        const QString n = SqlName(c.Name);
        QStringList lWhen;
        QStringList lMatch;
        if (c.Type == QLatin1String("TEXT")) {
            lWhen << QStringLiteral("WHEN %1 = '' THEN NULL").arg(n);
            lMatch << QStringLiteral("%1 = ''").arg(n);
        } else if (c.Type == QLatin1String("INTEGER") && !(c.Pk > 0 && lKeys == 1)) {
            // A negative single INTEGER row key stays: the rest of the table is still cleaned.
            lWhen << QStringLiteral("WHEN %1 < 0 THEN NULL").arg(n);
            lMatch << QStringLiteral("%1 < 0").arg(n);
        }
        const auto lExtra = pExtra.constFind(c.Name);
        if (lExtra != pExtra.cend()) {
            QStringList lLabels;
            for (const auto &r : *lExtra) {
                lWhen << QStringLiteral("WHEN %1 = %2 THEN %3").arg(n, r.first, r.second);
                lLabels << r.first;
            }
            lMatch << QStringLiteral("%1 IN (%2)").arg(n, lLabels.join(QStringLiteral(", ")));
        }
        if (lWhen.isEmpty())
            continue;
        lSets << QStringLiteral("%1 = CASE %2 ELSE %1 END").arg(n, lWhen.join(QLatin1Char(' ')));
        lWhere << lMatch;
    }
    if (lSets.isEmpty())
        return;
    const QString lCondition = lWhere.join(QStringLiteral(" OR "));
    pDm.DB_ExecuteSQL(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(SqlName(pTable), lSets.join(QStringLiteral(", ")), lCondition));
}

template <size_t N> tyColumnCleans Cleans(const tyClean (&pCleans)[N])
{
    tyColumnCleans lOut;
    for (const tyClean &c : pCleans) {
        auto &v = lOut[QString::fromUtf8(c.Field)];
        const QString lLabel = Literal(c.OldValue);
        bool lSeen = false;
        for (const auto &r : std::as_const(v))
            lSeen = lSeen || r.first == lLabel;
        if (!lSeen) // a repeated label: the first replacement wins, as in table order
            v.append({lLabel, Literal(c.NewValue)});
    }
    return lOut;
}

// The check tables' replacements: the labels, a parent 0, "Follow parent schedule".
const tyColumnCleans &CheckCleans()
{
    static const tyColumnCleans cCleans = [] {
        tyColumnCleans c = Cleans(cCheckCleans);
        c[QStringLiteral("parentId")].append({QStringLiteral("0"), QStringLiteral("NULL")});
        c[QStringLiteral("schedule_description")].append(
            {QStringLiteral("'Follow parent schedule'"), QStringLiteral("NULL")});
        return c;
    }();
    return cCleans;
}

// The columns FillNodeData sets, which the generic clean of a check table
// leaves to it: cleaned first, a node's '' would flip to NULL and back on every
// save, rewriting every row of the table each time.
const QStringList &NodeDataColumns()
{
    static const QStringList cColumns = {QStringLiteral("environment_reference"), QStringLiteral("NodeDescription"),
                                         QStringLiteral("equipment_id")};
    return cColumns;
}

// Node data of a check table from Equipment: one read of each table, and an
// update of the rows whose data change.
void FillNodeData(TTessaroITSM &pDm, const QString &pTable)
{
    TCheckNodeFill lFill(pDm);
    auto q = pDm.DB_CreateQuery();
    q->SetSQL(
        QStringLiteral("SELECT checkId, organization_name, equipment_name, equipment_type, environment_reference, "
                       "NodeDescription, equipment_id FROM %1")
            .arg(SqlName(pTable)));
    q->Open();
    const TCheckNodeFill::tyColumns lAt{1, 2, 3, 4, 5, 6};
    std::vector<tyCheckNodeChange> lChanges;
    tyCheckNodeChange c;
    std::array<TDbStatement::tyValueRef, 7> lValues;
    while (q->Next()) {
        for (int i = 1; i < int(lValues.size()); ++i)
            lValues[size_t(i)] = q->ValueRef(i);
        if (lFill.Change(*q, lAt, lValues.data(), c)) {
            c.Row = q->ValueInteger(0);
            lChanges.push_back(std::move(c));
        }
    }
    q->Close();
    WriteNodeData(pDm, pTable, lChanges);
}

} // namespace

void WriteNodeData(TTessaroITSM &pDm, const QString &pTable, const std::vector<tyCheckNodeChange> &pChanges)
{
    if (pChanges.empty())
        return;
    auto lUpdate = pDm.DB_CreateCommand();
    lUpdate->SetSQL(QStringLiteral("UPDATE %1 SET environment_reference = :env, NodeDescription = :descr, "
                                   "equipment_id = :id WHERE checkId = :row")
                        .arg(SqlName(pTable)));
    for (const tyCheckNodeChange &c : pChanges) {
        lUpdate->Bind("env", c.Env);
        lUpdate->Bind("descr", c.Desc);
        lUpdate->Bind("id", c.Id);
        lUpdate->BindInteger("row", c.Row);
        lUpdate->Execute();
    }
}

// A lookup that several equipment rows answer takes the first stored. The
// stored values are not cleaned yet: an environment '' counts as none; the
// description and id are replaced anyway.
bool TCheckNodeFill::Change(const TDbStatement &q, const tyColumns &c, const TDbStatement::tyValueRef *pValues,
                            tyCheckNodeChange &pChange)
{
    using tyKind = TDbStatement::tyValueKind;
    using tyRef = TDbStatement::tyValueRef;
    // A number's text is asked of the engine only when one is met.
    const tyRef &lOrgRef = pValues[c.Org], &lNodeRef = pValues[c.Node], &lTypeRef = pValues[c.Type];
    const bool lOrgAndNode = !lOrgRef.IsNull() && !lNodeRef.IsNull();
    const bool lTyped = lOrgAndNode && !lTypeRef.IsNull();
    const QByteArrayView lOrg = StoredBytes(q, c.Org, lOrgRef), lNode = StoredBytes(q, c.Node, lNodeRef),
                         lType = StoredBytes(q, c.Type, lTypeRef);
    // A node's checks come one after another: its lookups are made once.
    if (!FLast.Valid || FLast.OrgAndNode != lOrgAndNode || FLast.Typed != lTyped ||
        (lOrgAndNode && (QByteArrayView(FLast.Org) != lOrg || QByteArrayView(FLast.Node) != lNode)) ||
        (lTyped && QByteArrayView(FLast.Type) != lType)) {
        FLast.Valid = true;
        FLast.OrgAndNode = lOrgAndNode;
        FLast.Typed = lTyped;
        FLast.Org = lOrg.toByteArray();
        FLast.Node = lNode.toByteArray();
        FLast.Type = lType.toByteArray();
        FLast.Env = lOrgAndNode ? FNodes.Find(lOrg, nullptr, lNode) : nullptr;
        FLast.Desc = lTyped ? FNodes.Find(lOrg, &lType, lNode) : nullptr;
    }
    // As SameValue(pNew, the stored value), read as a value only when the kinds
    // and bytes do not answer: equal stored bytes read back as equal values.
    const auto sameAs = [&](const QVariant &pNew, const QByteArray *pNewBytes, int pColumn, const tyRef &v) {
        if (v.IsNull() || pNew.isNull())
            return v.IsNull() == pNew.isNull();
        if (v.Kind == tyKind::Integer && pNew.typeId() == QMetaType::LongLong)
            return v.Integer == pNew.toLongLong();
        if (v.Kind == tyKind::Text && pNewBytes && !pNewBytes->isEmpty() && pNew.typeId() == QMetaType::QString &&
            v.Bytes == QByteArrayView(*pNewBytes))
            return true;
        return SameValue(pNew, q.Value(pColumn));
    };
    // The environment: a stored one stays; none or '' takes the node's.
    const tyRef &lEnvRef = pValues[c.Env];
    const bool lEnvTaken = lEnvRef.IsNull() || (lEnvRef.Kind == tyKind::Text && lEnvRef.Bytes.isEmpty());
    const QVariant lEnvNew = lEnvTaken && FLast.Env ? FLast.Env->Env : QVariant();
    const bool lEnvSame = !lEnvTaken || sameAs(lEnvNew, nullptr, c.Env, lEnvRef);
    const QVariant lDesc = FLast.Desc ? FLast.Desc->Desc : QVariant(), lId = FLast.Desc ? FLast.Desc->Id : QVariant();
    if (lEnvSame && sameAs(lDesc, FLast.Desc ? &FLast.Desc->DescBytes : nullptr, c.Desc, pValues[c.Desc]) &&
        sameAs(lId, nullptr, c.Id, pValues[c.Id]))
        return false;
    pChange.Env = lEnvTaken ? lEnvNew : q.Value(c.Env);
    pChange.Desc = lDesc;
    pChange.Id = lId;
    return true;
}

TCheckNodeData::TCheckNodeData(TTessaroITSM &pDm)
{
    using tyKind = TDbStatement::tyValueKind;
    auto q = pDm.DB_CreateQuery();
    q->SetSQL(QStringLiteral("SELECT organization_name, name, type_reference, environment_name, description, id "
                             "FROM Equipment ORDER BY rowid"));
    q->Open();
    while (q->Next()) {
        if (q->ValueKind(0) == tyKind::Null || q->ValueKind(1) == tyKind::Null)
            continue; // NULL equals nothing
        const QByteArrayView lType = q->ValueKind(2) == tyKind::Null ? QByteArrayView() : q->ValueView(2);
        const QByteArray k = Key(q->ValueView(0), nullptr, q->ValueView(1));
        if (!FNodes.contains(k))
            FNodes.insert(k, {q->Value(3), QVariant(), QVariant(), QByteArray()});
        if (q->ValueKind(2) == tyKind::Null)
            continue;
        const QByteArray kt = Key(q->ValueView(0), &lType, q->ValueView(1));
        if (!FNodes.contains(kt))
            FNodes.insert(kt, {QVariant(), q->Value(4), q->Value(5),
                               q->ValueKind(4) == tyKind::Text ? q->ValueView(4).toByteArray() : QByteArray()});
    }
}

QByteArray TCheckNodeData::Key(QByteArrayView pOrg, const QByteArrayView *pType, QByteArrayView pNode)
{
    // A type marks its key, so (organisation, node) and (organisation, type, node) never meet.
    QByteArray k;
    k.reserve(pOrg.size() + (pType ? pType->size() : 0) + pNode.size() + 3);
    k.append(pOrg).append('\0');
    if (pType)
        k.append(*pType).append('\0');
    else
        k.append('\1');
    return k.append(pNode);
}

const TCheckNodeData::tyNode *TCheckNodeData::Find(QByteArrayView pOrg, const QByteArrayView *pType,
                                                   QByteArrayView pNode) const
{
    const auto it = FNodes.constFind(Key(pOrg, pType, pNode));
    return it == FNodes.cend() ? nullptr : &*it;
}

const TCheckRowClean::tyLabels *TCheckRowClean::Labels(const QString &pColumn)
{
    static const QHash<QString, tyLabels> cLabels = [] {
        QHash<QString, tyLabels> h;
        for (const tyClean &c : cCheckCleans) {
            tyLabels &v = h[QString::fromUtf8(c.Field)];
            const QString lLabel = QString::fromUtf8(c.OldValue);
            bool lSeen = false;
            for (const auto &r : std::as_const(v))
                lSeen = lSeen || r.first == lLabel;
            if (!lSeen) // the first replacement wins, as in the clean
                v.append({lLabel, QString::fromUtf8(c.NewValue)});
        }
        h[QStringLiteral("schedule_description")].append({QStringLiteral("Follow parent schedule"), QString()});
        return h;
    }();
    const auto it = cLabels.constFind(pColumn);
    return it == cLabels.cend() ? nullptr : &*it;
}

bool TCheckRowClean::Text(const tyLabels *pLabels, QString &pValue)
{
    if (pValue.isEmpty())
        return false;
    if (pLabels)
        for (const auto &r : *pLabels)
            if (pValue == r.first) {
                pValue = r.second;
                return !r.second.isNull();
            }
    return true;
}

TCheckRowCleaner::TCheckRowCleaner(TTessaroITSM &pDm, const QString &pTable, const QStringList &pColumns)
    : FRules(pColumns.size())
{
    // The same reading of the table's columns as CleanTable's.
    QHash<QString, QPair<QString, QString>> lTypes; // lower-case name -> name, type
    int lKeys = 0;
    QString lKey;
    {
        auto lQuery = pDm.DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("pragma table_info(%1)").arg(SqlName(pTable)));
        lQuery->Open();
        while (lQuery->Next()) {
            const QString n = lQuery->Value("name").toString();
            lTypes.insert(n.toLower(), {n, lQuery->Value("type").toString()});
            if (lQuery->Value("pk").toInt() > 0) {
                ++lKeys;
                lKey = n;
            }
        }
    }
    for (qsizetype i = 0; i < pColumns.size(); ++i) {
        const auto it = lTypes.constFind(pColumns[i].toLower());
        if (it == lTypes.cend() || NodeDataColumns().contains(it->first))
            continue;
        const QString &lName = it->first;
        tyRule &r = FRules[i];
        if (it->second == QLatin1String("TEXT")) {
            r.Kind = tyRule::Text;
            r.Labels = TCheckRowClean::Labels(lName);
        } else if (it->second == QLatin1String("INTEGER") && !(lKeys == 1 && lName == lKey)) {
            r.Kind = tyRule::Integer;
            const auto lExtra = CheckCleans().constFind(lName);
            if (lExtra == CheckCleans().cend())
                continue;
            for (const auto &e : *lExtra) {
                bool lOk = false;
                const qint64 v = e.first.toLongLong(&lOk);
                if (!lOk || e.second != QLatin1String("NULL")) {
                    r.Kind = tyRule::None; // a replacement of another form: left to the clean
                    break;
                }
                r.Nulls.append(v);
            }
        }
    }
}

void TCheckRowCleaner::Apply(QVector<QVariant> &pValues) const
{
    for (qsizetype i = 0; i < FRules.size() && i < pValues.size(); ++i) {
        const tyRule &r = FRules[i];
        QVariant &v = pValues[i];
        switch (r.Kind) {
        case tyRule::None:
            break;
        case tyRule::Text:
            if (v.typeId() == QMetaType::QString) {
                QString t = v.toString();
                v = TCheckRowClean::Text(r.Labels, t) ? QVariant(t) : QVariant();
            }
            break;
        case tyRule::Integer:
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                const qint64 n = v.toLongLong();
                if (n < 0 || r.Nulls.contains(n))
                    v = QVariant();
            }
            break;
        }
    }
}

void TTessaroITSM::Db_CleanTable(const QString &pTable)
{
    CleanTable(*this, pTable, {});
}

void TTessaroITSM::Db_CleanTableChecks(bool pAPI)
{
    CleanChecks(pAPI, false, nullptr);
}

bool TTessaroITSM::ChecksApiRowsClean(const TDbStore::tyStamp &pNow) const
{
    return (!FChecksApiClean.IsEmpty() && pNow == FChecksApiClean) ||
           (!FChecksApiRowsClean.IsEmpty() && pNow == FChecksApiRowsClean);
}

void TTessaroITSM::CleanChecks(bool pAPI, bool pNodeDataOnly, std::unique_ptr<TCheckNodeFill> *pFillLater)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_CleanTableChecks");
    SendMethodEnter(lMethod);
    const QString lTable = ChecksTable(pAPI);
    TDbTransaction lTransaction(FStore);
    // The generic clean, the labels, a parent 0 and the inherited schedule in one pass.
    if (!pNodeDataOnly)
        CleanTable(*this, lTable, CheckCleans(), NodeDataColumns());
    if (pFillLater)
        *pFillLater = std::make_unique<TCheckNodeFill>(*this);
    else
        FillNodeData(*this, lTable);
    DB_ExecuteSQL(NodeCheckCountSQL(lTable));
    lTransaction.Commit();
    // Inside another's transaction the rows may still be rolled back; node
    // data left to the caller are not written yet.
    if (pAPI)
        FChecksApiClean = FStore.InTransaction() || pFillLater ? TDbStore::tyStamp() : FStore.Stamp();
    else
        FChecksClean = FStore.Stamp();
    SendMethodExit(lMethod);
}

void TTessaroITSM::Db_CleanTables()
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_CleanTables");
    SendMethodEnter(lMethod);
    // Checks_API as its own clean left it (the refresh saves it just before):
    // only the node data that clean takes as they come can hold '' or a negative id.
    // So too when only Equipment was saved since (lApiRowsClean).
    const TDbStore::tyStamp lStart = FStore.Stamp();
    const bool lApiClean = !FChecksApiClean.IsEmpty() && lStart == FChecksApiClean;
    const bool lApiRowsClean = ChecksApiRowsClean(lStart);
    // The workbook's Checks as its clean left it (the import cleans it just before).
    const bool lChecksClean = !FChecksClean.IsEmpty() && lStart == FChecksClean;
    TDbTransaction lTransaction(FStore);
    QStringList lTables;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'tbl%' ORDER BY name"));
        lQuery->Open();
        while (lQuery->Next())
            lTables << lQuery->Value(0).toString();
    }
    for (const QString &lTable : std::as_const(lTables)) {
        SendDebug(lTable);
        if ((lApiRowsClean && lTable == ChecksTable(true)) || (lChecksClean && lTable == ChecksTable(false)))
            CleanTable(*this, lTable, {}, {}, NodeDataColumns());
        else
            Db_CleanTable(lTable);
    }
    DB_ExecuteSQL(QStringLiteral(
        "UPDATE DB_Instances SET\n"
        "  equipment_id = (SELECT e.id FROM Equipment e WHERE e.description = DB_Instances.equipment_description\n"
        "    AND e.organization_name = DB_Instances.organization_name),\n"
        "  equipment_type = (SELECT e.type_reference FROM Equipment e WHERE e.description = "
        "DB_Instances.equipment_description\n"
        "    AND e.organization_name = DB_Instances.organization_name),\n"
        "  equipment_name = (SELECT e.name FROM Equipment e WHERE e.description = DB_Instances.equipment_description\n"
        "    AND e.organization_name = DB_Instances.organization_name)\n"
        "WHERE equipment_name IS NULL"));
    DB_ExecuteSQL(QStringLiteral(
        "UPDATE DB_Instances SET\n"
        "  environment_id = (SELECT e.environment_id FROM Equipment e WHERE e.id = DB_Instances.equipment_id\n"
        "    AND e.name = DB_Instances.equipment_name AND e.type_reference = DB_Instances.equipment_type),\n"
        "  environment_name = (SELECT e.environment_name FROM Equipment e WHERE e.id = DB_Instances.equipment_id\n"
        "    AND e.name = DB_Instances.equipment_name AND e.type_reference = DB_Instances.equipment_type)\n"
        "WHERE environment_name IS NULL"));
    CleanTable(*this, QStringLiteral("Equipment"), Cleans(cOsCleans));
    auto lServer = DB_CreateCommand();
    lServer->SetSQL(QStringLiteral("UPDATE Equipment SET type_reference = 'Server' WHERE type_reference = 'Serveur'"));
    lServer->Execute();
    {
        // Between a refresh's saves and its sort, or an import's rows and its
        // commit: the pages are copied back once, by a later commit.
        TDbCheckpointScope lNoCheckpoint(FStore, 0);
        lTransaction.Commit();
    }
    // Checks_API is then still as its own clean would leave it, so a sort right
    // after need not clean it again: an Equipment '' or negative value made
    // NULL here was taken into the node data as '' or negative, which the
    // clean of the node-data columns above made NULL too. Only a node type
    // renamed to its code changes which node a check finds.
    // Whatever node a check now finds, its other columns are still clean.
    if (lApiClean && lServer->RowsAffected() == 0 && !FStore.InTransaction())
        FChecksApiClean = FStore.Stamp();
    else if (lApiRowsClean && !FStore.InTransaction())
        FChecksApiRowsClean = FStore.Stamp();
    SendMethodExit(lMethod);
}
