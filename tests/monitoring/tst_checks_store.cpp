// The check tables: cleaning and labels, the export's rows, the tree order
// (against a literal statement-by-statement walk), group checks, reads and
// writes of single checks, id resolution, maintenance windows and tickets.
#include "StoreRows.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "store/TDbSave.h"
#include "store/uCheckTables.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// An invalid QVariant stands for SQL NULL, both in the rows inserted and in the results expected.
// It differs from S(""), the empty text, and many tests here turn on that difference: a clean
// turns '' into NULL in some columns and leaves it in others.
QVariant N()
{
    return QVariant();
}
// Wraps the number as a qlonglong whatever literal is passed, so that the cells of a braced row
// all hold one integer type.
QVariant I(qlonglong v)
{
    return v;
}
// The source text is read as UTF-8, because several labels and names carry accents ("Très haute",
// "nœud") that must reach the store unchanged.
QVariant S(const char *v)
{
    return QString::fromUtf8(v);
}

// Inserts one row; pValues follow pColumns.
void Insert(TTessaroITSM &pDm, const QString &pTable, const QStringList &pColumns, const QVariantList &pValues)
{
    // Values are bound by position: column i is matched to marker :p<i>, so three columns give
    // "VALUES (:p0, :p1, :p2)". pValues must hold at least as many entries as pColumns, since the
    // binding loop indexes it by column number.
    QStringList lMarkers;
    for (int i = 0; i < pColumns.size(); ++i)
        lMarkers << QStringLiteral(":p%1").arg(i);
    auto lCmd = pDm.DB_CreateCommand();
    // Only the table name goes through SqlName; the column names are joined into the statement as
    // given, so callers pass plain identifiers.
    lCmd->SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(SqlName(pTable), pColumns.join(QStringLiteral(", ")), lMarkers.join(QStringLiteral(", "))));
    for (int i = 0; i < pColumns.size(); ++i)
        lCmd->Bind(QStringLiteral("p%1").arg(i), pValues[i]);
    lCmd->Execute();
}

// Gives the first cell of the first row. A query without rows gives the text "<no row>" instead of
// NULL, so that a test expecting N() fails when the row itself is missing.
QVariant One(TTessaroITSM &pDm, const QString &pSQL)
{
    const QList<QVariantList> lRows = Rows(pDm, pSQL);
    return lRows.isEmpty() ? QVariant(QStringLiteral("<no row>")) : lRows.first().first();
}

// The Equipment columns a node's rows give, in this order.
const QStringList &EquipmentColumns()
{
    // Built at the first call and kept for the whole run, so callers can hold the returned
    // reference. Equipment rows given with this list must keep its order: uuid, id, organisation,
    // name, type, description, environment.
    static const QStringList cColumns = {QStringLiteral("uuid"),
                                         QStringLiteral("id"),
                                         QStringLiteral("organization_name"),
                                         QStringLiteral("name"),
                                         QStringLiteral("type_reference"),
                                         QStringLiteral("description"),
                                         QStringLiteral("environment_name")};
    return cColumns;
}

// A check row of the tree's columns.
struct tyTreeRow
{
    // The only column of the tree that cannot be NULL here; the others are variants so that an
    // example can leave any of them empty.
    qlonglong CheckId;
    QVariant ParentId, Org, Env, Node, Type, Subject, Schedule;
};

} // namespace

// Declared before any use: an optimised build instantiates the type's id at its first use.
Q_DECLARE_METATYPE(QVector<tyTreeRow>)

namespace {

// The order must match the braced values in InsertTree. A column added or moved here without the
// same change there puts values into the wrong columns, and SQLite's loose typing may not
// complain.
const QStringList cTreeColumns = {QStringLiteral("RowID"),
                                  QStringLiteral("checkId"),
                                  QStringLiteral("parentId"),
                                  QStringLiteral("organization_name"),
                                  QStringLiteral("environment_reference"),
                                  QStringLiteral("equipment_name"),
                                  QStringLiteral("CheckType"),
                                  QStringLiteral("Subject"),
                                  QStringLiteral("schedule_description")};

// RowIDs are numbered from 1 in the order of the vector, so the place of a row in an example is
// also its RowID. Indentation, HasChildren and NewRowID are left to the table's defaults, for the
// sort to fill.
void InsertTree(TTessaroITSM &pDm, const QString &pTable, const QVector<tyTreeRow> &pRows)
{
    qlonglong lRowID = 0;
    for (const tyTreeRow &r : pRows)
        Insert(pDm, pTable, cTreeColumns,
               {++lRowID, r.CheckId, r.ParentId, r.Org, r.Env, r.Node, r.Type, r.Subject, r.Schedule});
}

// ---- the literal walk: one statement at a time, as the order is defined ----------------------------
class TLiteralWalk
{
public:
    // FTable holds the name already passed through SqlName, ready to be put into the statements
    // below.
    TLiteralWalk(TTessaroITSM &pDm, bool pAPI) : FDm(pDm), FAPI(pAPI), FTable(SqlName(ChecksTable(pAPI))) {}

    // Cleans the table, clears the old numbers, lists the nodes in order, then places each node's
    // roots and descends into their children. When a row is left without a number, the tree
    // numbering is replaced by a flat one. The result is left in the table, and Unsorted tells how
    // many rows the walk had missed.
    void Run()
    {
        // The clean comes first because roots are found with "parentId IS NULL", and it is the
        // clean that turns a parent of 0 into NULL. Without it those roots and their subtrees
        // would stay unplaced.
        FDm.Db_CleanTableChecks(FAPI);
        // NULL marks a row as not yet placed. A number left from an earlier sort would hide a row
        // that the walk never reaches from the count at the end.
        Exec(QStringLiteral("UPDATE %1 SET NewRowID = NULL").arg(FTable));
        FNew = 0;
        // The environment is ordered by its Id, not by its name. A name missing from Environment
        // makes the subquery give NULL, which SQLite sorts before any number, so such checks come
        // first within their organisation.
        const QString lEnv = QStringLiteral("(SELECT v.Id FROM Environment v WHERE v.Name = c.environment_reference)");
        // The list keeps the order in which node names first appear and the set only answers
        // whether a name was seen. A name used by two organisations therefore forms one group, at
        // the place of its first row.
        QStringList lNodes;
        QSet<QString> lSeen;
        for (const QVariantList &r :
             Rows(FDm, QStringLiteral("SELECT equipment_name FROM %1 c ORDER BY organization_name, %2, "
                                      "equipment_name, checkId")
                           .arg(FTable, lEnv))) {
            const QString lName = r[0].toString(); // NULL reads as the empty text
            if (!lSeen.contains(lName)) {
                lSeen.insert(lName);
                lNodes << lName;
            }
        }
        for (const QString &lNode : std::as_const(lNodes)) {
            // Rows without a node entered the list as the empty text, but equipment_name = '' does
            // not match NULL in SQL. Their checks are therefore not placed by the walk and lead to
            // the flat order.
            auto q = FDm.DB_CreateQuery();
            q->SetSQL(QStringLiteral("SELECT checkId FROM %1 WHERE equipment_name = :n AND parentId IS NULL ORDER BY "
                                     "checkId")
                          .arg(FTable));
            q->BindText("n", lNode);
            q->Open();
            // The roots are gathered before the first UPDATE, so that the rows being numbered are
            // not the ones an unfinished query is still reading.
            QList<qlonglong> lRoots;
            while (q->Next())
                lRoots << q->Value(0).toLongLong();
            // Roots follow each other by check id alone, unlike children, which go by type and
            // subject. A root's whole subtree is numbered before the next root is taken.
            for (qlonglong lRoot : std::as_const(lRoots)) {
                // The number is used and then raised, so the first check placed gets 0. The flat
                // order further down starts at 1 instead.
                Exec(QStringLiteral("UPDATE %1 SET NewRowID = %2, Indentation = 0 WHERE checkId = %3")
                         .arg(FTable)
                         .arg(FNew++)
                         .arg(lRoot));
                // -1 is the mark for a check that has children. A leaf gets no statement here, so
                // it keeps what the clean left in the column.
                if (FDm.Db_CheckHasChildren(FAPI, QString::number(lRoot))) {
                    Exec(QStringLiteral("UPDATE %1 SET HasChildren = -1 WHERE checkId = %2").arg(FTable).arg(lRoot));
                    AddsChildren(lRoot, 0);
                }
            }
        }
        // Rows still without a number are orphans, members of a parent loop, checks under either
        // of these, or checks without a node. The count is kept for the caller, who can then tell
        // whether the tree order or the flat one was written.
        Unsorted = One(FDm, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NewRowID IS NULL").arg(FTable)).toInt();
        if (Unsorted == 0)
            return;
        // The flat order replaces the whole numbering, including that of rows the walk had placed.
        // It resets Indentation to 0 but leaves HasChildren and the schedules handed down by the
        // walk: in "orphan gives the flat order" check 1 still ends with -1 and check 2 with an
        // empty schedule.
        FNew = 0;
        for (const QVariantList &r :
             Rows(FDm, QStringLiteral("SELECT RowID FROM %1 c ORDER BY organization_name, %2, equipment_name, "
                                      "CheckType, Subject, checkId")
                           .arg(FTable, lEnv))) {
            // A number is used up for each row read, even when the UPDATE below touches none. A
            // NULL RowID matches no row, so that check keeps what the walk gave it; two rows
            // sharing a RowID are both written twice and end with the later number.
            ++FNew;
            auto c = FDm.DB_CreateCommand();
            c->SetSQL(QStringLiteral("UPDATE %1 SET NewRowID = :n, Indentation = 0 WHERE RowID = :r").arg(FTable));
            c->BindInteger("n", FNew);
            c->Bind("r", r[0]);
            c->Execute();
        }
    }

    int Unsorted = 0;

private:
    void Exec(const QString &pSQL) { FDm.DB_ExecuteSQL(pSQL); }

    // Numbers the children of pId and, below each, its own subtree before the next sibling. The
    // recursion ends because it starts from rows without a parent: a check in a loop always has a
    // parent within the loop, so no root leads into it.
    void AddsChildren(qlonglong pId, int pLevel)
    {
        const QString lId = QString::number(pId);
        // The schedule is handed down before the children are visited, so that it travels through
        // several levels. In "subtree before the next sibling", check 1 gives "24/7" to check 2,
        // which then gives it to check 3, while check 4 keeps its own "Office". Doing this after
        // the loop would pass on a value not yet set.
        FDm.Db_CheckUpdateSchedule(FAPI, lId, FDm.Db_GetCheckParentSchedule(FAPI, lId));
        QList<qlonglong> lKids;
        // The check id comes last to settle ties, so that two children with the same type and
        // subject have one defined order. NULL types and subjects sort first, as SQLite does by
        // default.
        for (const QVariantList &r :
             Rows(FDm, QStringLiteral("SELECT checkId FROM %1 WHERE parentId = %2 ORDER BY CheckType, Subject, checkId")
                           .arg(FTable, lId)))
            lKids << r[0].toLongLong();
        for (qlonglong lKid : std::as_const(lKids)) {
            // A child is numbered before its own children, so a parent's number is lower than
            // those of all its descendants. Its level is one more than that of the check it hangs
            // from: roots have 0, their children 1.
            Exec(QStringLiteral("UPDATE %1 SET NewRowID = %2, Indentation = %3 WHERE checkId = %4")
                     .arg(FTable)
                     .arg(FNew++)
                     .arg(pLevel + 1)
                     .arg(lKid));
            if (FDm.Db_CheckHasChildren(FAPI, QString::number(lKid))) {
                Exec(QStringLiteral("UPDATE %1 SET HasChildren = -1 WHERE checkId = %2").arg(FTable).arg(lKid));
                AddsChildren(lKid, pLevel + 1);
            }
        }
    }

    TTessaroITSM &FDm;
    bool FAPI;
    QString FTable;
    // The next number to give out. It is a member and not a parameter because all levels of the
    // recursion draw from the same sequence.
    int FNew = 0;
};

// A random forest with the faults a real table holds: orphans, cycles,
// NULL and non-ASCII subjects, node names shared by organisations, rows
// without node, duplicated and missing RowIDs (workbook rows).
void RandomForest(TTessaroITSM &pDm, const QString &pTable, quint32 pSeed, bool pClean)
{
    // The seed fixes the whole sequence of draws, so two stores filled with the same seed and the
    // same pClean hold identical rows. Any draw added or moved changes the forests of all seeds.
    QRandomGenerator g(pSeed);
    const auto pick = [&](const QVariantList &pList) { return pList[int(g.bounded(int(pList.size())))]; };
    // Names that differ only in case, or start with an accented letter, show whether a sort in
    // memory compares text as SQLite does by default, byte by byte, and not by the rules of a
    // language.
    const QVariantList lOrgs = {S("Acme"), S("Zeta"), S("acme"), S("Éole")};
    const QVariantList lNodes = {S("srv01"), S("SRV01"), S("nœud"), S("db"), S("a b")};
    const QVariantList lEnvs = {N(), S("PRD"), S("DEV"), S("QUA"), S("Unknown")};
    const QVariantList lTypes = {N(), S("Ping"), S("Disk"), S("disk"), S("Écart"), S("Z")};
    // "a" is listed twice to make equal subjects more frequent, which leaves the order of siblings
    // to the check id.
    const QVariantList lSubjects = {N(), S("a"), S("b"), S("B"), S("é"), S("e"), S("z"), S("ñ"), S("a")};
    // Covers a missing schedule, two real ones, the label that the clean turns into NULL, and the
    // empty text, so that handing schedules down is tried from each starting point.
    const QVariantList lSchedules = {N(), S("24/7"), S("Office"), S("Follow parent schedule"), S("")};
    // Gives 20 to 79 rows, since bounded(60) stops at 59.
    const int n = 20 + int(g.bounded(60));
    QList<qlonglong> lIds;
    QSet<qlonglong> lUsed;
    // Draws until there are n different ids between 1 and 400. They stay in the order drawn, so
    // check ids and RowIDs run in different orders. At most 79 are needed out of 400, so the loop
    // ends quickly.
    while (lIds.size() < n) {
        const qlonglong id = 1 + g.bounded(400);
        if (!lUsed.contains(id)) {
            lUsed.insert(id);
            lIds << id;
        }
    }
    for (int i = 0; i < n; ++i) {
        QVariant lParent;
        const int r = int(g.bounded(100));
        // Some 30 percent of the rows are roots, written as NULL for an odd draw and as 0 for an
        // even one; the clean makes both NULL. The first row is always a root, which also keeps
        // bounded(i) from being called with 0.
        if (pClean) {
            // Parents among earlier rows only: every row is reached.
            lParent = (i == 0 || r < 30) ? (r % 2 ? N() : I(0)) : I(lIds[int(g.bounded(i))]);
        } else if (r < 25) {
            lParent = N();
        } else if (r < 30) {
            lParent = I(0);
        } else if (r < 35) {
            // Gives 1030 to 1034, above the highest possible id of 400, so the parent is certain
            // to be missing and the row is an orphan.
            lParent = I(1000 + r); // not in the table
        } else {
            // The parent may be any row, earlier or later, the row itself included. Such rows can
            // form loops that no root leads to.
            lParent = I(lIds[int(g.bounded(n))]); // may close a loop
        }
        // In a messy forest about one row in twenty loses its node, which is enough to make the
        // walk miss it and fall back to the flat order.
        QVariant lNode = pick(lNodes);
        if (!pClean && g.bounded(20) == 0)
            lNode = N();
        // Normally the place of the row, from 1. In a messy forest about one in fifteen is
        // replaced by NULL or by a number drawn from 1 to n, which may already belong to another
        // row.
        QVariant lRowID = I(i + 1);
        if (!pClean && g.bounded(15) == 0)
            lRowID = g.bounded(2) ? N() : I(1 + g.bounded(n));
        // Indentation, HasChildren and NewRowID are filled with leftovers on purpose, so that a
        // sort which forgets to reset one of them gives a different table. The picks stand in a
        // braced list, where C++ evaluates them from left to right; this keeps the draws in the
        // same order for both stores.
        Insert(pDm, pTable,
               {QStringLiteral("RowID"), QStringLiteral("checkId"), QStringLiteral("parentId"),
                QStringLiteral("organization_name"), QStringLiteral("environment_reference"),
                QStringLiteral("equipment_name"), QStringLiteral("CheckType"), QStringLiteral("Subject"),
                QStringLiteral("schedule_description"), QStringLiteral("Indentation"), QStringLiteral("HasChildren"),
                QStringLiteral("NewRowID")},
               {lRowID, lIds[i], lParent, pick(lOrgs), pick(lEnvs), lNode, pick(lTypes), pick(lSubjects),
                pick(lSchedules), I(g.bounded(5)), pick({N(), I(0), I(1), I(-1)}), I(g.bounded(100))});
    }
}

} // namespace

// Each test runs on its own SQLite file, opened by init and closed by cleanup. Many tests share
// one method: they let the store take its normal road, then compare the table with what a plain
// full clean or a statement-by-statement walk gives. Shortcuts in saving, cleaning and sorting are
// thus held to the simple definition of the result. Tests on both check tables take the name from
// ChecksTable, where true stands for Checks_API and false for Checks.
class TestChecksStore : public QObject
{
    Q_OBJECT

private:
    // Declared before FDm so that it is destroyed after it: the store is closed before its
    // directory is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    // Counts the stores opened during the run and is not reset between tests, so that no test
    // opens a file that an earlier one has filled.
    int FNo = 0;

    // Opens a new, empty store under the next free file name. Tests that compare two roads call it
    // for a second store beside FDm.
    std::unique_ptr<TTessaroITSM> NewStore()
    {
        auto lDm = std::make_unique<TTessaroITSM>();
        lDm->Db_Open(FDir.filePath(QStringLiteral("store%1.sqlite").arg(++FNo)));
        return lDm;
    }

    // The end of a refresh after pSaves, on this store and on a new one where
    // Checks_API is cleaned whole just before the sort: both end alike.
    void MatchesAFullClean(const std::function<void(TTessaroITSM &)> &pSaves)
    {
        // The comparison needs FDm to be as new as this store, so callers pass all their
        // preparation in pSaves and write nothing to FDm beforehand.
        const std::unique_ptr<TTessaroITSM> lReference = NewStore();
        for (TTessaroITSM *lDm : {FDm.get(), lReference.get()}) {
            pSaves(*lDm);
            lDm->Db_CleanTables();
            // The only difference between the two runs. On the reference all rows of Checks_API
            // are cleaned again, so the sort starts from a table that is certainly clean; on FDm
            // the sort decides by itself whether a clean is needed.
            if (lDm == lReference.get())
                lDm->Db_CleanTableChecks(true);
            lDm->Db_SortChecks(true);
        }
        // Equipment is compared too, because cleaning checks also writes the node counts there. A
        // failing QCOMPARE leaves only this helper, not the test that called it, so callers look
        // at currentTestFailed before they go on.
        for (const QString &lSQL : {QStringLiteral("SELECT * FROM Checks_API ORDER BY checkId"),
                                    QStringLiteral("SELECT * FROM Equipment ORDER BY uuid")})
            QCOMPARE(Rows(*FDm, lSQL), Rows(*lReference, lSQL));
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row sees what another has stored.
    void init()
    {
        QVERIFY(FDir.isValid());
        FDm = NewStore();
    }
    void cleanup()
    {
        // The hook is removed here and not in the test that sets it, because a failed check leaves
        // that test early. It refers to a list local to the test, which no longer exists when the
        // store is closed below.
        DbugSetCaptureHook({});
        FDm.reset();
    }

    // ---- cleaning ------------------------------------------------------------------------------------------------
    void labelReplacements_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *f, const char *s, QVariant e) {
            // The row is named after the column and the stored text, so a failure report shows
            // which replacement is at fault.
            QTest::addRow("%s=%s", f, s) << QString::fromUtf8(f) << QString::fromUtf8(s) << e;
        };
        row("dependencyType", "Execute on parent success", S("ON_PARENT_SUCCESS"));
        row("dependencyType", "Exécuter si le résultat du parent est correct", S("ON_PARENT_SUCCESS"));
        row("dependencyType", "Exécuter si le résultat du parent est en erreur", S("ON_PARENT_FAILURE"));
        // Only the first letter differs from the label above, yet the text must stay: labels are
        // compared exactly, case included. "Active " with its trailing blank and "high" in lower
        // case test the same rule.
        row("dependencyType", "exécuter si le résultat du parent est en erreur",
            S("exécuter si le résultat du parent est en erreur"));
        row("status", "Actif", S("ACTIVE"));
        row("status", "En test", S("TEST"));
        row("status", "Inactive", S("INACTIVE"));
        row("status", "Under test", S("TEST"));
        row("status", "Active ", S("Active "));
        row("equipment_type", "Serveur", S("Server"));
        row("equipment_type", "Réseau", S("Network"));
        row("equipment_type", "Autre", S("Other"));
        row("equipment_type", "Stockage", S("Storage"));
        row("firstThreshold_severity", "Very high", S("VERY_HIGH"));
        row("firstThreshold_severity", "Très haute", S("VERY_HIGH"));
        row("secondThreshold_severity", "Très haute", S("VERY_HIGH"));
        row("secondThreshold_severity", "Faible", S("LOW"));
        row("secondThreshold_severity", "Information", S("INFO"));
        row("firstThreshold_severity", "Moyenne", S("MEDIUM"));
        row("firstThreshold_severity", "HIGH", S("HIGH"));
        row("firstThreshold_severity", "high", S("high"));
        // A label of another field is no label here.
        row("status", "Serveur", S("Serveur"));
        // This label is not replaced by a code but removed: NULL means that the check has no
        // schedule of its own, which lets the sort hand down the parent's.
        row("schedule_description", "Follow parent schedule", N());
        row("schedule_description", "follow parent schedule", S("follow parent schedule"));
        // Only the empty text becomes NULL; a single blank is a value and stays.
        row("Subject", "", N());
        row("Subject", " ", S(" "));
    }
    void labelReplacements()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        // Checks and Checks_API must follow the same replacements, so each case is run on both.
        // Each table holds the one row inserted here, which is why the query needs no condition.
        for (bool lAPI : {false, true}) {
            const QString lTable = ChecksTable(lAPI);
            Insert(*FDm, lTable, {QStringLiteral("checkId"), field}, {I(1), stored});
            FDm->Db_CleanTableChecks(lAPI);
            QCOMPARE(One(*FDm, QStringLiteral("SELECT %1 FROM %2").arg(field, lTable)), expected);
        }
    }

    void osLabels_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("expected");
        // French and English labels can lead to the same code ("Other" and "Autre" both give
        // OTHER). The last three pairs give back their own text: "AIX" is already the code,
        // "linux" differs in case, and "Windows Server" only begins like a label, so the whole
        // text must match.
        const char *lPairs[][2] = {{"HP UX", "HP_UX"},
                                   {"Linux", "LINUX"},
                                   {"MAC OS X", "MAC_OS"},
                                   {"OS/400", "AS400"},
                                   {"Other", "OTHER"},
                                   {"Autre", "OTHER"},
                                   {"Other UNIX", "OTHER_UNIX"},
                                   {"Autre UNIX", "OTHER_UNIX"},
                                   {"Solaris", "SOLARIS"},
                                   {"VMware ESX / ESXi", "ESX"},
                                   {"VMware vSphere - vCenter", "VSPHERE_SERVER"},
                                   {"Windows", "WINDOWS"},
                                   {"AIX", "AIX"},
                                   {"linux", "linux"},
                                   {"Windows Server", "Windows Server"}};
        for (const auto &p : lPairs)
            QTest::addRow("%s", p[0]) << QString::fromUtf8(p[0]) << QString::fromUtf8(p[1]);
    }
    void osLabels()
    {
        QFETCH(QString, os);
        QFETCH(QString, expected);
        // The node type is stored as its French label, so that one clean has to replace labels in
        // two columns of the same row.
        Insert(*FDm, QStringLiteral("Equipment"),
               {QStringLiteral("uuid"), QStringLiteral("os"), QStringLiteral("type_reference")},
               {S("SRV-1"), os, S("Serveur")});
        FDm->Db_CleanTables();
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT os, type_reference FROM Equipment")),
                 (QList<QVariantList>{{expected, S("Server")}}));
    }

    // By declared type only: '' of TEXT and negatives of INTEGER become NULL.
    void genericCleanByDeclaredType()
    {
        // Holds a column of each declared type that matters, one without a type, and a key of two
        // columns. In SQLite the columns of such a key may be NULL, unlike a single INTEGER
        // PRIMARY KEY, so k and l can be cleaned like the others.
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE X (t TEXT, i INTEGER, r REAL, d DATETIME, v, c VARCHAR(10), "
                                          "k TEXT, l INTEGER, PRIMARY KEY (k, l))"));
        const QStringList lCols = {QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("r"), QStringLiteral("d"),
                                   QStringLiteral("v"), QStringLiteral("c"), QStringLiteral("k"), QStringLiteral("l")};
        // Puts the value to be cleaned into each column. Only t, i, k and l change: -1.5 in REAL
        // stays, and so does the empty text in DATETIME, in VARCHAR(10) and in the column without
        // a type.
        Insert(*FDm, QStringLiteral("X"), lCols, {S(""), I(-1), -1.5, S(""), S(""), S(""), S(""), I(-2)});
        Insert(*FDm, QStringLiteral("X"), lCols, {S(" "), I(0), 0.0, S("x"), I(-1), S(""), S("a"), I(3)});
        // SQLite keeps "abc" as text even in an INTEGER column. It is no negative number, so the
        // clean must leave it alone.
        Insert(*FDm, QStringLiteral("X"), lCols, {S("a"), S("abc"), 2.0, N(), N(), S("b"), S("b"), I(-1)});
        FDm->Db_CleanTable(QStringLiteral("X"));
        // Ordered by rowid, the order of insertion, because the clean itself changes the key
        // columns k and l.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT * FROM X ORDER BY rowid")),
                 (QList<QVariantList>{{N(), N(), -1.5, S(""), S(""), S(""), N(), N()},
                                      {S(" "), I(0), 0.0, S("x"), I(-1), S(""), S("a"), I(3)},
                                      {S("a"), S("abc"), 2.0, N(), N(), S("b"), S("b"), N()}}));
    }

    // A negative single INTEGER key stays; the clean goes on with the other
    // columns and the later tables.
    void negativeRowKeyDoesNotStopTheClean()
    {
        // The row needs two different outcomes: its id of -1 stays, because a single INTEGER key
        // cannot take NULL, while its empty first name still becomes NULL.
        Insert(*FDm, QStringLiteral("EndUsers"), {QStringLiteral("id"), QStringLiteral("firstName")}, {I(-1), S("")});
        // Teams and Equipment show that the clean did not end at the row above: one has an empty
        // text to clean, the other a label to replace.
        Insert(*FDm, QStringLiteral("Teams"), {QStringLiteral("id"), QStringLiteral("name")}, {I(4), S("")});
        Insert(*FDm, QStringLiteral("Equipment"), {QStringLiteral("uuid"), QStringLiteral("os")},
               {S("SRV-1"), S("Linux")});
        FDm->Db_CleanTables();
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, firstName FROM EndUsers")), (QList<QVariantList>{{I(-1), N()}}));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT name FROM Teams")), N());
        QCOMPARE(One(*FDm, QStringLiteral("SELECT os FROM Equipment")), S("LINUX"));
    }

    void tablesNamedTblAreSkipped()
    {
        FDm->DB_ExecuteSQL(QStringLiteral("CREATE TABLE tblKeep (t TEXT)"));
        // The empty text would become NULL in any other table with a TEXT column, so finding it
        // unchanged proves that the table was left out.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO tblKeep VALUES ('')"));
        FDm->Db_CleanTables();
        QCOMPARE(One(*FDm, QStringLiteral("SELECT t FROM tblKeep")), S(""));
    }

    // Node data and environment from Equipment; counts of the table cleaned last.
    void nodeDataAndCounts()
    {
        const QStringList &lEq = EquipmentColumns();
        // The only node. A check takes its data when organisation, node name and cleaned node type
        // all agree with this row.
        Insert(*FDm, QStringLiteral("Equipment"), lEq,
               {S("SRV-5"), I(5), S("Acme"), S("srv"), S("Server"), S("Main server"), S("PRD")});
        const QStringList lCk = {QStringLiteral("checkId"),
                                 QStringLiteral("organization_name"),
                                 QStringLiteral("equipment_name"),
                                 QStringLiteral("equipment_type"),
                                 QStringLiteral("environment_reference"),
                                 QStringLiteral("NodeDescription")};
        // Check 1 carries "Serveur", which must become "Server" before nodes are compared;
        // otherwise it would not match. Check 2 has another type and check 3 another organisation.
        Insert(*FDm, QStringLiteral("Checks"), lCk, {I(1), S("Acme"), S("srv"), S("Serveur"), N(), S("old")});
        Insert(*FDm, QStringLiteral("Checks"), lCk, {I(2), S("Acme"), S("srv"), S("Storage"), S("DEV"), N()});
        Insert(*FDm, QStringLiteral("Checks"), lCk, {I(3), S("Other"), S("srv"), S("Server"), N(), S("x")});
        Insert(*FDm, QStringLiteral("Checks_API"), lCk, {I(9), S("Acme"), S("srv"), S("Server"), N(), N()});
        FDm->Db_CleanTableChecks(false);
        // Check 1 takes PRD, "Main server" and id 5, and its old description is overwritten. Check
        // 2 keeps its own DEV but gets no node data. Check 3 matches no node, so even its old
        // description "x" is cleared.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, environment_reference, NodeDescription, equipment_id FROM "
                                           "Checks ORDER BY checkId")),
                 (QList<QVariantList>{
                     {I(1), S("PRD"), S("Main server"), I(5)}, {I(2), S("DEV"), N(), N()}, {I(3), N(), N(), N()}}));
        // Checks 1 and 2 are counted although the type of check 2 differs: the count goes by
        // organisation and node name alone.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT NbChecks FROM Equipment")), I(2));
        // The same column now holds the count of the other table: Checks_API has one check on this
        // node, so 2 becomes 1.
        FDm->Db_CleanTableChecks(true);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT NbChecks FROM Equipment")), I(1));
    }

    void databaseInstancesTakeTheirNodeAndEnvironment()
    {
        Insert(*FDm, QStringLiteral("Equipment"),
               {QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("organization_name"),
                QStringLiteral("name"), QStringLiteral("type_reference"), QStringLiteral("description"),
                QStringLiteral("environment_id"), QStringLiteral("environment_name")},
               {S("SRV-5"), I(5), S("Acme"), S("srv"), S("Serveur"), S("Main server"), I(2), S("PRD")});
        // The instance names its server only by the description "Main server"; together with the
        // organisation this is what leads to the Equipment row.
        Insert(*FDm, QStringLiteral("DB_Instances"),
               {QStringLiteral("organization_name"), QStringLiteral("description"),
                QStringLiteral("equipment_description")},
               {S("Acme"), S("ORA1"), S("Main server")});
        FDm->Db_CleanTables();
        // Everything about the node is filled from the Equipment row. The type arrives as the
        // stored label "Serveur", not as the replacement "Server".
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT equipment_id, equipment_name, equipment_type, environment_id, "
                                           "environment_name FROM DB_Instances")),
                 (QList<QVariantList>{{I(5), S("srv"), S("Serveur"), I(2), S("PRD")}}));
    }

    // A key that the clean turned into NULL no longer leaves a twin at the next save.
    void cleanedKeyIsReplacedByTheNextSave()
    {
        // A small record type of the test's own, which lets it use the general save with a plan it
        // controls entirely.
        struct tyDep
        {
            int id;
            QString name;
            QString org;
        };
        tySavePlan<tyDep> lPlan;
        lPlan.Method = QStringLiteral("TTessaroITSM.Db_SaveDeps");
        // Each column is paired with a function that reads it from the record. An empty QString is
        // written as '', which the next clean turns into NULL; the test depends on that step.
        lPlan.Tables.push_back(
            SaveTable<tyDep>(QStringLiteral("Department"),
                             {{QStringLiteral("id"), [](const tyDep &d) { return QVariant(d.id); }},
                              {QStringLiteral("name"), [](const tyDep &d) { return QVariant(d.name); }},
                              {QStringLiteral("organization_name"), [](const tyDep &d) { return QVariant(d.org); }}}));
        // Record 1 has no name, record 2 no organisation, and record 3 has both. The first two
        // have a key that the clean changes, and the third shows that untouched rows survive.
        const QVector<tyDep> lDeps = {{1, QString(), QStringLiteral("A")},
                                      {2, QStringLiteral("Sales"), QString()},
                                      {3, QStringLiteral("IT"), QStringLiteral("A")}};
        Db_SaveRecords(*FDm, lPlan, lDeps, nullptr, true);
        FDm->Db_CleanTables();
        // Confirms the starting point: both incomplete records now hold a NULL in their key, so
        // the second save really meets the case under test.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Department WHERE name IS NULL OR organization_name IS "
                                          "NULL")),
                 I(2));
        // SQL does not treat two NULLs as equal, so a plain replace by key would keep the old rows
        // and add new ones, giving five. The save must find the cleaned rows itself; three remain,
        // and the empty texts are back because no clean follows.
        Db_SaveRecords(*FDm, lPlan, QVector<tyDep>{lDeps[0], lDeps[1]}, nullptr, false);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name, organization_name FROM Department ORDER BY id")),
                 (QList<QVariantList>{{I(1), S(""), S("A")}, {I(2), S("Sales"), S("")}, {I(3), S("IT"), S("A")}}));
    }

    // ---- the export's rows ---------------------------------------------------------------------------------------
    void saveChecks()
    {
        // Builds one export row from pairs of heading and value. Cells keep their order, which
        // matters when a heading occurs twice.
        const auto row = [](std::initializer_list<std::pair<const char *, const char *>> pCells) {
            tyRow r;
            for (const auto &c : pCells)
                r.Cells.append({QStringLiteral("STRING"), QString::fromUtf8(c.first), QString::fromUtf8(c.second)});
            return r;
        };
        // Besides ordinary cells, the rows hold headings that must be ignored ("Unknown", and
        // "Status " with a trailing blank), a heading given twice, of which the later value "Disk"
        // counts, a text of blanks, and the two ways to write no parent, empty and 0.
        const tyRows lRows = {
            row({{"Check ID", "10"},
                 {"Parent ID", ""},
                 {"Status", "Actif"},
                 {"Subject", " padded "},
                 {"Node", "srv"},
                 {"Organization", "Acme"},
                 {"Unknown", "x"}}),
            row({{"Check ID", "11"},
                 {"Parent ID", "0"},
                 {"Status ", "Inactif"},
                 {"Subject", "  "},
                 {"Type", "Ping"},
                 {"Type", "Disk"},
                 {"First threshold - severity", "Haute"}}),
            row({{"Check ID", "12"},
                 {"Parent ID", "10"},
                 {"Dependency", "Execute on parent failure"},
                 {"Schedule", "Follow parent schedule"},
                 {"Node type", "Serveur"}}),
        };
        TRecordingProgressBar lBar;
        FDm->Db_SaveChecks(lRows, &lBar, true);
        // For three rows the range ends at 2, the index of the last row, and each row reports its
        // own index. The last position is repeated before the bar is hidden.
        QCOMPARE(lBar.Calls, (QStringList{QStringLiteral("range 0..2"), QStringLiteral("pos 0"), QStringLiteral("show"),
                                          QStringLiteral("pos 0"), QStringLiteral("pos 1"), QStringLiteral("pos 2"),
                                          QStringLiteral("pos 2"), QStringLiteral("hide")}));
        // Shows the cleaned values directly after the save. The heading "Dependency" fills
        // dependencyType, not the column named dependency, which stays NULL for check 12.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT RowID, checkId, parentId, status, Subject, CheckType, "
                                           "firstThreshold_severity, dependencyType, dependency, schedule_description, "
                                           "equipment_type FROM Checks_API ORDER BY checkId")),
                 (QList<QVariantList>{
                     {I(1), I(10), N(), S("ACTIVE"), S(" padded "), N(), N(), N(), N(), N(), N()},
                     {I(2), I(11), N(), N(), N(), S("Disk"), S("HIGH"), N(), N(), N(), N()},
                     {I(3), I(12), I(10), N(), N(), N(), N(), S("ON_PARENT_FAILURE"), N(), N(), S("Server")}}));
        // Without truncation the numbering goes on; with it, it starts again.
        FDm->Db_SaveChecks({row({{"Check ID", "20"}})}, nullptr, false);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT RowID FROM Checks_API WHERE checkId = 20")), I(4));
        FDm->Db_SaveChecks({row({{"Check ID", "30"}}), row({{"Check ID", "31"}})}, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT RowID, checkId FROM Checks_API ORDER BY RowID")),
                 (QList<QVariantList>{{I(1), I(30)}, {I(2), I(31)}}));
    }

    // A "Check ID" that is not a number is stored as -1: the clean leaves that
    // key and still cleans the rest.
    void badCheckIdDoesNotEndTheSave()
    {
        // "abc" as check id and "x1" as parent both become -1. For the key that value stays, while
        // the parent is an ordinary INTEGER column, where a negative number is cleaned to NULL.
        tyRow r;
        r.Cells = {{QStringLiteral("STRING"), QStringLiteral("Check ID"), QStringLiteral("abc")},
                   {QStringLiteral("STRING"), QStringLiteral("Status"), QStringLiteral("Actif")},
                   {QStringLiteral("STRING"), QStringLiteral("Parent ID"), QStringLiteral("x1")}};
        // This row has no "Check ID" cell at all, which differs from one that cannot be read: it
        // is given a free id instead of -1, so both rows fit in the table.
        tyRow lNoId;
        lNoId.Cells = {{QStringLiteral("STRING"), QStringLiteral("Node"), QStringLiteral("srv")}};
        FDm->Db_SaveChecks({r, lNoId}, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, status, parentId FROM Checks_API WHERE RowID = 1")),
                 (QList<QVariantList>{{I(-1), S("ACTIVE"), N()}}));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE equipment_name = 'srv' AND checkId "
                                          "IS NOT NULL")),
                 I(1));
    }

    // A save cleans only its own rows while nothing else touched the store since
    // the last clean; whatever changed in between, the next save leaves the table
    // as a clean of every row would.
    void saveAfterAChangeCleansTheOldRows_data()
    {
        // The SQL run between the saves, or one of two special forms: "sort" sorts the tree, and
        // the prefix "other:" runs the rest through a second connection. An empty text leaves the
        // store untouched.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("check"); // a value of check 1 after the second save
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("nothing") << QString() << QStringLiteral("NodeDescription") << S("Main");
        QTest::newRow("node description") << QStringLiteral("UPDATE Equipment SET description = 'New'")
                                          << QStringLiteral("NodeDescription") << S("New");
        QTest::newRow("node environment") << QStringLiteral("UPDATE Equipment SET environment_name = 'PRD'")
                                          << QStringLiteral("environment_reference") << S("PRD");
        QTest::newRow("row written directly")
            << QStringLiteral("UPDATE Checks_API SET status = 'Inactif' WHERE checkId = 1") << QStringLiteral("status")
            << S("INACTIVE");
        QTest::newRow("schedule handed down by the sort")
            << QStringLiteral("sort") << QStringLiteral("schedule_description") << N();
        QTest::newRow("another connection")
            << QStringLiteral("other:UPDATE Checks_API SET status = '' WHERE checkId = 1") << QStringLiteral("status")
            << N();
    }
    void saveAfterAChangeCleansTheOldRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        Insert(*FDm, QStringLiteral("Equipment"),
               {QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("organization_name"),
                QStringLiteral("name"), QStringLiteral("type_reference"), QStringLiteral("description"),
                QStringLiteral("environment_name")},
               {S("SRV-5"), I(5), S("Acme"), S("srv"), S("Server"), S("Main"), S("")});
        // All checks sit on the same node and carry the labels "Serveur" and "Actif", so each save
        // has both labels and node data to settle. The cells are a flat list of heading and value
        // in turn, hence the step of 2.
        const auto row = [](const char *pId, const char *pParent) {
            tyRow r;
            const QStringList lCells = {
                QStringLiteral("Check ID"), QString::fromUtf8(pId),         QStringLiteral("Parent ID"),
                QString::fromUtf8(pParent), QStringLiteral("Organization"), QStringLiteral("Acme"),
                QStringLiteral("Node"),     QStringLiteral("srv"),          QStringLiteral("Node type"),
                QStringLiteral("Serveur"),  QStringLiteral("Status"),       QStringLiteral("Actif")};
            for (int i = 0; i < lCells.size(); i += 2)
                r.Cells.append({QStringLiteral("STRING"), lCells[i], lCells[i + 1]});
            return r;
        };
        // Check 2 is the parent of check 1 and has no schedule, so a sort will write an empty
        // schedule into check 1. That gives the "sort" case an old row in need of cleaning.
        FDm->Db_SaveChecks({row("2", ""), row("1", "2")}, nullptr, true);
        FDm->Db_SaveChecks({row("3", "")}, nullptr, false); // the store is clean: this one cleans its own row
        if (change == u"sort") {
            // The sort leaves '' in the child, which the clean would turn into NULL. The check
            // here confirms this, since otherwise the case would pass without testing anything.
            FDm->Db_SortChecks(true);
            QCOMPARE(One(*FDm, QStringLiteral("SELECT schedule_description FROM Checks_API WHERE checkId = 1")), S(""));
        } else if (change.startsWith(u"other:")) {
            // Writes through a separate store object on the same file, so that the first one has
            // to notice a change it did not make itself. It goes out of scope, and so is closed,
            // before the next save.
            TTessaroITSM lOther;
            lOther.Db_Open(FDm->Db_Store().FileName());
            lOther.DB_ExecuteSQL(change.mid(6));
        } else if (!change.isEmpty()) {
            FDm->DB_ExecuteSQL(change);
        }
        // The save under test. Its own row is new, but the value checked afterwards belongs to
        // check 1, so it is right only if the save also dealt with what had changed in the older
        // rows.
        FDm->Db_SaveChecks({row("4", "")}, nullptr, false);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT %1 FROM Checks_API WHERE checkId = 1").arg(SqlName(check))),
                 expected);
        // The stronger check: the table is read, cleaned in full and read again. If the two
        // readings agree, the save had left nothing for the clean to do in any column or row.
        const QString lAll = QStringLiteral("SELECT * FROM Checks_API ORDER BY checkId");
        const QList<QVariantList> lSaved = Rows(*FDm, lAll);
        QCOMPARE(lSaved.size(), 4);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT equipment_id FROM Checks_API WHERE checkId = 4")), I(5));
        FDm->Db_CleanTableChecks(true);
        QCOMPARE(Rows(*FDm, lAll), lSaved);
    }

    // A save into a clean table writes its rows as the clean of the table
    // leaves them: a clean of every row afterwards changes nothing.
    void saveWritesItsRowsCleaned_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        // Each case gives an export heading and its value, then the table column it lands in and
        // what must be stored there. Headings and columns often differ, such as "Node type" and
        // equipment_type.
        QTest::newRow("blank text") << QStringLiteral("Subject") << QStringLiteral("  ") << QStringLiteral("Subject")
                                    << N();
        QTest::newRow("padded text") << QStringLiteral("Subject") << QStringLiteral(" a ") << QStringLiteral("Subject")
                                     << S(" a ");
        QTest::newRow("inherited schedule") << QStringLiteral("Schedule") << QStringLiteral("Follow parent schedule")
                                            << QStringLiteral("schedule_description") << N();
        QTest::newRow("own schedule") << QStringLiteral("Schedule") << QStringLiteral("24/7")
                                      << QStringLiteral("schedule_description") << S("24/7");
        QTest::newRow("parent 0") << QStringLiteral("Parent ID") << QStringLiteral("0") << QStringLiteral("parentId")
                                  << N();
        QTest::newRow("negative parent") << QStringLiteral("Parent ID") << QStringLiteral("-3")
                                         << QStringLiteral("parentId") << N();
        QTest::newRow("parent") << QStringLiteral("Parent ID") << QStringLiteral("7") << QStringLiteral("parentId")
                                << I(7);
        QTest::newRow("status label") << QStringLiteral("Status") << QStringLiteral("Under test")
                                      << QStringLiteral("status") << S("TEST");
        QTest::newRow("severity label") << QStringLiteral("First threshold - severity") << QStringLiteral("Information")
                                        << QStringLiteral("firstThreshold_severity") << S("INFO");
        QTest::newRow("node type label") << QStringLiteral("Node type") << QStringLiteral("Réseau")
                                         << QStringLiteral("equipment_type") << S("Network");
        QTest::newRow("dependency label")
            << QStringLiteral("Dependency") << QStringLiteral("Exécuter si le résultat du parent est correct")
            << QStringLiteral("dependencyType") << S("ON_PARENT_SUCCESS");
        QTest::newRow("label of another column")
            << QStringLiteral("Type") << QStringLiteral("Actif") << QStringLiteral("CheckType") << S("Actif");
        QTest::newRow("check id not a number")
            << QStringLiteral("Check ID") << QStringLiteral("x") << QStringLiteral("checkId") << I(-1);
    }
    void saveWritesItsRowsCleaned()
    {
        QFETCH(QString, cell);
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        const auto cells = [](const QStringList &pCells) {
            tyRow r;
            for (int i = 0; i < pCells.size(); i += 2)
                r.Cells.append({QStringLiteral("STRING"), pCells[i], pCells[i + 1]});
            return r;
        };
        // Puts the store into the state the test needs: a table whose rows are all clean, so that
        // the next save can write its row already cleaned.
        FDm->Db_SaveChecks({cells({QStringLiteral("Check ID"), QStringLiteral("1")})}, nullptr, true);
        // In the case "check id not a number" this gives two "Check ID" cells, "2" and then "x";
        // the later one counts, which is how the expected -1 comes about.
        FDm->Db_SaveChecks({cells({QStringLiteral("Check ID"), QStringLiteral("2"), cell, value})}, nullptr, false);
        // The row is found by RowID 2, its place after the first save, because its check id may be
        // -1.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT %1 FROM Checks_API WHERE RowID = 2").arg(SqlName(column))), expected);
        const QString lAll = QStringLiteral("SELECT * FROM Checks_API ORDER BY RowID");
        const QList<QVariantList> lSaved = Rows(*FDm, lAll);
        FDm->Db_CleanTableChecks(true);
        QCOMPARE(Rows(*FDm, lAll), lSaved);
    }

    // A writer of many rows cleans each before writing it (the workbook import):
    // the value stored is what the clean would make of it, so the clean that
    // follows changes nothing; a value of another type than its column's is left to it.
    void rowCleanerWritesWhatTheCleanLeaves_data()
    {
        // Each case holds the value before cleaning, the value stored after the row cleaner alone,
        // and the value after the table's clean. The last two differ only where the row cleaner
        // leaves the work to the clean.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("cleaned");
        const auto row = [](const char *pName, const char *f, QVariant v, QVariant w, QVariant c) {
            QTest::newRow(pName) << QString::fromUtf8(f) << v << w << c;
        };
        row("label", "status", S("Actif"), S("ACTIVE"), S("ACTIVE"));
        row("label, any case of the column name", "STATUS", S("Under test"), S("TEST"), S("TEST"));
        row("label of another column", "CheckType", S("Actif"), S("Actif"), S("Actif"));
        row("severity", "secondThreshold_severity", S("Très haute"), S("VERY_HIGH"), S("VERY_HIGH"));
        row("inherited schedule", "schedule_description", S("Follow parent schedule"), N(), N());
        row("empty text", "subject", S(""), N(), N());
        row("blank text", "Subject", S(" "), S(" "), S(" "));
        row("parent 0", "parentId", I(0), N(), N());
        row("negative count", "displayCount", I(-2), N(), N());
        row("count", "displayCount", I(3), I(3), I(3));
        // A negative number becomes NULL in displayCount but not in checkId: the row key is exempt
        // for the row cleaner just as for the clean.
        row("row key stays negative", "checkId", I(-5), I(-5), I(-5));
        row("yes word", "HasChildren", QVariant(true), I(1), I(1));
        // The empty environment is not cleaned in the row, because the clean first fills
        // environments from the nodes. Only after that step does it become NULL, as no node
        // matches here.
        row("node environment left to its fill", "environment_reference", S(""), S(""), N());
        // The row cleaner sees a text and leaves it. On insertion SQLite turns "-3" into the
        // number -3, since the column is an INTEGER, and only then can the clean recognise it as
        // negative.
        row("text in a number column left to the clean", "parentId", S("-3"), I(-3), N());
    }
    void rowCleanerWritesWhatTheCleanLeaves()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, written);
        QFETCH(QVariant, cleaned);
        QStringList lColumns = {QStringLiteral("RowID"), field};
        QVector<QVariant> lValues = {I(1), value};
        // A check id is added so that the row has a key, except when checkId is the field under
        // test: naming a column twice in the INSERT would not do. Names and values are prepended
        // together to stay aligned.
        if (field != u"checkId") {
            lColumns.prepend(QStringLiteral("checkId"));
            lValues.prepend(I(7));
        }
        // The cleaner is set up for the columns once and then changes the values in place. They
        // must come in the order of the columns it was given, as nothing in the values names them.
        TCheckRowCleaner(*FDm, ChecksTable(false), lColumns).Apply(lValues);
        Insert(*FDm, ChecksTable(false), lColumns, QVariantList(lValues.begin(), lValues.end()));
        const QString lRead = QStringLiteral("SELECT %1 FROM Checks").arg(SqlName(field));
        QCOMPARE(One(*FDm, lRead), written);
        FDm->Db_CleanTableChecks(false);
        QCOMPARE(One(*FDm, lRead), cleaned);
    }

    // Cleaning every table right after a save still turns the '' environment
    // that a node hands to its checks into NULL.
    void cleanTablesAfterASave()
    {
        Insert(*FDm, QStringLiteral("Equipment"),
               {QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("organization_name"),
                QStringLiteral("name"), QStringLiteral("type_reference"), QStringLiteral("environment_name")},
               {S("SRV-5"), I(5), S("Acme"), S("srv"), S("Server"), S("")});
        tyRow r;
        const QStringList lCells = {
            QStringLiteral("Check ID"), QStringLiteral("1"),   QStringLiteral("Organization"), QStringLiteral("Acme"),
            QStringLiteral("Node"),     QStringLiteral("srv"), QStringLiteral("Status"),       QString()};
        for (int i = 0; i < lCells.size(); i += 2)
            r.Cells.append({QStringLiteral("STRING"), lCells[i], lCells[i + 1]});
        FDm->Db_SaveChecks({r}, nullptr, true);
        // First shows the starting point: the save leaves the node's '' in the check, a value that
        // a clean of all tables must still find although the save has just cleaned the row.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT environment_reference FROM Checks_API")), S(""));
        FDm->Db_CleanTables();
        // The row names no node type, so it does not match the node fully and equipment_id stays
        // NULL.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT environment_reference, status, equipment_id FROM Checks_API")),
                 (QList<QVariantList>{{N(), N(), N()}}));
    }

    // The refresh: each organisation's export saved, every table cleaned, the
    // tree sorted. The sort there skips the clean of Checks_API when nothing
    // could have changed it; the result is what a clean just before gives.
    void refreshSortMatchesASortAfterAFullClean_data()
    {
        QTest::addColumn<QString>("change"); // to Equipment before the saves ("after:" once they are done)
        QTest::newRow("equipment as saved") << QString();
        // Covers two values that the clean changes in the node itself: an empty environment, and a
        // negative id that checks could copy before it becomes NULL.
        QTest::newRow("blank environment, negative id")
            << QStringLiteral("UPDATE Equipment SET environment_name = '', id = -1 WHERE name = 'srv1'");
        QTest::newRow("blank description")
            << QStringLiteral("UPDATE Equipment SET description = '' WHERE name = 'srv2'");
        QTest::newRow("node type label") << QStringLiteral("UPDATE Equipment SET type_reference = 'Serveur'");
        // Here Equipment changes when the checks are already saved and cleaned, so the description
        // they took from the node is out of date and the sort must not rely on it.
        QTest::newRow("equipment written after the saves")
            << QStringLiteral("after:UPDATE Equipment SET description = 'Other' WHERE name = 'srv1'");
    }
    void refreshSortMatchesASortAfterAFullClean()
    {
        QFETCH(QString, change);
        // Everything is written through pDm, because the same steps run once on the tested store
        // and once on the reference.
        const auto road = [&](TTessaroITSM &pDm) {
            const QStringList &lEq = EquipmentColumns();
            Insert(pDm, QStringLiteral("Equipment"), lEq,
                   {S("SRV-1"), I(1), S("Acme"), S("srv1"), S("Server"), S("One"), S("")});
            Insert(pDm, QStringLiteral("Equipment"), lEq,
                   {S("SRV-2"), I(2), S("Beta"), S("srv2"), S("Server"), S("Two"), S("PRD")});
            if (!change.isEmpty() && !change.startsWith(u"after:"))
                pDm.DB_ExecuteSQL(change);
            // A parent of 0 is written as an empty cell, the way an export shows a check without a
            // parent.
            const auto row = [](int pId, int pParent, const char *pOrg, const char *pNode, const char *pSchedule) {
                tyRow r;
                const QStringList lCells = {
                    QStringLiteral("Check ID"),     QString::number(pId),
                    QStringLiteral("Parent ID"),    pParent ? QString::number(pParent) : QString(),
                    QStringLiteral("Organization"), QString::fromUtf8(pOrg),
                    QStringLiteral("Node"),         QString::fromUtf8(pNode),
                    QStringLiteral("Node type"),    QStringLiteral("Serveur"),
                    QStringLiteral("Type"),         QStringLiteral("Ping"),
                    QStringLiteral("Schedule"),     QString::fromUtf8(pSchedule)};
                for (int i = 0; i < lCells.size(); i += 2)
                    r.Cells.append({QStringLiteral("STRING"), lCells[i], lCells[i + 1]});
                return r;
            };
            // Only the first organisation's save empties the table; the second adds to it. With
            // truncation in both, the checks of "Acme" would be gone.
            pDm.Db_SaveChecks({row(1, 0, "Acme", "srv1", "24/7"), row(3, 1, "Acme", "srv1", "Follow parent schedule")},
                              nullptr, true);
            pDm.Db_SaveChecks({row(2, 0, "Beta", "srv2", ""), row(4, 2, "Beta", "srv2", "")}, nullptr, false);
            // "after:" is six characters long, so mid(6) leaves the bare SQL.
            if (change.startsWith(u"after:"))
                pDm.DB_ExecuteSQL(change.mid(6));
        };
        MatchesAFullClean(road);
        // The comparison runs in a helper, and its failure does not end this function. Without
        // this return the count below could add a second, misleading failure.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE NewRowID IS NOT NULL")), I(4));
    }

    // The refresh as the programs run it: every organisation's checks saved
    // at once, then the servers (whose data the checks must then take), every
    // table cleaned, the tree sorted. The result is what a full clean just
    // before the sort gives, whatever servers the store held before.
    void refreshRoadMatchesAFullClean_data()
    {
        QTest::addColumn<bool>("earlier");   // an earlier refresh's servers are stored and cleaned
        QTest::addColumn<QString>("change"); // to this refresh's servers
        QTest::newRow("new store") << false << QString();
        QTest::newRow("earlier refresh, same servers") << true << QString();
        QTest::newRow("earlier refresh, environment moved") << true << QStringLiteral("env");
        QTest::newRow("blank environment and description") << false << QStringLiteral("blank");
        QTest::newRow("earlier refresh, blank environment") << true << QStringLiteral("blank");
        QTest::newRow("node type label") << true << QStringLiteral("label");
        QTest::newRow("server gone") << true << QStringLiteral("gone");
    }
    void refreshRoadMatchesAFullClean()
    {
        QFETCH(bool, earlier);
        QFETCH(QString, change);
        // Builds the server list of a refresh; an empty text gives the plain list. "env" moves
        // srv1 from PRD to DEV, "blank" empties environment and description of srv2, "label" gives
        // srv1 the French type, and "gone" leaves out srv3.
        const auto servers = [](const QString &pChange) {
            tyServers l;
            const auto add = [&l](int pId, const char *pOrg, const char *pName, const char *pEnv, const char *pDesc,
                                  const char *pType) {
                tyServer s;
                s.uuid = QStringLiteral("SRV-%1").arg(pId);
                s.id = pId;
                s.organization = {pId, QString::fromUtf8(pOrg)};
                s.name = QString::fromUtf8(pName);
                // The environment carries a name and an id of -1, so checks can only take it by
                // its name.
                s.environment = {-1, QString::fromUtf8(pEnv)};
                s.description = QString::fromUtf8(pDesc);
                s.EquipmentType = {1, QString::fromUtf8(pType)};
                l.append(s);
            };
            const bool lBlank = pChange == u"blank";
            add(1, "Acme", "srv1", pChange == u"env" ? "DEV" : "PRD", "One",
                pChange == u"label" ? "Serveur" : "Server");
            add(2, "Beta", "srv2", lBlank ? "" : "DEV", lBlank ? "" : "Two", "Server");
            if (pChange != u"gone")
                add(3, "Acme", "srv3", "", "Three", "Server");
            return l;
        };
        const auto row = [](int pId, int pParent, const char *pOrg, const char *pNode, const char *pType) {
            tyRow r;
            const QStringList lCells = {QStringLiteral("Check ID"),     QString::number(pId),
                                        QStringLiteral("Parent ID"),    pParent ? QString::number(pParent) : QString(),
                                        QStringLiteral("Organization"), QString::fromUtf8(pOrg),
                                        QStringLiteral("Node"),         QString::fromUtf8(pNode),
                                        QStringLiteral("Node type"),    QStringLiteral("Serveur"),
                                        QStringLiteral("Type"),         QString::fromUtf8(pType),
                                        QStringLiteral("Status"),       QStringLiteral("Actif"),
                                        QStringLiteral("Schedule"),     QStringLiteral("Follow parent schedule")};
            for (int i = 0; i < lCells.size(); i += 2)
                r.Cells.append({QStringLiteral("STRING"), lCells[i], lCells[i + 1]});
            return r;
        };
        // The order of the steps is what is being tested: the checks are saved while the store
        // holds the servers of the earlier refresh or none at all, and the servers of this refresh
        // replace them afterwards.
        const auto road = [&](TTessaroITSM &pDm) {
            Insert(pDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")},
                   {I(1), S("PRD")});
            Insert(pDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")},
                   {I(2), S("DEV")});
            // Saved and cleaned before the checks arrive, so the checks first take node data from
            // these older servers and must later give it up for the new.
            if (earlier) {
                pDm.Db_SaveEquipments(servers(QString()), nullptr, true);
                pDm.Db_CleanTables();
            }
            // Organisation after organisation: check ids out of order.
            pDm.Db_SaveChecks({row(5, 0, "Acme", "srv1", "Ping"), row(9, 5, "Acme", "srv1", "Disk"),
                               row(2, 0, "Acme", "srv3", "Ping"), row(7, 0, "Beta", "srv2", "Ping"),
                               row(3, 7, "Beta", "srv2", "Disk")},
                              nullptr, true);
            // Replaces all servers after the checks have copied their data. Environment,
            // description and node id in the checks may now be out of date, and the clean that
            // follows has to take them again.
            pDm.Db_SaveEquipments(servers(change), nullptr, true);
        };
        MatchesAFullClean(road);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE NewRowID IS NOT NULL")), I(5));
        // Check 2 is the only one on srv3, so without that server four of the five checks have a
        // node id. In the other cases all five have one, even when srv1 is stored with the label
        // "Serveur".
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE equipment_id IS NOT NULL")),
                 I(change == u"gone" ? 4 : 5));
    }

    // Cleaning every table after the workbook's checks were cleaned: only their
    // node data can still need it, unless the store changed since or that
    // clean was rolled back.
    void cleanTablesAfterTheWorkbookClean_data()
    {
        QTest::addColumn<QString>("between"); // what happens between the two cleans
        QTest::newRow("nothing") << QString();
        QTest::newRow("a row written") << QStringLiteral("write");
        QTest::newRow("the checks clean rolled back") << QStringLiteral("rollback");
    }
    void cleanTablesAfterTheWorkbookClean()
    {
        QFETCH(QString, between);
        const QStringList lColumns = {QStringLiteral("checkId"), QStringLiteral("organization_name"),
                                      QStringLiteral("equipment_name"), QStringLiteral("Subject")};
        // The node's environment is empty, so a check that takes it ends with '' unless a later
        // step turns that into NULL.
        Insert(*FDm, QStringLiteral("Equipment"),
               {QStringLiteral("uuid"), QStringLiteral("id"), QStringLiteral("organization_name"),
                QStringLiteral("name"), QStringLiteral("type_reference"), QStringLiteral("environment_name")},
               {S("SRV-5"), I(5), S("Acme"), S("srv"), S("Server"), S("")});
        Insert(*FDm, ChecksTable(false), lColumns, {I(1), S("Acme"), S("srv"), S("")});
        if (between == u"rollback") {
            // The clean runs inside a transaction that is then undone, so the table holds its
            // uncleaned rows again. A store that still remembered them as clean would skip them at
            // the next step.
            TDbTransaction lTransaction(FDm->Db_Store());
            FDm->Db_CleanTableChecks(false);
            lTransaction.Rollback();
        } else
            FDm->Db_CleanTableChecks(false);
        // A new row with an empty subject after the first clean, which the second one must not
        // skip.
        if (between == u"write")
            Insert(*FDm, ChecksTable(false), lColumns, {I(2), S("Acme"), S("srv"), S("")});
        FDm->Db_CleanTables();
        // Counts what either clean would have left: an empty subject from the rows, or an empty
        // environment taken from the node.
        QCOMPARE(
            One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks WHERE Subject = '' OR environment_reference = ''")),
            I(0));
    }

    // A save writes the rows in check-id order, each with the RowID of its
    // place in the export; of two rows of one check id the later stays, and a
    // row without a check id gets the next free one where it stands.
    void saveKeepsTheExportOrder_data()
    {
        QTest::addColumn<QStringList>("ids");          // the rows' Check ID cells, "-" for none
        QTest::addColumn<QList<QVariantList>>("rows"); // checkId, RowID, Subject
        // The export gives 30, 10, 20; in check-id order their RowIDs are 2, 3, 1. The subjects p1
        // to p3 name the place in the export and confirm that each RowID belongs to its own row.
        QTest::newRow("out of order") << QStringList{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("20")}
                                      << QList<QVariantList>{
                                             {I(10), I(2), S("p2")}, {I(20), I(3), S("p3")}, {I(30), I(1), S("p1")}};
        // Check 10 stands in places 2 and 4: only p4 remains, with RowID 4, so number 2 is
        // missing. "x" becomes -1 and sorts first.
        QTest::newRow("one id twice, not a number")
            << QStringList{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("x"), QStringLiteral("10"),
                           QStringLiteral("20")}
            << QList<QVariantList>{
                   {I(-1), I(3), S("p3")}, {I(10), I(4), S("p4")}, {I(20), I(5), S("p5")}, {I(30), I(1), S("p1")}};
        // When the third row is reached, the highest id so far is 30, so it gets 31, although the
        // row after it has the lower id 20.
        QTest::newRow("a row without an id")
            << QStringList{QStringLiteral("30"), QStringLiteral("10"), QStringLiteral("-"), QStringLiteral("20")}
            << QList<QVariantList>{
                   {I(10), I(2), S("p2")}, {I(20), I(4), S("p4")}, {I(30), I(1), S("p1")}, {I(31), I(3), S("p3")}};
    }
    void saveKeepsTheExportOrder()
    {
        QFETCH(QStringList, ids);
        QFETCH(QList<QVariantList>, rows);
        tyRows lRows;
        for (int i = 0; i < ids.size(); ++i) {
            tyRow r;
            // For "-" the cell is left out altogether; a cell with unreadable text would give -1
            // and not a free id.
            if (ids[i] != u"-")
                r.Cells.append({QStringLiteral("STRING"), QStringLiteral("Check ID"), ids[i]});
            // Records the place in the export, counted from 1, so the expected rows can tell which
            // of two rows with one id was kept.
            r.Cells.append({QStringLiteral("STRING"), QStringLiteral("Subject"), QStringLiteral("p%1").arg(i + 1)});
            lRows.append(r);
        }
        FDm->Db_SaveChecks(lRows, nullptr, true);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, RowID, Subject FROM Checks_API ORDER BY checkId")), rows);
    }

    // Node counts after a save into a clean table: only the written
    // organisations are counted again, unless rows left other nodes.
    void nodeCountsAfterASave_data()
    {
        QTest::addColumn<QString>("second");      // organisation, node of the second save's check
        QTest::addColumn<bool>("truncate");       // the second save empties the table first
        QTest::addColumn<QVariantList>("counts"); // NbChecks of srv1, srv2 afterwards
        QTest::newRow("another organisation's check")
            << QStringLiteral("7,Beta,srv2") << false << QVariantList{I(2), I(1)};
        // Check 1 keeps its id but moves from srv1 to srv2. The node it leaves must be counted
        // again as well, although its organisation does not occur in the second save: 2 and 0
        // become 1 and 1.
        QTest::newRow("a check moved to another node")
            << QStringLiteral("1,Beta,srv2") << false << QVariantList{I(1), I(1)};
        // An empty organisation matches no node, so srv2 gains nothing, while srv1 still loses the
        // check that was replaced.
        QTest::newRow("a check of no organisation") << QStringLiteral("1,,srv2") << false << QVariantList{I(1), I(0)};
        // Emptying the table takes both checks from srv1, an organisation the second save does not
        // write, so its count must fall to 0.
        QTest::newRow("table emptied first") << QStringLiteral("7,Beta,srv2") << true << QVariantList{I(0), I(1)};
    }
    void nodeCountsAfterASave()
    {
        QFETCH(QString, second);
        QFETCH(bool, truncate);
        QFETCH(QVariantList, counts);
        const QStringList lEq = {QStringLiteral("uuid"), QStringLiteral("organization_name"), QStringLiteral("name")};
        Insert(*FDm, QStringLiteral("Equipment"), lEq, {S("SRV-1"), S("Acme"), S("srv1")});
        Insert(*FDm, QStringLiteral("Equipment"), lEq, {S("SRV-2"), S("Beta"), S("srv2")});
        const auto row = [](const QString &pId, const QString &pOrg, const QString &pNode) {
            tyRow r;
            r.Cells = {{QStringLiteral("STRING"), QStringLiteral("Check ID"), pId},
                       {QStringLiteral("STRING"), QStringLiteral("Organization"), pOrg},
                       {QStringLiteral("STRING"), QStringLiteral("Node"), pNode}};
            return r;
        };
        // Starts from two checks on srv1 and none on srv2 in a table that this save leaves clean.
        FDm->Db_SaveChecks({row(QStringLiteral("1"), QStringLiteral("Acme"), QStringLiteral("srv1")),
                            row(QStringLiteral("2"), QStringLiteral("Acme"), QStringLiteral("srv1"))},
                           nullptr, true);
        // Empty parts are kept when splitting, so "1,,srv2" still gives three parts, the middle
        // one being the missing organisation.
        const QStringList lSecond = second.split(QLatin1Char(','));
        FDm->Db_SaveChecks({row(lSecond[0], lSecond[1], lSecond[2])}, nullptr, truncate);
        const QList<QVariantList> lCounts = Rows(*FDm, QStringLiteral("SELECT NbChecks FROM Equipment ORDER BY uuid"));
        // value() gives an empty result for a missing row or column, so a lost node makes the
        // comparison fail instead of reading past the end of the list.
        QCOMPARE((QVariantList{lCounts.value(0).value(0), lCounts.value(1).value(0)}), counts);
    }

    void emptySaveGivesAnEmptyRange()
    {
        TRecordingProgressBar lBar;
        FDm->Db_SaveChecks({}, &lBar, true);
        // The end of the range is held at 0: the index of the last row would be -1 for an empty
        // export.
        QCOMPARE(lBar.Calls.first(), QStringLiteral("range 0..0"));
        QCOMPARE(lBar.Calls.last(), QStringLiteral("hide"));
    }

    // ---- the tree ------------------------------------------------------------------------------------------------
    void treeExamples_data()
    {
        QTest::addColumn<QVector<tyTreeRow>>("rows");
        // checkId, NewRowID, Indentation, HasChildren, schedule
        QTest::addColumn<QList<QVariantList>>("expected");
        // Check 1 is the root and gets 0. Its children go by type first, so "Disk" (check 3) gets
        // 1; the two "Ping" checks then go by subject, "a" (check 4) before "b" (check 2), giving
        // 2 and 3. The root has no schedule, so its children receive an empty text.
        QTest::addRow("children by type then subject")
            << QVector<tyTreeRow>{{1, N(), S("O"), N(), S("n"), S("Agent"), S("R"), N()},
                                  {2, I(1), S("O"), N(), S("n"), S("Ping"), S("b"), N()},
                                  {3, I(1), S("O"), N(), S("n"), S("Disk"), S("z"), N()},
                                  {4, I(1), S("O"), N(), S("n"), S("Ping"), S("a"), N()}}
            << QList<QVariantList>{{I(1), I(0), I(0), I(-1), N()},
                                   {I(2), I(3), I(1), I(0), S("")},
                                   {I(3), I(1), I(1), I(0), S("")},
                                   {I(4), I(2), I(1), I(0), S("")}};
        // Check 3 hangs from check 2 and is numbered before check 4, the next child of the root.
        // Its schedule "24/7" comes from the root by way of check 2.
        QTest::addRow("subtree before the next sibling")
            << QVector<tyTreeRow>{{1, N(), S("O"), N(), S("n"), S("T"), S("R"), S("24/7")},
                                  {2, I(1), S("O"), N(), S("n"), S("T"), S("A"), N()},
                                  {3, I(2), S("O"), N(), S("n"), S("T"), S("A1"), N()},
                                  {4, I(1), S("O"), N(), S("n"), S("T"), S("B"), S("Office")}}
            << QList<QVariantList>{{I(1), I(0), I(0), I(-1), S("24/7")},
                                   {I(2), I(1), I(1), I(-1), S("24/7")},
                                   {I(3), I(2), I(2), I(0), S("24/7")},
                                   {I(4), I(3), I(1), I(0), S("Office")}};
        // Type and subject would put check 7 first; among roots only the check id counts, so check
        // 3 gets 0.
        QTest::addRow("roots by check id")
            << QVector<tyTreeRow>{{7, N(), S("O"), N(), S("n"), S("A"), S("a"), N()},
                                  {3, N(), S("O"), N(), S("n"), S("Z"), S("z"), N()}}
            << QList<QVariantList>{{I(3), I(0), I(0), I(0), N()}, {I(7), I(1), I(0), I(0), N()}};
        // One node group for a name shared by organisations, at its first row's place.
        QTest::addRow("node name shared by organisations")
            << QVector<tyTreeRow>{{5, N(), S("B"), N(), S("n"), S("T"), S("s"), N()},
                                  {9, N(), S("A"), N(), S("m"), S("T"), S("s"), N()},
                                  {2, N(), S("C"), N(), S("n"), S("T"), S("s"), N()},
                                  {8, N(), S("A"), N(), S("z"), S("T"), S("s"), N()}}
            << QList<QVariantList>{{I(2), I(2), I(0), I(0), N()},
                                   {I(5), I(3), I(0), I(0), N()},
                                   {I(8), I(1), I(0), I(0), N()},
                                   {I(9), I(0), I(0), I(0), N()}};
        // Environments in the order of their Id; none first.
        QTest::addRow("environment order")
            << QVector<tyTreeRow>{{1, N(), S("O"), S("PRD"), S("a"), S("T"), S("s"), N()},
                                  {2, N(), S("O"), S("DEV"), S("b"), S("T"), S("s"), N()},
                                  {3, N(), S("O"), S("none"), S("c"), S("T"), S("s"), N()}}
            << QList<QVariantList>{
                   {I(1), I(1), I(0), I(0), N()}, {I(2), I(2), I(0), I(0), N()}, {I(3), I(0), I(0), I(0), N()}};
        // An orphan: flat order from 1 by organisation, environment, node, type, subject.
        QTest::addRow("orphan gives the flat order")
            << QVector<tyTreeRow>{{1, N(), S("O"), N(), S("n"), S("T"), S("R"), N()},
                                  {2, I(1), S("O"), N(), S("n"), S("A"), S("c"), N()},
                                  {3, I(99), S("O"), N(), S("a"), S("T"), S("x"), N()}}
            << QList<QVariantList>{
                   {I(1), I(3), I(0), I(-1), N()}, {I(2), I(2), I(0), I(0), S("")}, {I(3), I(1), I(0), I(0), N()}};
    }
    void treeExamples()
    {
        QFETCH(QVector<tyTreeRow>, rows);
        QFETCH(QList<QVariantList>, expected);
        // PRD gets the lower Id although DEV comes first in the alphabet, so the environment
        // example can only pass when the order goes by Id. The example's third name, "none", is
        // left out here on purpose.
        Insert(*FDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")}, {I(1), S("PRD")});
        Insert(*FDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")}, {I(2), S("DEV")});
        // The same rows go into both tables, each sorted on its own, since the order must not
        // depend on which table is used.
        for (bool lAPI : {true, false}) {
            const QString lTable = ChecksTable(lAPI);
            InsertTree(*FDm, lTable, rows);
            FDm->Db_SortChecks(lAPI);
            QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, NewRowID, Indentation, HasChildren, "
                                               "schedule_description FROM %1 ORDER BY checkId")
                                    .arg(lTable)),
                     expected);
        }
    }

    void unplacedRowsAreTracedAndGroupsNotRebuilt()
    {
        QStringList lTrace;
        // Collects the trace in a local list, trimmed so that indentation in the messages does not
        // matter. The hook stays in place until cleanup.
        DbugSetCaptureHook([&](const tyDebugMessage &m) { lTrace << m.Text.trimmed(); });
        // A group check and its member, both without a node. Neither can be placed by the walk, so
        // the sort must report two unplaced rows and take the flat order.
        Insert(*FDm, QStringLiteral("Checks"),
               {QStringLiteral("RowID"), QStringLiteral("checkId"), QStringLiteral("CheckType"),
                QStringLiteral("Details"), QStringLiteral("equipment_name")},
               {I(1), I(500), S("Group check"), S("Members: 101"), N()});
        Insert(*FDm, QStringLiteral("Checks"), {QStringLiteral("RowID"), QStringLiteral("checkId")}, {I(2), I(101)});
        FDm->Db_SortChecks(false);
        QVERIFY(lTrace.contains(QStringLiteral("NbUnsorted = 2")));
        QVERIFY(lTrace.contains(QStringLiteral("Impossible de trier les checks hiérarchiquement")));
        // The two messages must come in this order: first that the tree order is impossible, then
        // that the simple order is used.
        QVERIFY(lTrace.indexOf(QStringLiteral("Applique donc un tri simplifié")) >
                lTrace.indexOf(QStringLiteral("Impossible de trier les checks hiérarchiquement")));
        // After the flat order the group table stays empty, although check 500 names a member. The
        // second half of the test shows the opposite case.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM GroupCheck")), I(0));
        // The same table with its node: the walk places both and the groups are rebuilt.
        FDm->DB_ExecuteSQL(QStringLiteral("UPDATE Checks SET equipment_name = 'n'"));
        // Messages of the first sort would otherwise still be in the list and could satisfy the
        // next check.
        lTrace.clear();
        FDm->Db_SortChecks(false);
        QVERIFY(lTrace.contains(QStringLiteral("NbUnsorted = 0")));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT GroupCheck FROM Checks WHERE checkId = 101")), S("500"));
    }

    void emptyTable()
    {
        TRecordingProgressBar lBar;
        FDm->Db_SortChecks(false, &lBar);
        QCOMPARE(lBar.Calls.first(), QStringLiteral("range 0..0"));
        QVERIFY(FDm->Db_LoadChecks(false).isEmpty());
        // The highest level of no rows is NULL in SQL, but callers get 0.
        QCOMPARE(FDm->Db_GetChecksMaxIndentation(false), 0);
    }

    // The sort in memory writes exactly what the statement-by-statement walk writes.
    void randomForestsMatchTheLiteralWalk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<bool>("api");
        QTest::addColumn<bool>("keyed"); // false: a table kept from before, checkId not its key, rows in another order
        // The seed alone selects the variant: odd seeds give forests whose rows are all reached,
        // multiples of 3 use the workbook's table, and multiples of 4 lose their key. Seed 12, for
        // example, is messy, workbook and unkeyed. Multiples of 4 are even, so unkeyed tables are
        // only tried with messy forests.
        for (quint32 s = 1; s <= 40; ++s)
            QTest::addRow("seed %u %s %s%s", s, s % 2 ? "reached" : "messy", s % 3 ? "api" : "workbook",
                          s % 4 ? "" : " unkeyed")
                << s << bool(s % 2) << bool(s % 3) << bool(s % 4);
    }
    void randomForestsMatchTheLiteralWalk()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, clean);
        QFETCH(bool, api);
        QFETCH(bool, keyed);
        // The second store gets the same content and is sorted by the literal walk, while FDm is
        // sorted by the code under test.
        auto lOther = NewStore();
        for (TTessaroITSM *lDm : {FDm.get(), lOther.get()}) {
            // PRD is entered twice, with Ids 3 and 2, and "QUA" and "Unknown" are missing, so both
            // sorts must settle a repeated name and unknown ones in the same way.
            Insert(*lDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")},
                   {I(3), S("PRD")});
            Insert(*lDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")},
                   {I(1), S("DEV")});
            Insert(*lDm, QStringLiteral("Environment"), {QStringLiteral("Id"), QStringLiteral("Name")},
                   {I(2), S("PRD")});
            // One node that some of the random checks can match, so that the clean before each
            // sort also has an environment to hand out.
            Insert(*lDm, QStringLiteral("Equipment"),
                   {QStringLiteral("uuid"), QStringLiteral("organization_name"), QStringLiteral("name"),
                    QStringLiteral("environment_name")},
                   {S("SRV-1"), S("Acme"), S("db"), S("QUA")});
            RandomForest(*lDm, ChecksTable(api), seed, clean);
            if (!keyed) {
                const QString lTable = ChecksTable(api);
                // CREATE TABLE ... AS SELECT copies columns and rows but neither keys nor
                // constraints, and the descending order becomes the order in which the rows are
                // stored.
                lDm->DB_ExecuteSQL(
                    QStringLiteral("CREATE TABLE Unkeyed AS SELECT * FROM %1 ORDER BY checkId DESC").arg(lTable));
                // The original has to be dropped before the copy can take its name.
                lDm->DB_ExecuteSQL(QStringLiteral("DROP TABLE %1").arg(lTable));
                lDm->DB_ExecuteSQL(QStringLiteral("ALTER TABLE Unkeyed RENAME TO %1").arg(lTable));
            }
        }
        // Checks the preparation itself: if the rows still came out by check id, a sort that
        // relies on the stored order would pass unnoticed.
        if (!keyed) // the rows come out of a scan against their check ids
            QVERIFY(Rows(*FDm, QStringLiteral("SELECT checkId FROM %1").arg(ChecksTable(api))) !=
                    Rows(*FDm, QStringLiteral("SELECT checkId FROM %1 ORDER BY checkId").arg(ChecksTable(api))));
        FDm->Db_SortChecks(api);
        TLiteralWalk lWalk(*lOther, api);
        lWalk.Run();
        // In these forests each parent is an earlier row and no node is missing, so the walk must
        // reach everything. A count above 0 would mean that only the flat order is compared.
        if (clean)
            QCOMPARE(lWalk.Unsorted, 0);
        // Compares just what a sort writes: number, level, children mark and the schedule handed
        // down.
        const QString lSQL = QStringLiteral("SELECT checkId, NewRowID, Indentation, HasChildren, schedule_description "
                                            "FROM %1 ORDER BY checkId")
                                 .arg(ChecksTable(api));
        QCOMPARE(Rows(*FDm, lSQL), Rows(*lOther, lSQL));
    }

    // ---- group checks --------------------------------------------------------------------------------------------
    void groupCheckTokens_data()
    {
        // The member ids stand in free text after a colon. The tokens are only cut out here;
        // whether they are numbers is decided later by the rebuild.
        QTest::addColumn<QString>("details");
        QTest::addColumn<QStringList>("tokens");
        QTest::addRow("after the colon") << QStringLiteral("Members: 101, 102 103")
                                         << QStringList{QStringLiteral("101"), QStringLiteral("102"),
                                                        QStringLiteral("103")};
        // Without a colon the whole text is taken as the list.
        QTest::addRow("no colon") << QStringLiteral("101,102")
                                  << QStringList{QStringLiteral("101"), QStringLiteral("102")};
        QTest::addRow("no blank") << QStringLiteral("x:101") << QStringList{QStringLiteral("101")};
        QTest::addRow("blank and comma") << QStringLiteral("x: 101 ,102")
                                         << QStringList{QStringLiteral("101"), QStringLiteral("102")};
        // The text is cut at the first colon only; the second remains part of its token "b:",
        // which is no number and so would not become a member.
        QTest::addRow("only the first colon")
            << QStringLiteral("a: b: 7") << QStringList{QStringLiteral("b:"), QStringLiteral("7")};
        QTest::addRow("many blanks") << QStringLiteral(":1    2\t")
                                     << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        QTest::addRow("nothing after the colon") << QStringLiteral("Members:  ") << QStringList{};
        QTest::addRow("empty") << QString() << QStringList{};
    }
    void groupCheckTokens()
    {
        QFETCH(QString, details);
        QFETCH(QStringList, tokens);
        QCOMPARE(GroupCheckTokens(details), tokens);
    }

    void groupCheckRebuild()
    {
        const QStringList lCols = {QStringLiteral("checkId"), QStringLiteral("CheckType"), QStringLiteral("Details"),
                                   QStringLiteral("GroupCheck")};
        // Two type names mark a group, "Group check" and "Contrôle multiple". "group check" in
        // lower case does not, so check 700 brings no members although its details name 101.
        Insert(*FDm, QStringLiteral("Checks"), lCols, {I(500), S("Group check"), S("Membres : 101, 102"), S("old")});
        Insert(*FDm, QStringLiteral("Checks"), lCols, {I(600), S("Contrôle multiple"), S("x: 102 102 abc 777"), N()});
        Insert(*FDm, QStringLiteral("Checks"), lCols, {I(700), S("group check"), S("x: 101"), N()});
        Insert(*FDm, QStringLiteral("Checks"), lCols, {I(101), S("Ping"), N(), S("stale")});
        Insert(*FDm, QStringLiteral("Checks"), lCols, {I(102), S("Ping"), N(), N()});
        // A leftover pair that no check gives reason for; the rebuild has to remove it along with
        // the texts "old" and "stale" in Checks.
        FDm->DB_ExecuteSQL(QStringLiteral("INSERT INTO GroupCheck VALUES (1, 2)"));
        FDm->Db_UpdateGroupCheck();
        // For check 600 the repeated 102 is stored once and "abc" is dropped. 777 is kept although
        // no such check exists in the table.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT groupCheckId, checkId FROM GroupCheck ORDER BY 1, 2")),
                 (QList<QVariantList>{{I(500), I(101)}, {I(500), I(102)}, {I(600), I(102)}, {I(600), I(777)}}));
        // Each member lists its groups, so 102 shows "500, 600". The groups themselves belong to
        // none and end with NULL.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT checkId, GroupCheck FROM Checks ORDER BY checkId")),
                 (QList<QVariantList>{
                     {I(101), S("500")}, {I(102), S("500, 600")}, {I(500), N()}, {I(600), N()}, {I(700), N()}}));
    }

    // ---- single checks -------------------------------------------------------------------------------------------
    void loadUpdateAndGetChecks()
    {
        InsertTree(*FDm, QStringLiteral("Checks_API"),
                   {{5, N(), S("Acme"), S("PRD"), S("srv"), S("Ping"), S("up"), S("24/7")},
                    {6, I(5), S("Acme"), S("PRD"), S("srv"), S("Disk"), S("C:"), N()}});
        FDm->DB_ExecuteSQL(QStringLiteral("UPDATE Checks_API SET firstThreshold_severity = 'HIGH', status = 'ACTIVE', "
                                          "NodeDescription = 'Main'"));
        // The sort must run before the load: the order of the checks, their levels, the children
        // mark and the schedule that check 6 takes from check 5 all come from it.
        FDm->Db_SortChecks(true);
        tyChecks lChecks = FDm->Db_LoadChecks(true);
        QCOMPARE(lChecks.size(), 2);
        QCOMPARE(lChecks[0].checkId, 5);
        QVERIFY(lChecks[0].HasChildren);
        QCOMPARE(lChecks[1].Indentation, 1);
        QCOMPARE(lChecks[1].parentId, 5);
        // Check 6 was stored without a schedule; the text comes from its parent.
        QCOMPARE(lChecks[1].schedule.description, QStringLiteral("24/7"));
        QCOMPARE(lChecks[1].environment.reference, QStringLiteral("PRD"));
        QCOMPARE(lChecks[0].organization.id, 0); // NULL reads as 0
        QCOMPARE(FDm->Db_GetChecksMaxIndentation(true), 1);

        // A changed copy, so that the fields not set below go back to the store as they were
        // loaded.
        tyCheck c = lChecks[1];
        c.subject = QStringLiteral("D:");
        // The stored result text is derived from this status: 2 gives FAILURE and 0, further down,
        // SUCCESS. The message set below is not written.
        c.lastResult.status = 2;
        c.lastResult.date = QStringLiteral("2026-01-02T03:04:05.006Z");
        c.lastResultMessage = QStringLiteral("ignored");
        // An id of -1 means none; it ends as NULL in the table, as does the organisation's id
        // below.
        c.firstThreshold.team = {-1, QString()};
        c.organization.id = -1;
        FDm->Db_UpdateCheck(true, c);
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT Subject, lastResultMessage, lastResultTimestamp, "
                                           "firstThreshold_team_id, organization_id, HasChildren FROM Checks_API "
                                           "WHERE checkId = 6")),
                 (QList<QVariantList>{{S("D:"), S("FAILURE"), S("2026-01-02T03:04:05.006Z"), N(), N(), I(0)}}));
        // The clean after the update clears the parent's mark.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT HasChildren FROM Checks_API WHERE checkId = 5")), N());
        c.lastResult.status = 0;
        FDm->Db_UpdateCheck(true, c);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT lastResultMessage FROM Checks_API WHERE checkId = 6")), S("SUCCESS"));
        // No row has this id, so the update must change nothing and must not add a row either.
        c.checkId = -1;
        c.subject = QStringLiteral("never");
        FDm->Db_UpdateCheck(true, c);
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Checks_API WHERE Subject = 'never'")), I(0));

        tyChecksMW lMW;
        // The result has one entry for each id asked for, in the same order. An unknown id such as
        // 999 gives an entry with check id 0 and empty texts, so callers can still match by
        // position.
        FDm->Db_GetChecks({6, 999}, lMW);
        QCOMPARE(lMW.size(), 2);
        QCOMPARE(lMW[0].CheckId, 6);
        QCOMPARE(lMW[0].Subject, QStringLiteral("D:"));
        QCOMPARE(lMW[0].Severity1, QStringLiteral("HIGH"));
        QCOMPARE(lMW[0].NodeName, QStringLiteral("srv"));
        QCOMPARE(lMW[1].CheckId, 0);
        QVERIFY(lMW[1].Subject.isEmpty());
    }

    // ---- id resolution -------------------------------------------------------------------------------------------
    void setXlsId()
    {
        // Ids are looked up by name in the tables filled here. The link tables below hold names
        // only, and two of these, "T9" and "T2", have no team behind them.
        Insert(*FDm, QStringLiteral("Teams"), {QStringLiteral("id"), QStringLiteral("name")}, {I(12), S("T1")});
        Insert(*FDm, QStringLiteral("Organizations"), {QStringLiteral("id"), QStringLiteral("name")}, {I(3), S("A")});
        Insert(*FDm, QStringLiteral("Organizations"), {QStringLiteral("id"), QStringLiteral("name")}, {I(8), S("B")});
        const QStringList lOt = {QStringLiteral("organization_name"), QStringLiteral("name")};
        // "New" is not in Organizations. It has to be added before its links are resolved,
        // otherwise both rows would end without an organisation id.
        Insert(*FDm, QStringLiteral("Organizations_Teams"), lOt, {S("New"), S("T1")});
        Insert(*FDm, QStringLiteral("Organizations_Teams"), lOt, {S("New"), S("T9")});
        Insert(*FDm, QStringLiteral("Organizations_Teams"), lOt, {S("A"), S("T1")});
        const QStringList lOp = {QStringLiteral("id"), QStringLiteral("firstName"), QStringLiteral("lastName"),
                                 QStringLiteral("OperatorType"), QStringLiteral("description")};
        Insert(*FDm, QStringLiteral("Operators"), lOp, {I(40), S("Ann"), S("Lee"), S("USER"), N()});
        // An operator of type API has no first or last name and is known by its description; the
        // link row further down carries that text as the last name.
        Insert(*FDm, QStringLiteral("Operators"), lOp, {I(41), N(), N(), S("API"), S("backup-service")});
        const QStringList lPt = {QStringLiteral("Operator_firstName"), QStringLiteral("Operator_lastName"),
                                 QStringLiteral("Team_name")};
        Insert(*FDm, QStringLiteral("Operators_Teams"), lPt, {S("Ann"), S("Lee"), S("T1")});
        Insert(*FDm, QStringLiteral("Operators_Teams"), lPt, {N(), S("backup-service"), S("T2")});
        FDm->Db_SetXlsId();
        // The added organisation gets the highest id plus one: 8 gives 9. It appears once although
        // two links name it.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, name FROM Organizations ORDER BY id")),
                 (QList<QVariantList>{{I(3), S("A")}, {I(8), S("B")}, {I(9), S("New")}}));
        // Unknown teams are not added, unlike organisations; their id stays NULL.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT organization_id, id FROM Organizations_Teams ORDER BY rowid")),
                 (QList<QVariantList>{{I(9), I(12)}, {I(9), N()}, {I(3), I(12)}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT Operator_id, Team_id FROM Operators_Teams ORDER BY rowid")),
                 (QList<QVariantList>{{I(40), I(12)}, {I(41), N()}}));
    }

    // ---- maintenance windows -------------------------------------------------------------------------------------
    void windowsRoundTrip()
    {
        tyExceptionalMaintenanceWindow w;
        w.id = 70;
        w.organization = {3, QStringLiteral("Acme")};
        w.description = QStringLiteral("Patch night");
        w.disengagementMode = QStringLiteral("NODES");
        w.startDate = QStringLiteral("2026-03-01T22:00:00.000Z");
        // The repeated 12 must lead to a single stored object.
        w.serverIds = {12, 12, 13};
        w.specificNodeIds = {7};
        w.hciIds = {1};
        tyExceptionalMaintenanceWindow c;
        c.id = 71;
        c.organization = {3, QStringLiteral("Acme")};
        c.disengagementMode = QStringLiteral("CHECKS");
        // One check that is in the store and one that is not, so that reading back shows how each
        // is filled in.
        c.checkIds = {6, 999};
        InsertTree(*FDm, QStringLiteral("Checks_API"), {{6, N(), S("Acme"), N(), S("srv"), S("Ping"), S("up"), N()}});
        FDm->Db_SaveExceptionalMaintenanceWindows({w, c});
        // Objects of all kinds share one table and are told apart by the prefix of their uuid: SRV
        // for servers, SND for specific nodes, HCI and CHK for the others.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, uuid FROM ExceptionalMaintenanceWindow_Objects ORDER BY id, "
                                           "uuid")),
                 (QList<QVariantList>{{I(70), S("HCI-1")},
                                      {I(70), S("SND-7")},
                                      {I(70), S("SRV-12")},
                                      {I(70), S("SRV-13")},
                                      {I(71), S("CHK-6")},
                                      {I(71), S("CHK-999")}}));
        // An object whose prefix matches none of the lists saved above. Reading must get past it
        // without adding it to them.
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO ExceptionalMaintenanceWindow_Objects (id, uuid) VALUES (70, 'DTB-4')"));
        const tyExceptionalMaintenanceWindows lRead = FDm->Db_ListExceptionalMaintenanceWindow();
        QCOMPARE(lRead.size(), 2);
        QCOMPARE(lRead[0].serverIds.size(), 2);
        QCOMPARE(lRead[0].specificNodeIds, (tyArrayInteger{7}));
        QCOMPARE(lRead[0].hciIds, (tyArrayInteger{1}));
        QCOMPARE(lRead[0].startDate, w.startDate);
        QVERIFY(lRead[0].startDateDt > 46000);
        // The second window has no start date; its text is empty, so the converted date is 0 and
        // no error is raised.
        QCOMPARE(lRead[1].startDateDt, 0.0);
        QCOMPARE(lRead[1].Checks.size(), 2);
        // The check's details are looked up in Checks_API while the windows are read. The unknown
        // 999 still gives an entry, with check id 0.
        QCOMPARE(lRead[1].Checks[0].Subject, QStringLiteral("up"));
        QCOMPARE(lRead[1].Checks[1].CheckId, 0);
        // A save of an empty list empties both tables.
        FDm->Db_SaveExceptionalMaintenanceWindows({});
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM ExceptionalMaintenanceWindow_Objects")), I(0));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM ExceptionalMaintenanceWindow")), I(0));
    }

    void storedWindowWithABadUuidRaises()
    {
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO ExceptionalMaintenanceWindow (id, organization_id) VALUES (1, 1)"));
        // The prefix is known but "x12" is no number. This raises an error instead of dropping the
        // object, which would silently narrow the window.
        FDm->DB_ExecuteSQL(
            QStringLiteral("INSERT INTO ExceptionalMaintenanceWindow_Objects (id, uuid) VALUES (1, 'SRV-x12')"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, FDm->Db_ListExceptionalMaintenanceWindow());
    }

    // ---- tickets -------------------------------------------------------------------------------------------------
    void ticketsPlainInsert()
    {
        tyTicket t;
        t.id = 1;
        t.tenExchangesAdded = true;
        t.title = QStringLiteral("Disk full");
        t._template = {4, QStringLiteral("Incident")};
        t.status = {QStringLiteral("OPEN"), 2, QStringLiteral("New")};
        t.problem.documentSolution = {-1, QString()};
        t.problem.knownError = true;
        t.checks = {{6, QStringLiteral("Ping")}};
        // Each custom property is a pair: the property itself, then the option chosen for it. Both
        // go into one row of Tickets_CustomProperties.
        t.customProperties = {{{8, QStringLiteral("Impact")}, {9, QStringLiteral("High")}}};
        tyTask k;
        k.id = 30;
        // The task carries the number of its ticket itself, and it is stored beside the one taken
        // from the ticket that holds it.
        k.ticketId = 1;
        k.user = {5, QStringLiteral("Ann")};
        t.tasks = {k};
        tyAttachment a;
        a.id = 2;
        a._auto = true;
        a.size = 10;
        t.attachments = {a};
        tyTicket u;
        u.id = 2;
        TRecordingProgressBar lBar;
        FDm->DB_SaveTickets({t, u}, &lBar, true);
        // Here the range ends at the number of tickets, 2, and no position is reported for each
        // ticket, unlike the save of checks.
        QCOMPARE(lBar.Calls, (QStringList{QStringLiteral("range 0..2"), QStringLiteral("pos 0"), QStringLiteral("show"),
                                          QStringLiteral("hide")}));
        // Tickets are stored as they are, without a clean: the missing solution keeps its -1, and
        // the second ticket, where only the id was set, is written with empty texts and zeros
        // instead of NULL.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT id, tenExchangesAdded, title, template_id, template_description, "
                                           "status_reference, problem_knownError, problem_documentSolution_id FROM "
                                           "Tickets ORDER BY id")),
                 (QList<QVariantList>{{I(1), I(0), S("Disk full"), I(4), S("Incident"), S("New"), I(1), I(-1)},
                                      {I(2), I(0), S(""), I(0), S(""), S(""), I(0), I(0)}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT ticket_id, id, description FROM Tickets_Checks")),
                 (QList<QVariantList>{{I(1), I(6), S("Ping")}}));
        QCOMPARE(
            Rows(*FDm, QStringLiteral("SELECT ticket_id, customProperty_id, customProperty_reference, "
                                      "selectedOption_id, selectedOption_description FROM Tickets_CustomProperties")),
            (QList<QVariantList>{{I(1), I(8), S("Impact"), I(9), S("High")}}));
        // ticket_id comes from the ticket that holds the task and ticketId from the task; both are
        // 1 here.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT ticket_id, id, ticketId, user_id, user_name FROM Tickets_Tasks")),
                 (QList<QVariantList>{{I(1), I(30), I(1), I(5), S("Ann")}}));
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT ticket_id, id, auto, size FROM Tickets_Attachments")),
                 (QList<QVariantList>{{I(1), I(2), I(1), I(10)}}));
        // Without truncation a stored ticket raises; the tickets before it stay.
        tyTicket v;
        v.id = 3;
        // Ticket 3 is new and is written first; ticket 1 then meets its stored row and raises. The
        // count of three shows that the new one was not undone with it.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->DB_SaveTickets({v, t}, nullptr, false));
        QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM Tickets")), I(3));
        // With truncation only the last call's tickets remain, in every table.
        FDm->DB_SaveTickets({u}, nullptr, true);
        // group_concat joins all ids into one text, so "2" proves both which ticket remains and
        // that it is alone.
        QCOMPARE(One(*FDm, QStringLiteral("SELECT group_concat(id) FROM Tickets")), S("2"));
        // The remaining ticket has no details, so rows found here could only belong to tickets
        // already removed.
        for (const char *lChild :
             {"Tickets_Attachments", "Tickets_Checks", "Tickets_CustomProperties", "Tickets_Tasks"})
            QCOMPARE(One(*FDm, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(lChild))), I(0));
    }
};

// Runs the tests without a graphical application, so no display is needed. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestChecksStore)
#include "tst_checks_store.moc"
