// What the benchmarks' raw SQLite baselines share. Every engine call of a
// baseline is checked: a failing baseline stops with the engine's message
// instead of timing nothing.
#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace BenchRaw {

// The best of several rounds; 0 means none yet.
inline double Best(double pSoFar, double pMs)
{
    return pSoFar <= 0 || pMs < pSoFar ? pMs : pSoFar;
}

[[noreturn]] inline void Fail(sqlite3 *pDb, const char *pWhat)
{
    std::fprintf(stderr, "baseline: %s: %s\n", pWhat, pDb ? sqlite3_errmsg(pDb) : "no connection");
    std::exit(1);
}

// Stops unless pRc is SQLITE_OK (or, for a step, SQLITE_ROW or SQLITE_DONE).
inline int Check(sqlite3 *pDb, int pRc, const char *pWhat)
{
    if (pRc != SQLITE_OK && pRc != SQLITE_ROW && pRc != SQLITE_DONE)
        Fail(pDb, pWhat);
    return pRc;
}

inline void Exec(sqlite3 *pDb, const char *pSQL)
{
    char *lErr = nullptr;
    if (sqlite3_exec(pDb, pSQL, nullptr, nullptr, &lErr) != SQLITE_OK) {
        std::fprintf(stderr, "baseline: %s: %s\n", pSQL, lErr ? lErr : sqlite3_errmsg(pDb));
        std::exit(1);
    }
}

inline sqlite3_stmt *Prepare(sqlite3 *pDb, const char *pSQL)
{
    sqlite3_stmt *lStmt = nullptr;
    Check(pDb, sqlite3_prepare_v2(pDb, pSQL, -1, &lStmt, nullptr), pSQL);
    return lStmt;
}

// Runs a statement that returns no row, then makes it ready for the next values.
inline void StepDone(sqlite3 *pDb, sqlite3_stmt *pStmt)
{
    if (sqlite3_step(pStmt) != SQLITE_DONE)
        Fail(pDb, sqlite3_sql(pStmt));
    Check(pDb, sqlite3_reset(pStmt), "reset");
}

// The next row of a query: true on a row, false at the end; stops on an error.
inline bool StepRow(sqlite3 *pDb, sqlite3_stmt *pStmt)
{
    const int lRc = sqlite3_step(pStmt);
    if (lRc == SQLITE_ROW)
        return true;
    if (lRc != SQLITE_DONE)
        Fail(pDb, sqlite3_sql(pStmt));
    return false;
}

inline void Finalize(sqlite3 *pDb, sqlite3_stmt *pStmt)
{
    Check(pDb, sqlite3_finalize(pStmt), "finalize");
}

inline void Close(sqlite3 *pDb)
{
    if (sqlite3_close_v2(pDb) != SQLITE_OK)
        Fail(pDb, "close");
}

// An existing store opened as the store opens it (WAL, synchronous NORMAL).
inline sqlite3 *Open(const QString &pFile, int pFlags = SQLITE_OPEN_READWRITE)
{
    sqlite3 *lDb = nullptr;
    if (sqlite3_open_v2(pFile.toUtf8().constData(), &lDb, pFlags, nullptr) != SQLITE_OK)
        Fail(lDb, "open");
    if (!(pFlags & SQLITE_OPEN_READONLY)) {
        Exec(lDb, "PRAGMA journal_mode = WAL");
        Exec(lDb, "PRAGMA synchronous = NORMAL");
    }
    return lDb;
}

} // namespace BenchRaw
