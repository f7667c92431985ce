// The tool's window load: 10,000 listed windows (one in twenty listed twice,
// a fifth in organisations the user may not see) through the scope and
// repeat step, the time filter and the store save; against the kept rows and
// their object links written by one prepared statement per table of the
// SQLite C API in one transaction. Prints both best times and their ratio
// (target: 3 or less).
#include "bench/BenchTarget.h"
#include "bench/BenchRaw.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uMaintenanceWindowsFilter.h"
#include "mwtool/uMain_EMV.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace BenchRaw;

// Counts list entries, repeats included, so there are fewer distinct windows than this.
constexpr int kWindows = 10000;
constexpr int kRounds = 3;

// Takes the connection from the statement, so callers need not pass it. SQLITE_TRANSIENT makes
// SQLite copy the text; the link rows depend on that, as they pass a temporary string that is gone
// before the step.
void BindText(sqlite3_stmt *pStmt, int pIndex, const QString &pText)
{
    Check(sqlite3_db_handle(pStmt),
          sqlite3_bind_text16(pStmt, pIndex, pText.utf16(), int(pText.size() * 2), SQLITE_TRANSIENT), "bind");
}

// Builds the input list relative to pNow. Twenty distinct windows take up 21 entries, so the
// 10,000 entries hold 9,523 windows and 477 repeats. Of the distinct ones, 7,619 belong to the
// four authorised organisations.
tyExceptionalMaintenanceWindows Listed(TDateTime pNow)
{
    tyExceptionalMaintenanceWindows lListed;
    lListed.reserve(kWindows);
    // The list size ends the loop, not i, because some passes append two entries.
    for (int i = 0; lListed.size() < kWindows; ++i) {
        tyExceptionalMaintenanceWindow w;
        w.id = 1000 + i;
        const int lOrg = i % 5; // 0 to 3 authorised, 4 not
        w.organization = {10 + lOrg, QStringLiteral("Organisation %1").arg(lOrg)};
        w.description = QStringLiteral("Change of disk %1").arg(i);
        w.notes = QStringLiteral("Notes of window %1").arg(i);
        w.disengagementMode = i % 3 == 0 ? QStringLiteral("CHECKS") : QStringLiteral("NODES");
        // A window has either three checks or two servers, in step with its mode: window 3 gets
        // checks 3, 4 and 5, window 4 gets servers 4 and 5.
        if (i % 3 == 0)
            w.checkIds = {i, i + 1, i + 2};
        else
            w.serverIds = {i, i + 1};
        w.creationUser = w.lastUpdateUser = QStringLiteral("anne@example.com");
        w.creationTimestamp = w.lastUpdateTimestamp = QStringLiteral("2025-03-01T08:00:00.000Z");
        w.timeZone = i % 2 ? QString() : QStringLiteral("Europe/Zurich");
        // Times count in days, so dividing by 24 gives hours. Window 13 starts 3 hours before pNow
        // and ends 2 hours before it; window 10 starts at pNow and ends an hour later.
        w.startDateDt = pNow - (i % 10) / 24.0;
        w.endDateDt = w.startDateDt + 1.0 / 24;
        // The texts are derived from the date values, so both forms of a time agree.
        w.startDate = DateTime2RestTimestamp(w.startDateDt);
        w.endDate = DateTime2RestTimestamp(w.endDateDt);
        lListed << w;
        // The size check keeps a repeat from pushing the list past kWindows. A multiple of 20 is
        // also a multiple of 5, so the repeats all fall in the first, authorised organisation.
        if (i % 20 == 0 && lListed.size() < kWindows)
            lListed << w;
    }
    return lListed;
}

// Replaces the contents of both tables by pRows in one transaction. The tables must exist already.
// The clock includes the deletes, preparing the statements and the commit.
double Baseline(const QString &pFile, const tyExceptionalMaintenanceWindows &pRows)
{
    sqlite3 *lDb = Open(pFile);
    QElapsedTimer lTimer;
    lTimer.start();
    Exec(lDb, "BEGIN IMMEDIATE");
    // The links go first, so no link is left pointing to a window already deleted.
    Exec(lDb, "DELETE FROM ExceptionalMaintenanceWindow_Objects");
    Exec(lDb, "DELETE FROM ExceptionalMaintenanceWindow");
    // The thirteen columns are bound by position below; a change to this list means renumbering
    // the binds.
    sqlite3_stmt *lWindow =
        Prepare(lDb, "INSERT OR REPLACE INTO ExceptionalMaintenanceWindow (id, organization_id, organization_name, "
                     "description, notes, disengagementMode, creationUser, creationTimestamp, lastUpdateUser, "
                     "lastUpdateTimestamp, timeZone, startDate, endDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt *lObject =
        Prepare(lDb, "INSERT OR REPLACE INTO ExceptionalMaintenanceWindow_Objects (id, uuid) VALUES (?,?)");
    for (const tyExceptionalMaintenanceWindow &w : pRows) {
        Check(lDb, sqlite3_bind_int64(lWindow, 1, w.id), "bind");
        Check(lDb, sqlite3_bind_int64(lWindow, 2, w.organization.id), "bind");
        BindText(lWindow, 3, w.organization.name);
        BindText(lWindow, 4, w.description);
        BindText(lWindow, 5, w.notes);
        BindText(lWindow, 6, w.disengagementMode);
        BindText(lWindow, 7, w.creationUser);
        BindText(lWindow, 8, w.creationTimestamp);
        BindText(lWindow, 9, w.lastUpdateUser);
        BindText(lWindow, 10, w.lastUpdateTimestamp);
        BindText(lWindow, 11, w.timeZone);
        BindText(lWindow, 12, w.startDate);
        BindText(lWindow, 13, w.endDate);
        StepDone(lDb, lWindow);
        // Writes one link row per id, reusing the same statement. The prefix tells the kinds apart
        // in the shared uuid column: server 4 becomes SRV-4 and check 4 becomes CHK-4.
        const auto lLinks = [&](const char *pPrefix, const tyArrayInteger &pIds) {
            for (int lId : pIds) {
                Check(lDb, sqlite3_bind_int64(lObject, 1, w.id), "bind");
                BindText(lObject, 2, QLatin1String(pPrefix) + QString::number(lId));
                StepDone(lDb, lObject);
            }
        };
        // One of the two lists is empty for each window made by Listed, and an empty list writes
        // nothing.
        lLinks("SRV-", w.serverIds);
        lLinks("CHK-", w.checkIds);
    }
    // Both statements are finalized before the connection is closed, as SQLite requires.
    Finalize(lDb, lWindow);
    Finalize(lDb, lObject);
    Exec(lDb, "COMMIT");
    const double lMs = double(lTimer.nsecsElapsed()) / 1e6;
    Close(lDb);
    return lMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication lApp(argc, argv);
    QTemporaryDir lDir;
    // One fixed time serves both the list and the filter, so the windows keep their distance from
    // it however long the rounds take.
    const TDateTime lNow = NowUTC();
    const tyExceptionalMaintenanceWindows lListed = Listed(lNow);
    tyOrganizations lAuthorised;
    QStringList lTicked;
    // Covers ids 10 to 13. Listed also uses 14, which stays out of scope.
    for (int k = 0; k < 4; ++k) {
        tyOrganization o;
        o.id = 10 + k;
        o.name = QStringLiteral("Organisation %1").arg(k);
        o.timeZone = QStringLiteral("Europe/Paris");
        lAuthorised << o;
        // The ticked names are in upper case, unlike the names in the windows and in lAuthorised.
        lTicked << o.name.toUpper();
    }

    double lLoadMs = 0;
    // Declared outside the loop because the baseline and the final counts use the rows kept in the
    // last round.
    tyExceptionalMaintenanceWindows lKept;
    int lShown = 0;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        TTessaroITSM lDm;
        lDm.Db_Open(lDir.filePath(QStringLiteral("load%1.sqlite").arg(lRound)));
        QElapsedTimer lTimer;
        lTimer.start();
        lKept = EMV_KeepWindows(lListed, lAuthorised, lTicked);
        // Just the number of filtered windows is used; the save below gets lKept, not the filter's
        // result.
        lShown = int(MaintenanceFilter_Apply(lKept, 7, lNow).size());
        lDm.Db_SaveExceptionalMaintenanceWindows(lKept);
        lLoadMs = Best(lLoadMs, double(lTimer.nsecsElapsed()) / 1e6);
    }

    double lBaseMs = 0;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        const QString lFile = lDir.filePath(QStringLiteral("baseline%1.sqlite").arg(lRound));
        {
            // The block ends the data module's life before Baseline opens the same file.
            TTessaroITSM lDm;
            lDm.Db_Open(lFile); // the same schema
        }
        lBaseMs = Best(lBaseMs, Baseline(lFile, lKept));
    }

    // Counted after the timing. The 64-bit type fits the %lld in the output.
    qint64 lLinks = 0;
    for (const tyExceptionalMaintenanceWindow &w : lKept)
        lLinks += w.serverIds.size() + w.checkIds.size();
    std::printf("bench_mw_load: %d windows listed, %d kept (%lld object links), %d shown under \"Next 96 hours\"\n",
                kWindows, int(lKept.size()), lLinks, lShown);
    std::printf("  load:     %9.1f ms (best of %d; scope and repeats, time filter, store save)\n", lLoadMs, kRounds);
    std::printf("  baseline: %9.1f ms (best of %d; the kept rows and links, one prepared statement per table, one "
                "transaction)\n",
                lBaseMs, kRounds);
    std::printf("  ratio:    %9.2f %s\n", lLoadMs / lBaseMs, Target(lLoadMs / lBaseMs, 3).c_str());
    return 0;
}
