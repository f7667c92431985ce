// The tables and views of an instance's store.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "store/TDbSchema.h"

#include <map>

namespace {

struct tyColumnInfo
{
    // Default is the SQL text of the default expression, so it can be put back after DEFAULT
    // unchanged; it is empty if there is none.
    QString Name, Type, Default;
    // Place in the primary key counted from 1, or 0 for a column outside it.
    int KeyPos = 0;
};

QList<tyColumnInfo> TableColumns(TTessaroITSM &pDm, const QString &pTable)
{
    QList<tyColumnInfo> lColumns;
    auto lQuery = pDm.DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("PRAGMA table_info(%1)").arg(SqlName(pTable)));
    lQuery->Open();
    while (lQuery->Next())
        lColumns.append({lQuery->Value("name").toString(), lQuery->Value("type").toString(),
                         lQuery->Value("dflt_value").toString(), int(lQuery->Value("pk").toLongLong())});
    return lColumns;
}

// Rebuilds a table whose key is not pFix's: same columns (hand-made ones
// too), same rows, the new key; all or nothing.
void FixKey(TTessaroITSM &pDm, const tyDbKeyFix &pFix)
{
    const QString lTable = QString::fromUtf8(pFix.Table);
    const QList<tyColumnInfo> lColumns = TableColumns(pDm, lTable);
    // Sorted by key position, which may differ from column order: columns a (position 2) and b
    // (position 1) give the key (b, a).
    std::map<int, QString> lKey;
    QStringList lNames;
    for (const tyColumnInfo &c : lColumns) {
        lNames << c.Name;
        if (c.KeyPos > 0)
            lKey[c.KeyPos] = c.Name;
    }
    QStringList lOldKey;
    for (const auto &k : lKey)
        lOldKey << k.second;
    if (lOldKey == pFix.Key)
        return;
    for (const QString &k : pFix.Key)
        if (!lNames.contains(k))
            return; // not the table this program made: left as it is
    SendDebug(QStringLiteral("%1: key (%2) becomes (%3)").arg(lTable, lOldKey.join(u", "), pFix.Key.join(u", ")));
    QStringList lDefs, lKeyNames, lCopied;
    for (const tyColumnInfo &c : lColumns) {
        QString lDef = SqlName(c.Name);
        if (!c.Type.isEmpty())
            lDef += QLatin1Char(' ') + c.Type;
        if (!c.Default.isEmpty())
            lDef += QStringLiteral(" DEFAULT ") + c.Default;
        lDefs << lDef;
        lCopied << SqlName(c.Name);
    }
    for (const QString &k : pFix.Key)
        lKeyNames << SqlName(k);
    const QString lNew = SqlName(lTable + QStringLiteral("_rebuilt"));
    // If a step fails, for example because two rows share the new key, the rollback brings the old
    // table back.
    TDbTransaction lTransaction(pDm.Db_Store(), TDbTransaction::tyOnException::Rollback);
    pDm.DB_ExecuteSQL(QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3))")
                          .arg(lNew, lDefs.join(QStringLiteral(", ")), lKeyNames.join(QStringLiteral(", "))));
    pDm.DB_ExecuteSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                          .arg(lNew, lCopied.join(QStringLiteral(", ")), SqlName(lTable)));
    // The old table has to go first, as the rename needs its name to be free.
    pDm.DB_ExecuteSQL(QStringLiteral("DROP TABLE %1").arg(SqlName(lTable)));
    pDm.DB_ExecuteSQL(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(lNew, SqlName(lTable)));
    lTransaction.Commit();
}

} // namespace

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so an outdated key is changed only
// by the fixes that follow.
void TTessaroITSM::Db_CreateTables()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_CreateTables"));
    for (const tyDbTableDef &lTable : Db_SchemaTables())
        DB_ExecuteSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
                          .arg(QLatin1String(lTable.Name), QString::fromUtf8(lTable.Columns)));
    for (const tyDbKeyFix &lFix : Db_SchemaKeyFixes())
        FixKey(*this, lFix);
    // Comes after the key fixes because dropping a table also drops its indexes; made earlier,
    // those of a rebuilt table would be lost.
    for (const QString &lIndex : Db_SchemaIndexes())
        DB_ExecuteSQL(lIndex);
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_CreateTables"));
}

void TTessaroITSM::Db_CreateViews()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_CreateViews"));
    // Views always carry this build's definition.
    for (const tyDbViewDef &lView : Db_SchemaViews()) {
        // CREATE VIEW does not replace an existing view, so the old one is removed first.
        DB_ExecuteSQL(QStringLiteral("DROP VIEW IF EXISTS ") + lView.Name);
        DB_ExecuteSQL(lView.SQL);
    }
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_CreateViews"));
}
