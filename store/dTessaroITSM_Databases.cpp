// Saves of database servers and SAP systems.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "platform/GridFill.h"
#include "store/TDbSave.h"
#include "store/dTessaroITSM_Columns.h"
#include "store/dTessaroITSM_Tags.h"

namespace C = InventoryColumns;

// Writes database servers and SAP systems with their dependent rows, by describing the work as a
// tySavePlan and passing it to Db_SaveRecords. A plan names the tables to truncate and gives, per
// table, the columns and a function that binds and executes the rows of one record. Parent tables
// get one row per record and child tables one per nested entry, so a record without children adds
// no child rows.
void TTessaroITSM::Db_SaveDatabases(const tyDatabases &pDb, IProgressBar *pProgressBar, bool pTruncate)
{
    static const tySavePlan<tyDatabase> lPlan = [] {
        // Static, so that the table function below can use it without a capture and it lives as
        // long as the plan that is kept between calls.
        static const auto lDatabaseRow = ColumnsRow(DatabaseInfoDescription(), C::DBDatabases());
        tySavePlan<tyDatabase> p;
        p.Method = QStringLiteral("TTessaroITSM.Db_SaveDatabases");
        p.TruncateTables = {QStringLiteral("DB_Instances"), QStringLiteral("DB_Databases")};
        p.PumpPerRecord = false;
        // Keyed by organisation and description: one row for two servers of one description.
        p.Tables.push_back(
            {QStringLiteral("DB_Instances"), C::DBInstances(), {}, [](TDbStatement &c, const tyDatabase &d) {
                 static const auto lRow = ColumnsRow(DatabaseDescription(), C::DBInstances());
                 lRow(c, d);
                 c.Execute();
                 PumpEvents();
             }});
        // The server columns come from each database's own reference.
        p.Tables.push_back(
            {QStringLiteral("DB_Databases"), C::DBDatabases(), {}, [](TDbStatement &c, const tyDatabase &d) {
                 for (const tyDatabaseInfo &i : d.databases) {
                     lDatabaseRow(c, i);
                     c.Execute();
                     PumpEvents();
                 }
             }});
        return p;
    }();
    Db_SaveRecords(*this, lPlan, pDb, pProgressBar, pTruncate);
}

// The plan is built anew on each call because its first table function refers to lTags, a local of
// this call; making the plan static would leave that reference dangling. The two row writers
// depend on nothing from the call and are kept.
void TTessaroITSM::Db_SaveSAPSystems(const tySAPSystems &pSap, IProgressBar *pProgressBar, bool pTruncate)
{
    static const auto lInstanceRow = ColumnsRow(SAPInstanceDescription(), C::SAPInstances());
    // sap_id is the parent's id, bound beside the component's own columns.
    static const auto lComponentRow =
        ColumnsRow(SAPComponentDescription(), C::SAPComponents(),
                   {{QStringLiteral("sap_id"), [](TDbStatement &, const QString &, const tySAPComponent &) {}}});
    TTagWriter lTags(*this);
    tySavePlan<tySAPSystem> p;
    p.Method = QStringLiteral("TTessaroITSM.Db_SaveSAPSystems");
    p.TruncateTables = {QStringLiteral("SAP_Systems"), QStringLiteral("SAP_Instances"),
                        QStringLiteral("SAP_Components")};
    // Pumped after each system's rows, at most every 50 ms (see the components below).
    p.PumpPerRecord = false;
    p.Tables.push_back(
        {QStringLiteral("SAP_Systems"), C::SAPSystems(), {}, [&lTags](TDbStatement &c, const tySAPSystem &s) {
             static const auto lRow =
                 ColumnsRow(SAPSystemDescription(), C::SAPSystems(),
                            {{QStringLiteral("cleanDbHost"),
                              [](TDbStatement &pCmd, const QString &pColumn, const tySAPSystem &pRec) {
                                  pCmd.BindText(pColumn, GetCleanDbHost(pRec.dbHost));
                              }}});
             lRow(c, s);
             c.Execute();
             // Tags are handed over under the system's uuid, while the component rows refer to it
             // by its numeric id.
             lTags.Save(s.uuid, s.tags, true);
         }});
    p.Tables.push_back(
        {QStringLiteral("SAP_Instances"), C::SAPInstances(), {}, [](TDbStatement &c, const tySAPSystem &s) {
             // Only the instance itself is passed on and s.id is not bound, so each instance must
             // carry its own system reference.
             for (const tySAPInstance &i : s.instances) {
                 lInstanceRow(c, i);
                 c.Execute();
             }
         }});
    p.Tables.push_back(
        {QStringLiteral("SAP_Components"), C::SAPComponents(), {}, [](TDbStatement &c, const tySAPSystem &s) {
             for (const tySAPComponent &k : s.components) {
                 lComponentRow(c, k);
                 // lComponentRow leaves sap_id to an empty function, so this bind has to come
                 // before Execute. System 12 with three components gives three rows with sap_id
                 // 12.
                 c.BindInteger("sap_id", s.id);
                 c.Execute();
             }
             // Stands outside the loop, so it runs once per system even when there are no
             // components.
             GridPumpEvents();
         }});
    // Rows of an absent system or of an instance without its system reference go.
    p.AfterSQL = {QStringLiteral("DELETE FROM SAP_Systems WHERE id < 0"),
                  QStringLiteral("DELETE FROM SAP_Instances WHERE system_id < 0"),
                  QStringLiteral("DELETE FROM SAP_Components WHERE sap_id < 0")};
    Db_SaveRecords(*this, p, pSap, pProgressBar, pTruncate);
}
