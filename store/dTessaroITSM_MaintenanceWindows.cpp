// Exceptional maintenance windows in the store.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

namespace {

// The kind prefix of each id list of a window, in save order. Specific nodes
// are "SND" here, not the "SPC" of the equipment tables: the stored form is shared.
struct tyWindowList
{
    // Must be three characters long: the load skips four, the prefix and its dash, to reach the
    // number.
    const char *Prefix;
    // A pointer to member, so that w.*(l.List) reaches the matching list of whichever window is
    // being saved or loaded.
    tyArrayInteger tyExceptionalMaintenanceWindow::*List;
};

// Save and load both walk this table, so a new kind of object needs just one more row here.
// Prefixes must differ, as the load takes the first one that matches. Changing a prefix orphans
// the rows already stored under it: they match no entry and are skipped without an error.
const tyWindowList cWindowLists[] = {
    {"SRV", &tyExceptionalMaintenanceWindow::serverIds},       {"HCI", &tyExceptionalMaintenanceWindow::hciIds},
    {"NET", &tyExceptionalMaintenanceWindow::networkIds},      {"STR", &tyExceptionalMaintenanceWindow::storageIds},
    {"SND", &tyExceptionalMaintenanceWindow::specificNodeIds}, {"CHK", &tyExceptionalMaintenanceWindow::checkIds},
};

} // namespace

// Replaces the whole stored set: both tables are emptied, then each window is inserted with one
// object row per id in its six lists. A window that is not in pMW is gone afterwards, and an empty
// pMW leaves no windows at all.
void TTessaroITSM::Db_SaveExceptionalMaintenanceWindows(const tyExceptionalMaintenanceWindows &pMW)
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_SaveExceptionalMaintenanceWindows");
    SendMethodEnter(lMethod);
    // One transaction: a failed save leaves the windows stored before.
    TDbTransaction lTransaction(FStore);
    // Both commands get their SQL once and are then bound and executed again for each row.
    auto lWindow = DB_CreateCommand();
    auto lObject = DB_CreateCommand();
    DB_ExecuteSQL(QStringLiteral("DELETE FROM ExceptionalMaintenanceWindow_Objects"));
    DB_ExecuteSQL(QStringLiteral("DELETE FROM ExceptionalMaintenanceWindow"));
    lWindow->SetSQL(QStringLiteral(
        "INSERT OR REPLACE INTO ExceptionalMaintenanceWindow (id, organization_id, organization_name, description, "
        "notes, disengagementMode, creationUser, creationTimestamp, lastUpdateUser, lastUpdateTimestamp, timeZone, "
        "startDate, endDate) VALUES (:id, :organization_id, :organization_name, :description, :notes, "
        ":disengagementMode, :creationUser, :creationTimestamp, :lastUpdateUser, :lastUpdateTimestamp, :timeZone, "
        ":startDate, :endDate)"));
    lObject->SetSQL(
        QStringLiteral("INSERT OR REPLACE INTO ExceptionalMaintenanceWindow_Objects (id, uuid) VALUES (:id, :uuid)"));
    for (const tyExceptionalMaintenanceWindow &w : pMW) {
        lWindow->BindInteger("id", w.id);
        lWindow->BindInteger("organization_id", w.organization.id);
        lWindow->BindText("organization_name", w.organization.name);
        lWindow->BindText("description", w.description);
        lWindow->BindText("notes", w.notes);
        lWindow->BindText("disengagementMode", w.disengagementMode);
        lWindow->BindText("creationUser", w.creationUser);
        lWindow->BindText("creationTimestamp", w.creationTimestamp);
        lWindow->BindText("lastUpdateUser", w.lastUpdateUser);
        lWindow->BindText("lastUpdateTimestamp", w.lastUpdateTimestamp);
        lWindow->BindText("timeZone", w.timeZone);
        // Only the text form of the dates is stored; startDateDt and endDateDt are worked out
        // again from it on load.
        lWindow->BindText("startDate", w.startDate);
        lWindow->BindText("endDate", w.endDate);
        lWindow->Execute();
        for (const tyWindowList &l : cWindowLists) {
            for (int lId : w.*(l.List)) {
                lObject->BindInteger("id", w.id);
                // The prefix keeps apart objects of different kinds that share a number: server 42
                // becomes "SRV-42", specific node 42 becomes "SND-42".
                lObject->BindText("uuid", QLatin1String(l.Prefix) + QLatin1Char('-') + QString::number(lId));
                lObject->Execute();
            }
        }
    }
    lTransaction.Commit();
    SendMethodExit(lMethod);
}

// Reads the windows in id order and, for each, opens a second query for its objects, which are
// sorted back into the lists by prefix. It is the inverse of the save, and then adds the check
// records and the parsed dates.
tyExceptionalMaintenanceWindows TTessaroITSM::Db_ListExceptionalMaintenanceWindow()
{
    const QString lMethod = QStringLiteral("TTessaroITSM.Db_ListExceptionalMaintenanceWindow");
    SendMethodEnter(lMethod);
    tyExceptionalMaintenanceWindows lResult;
    auto lQuery = DB_CreateQuery();
    auto lObjects = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM ExceptionalMaintenanceWindow ORDER BY id"));
    // Prepared once; only the id changes from window to window.
    lObjects->SetSQL(QStringLiteral("SELECT *\nFROM ExceptionalMaintenanceWindow_Objects\nWHERE id = :id"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyExceptionalMaintenanceWindow w;
        w.id = lQuery->Value("id").toInt();
        w.organization.id = lQuery->Value("organization_id").toInt();
        w.organization.name = lQuery->Value("organization_name").toString();
        w.description = lQuery->Value("description").toString();
        w.notes = lQuery->Value("notes").toString();
        w.disengagementMode = lQuery->Value("disengagementMode").toString();
        w.creationUser = lQuery->Value("creationUser").toString();
        w.creationTimestamp = lQuery->Value("creationTimestamp").toString();
        w.lastUpdateUser = lQuery->Value("lastUpdateUser").toString();
        w.lastUpdateTimestamp = lQuery->Value("lastUpdateTimestamp").toString();
        w.timeZone = lQuery->Value("timeZone").toString();
        w.startDate = lQuery->Value("startDate").toString();
        w.endDate = lQuery->Value("endDate").toString();
        w.startDateDt = TTessaroITSM::RestTimestamp2DateTime(w.startDate);
        w.endDateDt = TTessaroITSM::RestTimestamp2DateTime(w.endDate);
        lObjects->BindInteger("id", w.id);
        lObjects->Open();
        while (lObjects->Next()) {
            const QString lUuid = lObjects->Value("uuid").toString();
            for (const tyWindowList &l : cWindowLists) {
                // An object whose prefix is not in the table falls through the loop and is left
                // out of the window.
                if (!lUuid.startsWith(QLatin1String(l.Prefix)))
                    continue;
                bool lOk = false;
                // "SRV-118" gives "118" and so 118. A bare "SRV-" or "SRV-1x" fails the conversion
                // and ends the whole load with an exception, rather than returning a window with
                // an object missing.
                const int lId = lUuid.mid(4).toInt(&lOk, 10);
                if (!lOk)
                    throw EConvertError(
                        QStringLiteral("The stored maintenance window %1 names the object \"%2\", whose id is not a "
                                       "whole number.")
                            .arg(w.id)
                            .arg(lUuid));
                (w.*(l.List)).append(lId);
                // An object belongs to one list only, so the search stops at the first match.
                break;
            }
        }
        // Closed here so the next window can bind its own id and open the query again.
        lObjects->Close();
        // Has to come after the object loop, since checkIds is complete only then.
        Db_GetChecks(w.checkIds, w.Checks);
        // Moving is fine because w is not used again; the next pass declares a new one.
        lResult.append(std::move(w));
    }
    SendMethodExit(lMethod);
    return lResult;
}
