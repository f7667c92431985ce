// The store narrowed to the organisations a user may act for.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"

#include <QStringList>

// Loads the given organisations into a temporary table, then runs a list of deletes that test each
// row's organisation against it, all in one transaction. Rows of child tables are selected through
// their parents, so their deletes come earlier in the list than the parents' own. With an empty
// argument the temporary table stays empty and each delete removes all the rows it tests.
void TTessaroITSM::Db_KeepOrganizations(const tyNames &pOrganizations)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_KeepOrganizations");
    SendMethodEnter(lMethod);
    TDbTransaction lTransaction(FStore);
    DB_ExecuteSQL(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS KeptOrganizations (id INTEGER, name TEXT)"));
    // A temporary table lasts as long as the connection, so it may already exist; emptying it
    // makes this call's list the only one that counts.
    DB_ExecuteSQL(QStringLiteral("DELETE FROM temp.KeptOrganizations"));
    auto lKept = DB_CreateCommand();
    lKept->SetSQL(QStringLiteral("INSERT INTO temp.KeptOrganizations (id, name) VALUES (:id, :name)"));
    for (const tyName &lOrganization : pOrganizations) {
        lKept->BindInteger("id", lOrganization.id);
        lKept->BindText("name", lOrganization.name);
        lKept->Execute();
    }
    // A row without an organisation belongs to nobody the user may act for.
    const QString lOther =
        QStringLiteral("(organization_id IS NULL OR organization_id NOT IN (SELECT id FROM temp.KeptOrganizations))");
    // NOT IN yields NULL, not true, for a NULL organisation id, so without the IS NULL test in the
    // condition those rows would stay.
    const QString lNodes = QStringLiteral("SELECT uuid FROM Equipment WHERE ") + lOther;
    const QString lSystems = QStringLiteral(" FROM SAP_Systems WHERE ") + lOther;

    QStringList lSQL;
    // Dependent rows first: they are found through their parent's organisation.
    for (const char *lTable :
         {"Equipment_Accounting", "Equipment_Configuration", "Equipment_IpAddresses", "Equipment_LogicalDisks",
          "Equipment_Memory", "Equipment_NetworkInterfaces", "Equipment_PhysicalDisks", "Equipment_Processors",
          "Equipment_Security", "Equipment_Updates", "Tags"})
        lSQL << QStringLiteral("DELETE FROM %1 WHERE uuid IN (%2)").arg(QLatin1String(lTable), lNodes);
    lSQL << QStringLiteral("DELETE FROM Equipment WHERE ") + lOther;
    // Tags holds uuids of both equipment and SAP systems, hence a second delete here beside the
    // one in the loop.
    lSQL << QStringLiteral("DELETE FROM Tags WHERE uuid IN (SELECT uuid%1)").arg(lSystems);
    lSQL << QStringLiteral("DELETE FROM SAP_Components WHERE sap_id IN (SELECT id%1)").arg(lSystems);
    lSQL << QStringLiteral("DELETE FROM SAP_Instances WHERE system_id IN (SELECT id%1)").arg(lSystems);
    lSQL << QStringLiteral("DELETE FROM SAP_Systems WHERE ") + lOther;
    lSQL << QStringLiteral("DELETE FROM DB_Databases WHERE dbServer_id IN (SELECT id FROM DB_Instances WHERE %1)")
                .arg(lOther);
    lSQL << QStringLiteral("DELETE FROM DB_Instances WHERE ") + lOther;
    // Checks are matched by organisation name instead of id, so the names passed in must equal the
    // stored text exactly.
    lSQL << QStringLiteral("DELETE FROM Checks_API WHERE organization_name IS NULL OR organization_name NOT IN "
                           "(SELECT name FROM temp.KeptOrganizations)");
    lSQL << QStringLiteral("DELETE FROM ExceptionalMaintenanceWindow_Objects WHERE id IN "
                           "(SELECT id FROM ExceptionalMaintenanceWindow WHERE %1)")
                .arg(lOther);
    lSQL << QStringLiteral("DELETE FROM ExceptionalMaintenanceWindow WHERE ") + lOther;
    for (const QString &lStatement : lSQL)
        DB_ExecuteSQL(lStatement);
    DB_ExecuteSQL(QStringLiteral("DELETE FROM temp.KeptOrganizations"));
    lTransaction.Commit();
    SendMethodExit(lMethod);
}
