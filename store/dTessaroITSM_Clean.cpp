// Table cleaning and label normalisation after every load.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "store/uCheckTables.h"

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

// One statement per field: "SET f = CASE f WHEN label THEN code ... END"; the
// first label of a field in table order wins, as the one-by-one statements did.
template <size_t N> void ApplyCleans(TTessaroITSM &pDm, const QString &pTable, const tyClean (&pCleans)[N])
{
    QStringList lFields;
    for (const tyClean &c : pCleans)
        if (!lFields.contains(QLatin1String(c.Field)))
            lFields << QLatin1String(c.Field);
    for (const QString &lField : std::as_const(lFields)) {
        QString lCase;
        QStringList lIn;
        int n = 0;
        std::vector<std::pair<QString, QString>> lBinds;
        for (const tyClean &c : pCleans) {
            if (lField != QLatin1String(c.Field))
                continue;
            lCase += QStringLiteral(" WHEN :l%1 THEN :c%1").arg(n);
            lIn << QStringLiteral(":l%1").arg(n);
            lBinds.emplace_back(QString::fromUtf8(c.OldValue), QString::fromUtf8(c.NewValue));
            ++n;
        }
        auto lCmd = pDm.DB_CreateCommand();
        lCmd->SetSQL(QStringLiteral("UPDATE %1 SET %2 = CASE %2%3 END WHERE %2 IN (%4)")
                         .arg(SqlName(pTable), SqlName(lField), lCase, lIn.join(QStringLiteral(", "))));
        for (int i = 0; i < n; ++i) {
            lCmd->BindText(QStringLiteral("l%1").arg(i), lBinds[size_t(i)].first);
            lCmd->BindText(QStringLiteral("c%1").arg(i), lBinds[size_t(i)].second);
        }
        lCmd->Execute();
    }
}

} // namespace

void TTessaroITSM::Db_CleanTable(const QString &pTable)
{
    struct tyColumn
    {
        QString Name;
        QString Type;
        int Pk = 0;
    };
    QVector<tyColumn> lColumns;
    {
        auto lQuery = DB_CreateQuery();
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
        const QString lName = SqlName(c.Name);
        if (c.Type == QLatin1String("TEXT")) {
            lSets << QStringLiteral("%1 = CASE WHEN %1 = '' THEN NULL ELSE %1 END").arg(lName);
            lWhere << QStringLiteral("%1 = ''").arg(lName);
        } else if (c.Type == QLatin1String("INTEGER")) {
            // The row key of a single INTEGER key column cannot hold NULL: a
            // negative key stays, and the rest of the table is still cleaned.
            if (c.Pk > 0 && lKeys == 1)
                continue;
            lSets << QStringLiteral("%1 = CASE WHEN %1 < 0 THEN NULL ELSE %1 END").arg(lName);
            lWhere << QStringLiteral("%1 < 0").arg(lName);
        }
    }
    if (lSets.isEmpty())
        return;
    // One pass over the table instead of one per column: the columns are independent.
    DB_ExecuteSQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(SqlName(pTable), lSets.join(QStringLiteral(", ")), lWhere.join(QStringLiteral(" OR "))));
}

void TTessaroITSM::Db_CleanTableChecks(bool pAPI)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_CleanTableChecks");
    SendMethodEnter(lMethod);
    const QString lTable = ChecksTable(pAPI);
    const QString t = SqlName(lTable);
    TDbTransaction lTransaction(FStore);
    Db_CleanTable(lTable);
    ApplyCleans(*this, lTable, cCheckCleans);
    DB_ExecuteSQL(QStringLiteral("UPDATE %1 SET parentId = NULL WHERE parentId = 0").arg(t));
    DB_ExecuteSQL(QStringLiteral("UPDATE %1 SET schedule_description = NULL WHERE schedule_description = "
                                 "'Follow parent schedule'")
                      .arg(t));
    DB_ExecuteSQL(QStringLiteral("UPDATE %1 SET environment_reference = (SELECT e.environment_name FROM Equipment e "
                                 "WHERE e.organization_name = %1.organization_name AND e.name = %1.equipment_name) "
                                 "WHERE environment_reference IS NULL")
                      .arg(t));
    // Node data of every row; rows whose data stay the same are not rewritten.
    const QString lDesc = QStringLiteral("(SELECT e.description FROM Equipment e WHERE e.organization_name = "
                                         "%1.organization_name AND e.type_reference = %1.equipment_type AND e.name = "
                                         "%1.equipment_name)")
                              .arg(t);
    const QString lId = QStringLiteral("(SELECT e.id FROM Equipment e WHERE e.organization_name = "
                                       "%1.organization_name AND e.type_reference = %1.equipment_type AND e.name = "
                                       "%1.equipment_name)")
                            .arg(t);
    DB_ExecuteSQL(QStringLiteral("UPDATE %1 SET NodeDescription = %2, equipment_id = %3 "
                                 "WHERE NodeDescription IS NOT %2 OR equipment_id IS NOT %3")
                      .arg(t, lDesc, lId));
    DB_ExecuteSQL(QStringLiteral("UPDATE Equipment SET NbChecks = (SELECT COUNT(*) FROM %1 c WHERE "
                                 "c.organization_name = Equipment.organization_name AND c.equipment_name = "
                                 "Equipment.name)")
                      .arg(t));
    lTransaction.Commit();
    SendMethodExit(lMethod);
}

void TTessaroITSM::Db_CleanTables()
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_CleanTables");
    SendMethodEnter(lMethod);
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
    ApplyCleans(*this, QStringLiteral("Equipment"), cOsCleans);
    DB_ExecuteSQL(QStringLiteral("UPDATE Equipment SET type_reference = 'Server' WHERE type_reference = 'Serveur'"));
    lTransaction.Commit();
    SendMethodExit(lMethod);
}
