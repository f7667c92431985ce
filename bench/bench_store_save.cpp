// Saves 100,000 rows of the Checks_API layout twice: through the save helper
// (named parameters, SQL log hook, progress, event pump, one transaction) and
// through one prepared statement of the SQLite C API in one transaction.
// Prints both times and their ratio; the helper should stay within 3 times.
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

// The columns of the check table; true for the INTEGER ones.
const std::pair<const char *, bool> kColumns[] = {{"RowID", true},
                                                  {"NewRowID", true},
                                                  {"Indentation", true},
                                                  {"checkId", true},
                                                  {"GroupCheck", false},
                                                  {"parentId", true},
                                                  {"dependency", false},
                                                  {"dependencyType", false},
                                                  {"status", false},
                                                  {"displayCount", true},
                                                  {"organization_id", true},
                                                  {"organization_name", false},
                                                  {"environment_id", true},
                                                  {"environment_reference", false},
                                                  {"equipment_type", false},
                                                  {"equipment_id", true},
                                                  {"equipment_name", false},
                                                  {"NodeDescription", false},
                                                  {"EquipmentStatus", false},
                                                  {"CheckType", false},
                                                  {"Subject", false},
                                                  {"Details", false},
                                                  {"schedule_id", true},
                                                  {"schedule_description", false},
                                                  {"applications", false},
                                                  {"Notes", false},
                                                  {"firstThreshold_message", false},
                                                  {"firstThreshold_notification_id", true},
                                                  {"firstThreshold_notification_description", false},
                                                  {"firstThreshold_severity", false},
                                                  {"firstThreshold_team_id", true},
                                                  {"firstThreshold_team_name", false},
                                                  {"secondThreshold_message", false},
                                                  {"secondThreshold_notification_id", true},
                                                  {"secondThreshold_notification_description", false},
                                                  {"secondThreshold_severity", false},
                                                  {"secondThreshold_team_id", true},
                                                  {"secondThreshold_team_name", false},
                                                  {"actionDocument_id", true},
                                                  {"actionDocument_name", false},
                                                  {"escalationDocument_id", true},
                                                  {"escalationDocument_name", false},
                                                  {"engine_id", true},
                                                  {"engine_description", false},
                                                  {"lastResultMessage", false},
                                                  {"lastResultTimestamp", false},
                                                  {"lastUpdateUser", false},
                                                  {"lastUpdateTimestamp", false},
                                                  {"HasChildren", true}};
constexpr int kColumnCount = int(std::size(kColumns));

// One check row: a value per column, integers and texts apart.
struct tyBenchCheck
{
    qint64 Ints[kColumnCount] = {};
    QString Texts[kColumnCount];
};

QVector<tyBenchCheck> MakeRows()
{
    QVector<tyBenchCheck> lRows(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumnCount; ++c) {
            if (kColumns[c].second)
                lRows[r].Ints[c] = qint64(r) * 7 + c;
            else
                lRows[r].Texts[c] = QStringLiteral("%1 value of check %2").arg(QLatin1String(kColumns[c].first)).arg(r);
        }
        lRows[r].Ints[3] = r + 1; // checkId, the key
    }
    return lRows;
}

double SaveWithHelper(TTessaroITSM &pDm, const QVector<tyBenchCheck> &pRows)
{
    tySavePlan<tyBenchCheck> lPlan;
    lPlan.Method = QStringLiteral("TTessaroITSM.Db_SaveChecks");
    lPlan.TruncateTables = {QStringLiteral("Checks_API")};
    QStringList lNames;
    for (const auto &lColumn : kColumns)
        lNames << QString::fromLatin1(lColumn.first);
    lPlan.Tables.push_back({QStringLiteral("Checks_API"),
                            lNames,
                            [](TDbStatement &pCmd, const tyBenchCheck &pRow) {
                                for (int c = 0; c < kColumnCount; ++c) {
                                    if (kColumns[c].second)
                                        pCmd.BindInteger(kColumns[c].first, pRow.Ints[c]);
                                    else
                                        pCmd.BindText(kColumns[c].first, pRow.Texts[c]);
                                }
                            },
                            {}});
    QElapsedTimer lTimer;
    lTimer.start();
    Db_SaveRecords(pDm, lPlan, pRows, nullptr, true);
    return lTimer.nsecsElapsed() / 1e9;
}

void Check(int pRc, sqlite3 *pDb)
{
    if (pRc != SQLITE_OK && pRc != SQLITE_DONE && pRc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(pDb)));
}

double SaveRaw(const QString &pFile, const QString &pCreate, const QVector<tyBenchCheck> &pRows)
{
    sqlite3 *lDb = nullptr;
    Check(sqlite3_open(pFile.toUtf8().constData(), &lDb), lDb);
    Check(sqlite3_exec(lDb, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr), lDb);
    Check(sqlite3_exec(lDb, pCreate.toUtf8().constData(), nullptr, nullptr, nullptr), lDb);
    QStringList lNames;
    QStringList lMarks;
    for (const auto &lColumn : kColumns) {
        lNames << QStringLiteral("\"%1\"").arg(QLatin1String(lColumn.first));
        lMarks << QStringLiteral("?");
    }
    const QByteArray lSQL = QStringLiteral("INSERT OR REPLACE INTO Checks_API (%1) VALUES (%2)")
                                .arg(lNames.join(QLatin1Char(',')), lMarks.join(QLatin1Char(',')))
                                .toUtf8();
    QElapsedTimer lTimer;
    lTimer.start();
    sqlite3_stmt *lStmt = nullptr;
    Check(sqlite3_exec(lDb, "BEGIN; DELETE FROM Checks_API", nullptr, nullptr, nullptr), lDb);
    Check(sqlite3_prepare_v2(lDb, lSQL.constData(), -1, &lStmt, nullptr), lDb);
    for (const tyBenchCheck &lRow : pRows) {
        for (int c = 0; c < kColumnCount; ++c) {
            if (kColumns[c].second)
                sqlite3_bind_int64(lStmt, c + 1, lRow.Ints[c]);
            else
                sqlite3_bind_text16(lStmt, c + 1, lRow.Texts[c].constData(), int(lRow.Texts[c].size() * 2),
                                    SQLITE_STATIC);
        }
        Check(sqlite3_step(lStmt), lDb);
        sqlite3_reset(lStmt);
    }
    sqlite3_finalize(lStmt);
    Check(sqlite3_exec(lDb, "COMMIT", nullptr, nullptr, nullptr), lDb);
    const double lSeconds = lTimer.nsecsElapsed() / 1e9;
    sqlite3_close(lDb);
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
        const QVector<tyBenchCheck> lRows = MakeRows();
        TTessaroITSM lDm;
        lDm.Db_Open(lDir.filePath(QStringLiteral("helper.sqlite")));
        QString lCreate;
        {
            auto lQuery = lDm.DB_CreateQuery();
            lQuery->SetSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Checks_API'"));
            lQuery->Open();
            lQuery->Next();
            lCreate = lQuery->Value(0).toString();
        }
        const double lRaw = SaveRaw(lDir.filePath(QStringLiteral("raw.sqlite")), lCreate, lRows);
        const double lHelper = SaveWithHelper(lDm, lRows);
        std::printf("rows:         %d (Checks_API layout, %d columns)\n", kRows, kColumnCount);
        std::printf("save helper:  %.3f s\n", lHelper);
        std::printf("raw SQLite:   %.3f s\n", lRaw);
        std::printf("ratio:        %.2f (target: 3 or less)\n", lHelper / lRaw);
    } catch (const EZdkError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
