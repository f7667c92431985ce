#pragma once
// The tags of one object after another, on two prepared statements: the
// equipment and SAP saves write many objects' tags in one call.
#include "core/DbugIntf.h"
#include "platform/GridFill.h"
#include "store/TDbSave.h"
#include "store/dTessaroITSM_Columns.h"

#include <QRegularExpression>

class TTagWriter
{
public:
    explicit TTagWriter(IDbSession &pDm) : FDm(pDm) {}

    void Save(const QString &pUUID, const tyNames &pTags, bool pTruncate)
    {
        // An empty list keeps what is stored, also with truncation.
        if (pTags.isEmpty())
            return;
        // A uuid starts with its kind prefix; one that starts with a positive number is refused.
        static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+$"));
        const QString lHead = pUUID.left(3);
        if (kNumber.match(lHead).hasMatch() && lHead.toInt() > 0) {
            SendDebugError(QStringLiteral("Invalid UUID : ") + pUUID);
            return;
        }
        if (pTruncate) {
            if (!FDelete) {
                FDelete = FDm.DB_CreateCommand();
                FDelete->SetSQL(QStringLiteral("DELETE FROM Tags WHERE uuid = :uuid"));
            }
            FDelete->BindText("uuid", pUUID);
            FDelete->Execute();
        }
        if (!FInsert) {
            FInsert = FDm.DB_CreateCommand();
            FInsert->SetSQL(TDbSaveRun::InsertSQL(QStringLiteral("Tags"), InventoryColumns::Tags()));
        }
        for (const tyName &t : pTags) {
            FInsert->BindText("uuid", pUUID);
            FInsert->BindInteger("id", t.id);
            FInsert->BindText("name", t.name);
            FInsert->Execute();
            GridPumpEvents();
        }
    }

private:
    IDbSession &FDm;
    std::unique_ptr<TDbStatement> FInsert;
    std::unique_ptr<TDbStatement> FDelete;
};
