// Saves an inventory twice: 5,000 nodes over the five kinds with three tags
// each and 1,000 SAP systems with three instances and five components, once
// through the equipment and SAP saves, once as the same rows through one
// prepared statement per table of the SQLite C API in one transaction.
// Prints both best times and their ratio (target: 2 or less).
#include "bench/BenchTarget.h"
#include "bench/BenchRaw.h"
#include "core/dTessaroITSM.h"
#include "core/uInventoryFields.h"
#include "store/dTessaroITSM_Columns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace C = InventoryColumns;

namespace {

using namespace BenchRaw;

// Counts the nodes of one kind, so the five lists in main hold 5 * 1,000 nodes. It also sizes the
// text store that the baseline rows point into.
constexpr int kNodesPerKind = 1000;
constexpr int kSapSystems = 1000;
// Each side runs this many times on fresh files; the best time counts, so a
// busy machine skews the ratio less.
constexpr int kRounds = 3;

// Works for a record type that has these common fields. The ids start at 0 again in every kind, so
// the prefix is what keeps the uuids apart: server 7 is SRV-7 and storage 7 is STR-7.
template <class R> R Node(const char *pPrefix, int pId)
{
    R r;
    r.uuid = QStringLiteral("%1-%2").arg(QLatin1String(pPrefix)).arg(pId);
    r.id = pId;
    r.name = QStringLiteral("node%1.corp.lan").arg(pId);
    r.description = QStringLiteral("Node %1").arg(pId);
    r.organization = {pId % 5, QStringLiteral("Org %1").arg(pId % 5)};
    r.environment = {1, QStringLiteral("PRD")};
    r.dnsName = r.name;
    // Splitting at 250 keeps both numbers within an octet: node 999 ends in 3 and 249.
    r.technicalNotes = QStringLiteral("IP: 10.0.%1.%2").arg(pId / 250).arg(pId % 250);
    r.tags = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}};
    return r;
}

// Fills one system with its nested lists. The instances carry the system's id themselves; the
// components are built without it and get it in main, when their baseline rows are made.
tySAPSystem Sap(int pId)
{
    tySAPSystem s;
    s.id = pId;
    s.uuid = QStringLiteral("SAP-%1").arg(pId);
    s.description = QStringLiteral("System %1").arg(pId);
    // The width of 2 is a minimum, not a cut: system 7 becomes S07 and system 123 becomes S123.
    s.systemId = QStringLiteral("S%1").arg(pId % 1000, 2, 10, QLatin1Char('0'));
    s.dbHost = QStringLiteral("dbhost%1\\INST").arg(pId);
    s.organization = {pId % 5, QStringLiteral("Org %1").arg(pId % 5)};
    for (int i = 0; i < 3; ++i)
        s.instances.append({{pId, s.description},
                            i,
                            QStringLiteral("0%1").arg(i),
                            QStringLiteral("D0%1").arg(i),
                            {pId, QStringLiteral("app"), QStringLiteral("SERVER")},
                            QStringLiteral("app%1").arg(i),
                            0,
                            0,
                            QStringLiteral("DIALOG"),
                            true,
                            false});
    for (int k = 0; k < 5; ++k)
        s.components.append({QStringLiteral("comp"), k, QStringLiteral("1"), QStringLiteral("SAP_C%1").arg(k),
                             QStringLiteral("SP1"), QStringLiteral("7.5")});
    s.tags = {{1, QStringLiteral("erp")}, {2, QStringLiteral("prd")}, {3, QStringLiteral("x")}};
    return s;
}

// One row as values, taken through the same record description before the clock runs.
using tyBenchRow = QVector<tyFieldValue>;

// Looks up each column name in the record description, so the values come out in the order of
// pColumns, which is the order Baseline binds them in. A text value holds a pointer to its string,
// not the string itself, so pKeep must outlive the row.
template <class R>
tyBenchRow RowOf(const TRecordDescription<R> &pRecord, const QStringList &pColumns, const R &pRec, QStringList &pKeep)
{
    tyBenchRow lRow;
    for (const QString &c : pColumns) {
        // Column reports which part of the field belongs to this column, and Value needs it back,
        // so one field can serve more than one column.
        int lPart = 0;
        const TRecordField<R> *f = pRecord.Column(c, &lPart);
        if (f) {
            lRow.append(f->Value(pRec, lPart));
        } else {
            // The description has no field for this column, so a fixed text fills it and the row
            // keeps one value per column. The text goes into pKeep because the row stores its
            // address.
            pKeep.append(c == QLatin1String("cleanDbHost") ? QStringLiteral("DBHOST") : QStringLiteral("NODE"));
            tyFieldValue v;
            v.Type = tyFieldValue::Text;
            // This address holds only while pKeep does not reallocate, which is why main reserves
            // its room before the first row is made.
            v.Str = &pKeep.last();
            lRow.append(v);
        }
    }
    return lRow;
}

// The work of one prepared statement in Baseline. Value i of a row belongs to Columns[i], so both
// must keep the same length and order.
struct tyTable
{
    QString Name;
    QStringList Columns;
    QVector<tyBenchRow> Rows;
};

// Writes the prepared rows into a file that already has the schema. The clock runs from BEGIN to
// COMMIT; opening and closing the file stay outside it.
double Baseline(const QString &pFile, const QVector<tyTable> &pTables)
{
    sqlite3 *lDb = Open(pFile);
    QElapsedTimer lTimer;
    lTimer.start();
    // Takes the write lock at once instead of at the first insert. The single transaction spares a
    // commit per row.
    Exec(lDb, "BEGIN IMMEDIATE");
    for (const tyTable &t : pTables) {
        QStringList lMarks;
        for (int i = 0; i < t.Columns.size(); ++i)
            lMarks << QStringLiteral("?");
        // The outer quotes in the pattern and the quotes in the separator together quote every
        // name: columns a and b give ("a", "b") VALUES (?,?).
        const QByteArray lSQL =
            QStringLiteral("INSERT OR REPLACE INTO \"%1\" (\"%2\") VALUES (%3)")
                .arg(t.Name, t.Columns.join(QStringLiteral("\", \"")), lMarks.join(QLatin1Char(',')))
                .toUtf8();
        // Prepared once per entry of pTables, then reused for its rows. A table such as Tags that
        // occurs in several entries is prepared again for each.
        sqlite3_stmt *lStmt = Prepare(lDb, lSQL.constData());
        for (const tyBenchRow &r : t.Rows) {
            for (int i = 0; i < r.size(); ++i) {
                // SQLite numbers parameters from 1, hence i + 1. The length of a UTF-16 text is
                // given in bytes, so a text of 5 units passes 10.
                const tyFieldValue &v = r[i];
                if (v.Type == tyFieldValue::Text)
                    Check(lDb,
                          sqlite3_bind_text16(lStmt, i + 1, v.Str->utf16(), int(v.Str->size() * 2), SQLITE_TRANSIENT),
                          "bind");
                else if (v.Type == tyFieldValue::Float)
                    Check(lDb, sqlite3_bind_double(lStmt, i + 1, v.Real), "bind");
                else
                    Check(lDb, sqlite3_bind_int64(lStmt, i + 1, v.Int), "bind");
            }
            StepDone(lDb, lStmt);
        }
        Finalize(lDb, lStmt);
    }
    Exec(lDb, "COMMIT");
    const double lMs = double(lTimer.nsecsElapsed()) / 1e6;
    Close(lDb);
    return lMs;
}

// Turns one list of nodes into four table entries. Their rows point into pList and pKeep, so
// neither may be changed or destroyed while pTables is in use. pServer picks the column lists and
// is true just for the servers.
template <class R>
void AddNodeRows(QVector<tyTable> &pTables, const QVector<R> &pList, const TRecordDescription<R> &pRecord, bool pServer,
                 QStringList &pKeep)
{
    tyTable e{QStringLiteral("Equipment"), C::Equipment(pServer), {}};
    tyTable c{QStringLiteral("Equipment_Configuration"), C::EquipmentConfiguration(pServer), {}};
    tyTable a{QStringLiteral("Equipment_Accounting"), C::EquipmentAccounting(), {}};
    tyTable t{QStringLiteral("Tags"), C::Tags(), {}};
    for (const R &r : pList) {
        e.Rows.append(RowOf(pRecord, e.Columns, r, pKeep));
        c.Rows.append(RowOf(pRecord, c.Columns, r, pKeep));
        a.Rows.append(RowOf(pRecord, a.Columns, r, pKeep));
        for (const tyName &g : r.tags) {
            // The loop variables are references, so these are the addresses of the strings in
            // pList itself; looping by value would leave them dangling.
            tyFieldValue u{tyFieldValue::Text, 0, 0, &r.uuid}, id{tyFieldValue::Integer, g.id, 0, nullptr},
                n{tyFieldValue::Text, 0, 0, &g.name};
            // The order uuid, id, name has to match C::Tags(), because the values are bound by
            // position.
            t.Rows.append({u, id, n});
        }
    }
    pTables << e << c << a << t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication lApp(argc, argv);
    // Declared before the stores, so it is destroyed after them and the folder is removed once
    // they are closed.
    QTemporaryDir lDir;
    tyServers lServers;
    tyStorages lStorages;
    tyNetworks lNetworks;
    tySpecificNodes lSpecific;
    tyHcis lHcis;
    for (int i = 0; i < kNodesPerKind; ++i) {
        lServers.append(Node<tyServer>("SRV", i));
        lStorages.append(Node<tyStorage>("STR", i));
        lNetworks.append(Node<tyNetwork>("NET", i));
        lSpecific.append(Node<tySpecificNode>("SPC", i));
        lHcis.append(Node<tyHci>("HCI", i));
    }
    tySAPSystems lSap;
    for (int i = 0; i < kSapSystems; ++i)
        lSap.append(Sap(i));

    // Through the saves, into a fresh store each round.
    double lSavesMs = 0;
    double lEquipmentMs = 0; // the split of the best round
    double lSapMs = 0;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        TTessaroITSM lDm;
        lDm.Db_Open(lDir.filePath(QStringLiteral("saves%1.sqlite").arg(lRound)));
        QElapsedTimer lTimer;
        // Started after Db_Open, so opening the new file is not counted.
        lTimer.start();
        lDm.Db_SaveEquipments(lServers, nullptr, true);
        lDm.Db_SaveEquipments(lStorages, nullptr, true);
        lDm.Db_SaveEquipments(lNetworks, nullptr, true);
        lDm.Db_SaveEquipments(lSpecific, nullptr, true);
        lDm.Db_SaveEquipments(lHcis, nullptr, true);
        // The clock keeps running, so this is a subtotal: 300 ms here and 420 ms after the SAP
        // save give 120 ms for SAP.
        const double lEquipment = double(lTimer.nsecsElapsed()) / 1e6;
        lDm.Db_SaveSAPSystems(lSap, nullptr, true);
        const double lAll = double(lTimer.nsecsElapsed()) / 1e6;
        // The split is taken over together with the total, so the two parts printed below belong
        // to the round whose total is printed.
        if (Best(lSavesMs, lAll) == lAll) {
            lEquipmentMs = lEquipment;
            lSapMs = lAll - lEquipment;
        }
        lSavesMs = Best(lSavesMs, lAll);
    }

    // The same rows by one prepared statement per table, in one transaction.
    QStringList lBaseFiles;
    // Makes one file per baseline round. The data module goes out of scope at the end of each
    // pass, before Baseline opens the file.
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        lBaseFiles << lDir.filePath(QStringLiteral("baseline%1.sqlite").arg(lRound));
        TTessaroITSM lDm;
        lDm.Db_Open(lBaseFiles.last()); // the same schema
    }
    QStringList lKeep;
    // Room for 22,000 fill-in texts: four for each of the 5,000 nodes and two per SAP system.
    // Appending beyond it could move the strings that rows already point to, so raise it when more
    // columns lack a field.
    lKeep.reserve(20 * kNodesPerKind + 2 * kSapSystems);
    QVector<tyTable> lTables;
    // The rows are built once, outside the clock, and serve all the baseline rounds. The record
    // lists must stay unchanged from here on.
    AddNodeRows(lTables, lServers, ServerDescription(), true, lKeep);
    AddNodeRows(lTables, lStorages, StorageDescription(), false, lKeep);
    AddNodeRows(lTables, lNetworks, NetworkDescription(), false, lKeep);
    AddNodeRows(lTables, lSpecific, SpecificNodeDescription(), false, lKeep);
    AddNodeRows(lTables, lHcis, HciDescription(), false, lKeep);
    tyTable s{QStringLiteral("SAP_Systems"), C::SAPSystems(), {}};
    tyTable in{QStringLiteral("SAP_Instances"), C::SAPInstances(), {}};
    tyTable co{QStringLiteral("SAP_Components"), C::SAPComponents(), {}};
    tyTable tg{QStringLiteral("Tags"), C::Tags(), {}};
    for (const tySAPSystem &x : lSap) {
        s.Rows.append(RowOf(SAPSystemDescription(), s.Columns, x, lKeep));
        for (const tySAPInstance &i : x.instances)
            in.Rows.append(RowOf(SAPInstanceDescription(), in.Columns, i, lKeep));
        for (const tySAPComponent &k : x.components) {
            tyBenchRow r = RowOf(SAPComponentDescription(), co.Columns, k, lKeep);
            // Sap() gives the components no system id, so it is set here. This relies on the
            // system id being the first column of C::SAPComponents().
            r[0] = tyFieldValue{tyFieldValue::Integer, x.id, 0, nullptr};
            co.Rows.append(r);
        }
        for (const tyName &g : x.tags)
            tg.Rows.append({tyFieldValue{tyFieldValue::Text, 0, 0, &x.uuid},
                            tyFieldValue{tyFieldValue::Integer, g.id, 0, nullptr},
                            tyFieldValue{tyFieldValue::Text, 0, 0, &g.name}});
    }
    // Brings the list to 24 entries: four for each of the five kinds and these four.
    lTables << s << in << co << tg;
    double lBaseMs = 0;
    // Each file is used for a single run, so no round replaces the rows of an earlier one.
    for (const QString &lBaseFile : lBaseFiles)
        lBaseMs = Best(lBaseMs, Baseline(lBaseFile, lTables));

    std::printf("bench_inventory_save: %d nodes (3 tags each), %d SAP systems (3 instances, 5 components)\n",
                5 * kNodesPerKind, kSapSystems);
    std::printf("  saves:    %9.1f ms (best of %d)\n", lSavesMs, kRounds);
    std::printf("    equipment saves x5   %9.1f ms (nodes, configuration, accounting, tags)\n", lEquipmentMs);
    std::printf("    SAP systems save     %9.1f ms (systems, instances, components, tags)\n", lSapMs);
    std::printf("  baseline: %9.1f ms (best of %d; one prepared statement per table, one transaction)\n", lBaseMs,
                kRounds);
    // Saves of 300 ms against a baseline of 200 ms print 1.50. A higher ratio means slower saves.
    std::printf("  ratio:    %9.2f %s\n", lSavesMs / lBaseMs, Target(lSavesMs / lBaseMs, 2).c_str());
    return 0;
}
