// Saves of objects, tags and equipment.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "platform/GridFill.h"
#include "store/TDbSave.h"
#include "store/dTessaroITSM_Columns.h"
#include "store/dTessaroITSM_Tags.h"

#include <QRegularExpression>
#include <QSet>

namespace C = InventoryColumns;

namespace {

// This overload and the four below are chosen by the pointer's type alone. The pointer is never
// read, so the template code can pass a null one. Another equipment type needs its own overload
// before EquipmentRows can compile for it.
const TRecordDescription<tyServer> &DescriptionOf(const tyServer *)
{
    return ServerDescription();
}
const TRecordDescription<tyStorage> &DescriptionOf(const tyStorage *)
{
    return StorageDescription();
}
const TRecordDescription<tyNetwork> &DescriptionOf(const tyNetwork *)
{
    return NetworkDescription();
}
const TRecordDescription<tySpecificNode> &DescriptionOf(const tySpecificNode *)
{
    return SpecificNodeDescription();
}
const TRecordDescription<tyHci> &DescriptionOf(const tyHci *)
{
    return HciDescription();
}

// One function per table, each binding the values of a record to the parameters of that table's
// prepared INSERT.
template <class R> struct tyEquipmentRows
{
    std::function<void(TDbStatement &, const R &)> Equipment, Configuration, Accounting;
};

// The static is built once for each record type, so the pServer of the first call holds for all
// later ones. This works because a type comes with one fixed flag: true for tyServer, false for
// the other four. Calling with both flags for the same type would return rows built for the wrong
// columns.
template <class R> const tyEquipmentRows<R> &EquipmentRows(bool pServer)
{
    static const tyEquipmentRows<R> lRows = [pServer] {
        const TRecordDescription<R> &d = DescriptionOf(static_cast<const R *>(nullptr));
        // The one computed value: the name under which the store matches servers.
        const std::vector<tyComputedColumn<R>> lClean{
            {QStringLiteral("cleanName"), [](TDbStatement &c, const QString &n, const R &r) {
                 c.BindText(n, TTessaroITSM::GetCleanServerName(r.name));
             }}};
        return tyEquipmentRows<R>{ColumnsRow(d, C::Equipment(pServer), lClean),
                                  ColumnsRow(d, C::EquipmentConfiguration(pServer)),
                                  ColumnsRow(d, C::EquipmentAccounting())};
    }();
    return lRows;
}

} // namespace

// Hands a save plan to Db_SaveRecords. With pTruncate, the hook deletes the stored rows of a
// module and type pair when the list first brings that pair; pairs that the list doesn't contain
// keep their rows.
void TTessaroITSM::Db_SaveObjects(const tyObjects &pObjects, IProgressBar *pProgressBar, bool pTruncate)
{
    static const TRecordDescription<tyObject> lObject(std::vector<TRecordField<tyObject>>{
        RField<tyObject>("id", &tyObject::id), RField<tyObject>("module", &tyObject::module),
        RField<tyObject>("_type", &tyObject::_type), RField<tyObject>("subType", &tyObject::subType),
        RField<tyObject>("organization", &tyObject::organization),
        RField<tyObject>("_reference", &tyObject::_reference)});
    // Module and type pairs already replaced, compared without regard to case.
    QSet<QString> lDone;
    // Created by the first deletion and then reused. The hook captures this pointer and lDone by
    // reference, which holds because the plan is used only while this method runs.
    std::unique_ptr<TDbStatement> lDelete;
    tySavePlan<tyObject> p;
    p.Method = QStringLiteral("TTessaroITSM.Db_SaveObjects");
    p.PumpPerRecord = false;
    if (pTruncate)
        p.BeforeRecord = [&](const tyObject &o) {
            // The zero character keeps the two parts apart: without it, "ab" with "c" and "a" with
            // "bc" would give the same key.
            const QString lKey = o.module.toLower() + QChar(0) + o._type.toLower();
            if (lDone.contains(lKey))
                return;
            // Without this mark, the second record of a pair would delete the row just saved for
            // the first.
            lDone.insert(lKey);
            if (!lDelete) {
                lDelete = DB_CreateCommand();
                lDelete->SetSQL(QStringLiteral("DELETE FROM Objects WHERE module = :module AND type = :type"));
            }
            lDelete->BindText("module", o.module);
            lDelete->BindText("type", o._type);
            lDelete->Execute();
        };
    p.Tables.push_back({QStringLiteral("Objects"), C::Objects(), ColumnsRow(lObject, C::Objects()), {}});
    // Truncation is per pair, inside the loop: nothing is emptied up front.
    Db_SaveRecords(*this, p, pObjects, pProgressBar, false);
}

// An empty list returns before the writer is reached, so it removes no tags even when pTruncate is
// true.
void TTessaroITSM::Db_SaveTags(const QString &pUUID, const tyNames &pTags, bool pTruncate)
{
    if (pTags.isEmpty())
        return;
    TDbTransaction lTransaction(FStore);
    TTagWriter(*this).Save(pUUID, pTags, pTruncate);
    lTransaction.Commit();
}

// Shared body of the five Db_SaveEquipments overloads. pKind serves only the trace, pPrefix
// selects the rows to truncate, and pServer selects the column lists. The deletions, the inserts
// and the updates of Checks share one transaction.
template <class L>
void TTessaroITSM::Db_SaveEquipmentList(const L &pItems, const QString &pKind, const QString &pPrefix, bool pServer,
                                        IProgressBar *pProgressBar, bool pTruncate)
{
    using R = typename L::value_type;
    const tyEquipmentRows<R> &lRows = EquipmentRows<R>(pServer);
    SendMethodEnter(QStringLiteral("TTessaroITSM.Db_SaveEquipments(%1)").arg(pKind));
    // Checks_API is not written here: clean before, its rows stay clean; only
    // their node data may no longer match.
    const bool lApiRowsClean = ChecksApiRowsClean(FStore.Stamp());
    TDbTransaction lTransaction(FStore);
    if (pTruncate) {
        std::unique_ptr<TDbStatement> lDelete = DB_CreateCommand();
        // The kinds share these tables, so only uuids with the caller's prefix are deleted: "SRV"
        // gives the pattern "SRV-%", which matches SRV-12 and leaves NET-12 alone.
        for (const char *lTable : {"Equipment_Configuration", "Equipment_Accounting", "Equipment", "Tags"}) {
            lDelete->SetSQL(QStringLiteral("DELETE FROM %1 WHERE uuid LIKE :pattern").arg(QLatin1String(lTable)));
            lDelete->BindText("pattern", pPrefix + QStringLiteral("-%"));
            lDelete->Execute();
        }
    }
    {
        // The statements are prepared once and executed again for each item. The enclosing block
        // destroys them and the tag writer before the updates of Checks and the commit.
        std::unique_ptr<TDbStatement> lEquipment = DB_CreateCommand();
        // The column list must come from the same function and flag as the binder in
        // EquipmentRows, or the values bound would not fit the parameters. The same goes for the
        // two statements below.
        lEquipment->SetSQL(TDbSaveRun::InsertSQL(QStringLiteral("Equipment"), C::Equipment(pServer)));
        std::unique_ptr<TDbStatement> lConfiguration = DB_CreateCommand();
        lConfiguration->SetSQL(
            TDbSaveRun::InsertSQL(QStringLiteral("Equipment_Configuration"), C::EquipmentConfiguration(pServer)));
        std::unique_ptr<TDbStatement> lAccounting = DB_CreateCommand();
        lAccounting->SetSQL(TDbSaveRun::InsertSQL(QStringLiteral("Equipment_Accounting"), C::EquipmentAccounting()));
        TTagWriter lTags(*this);
        if (pProgressBar) {
            // The maximum is the count itself here.
            pProgressBar->setRange(0, int(pItems.size()));
            pProgressBar->setPosition(pProgressBar->minimum());
            pProgressBar->setVisible(true);
        }
        int lIndex = 0;
        for (const R &lItem : pItems) {
            // The position counts items already finished: three items show 0, 1 and 2 on a range
            // of 0 to 3, and the bar is hidden after the commit.
            if (pProgressBar)
                pProgressBar->setPosition(lIndex);
            ++lIndex;
            lRows.Equipment(*lEquipment, lItem);
            lEquipment->Execute();
            lRows.Configuration(*lConfiguration, lItem);
            lConfiguration->Execute();
            lRows.Accounting(*lAccounting, lItem);
            lAccounting->Execute();
            // Passes true whatever this call's own pTruncate is, and is called for an item without
            // tags too, unlike Db_SaveTags.
            lTags.Save(lItem.uuid, lItem.tags, true);
            // A pump per row cost more than the rows (a poll of the event
            // sources each time): the bar repaints every 50 ms instead.
            GridPumpEvents();
        }
    }
    // Every check takes its node's environment and description, whatever the
    // list held; the first matching row in stored order, as without an index.
    DB_ExecuteSQL(
        QStringLiteral("UPDATE Checks SET environment_reference = (SELECT e.environment_name FROM Equipment e "
                       "WHERE e.organization_name = Checks.organization_name AND e.name = Checks.equipment_name "
                       "ORDER BY e.rowid LIMIT 1)"));
    // Neither update restricts the checks it touches, so a check whose organization and equipment
    // name match no row gets NULL in both columns, replacing any earlier value. If rowids 5 and 9
    // both match, 5 supplies the value.
    DB_ExecuteSQL(
        QStringLiteral("UPDATE Checks SET NodeDescription = (SELECT e.description FROM Equipment e "
                       "WHERE e.organization_name = Checks.organization_name AND e.name = Checks.equipment_name "
                       "ORDER BY e.rowid LIMIT 1)"));
    {
        // The refresh saves the checks just before and sorts them after: the
        // pages those write are copied back into the database once, by the sort.
        TDbCheckpointScope lNoCheckpoint(FStore, 0);
        // The commit has to run while the scope object above is alive, which is why both sit in a
        // block of their own.
        lTransaction.Commit();
    }
    // The stamp is read again after the commit and recorded only if the rows were clean before
    // this save. If a transaction is still open at this point, the outcome is not final and
    // nothing is recorded.
    if (lApiRowsClean && !FStore.InTransaction())
        FChecksApiRowsClean = FStore.Stamp();
    if (pProgressBar)
        pProgressBar->setVisible(false);
    SendMethodExit(QStringLiteral("TTessaroITSM.Db_SaveEquipments"));
}

// The only overload that passes true for pServer. The prefix has to be the one the uuids of the
// records start with, since truncation finds the old rows by it alone.
void TTessaroITSM::Db_SaveEquipments(const tyServers &pServers, IProgressBar *pProgressBar, bool pTruncate)
{
    Db_SaveEquipmentList(pServers, QStringLiteral("Servers"), QStringLiteral("SRV"), true, pProgressBar, pTruncate);
}

void TTessaroITSM::Db_SaveEquipments(const tyNetworks &pNetworks, IProgressBar *pProgressBar, bool pTruncate)
{
    Db_SaveEquipmentList(pNetworks, QStringLiteral("Networks"), QStringLiteral("NET"), false, pProgressBar, pTruncate);
}

// With pTruncate and an empty list, the stored rows under "STR-" are still deleted and the checks
// still updated, as for the other kinds.
void TTessaroITSM::Db_SaveEquipments(const tyStorages &pStorages, IProgressBar *pProgressBar, bool pTruncate)
{
    Db_SaveEquipmentList(pStorages, QStringLiteral("Storages"), QStringLiteral("STR"), false, pProgressBar, pTruncate);
}

void TTessaroITSM::Db_SaveEquipments(const tySpecificNodes &pSpecificNnodes, IProgressBar *pProgressBar, bool pTruncate)
{
    Db_SaveEquipmentList(pSpecificNnodes, QStringLiteral("SpecificNnodes"), QStringLiteral("SPC"), false, pProgressBar,
                         pTruncate);
}

void TTessaroITSM::Db_SaveEquipments(const tyHcis &pHcis, IProgressBar *pProgressBar, bool pTruncate)
{
    Db_SaveEquipmentList(pHcis, QStringLiteral("HCI"), QStringLiteral("HCI"), false, pProgressBar, pTruncate);
}
