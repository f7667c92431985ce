// The store's copy of the vault entries listed per object, without passwords.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "store/TDbSave.h"
#include "store/dTessaroITSM_Columns.h"

namespace C = InventoryColumns;

// Stores the entries of the one object named by pLink: each becomes a SecuredData row plus a
// SecuredData_Link row that ties its id to the object.
void TTessaroITSM::Db_SaveSecuredDatas(const QString &pLink, const tySecuredDatas &pSecuredDatas,
                                       IProgressBar *pProgressBar, bool pTruncate)
{
    tySavePlan<tySecuredData> lPlan;
    lPlan.Method = QStringLiteral("TTessaroITSM.Db_SaveSecuredDatas");
    // The entries go first: their selection reads the object's links.
    lPlan.Truncate = [this, &pLink] {
        // The plan gets its own emptying function instead of table names, because only this
        // object's rows may go. With the two deletes swapped, the inner SELECT would find no links
        // and the entries would remain.
        for (const QString &lSQL :
             {QStringLiteral(
                  "DELETE FROM SecuredData WHERE id IN (SELECT id FROM SecuredData_Link WHERE uuid = :uuid)"),
              QStringLiteral("DELETE FROM SecuredData_Link WHERE uuid = :uuid")}) {
            std::unique_ptr<TDbStatement> lCommand = DB_CreateCommand();
            lCommand->SetSQL(lSQL);
            lCommand->BindText("uuid", pLink);
            lCommand->Execute();
        }
    };
    // The column list and the binding both come from C::SecuredData(), which keeps them in step.
    lPlan.Tables.push_back(
        {QStringLiteral("SecuredData"), C::SecuredData(), ColumnsRow(SecuredDataDescription(), C::SecuredData()), {}});
    // The uuid comes from pLink, as only the id is taken from the record. Capturing it by
    // reference works because the plan is used before this method returns.
    lPlan.Tables.push_back({QStringLiteral("SecuredData_Link"),
                            C::SecuredDataLink(),
                            [&pLink](TDbStatement &pCommand, const tySecuredData &pData) {
                                pCommand.BindText("uuid", pLink);
                                pCommand.BindInteger("id", pData.id);
                            },
                            {}});
    Db_SaveRecords(*this, lPlan, pSecuredDatas, pProgressBar, pTruncate);
}

tySecuredDatas TTessaroITSM::DB_ListSecDataFromSomething(const QString &pWhat, int pID, const QString &pSearch)
{
    // Reading the stored copy back is not settled yet: the service is asked instead.
    Q_UNUSED(pWhat);
    Q_UNUSED(pID);
    Q_UNUSED(pSearch);
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.DB_ListSecDataFromSomething"));
    SendDebugError(QStringLiteral("TODO: Read the database !"));
    lTrace.exit();
    return {};
}
