// The tables and views of an instance's store.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "store/TDbSchema.h"

void TTessaroITSM::Db_CreateTables()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_CreateTables"));
    for (const tyDbTableDef &lTable : Db_SchemaTables())
        DB_ExecuteSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
                          .arg(QLatin1String(lTable.Name), QString::fromUtf8(lTable.Columns)));
    for (const QString &lIndex : Db_SchemaIndexes())
        DB_ExecuteSQL(lIndex);
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_CreateTables"));
}

void TTessaroITSM::Db_CreateViews()
{
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_CreateViews"));
    // Views always carry this build's definition.
    for (const tyDbViewDef &lView : Db_SchemaViews()) {
        DB_ExecuteSQL(QStringLiteral("DROP VIEW IF EXISTS ") + lView.Name);
        DB_ExecuteSQL(lView.SQL);
    }
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_CreateViews"));
}
