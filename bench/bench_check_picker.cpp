// The maintenance-window pickers at scale: 2,000 servers and 20,000 checks of
// one organisation. Two figures, each beside a baseline of raw prepared SQLite
// statements reading the same rows, same run:
// 1. the check picker's full tree, data only (every check read, the roots of
//    the organisation walked down to every child into the tree the view shows);
// 2. a servers-card search for 100 ticked servers (their checks and those
//    pointing at them, SAP systems on their database hosts).
#include "bench/BenchTarget.h"
#include "bench/BenchRaw.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uMaintenanceData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {
constexpr int kServers = 2000;
constexpr int kChecksPerServer = 10; // 20,000 checks
// Should divide kServers evenly: 2000 / 100 gives a step of 20, so the ticked servers are numbers
// 0, 20, 40 up to 1980.
constexpr int kTicked = 100;
const QString cOrg = QStringLiteral("Bench organisation");

// Server(7) is "SRV0007". The fixed width keeps one name from being the start of another, which
// the LIKE search relies on; a five-digit number would break that, as "SRV1000" also matches
// inside "SRV10000".
QString Server(int n)
{
    return QStringLiteral("SRV%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Writes all rows in one transaction, since a commit for each of the 22,000 inserts would dominate
// the run. The raw connection opened afterwards sees them only because of the final COMMIT.
void Fill(TTessaroITSM &pDm)
{
    pDm.DB_ExecuteSQL(QStringLiteral("BEGIN"));
    pDm.DB_ExecuteSQL(QStringLiteral("INSERT INTO Environment (Id, Name) VALUES (1, 'Production'), (2, 'Test')"));
    auto lSrv = pDm.DB_CreateCommand();
    lSrv->SetSQL(QStringLiteral(
        "INSERT INTO Equipment (uuid, id, organization_id, organization_name, environment_name, name, cleanName, "
        "description, type_reference, status_reference, os, NbChecks) VALUES (:uuid, :id, 1, :org, :env, :name, "
        ":clean, :descr, 'Server', 'In production', 'Linux', :nb)"));
    auto lChk = pDm.DB_CreateCommand();
    lChk->SetSQL(QStringLiteral(
        "INSERT INTO Checks_API (checkId, parentId, organization_name, environment_reference, equipment_type, "
        "equipment_name, NodeDescription, CheckType, Subject, status, NewRowID, HasChildren) VALUES (:id, :parent, "
        ":org, :env, 'Server', :node, :descr, :type, :subject, 'Active', :row, :kids)"));
    int lRow = 0;
    for (int n = 0; n < kServers; ++n) {
        // Even numbers are Production and odd ones Test. The ticked servers are multiples of 20,
        // so they are all Production, while the checks pointing at them come from Test servers.
        const QString lEnv = n % 2 ? QStringLiteral("Test") : QStringLiteral("Production");
        // The uuid and id count from 1 but the name from 0: "SRV-21" with id 21 is the server
        // named "SRV0020". The searches below depend on this offset.
        lSrv->BindText("uuid", QStringLiteral("SRV-%1").arg(n + 1));
        lSrv->BindInteger("id", n + 1);
        lSrv->BindText("org", cOrg);
        lSrv->BindText("env", lEnv);
        lSrv->BindText("name", Server(n));
        lSrv->BindText("clean", Server(n).toLower());
        lSrv->BindText("descr", QStringLiteral("Server number %1").arg(n));
        lSrv->BindInteger("nb", kChecksPerServer);
        lSrv->Execute();
        for (int c = 0; c < kChecksPerServer; ++c) {
            const int lId = n * kChecksPerServer + c + 1;
            // Each server gets two trees of one root and four children. Server 3 has ids 31 to 40:
            // 31 is the root of 32 to 35, and 36 the root of 37 to 40.
            const int lRoot = n * kChecksPerServer + (c < 5 ? 1 : 6);
            lChk->BindInteger("id", lId);
            // A root is stored with a null parent rather than with its own id.
            if (lId == lRoot)
                lChk->BindNull("parent");
            else
                lChk->BindInteger("parent", lRoot);
            lChk->BindText("org", cOrg);
            lChk->BindText("env", lEnv);
            lChk->BindText("node", Server(n));
            lChk->BindText("descr", QStringLiteral("Server number %1").arg(n));
            lChk->BindText("type", c % 2 ? QStringLiteral("Ping") : QStringLiteral("Disk"));
            // Every tenth check points at the next server.
            lChk->BindText("subject", c == 9 ? QStringLiteral("uses -> %1").arg(Server((n + 1) % kServers))
                                             : QStringLiteral("Subject %1").arg(c));
            lChk->BindInteger("row", ++lRow);
            lChk->BindInteger("kids", lId == lRoot ? 1 : 0);
            lChk->Execute();
        }
    }
    pDm.DB_ExecuteSQL(QStringLiteral("COMMIT"));
}

// Taken from nanoseconds to keep the fractions; whole milliseconds would distort the ratios of
// short runs.
double Ms(const QElapsedTimer &pTimer)
{
    return double(pTimer.nsecsElapsed()) / 1e6;
}

using namespace BenchRaw;

// Every column the picker reads, every row, as texts.
qint64 RawChecks(sqlite3 *pDb)
{
    sqlite3_stmt *lStmt = Prepare(pDb, "SELECT RowID, NewRowID, Indentation, checkId, parentId, dependencyType, "
                                       "status, organization_name, environment_reference, equipment_type, "
                                       "equipment_name, NodeDescription, schedule_description, CheckType, Subject, "
                                       "firstThreshold_severity, HasChildren FROM Checks_API");
    qint64 lRows = 0;
    while (StepRow(pDb, lStmt)) {
        // The bound must equal the number of columns in the SELECT above. A NULL column comes back
        // as a null pointer and becomes an empty string, and the conversion to QString is part of
        // the measured cost.
        for (int c = 0; c < 17; ++c) {
            const auto *lText = reinterpret_cast<const char *>(sqlite3_column_text(lStmt, c));
            const QString lValue = lText ? QString::fromUtf8(lText) : QString();
            // Adds 0 either way: the text is looked at but the count stays one per row.
            lRows += lValue.size() > 0 ? 0 : 0;
        }
        ++lRows;
    }
    Finalize(pDb, lStmt);
    return lRows;
}

// The same statements as the search, prepared once, rows read.
qint64 RawSearch(sqlite3 *pDb)
{
    sqlite3_stmt *lName = Prepare(pDb, "SELECT name FROM Equipment WHERE id = ?");
    sqlite3_stmt *lLike = Prepare(pDb, "SELECT C.CheckID, S.id FROM Checks_API C LEFT JOIN Equipment S ON "
                                       "S.organization_name = C.organization_name AND S.name = C.equipment_name "
                                       "WHERE Upper(Subject) LIKE ?");
    sqlite3_stmt *lHost = Prepare(pDb, "SELECT DISTINCT Sap.systemId, Inst.equipment_id, Inst.equipment_name FROM "
                                       "SAP_Systems Sap LEFT JOIN SAP_Instances Inst ON Inst.system_id = Sap.id "
                                       "WHERE Sap.cleanDbHost = ?");
    qint64 lRows = 0;
    // Reads a statement to its end, then resets it, because SQLite refuses new bindings on a
    // statement that has been stepped and not reset.
    const auto all = [&](sqlite3_stmt *pStmt) {
        while (StepRow(pDb, pStmt))
            ++lRows;
        Check(pDb, sqlite3_reset(pStmt), "reset");
    };
    for (int n = 0; n < kTicked; ++n) {
        // Ids are one above the server number, so n = 1 binds 21 for SRV0020.
        Check(pDb, sqlite3_bind_int(lName, 1, n * (kServers / kTicked) + 1), "bind");
        all(lName);
        // For SRV0020 the pattern is "%->%SRV0020%", which finds the "uses -> SRV0020" check of
        // SRV0019. The leading wildcard makes each lookup test every check, 20,000 rows for each
        // ticked server.
        const QByteArray lPattern =
            (QStringLiteral("%->%") + Server(n * (kServers / kTicked)) + QLatin1Char('%')).toUtf8();
        Check(pDb, sqlite3_bind_text(lLike, 1, lPattern.constData(), -1, SQLITE_TRANSIENT), "bind");
        all(lLike);
        const QByteArray lClean = Server(n * (kServers / kTicked)).toLower().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the local
        // byte array.
        Check(pDb, sqlite3_bind_text(lHost, 1, lClean.constData(), -1, SQLITE_TRANSIENT), "bind");
        all(lHost);
    }
    Finalize(pDb, lName);
    Finalize(pDb, lLike);
    Finalize(pDb, lHost);
    return lRows;
}

} // namespace

// Fills a temporary store, then times each raw baseline just before the matching application code.
// The folder is declared before the store so that it is removed after the store is destroyed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir lDir;
    const QString lFile = lDir.filePath(QStringLiteral("bench.sqlite"));
    TTessaroITSM lDm;
    // The catalogue and search calls below are given no store, so the global is set before them
    // and cleared before lDm is destroyed.
    TessaroITSM = &lDm;
    lDm.Db_Open(lFile);
    Fill(lDm);
    sqlite3 *lRaw = Open(lFile, SQLITE_OPEN_READONLY);

    QElapsedTimer t;
    t.start();
    const qint64 lRawRows = RawChecks(lRaw);
    const double lRawTree = Ms(t);
    t.restart();
    TCheckCatalogue lCat;
    lCat.Load(cOrg);
    const double lRead = Ms(t);
    // The tree the window's view asks its rows of.
    TCheckTree lShownTree;
    lShownTree.Build(lCat, false, {});
    const qint64 lShown = lShownTree.Count();
    // The timer is not restarted after the load, so this is the total of reading and building:
    // with 40 ms read and 55 ms here, the second line printed below reports 15 ms for the tree.
    const double lTree = Ms(t);
    // The limit itself counts as met: 60 ms against a raw 20 ms gives 3.00 and passes, 62 ms gives
    // 3.10 and is MISSED.
    std::printf("check picker tree: %lld checks shown in %.1f ms; raw read of %lld rows %.1f ms; ratio %.2f %s\n",
                static_cast<long long>(lShown), lTree, static_cast<long long>(lRawRows), lRawTree, lTree / lRawTree,
                Target(lTree / lRawTree, 3).c_str());
    std::printf("  catalogue read and indexed %.1f ms; tree built %.1f ms\n", lRead, lTree - lRead);

    // The id and name must match what Fill wrote, organization_id 1 and cOrg.
    tyOrganization lOrg;
    lOrg.id = 1;
    lOrg.name = cOrg;
    // Built before the timer restarts, so the node catalogue's cost is left out of the search
    // figure.
    const tyMWNodes lNodes = MW_NodeCatalogue(lOrg);
    QSet<QString> lTicked;
    // Gives SRV-1, SRV-21 up to SRV-1981, the same servers RawSearch looks up by id and name, so
    // both sides search for the same set.
    for (int n = 0; n < kTicked; ++n)
        lTicked.insert(QStringLiteral("SRV-%1").arg(n * (kServers / kTicked) + 1));
    t.restart();
    const qint64 lRawFound = RawSearch(lRaw);
    const double lRawSearch = Ms(t);
    t.restart();
    const tyMWSearch lFound = MW_SearchForServers(lNodes, lTicked);
    const double lSearch = Ms(t);
    std::printf("servers-card search: %d servers, %d checks in %.1f ms; raw statements (%lld rows) %.1f ms; "
                "ratio %.2f %s\n",
                int(lFound.Nodes.size()), int(lFound.ChecksId.size()), lSearch, static_cast<long long>(lRawFound),
                lRawSearch, lSearch / lRawSearch, Target(lSearch / lRawSearch, 3).c_str());
    Close(lRaw);
    TessaroITSM = nullptr;
    return 0;
}
