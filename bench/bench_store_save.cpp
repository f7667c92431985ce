// Saves 100,000 rows of the Checks_API layout twice: through the save helper
// (named parameters, SQL log hook, progress, event pump, one transaction) and
// through one prepared statement of the SQLite C API in one transaction.
// Prints both times and their ratio; the helper should stay within 3 times.
#include "bench/BenchTarget.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "store/TDbSave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

// One column of the check table, as the schema declares it.
struct tyBenchColumn
{
    QString Name;
    // Decides for a column which of the two vectors of a row holds its value and which bind call
    // is used.
    bool Integer = false;
};
using tyBenchColumns = QVector<tyBenchColumn>;

// One check row: a value per column, integers and texts apart.
struct tyBenchCheck
{
    // Both vectors have an entry for every column, so one column index serves both; the entry in
    // the vector that does not apply keeps its default.
    QVector<qint64> Ints;
    QVector<QString> Texts;
};

// Asks SQLite for the columns, so the benchmark follows the schema of the opened store. A column
// counts as an integer only if its declared type is exactly INTEGER; other types are handled as
// text.
tyBenchColumns ReadColumns(TTessaroITSM &pDm)
{
    tyBenchColumns lColumns;
    auto lQuery = pDm.DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("PRAGMA table_info(Checks_API)"));
    lQuery->Open();
    while (lQuery->Next())
        lColumns.append(
            {lQuery->Value("name").toString(), lQuery->Value("type").toString() == QLatin1String("INTEGER")});
    return lColumns;
}

// Builds the rows before any timing, so both sides save the same data and neither pays for making
// it.
QVector<tyBenchCheck> MakeRows(const tyBenchColumns &pColumns)
{
    const qsizetype lCount = pColumns.size();
    QVector<tyBenchCheck> lRows(kRows);
    for (int r = 0; r < kRows; ++r) {
        lRows[r].Ints.resize(lCount);
        lRows[r].Texts.resize(lCount);
        for (qsizetype c = 0; c < lCount; ++c) {
            // Counts from 1 to 100,000 without repeats, so no row replaces another. In another
            // integer column, row 2 of column 3 gets 2 * 7 + 3 = 17.
            if (pColumns[c].Name == QLatin1String("checkId"))
                lRows[r].Ints[c] = r + 1; // the key
            else if (pColumns[c].Integer)
                lRows[r].Ints[c] = qint64(r) * 7 + c;
            else
                lRows[r].Texts[c] = QStringLiteral("%1 value of check %2").arg(pColumns[c].Name).arg(r);
        }
    }
    return lRows;
}

// Describes the save as a plan with one table and runs it. Building the plan is outside the clock.
double SaveWithHelper(TTessaroITSM &pDm, const tyBenchColumns &pColumns, const QVector<tyBenchCheck> &pRows)
{
    tySavePlan<tyBenchCheck> lPlan;
    lPlan.Method = QStringLiteral("TTessaroITSM.Db_SaveChecks");
    lPlan.TruncateTables = {QStringLiteral("Checks_API")};
    QStringList lNames;
    for (const tyBenchColumn &lColumn : pColumns)
        lNames << lColumn.Name;
    // The function binds by column name, while the raw side binds by position. It refers to
    // pColumns, so the plan must not outlive that list.
    lPlan.Tables.push_back({QStringLiteral("Checks_API"),
                            lNames,
                            [&pColumns](TDbStatement &pCmd, const tyBenchCheck &pRow) {
                                for (qsizetype c = 0; c < pColumns.size(); ++c) {
                                    if (pColumns[c].Integer)
                                        pCmd.BindInteger(pColumns[c].Name, pRow.Ints[c]);
                                    else
                                        pCmd.BindText(pColumns[c].Name, pRow.Texts[c]);
                                }
                            },
                            {}});
    QElapsedTimer lTimer;
    lTimer.start();
    Db_SaveRecords(pDm, lPlan, pRows, nullptr, true);
    return lTimer.nsecsElapsed() / 1e9;
}

// Lets the three codes for success through and throws with the connection's last message
// otherwise. It accepts SQLITE_ROW too, so a caller that expects no row has to test for that
// itself.
void Check(int pRc, sqlite3 *pDb)
{
    if (pRc != SQLITE_OK && pRc != SQLITE_DONE && pRc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(pDb)));
}

double SaveRaw(const QString &pFile, const QString &pCreate, const tyBenchColumns &pColumns,
               const QVector<tyBenchCheck> &pRows)
{
    sqlite3 *lDb = nullptr;
    Check(sqlite3_open(pFile.toUtf8().constData(), &lDb), lDb);
    // In WAL mode with synchronous at NORMAL, SQLite does not sync the log at each commit.
    Check(sqlite3_exec(lDb, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), lDb);
    Check(sqlite3_exec(lDb, pCreate.toUtf8().constData(), nullptr, nullptr, nullptr), lDb);
    QStringList lNames;
    QStringList lMarks;
    // Names and placeholders grow together, so parameter c + 1 belongs to column c.
    for (const tyBenchColumn &lColumn : pColumns) {
        lNames << QStringLiteral("\"%1\"").arg(lColumn.Name);
        lMarks << QStringLiteral("?");
    }
    const QByteArray lSQL = QStringLiteral("INSERT OR REPLACE INTO Checks_API (%1) VALUES (%2)")
                                .arg(lNames.join(QLatin1Char(',')), lMarks.join(QLatin1Char(',')))
                                .toUtf8();
    QElapsedTimer lTimer;
    lTimer.start();
    sqlite3_stmt *lStmt = nullptr;
    // The delete runs inside the transaction and the clock; SaveWithHelper names the same table in
    // TruncateTables.
    Check(sqlite3_exec(lDb, "BEGIN; DELETE FROM Checks_API", nullptr, nullptr, nullptr), lDb);
    Check(sqlite3_prepare_v2(lDb, lSQL.constData(), -1, &lStmt, nullptr), lDb);
    for (const tyBenchCheck &lRow : pRows) {
        for (int c = 0; c < int(pColumns.size()); ++c) {
            // SQLITE_STATIC makes SQLite use the text in place without a copy. That holds here
            // because pRows stays unchanged until the statement is finalized.
            if (pColumns[c].Integer)
                Check(sqlite3_bind_int64(lStmt, c + 1, lRow.Ints[c]), lDb);
            else
                Check(sqlite3_bind_text16(lStmt, c + 1, lRow.Texts[c].constData(), int(lRow.Texts[c].size() * 2),
                                          SQLITE_STATIC),
                      lDb);
        }
        // An insert has to end with SQLITE_DONE. Other results, SQLITE_ROW included, are passed on
        // as an error so that Check throws.
        if (sqlite3_step(lStmt) != SQLITE_DONE)
            Check(SQLITE_ERROR, lDb);
        // A stepped statement refuses new values until it is reset.
        Check(sqlite3_reset(lStmt), lDb);
    }
    // Comes before the close, since sqlite3_close fails while a statement is still open.
    Check(sqlite3_finalize(lStmt), lDb);
    Check(sqlite3_exec(lDb, "COMMIT", nullptr, nullptr, nullptr), lDb);
    // Read before the close, because closing the last connection in WAL mode can copy the log into
    // the database file, which is not part of the save.
    const double lSeconds = lTimer.nsecsElapsed() / 1e9;
    Check(sqlite3_close(lDb), lDb);
    return lSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication lApp(argc, argv);
    QTemporaryDir lDir;
    if (!lDir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    try {
        TTessaroITSM lDm;
        // Creates the schema that the column list and the table definition below are read from.
        lDm.Db_Open(lDir.filePath(QStringLiteral("helper.sqlite")));
        const tyBenchColumns lColumns = ReadColumns(lDm);
        const QVector<tyBenchCheck> lRows = MakeRows(lColumns);
        QString lCreate;
        {
            // The block releases the query before the timed saves start. Next has to move to the
            // first row before Value can read it.
            auto lQuery = lDm.DB_CreateQuery();
            lQuery->SetSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Checks_API'"));
            lQuery->Open();
            lQuery->Next();
            lCreate = lQuery->Value(0).toString();
        }
        const double lRaw = SaveRaw(lDir.filePath(QStringLiteral("raw.sqlite")), lCreate, lColumns, lRows);
        const double lHelper = SaveWithHelper(lDm, lColumns, lRows);
        std::printf("rows:         %d (Checks_API layout, %d columns)\n", kRows, int(lColumns.size()));
        std::printf("save helper:  %.3f s\n", lHelper);
        std::printf("raw SQLite:   %.3f s\n", lRaw);
        // A helper time of 1.2 s against 0.5 s prints 2.40, which is within the target of 3.
        std::printf("ratio:        %.2f %s\n", lHelper / lRaw, Target(lHelper / lRaw, 3).c_str());
    } catch (const EZdkError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
