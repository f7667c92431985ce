// The check tree at scale. Two figures, each beside a baseline of the same
// rows written by one prepared SQLite statement in one transaction, same run:
// 1. the sort of 100,000 checks (Db_SortChecks on Checks_API);
// 2. the refresh road's store side, in the order the refresh runs it on a new
//    store: the "Checks" export of ten organisations gathered and saved at
//    once (Db_SaveChecks, 100,000 rows), their 5,000 servers
//    (Db_SaveEquipments), Db_CleanTables, Db_SortChecks(True).
#include "bench/BenchTarget.h"
#include "bench/BenchRaw.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Builds one deterministic check list in memory and uses it for two measurements in separate
// stores. Checks() makes the list; RawInsert writes it straight through SQLite, while ExportRow
// turns the same entries into the cell rows that Db_SaveChecks takes. In the first measurement the
// baseline also loads the tables that the sort then works on, so it has to run first. In the
// second the module's own saves fill the store and the baseline goes to a third file. Print sets
// each time beside its baseline.
constexpr int kOrganizations = 10;
constexpr int kNodes = 5000;
// A multiple of 5, because Checks() cuts a node's checks into trees of five; another count would
// leave the last tree of each node short. The labels printed by main spell out 5,000 and 100,000
// and do not follow these constants.
constexpr int kChecksPerNode = 20; // 100,000 checks

// main reads the number back from the text after the space to pick an export list, so that part
// has to stay a plain number below kOrganizations.
QString Org(int o)
{
    return QStringLiteral("Organisation %1").arg(o);
}
// Padded to five digits: node 7 is srv00007, and the names sort as text in the order of their
// numbers.
QString Node(int n)
{
    return QStringLiteral("srv%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Check c of node n: four roots, each with a child that has two children.
struct tyBenchCheck
{
    int Id, Parent;
    QString Org, Node, Type, Subject, Schedule;
};

// Ids run from 1 to 100,000 without gaps, and a parent stands before its children in the list.
std::vector<tyBenchCheck> Checks()
{
    static const QString cTypes[] = {QStringLiteral("Ping"), QStringLiteral("Disk"), QStringLiteral("Service"),
                                     QStringLiteral("Process")};
    std::vector<tyBenchCheck> lChecks;
    lChecks.reserve(kNodes * kChecksPerNode);
    for (int n = 0; n < kNodes; ++n) {
        // Ids start at 1 because a parent of 0 marks a root.
        const int lBase = n * kChecksPerNode + 1;
        for (int c = 0; c < kChecksPerNode; ++c) {
            // Integer division finds the first id of the tree. For n = 1 lBase is 21; c = 7 gives
            // lRoot 26 and, as 7 % 5 is 2, check 28 gets parent 27. Remainder 0 is the root, 1 its
            // child, and 2, 3 and 4 are leaves below that child.
            const int lRoot = lBase + (c / 5) * 5; // 5 checks per tree
            int lParent = 0;
            if (c % 5 == 1)
                lParent = lRoot;
            else if (c % 5 > 1)
                lParent = lRoot + 1;
            lChecks.push_back({lBase + c, lParent, Org(n % kOrganizations), Node(n), cTypes[c % 4],
                               QStringLiteral("Subject %1").arg(c), c % 5 == 0 ? QStringLiteral("24/7") : QString()});
        }
    }
    return lChecks;
}

// Ids travel as text like the other cells. Parent 0 becomes an empty cell and an empty schedule
// the follow-parent wording, where RawInsert binds NULL for both.
tyRow ExportRow(const tyBenchCheck &c)
{
    const auto cell = [](const char *pName, const QString &pValue) {
        return tyCell{QStringLiteral("STRING"), QString::fromLatin1(pName), pValue};
    };
    tyRow r;
    r.Cells = {cell("Check ID", QString::number(c.Id)),
               cell("Parent ID", c.Parent ? QString::number(c.Parent) : QString()),
               cell("Status", QStringLiteral("Actif")),
               cell("Organization", c.Org),
               cell("Node type", QStringLiteral("Serveur")),
               cell("Node", c.Node),
               cell("Type", c.Type),
               cell("Subject", c.Subject),
               cell("Schedule", c.Schedule.isEmpty() ? QStringLiteral("Follow parent schedule") : c.Schedule),
               cell("First threshold - severity", QStringLiteral("Haute"))};
    return r;
}

// The baseline: the same rows by one prepared statement per table, one transaction.
double RawInsert(TTessaroITSM &pDm, const std::vector<tyBenchCheck> &pChecks, bool pWithNodes)
{
    using namespace BenchRaw;
    // Works on the module's own connection, so the store must be open with its tables in place and
    // no transaction may be running: SQLite refuses a BEGIN inside another.
    sqlite3 *db = pDm.Db_Store().Handle();
    QElapsedTimer t;
    t.start();
    Exec(db, "BEGIN");
    if (pWithNodes) {
        sqlite3_stmt *s = Prepare(db, "INSERT INTO Equipment (uuid, id, organization_name, name, type_reference) "
                                      "VALUES (?, ?, ?, ?, 'Server')");
        for (int n = 0; n < kNodes; ++n) {
            const QByteArray lUuid = QStringLiteral("SRV-%1").arg(n + 1).toUtf8();
            const QByteArray lOrg = Org(n % kOrganizations).toUtf8(), lName = Node(n).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as the byte arrays live for one pass
            // of the loop only. Length -1 reads up to the terminating zero that QByteArray keeps.
            Check(db, sqlite3_bind_text(s, 1, lUuid.constData(), -1, SQLITE_TRANSIENT), "bind");
            Check(db, sqlite3_bind_int(s, 2, n + 1), "bind");
            Check(db, sqlite3_bind_text(s, 3, lOrg.constData(), -1, SQLITE_TRANSIENT), "bind");
            Check(db, sqlite3_bind_text(s, 4, lName.constData(), -1, SQLITE_TRANSIENT), "bind");
            StepDone(db, s);
        }
        Finalize(db, s);
    }
    sqlite3_stmt *s = Prepare(db, "INSERT INTO Checks_API (RowID, checkId, parentId, organization_name, "
                                  "equipment_name, CheckType, Subject, schedule_description) VALUES (?,?,?,?,?,?,?,?)");
    int lRowID = 0;
    for (const tyBenchCheck &c : pChecks) {
        const QByteArray o = c.Org.toUtf8(), n = c.Node.toUtf8(), ty = c.Type.toUtf8(), su = c.Subject.toUtf8(),
                         sc = c.Schedule.toUtf8();
        Check(db, sqlite3_bind_int(s, 1, ++lRowID), "bind");
        Check(db, sqlite3_bind_int(s, 2, c.Id), "bind");
        // Both branches return SQLite's result code, so one Check covers the bound id and the NULL
        // alike.
        Check(db, c.Parent ? sqlite3_bind_int(s, 3, c.Parent) : sqlite3_bind_null(s, 3), "bind");
        Check(db, sqlite3_bind_text(s, 4, o.constData(), -1, SQLITE_TRANSIENT), "bind");
        Check(db, sqlite3_bind_text(s, 5, n.constData(), -1, SQLITE_TRANSIENT), "bind");
        Check(db, sqlite3_bind_text(s, 6, ty.constData(), -1, SQLITE_TRANSIENT), "bind");
        Check(db, sqlite3_bind_text(s, 7, su.constData(), -1, SQLITE_TRANSIENT), "bind");
        Check(db,
              sc.isEmpty() ? sqlite3_bind_null(s, 8) : sqlite3_bind_text(s, 8, sc.constData(), -1, SQLITE_TRANSIENT),
              "bind");
        StepDone(db, s);
    }
    Finalize(db, s);
    Exec(db, "COMMIT");
    return t.nsecsElapsed() / 1e9;
}

// pTarget: the verdict of this line.
void Print(const char *pWhat, double pTime, double pBase, const std::string &pTarget)
{
    // A baseline of zero prints the ratio as 0.00 instead of dividing by it.
    std::printf("%-44s %8.3f s   baseline (raw insert) %8.3f s   ratio %6.2f %s\n", pWhat, pTime, pBase,
                pBase > 0 ? pTime / pBase : 0.0, pTarget.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication lApp(argc, argv);
    QTemporaryDir lDir;
    const std::vector<tyBenchCheck> lChecks = Checks();
    try {
        // 1. The sort alone.
        {
            TTessaroITSM lDm;
            lDm.Db_Open(lDir.filePath(QStringLiteral("sort.sqlite")));
            // Does double duty: its time is the baseline, and the rows it leaves behind are the
            // ones sorted below.
            const double lBase = RawInsert(lDm, lChecks, true);
            QElapsedTimer t;
            t.start();
            lDm.Db_SortChecks(true);
            const double lSort = t.nsecsElapsed() / 1e9;
            // The verdict is on the absolute time, with 1 second as the limit; the ratio is
            // printed beside it without being judged.
            Print("Db_SortChecks, 100,000 checks", lSort, lBase, Target(lSort, 1, " s"));
        }
        // 2. The refresh road's store side.
        {
            TTessaroITSM lDm;
            lDm.Db_Open(lDir.filePath(QStringLiteral("road.sqlite")));
            tyServers lServers(kNodes);
            for (int n = 0; n < kNodes; ++n) {
                // Same uuid, id, organisation name and server name as RawInsert gives node n, so
                // both stores describe the same servers. Organisation ids count from 1, their
                // names from 0.
                tyServer &s = lServers[n];
                s.uuid = QStringLiteral("SRV-%1").arg(n + 1);
                s.id = n + 1;
                s.organization = {n % kOrganizations + 1, Org(n % kOrganizations)};
                s.name = Node(n);
                s.EquipmentType = {1, QStringLiteral("Server")};
                s.environment = {-1, QString()};
            }
            // The rows as the refresh gathers them: organisation after organisation.
            QVector<tyRows> lExports(kOrganizations);
            // The list index is the number in the name: "Organisation 7" goes to lExports[7].
            for (const tyBenchCheck &c : lChecks)
                lExports[c.Org.section(QLatin1Char(' '), 1).toInt()].append(ExportRow(c));
            tyRows lGathered;
            lGathered.reserve(qsizetype(lChecks.size()));
            for (const tyRows &r : std::as_const(lExports))
                lGathered.append(r);
            // t covers the whole road, while s starts again after each step. restart() returns
            // milliseconds, hence 1e3; nsecsElapsed needs 1e9.
            QElapsedTimer t, s;
            t.start();
            s.start();
            lDm.Db_SaveChecks(lGathered, nullptr, true);
            std::printf("  Db_SaveChecks                  %8.3f s\n", s.restart() / 1e3);
            lDm.Db_SaveEquipments(lServers, nullptr, true);
            std::printf("  equipment saves                %8.3f s\n", s.restart() / 1e3);
            lDm.Db_CleanTables();
            std::printf("  Db_CleanTables                 %8.3f s\n", s.restart() / 1e3);
            lDm.Db_SortChecks(true);
            std::printf("  Db_SortChecks                  %8.3f s\n", s.restart() / 1e3);
            const double lRoad = t.nsecsElapsed() / 1e9;
            // A store of its own, since road.sqlite already holds these servers and checks.
            TTessaroITSM lRaw;
            lRaw.Db_Open(lDir.filePath(QStringLiteral("raw.sqlite")));
            const double lRoadBase = RawInsert(lRaw, lChecks, true);
            Print("Refresh store side, 5,000 nodes, 100,000 checks", lRoad, lRoadBase, Target(lRoad / lRoadBase, 3));
        }
    } catch (const EZdkError &e) {
        std::fprintf(stderr, "bench_check_tree: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
