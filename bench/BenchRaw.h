// What the benchmarks' raw SQLite baselines share.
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

inline void Exec(sqlite3 *pDb, const char *pSQL)
{
    char *lErr = nullptr;
    if (sqlite3_exec(pDb, pSQL, nullptr, nullptr, &lErr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", lErr);
        std::exit(1);
    }
}

// An existing store opened as the store opens it (WAL, synchronous NORMAL).
inline sqlite3 *Open(const QString &pFile)
{
    sqlite3 *lDb = nullptr;
    sqlite3_open_v2(pFile.toUtf8().constData(), &lDb, SQLITE_OPEN_READWRITE, nullptr);
    Exec(lDb, "PRAGMA journal_mode = WAL");
    Exec(lDb, "PRAGMA synchronous = NORMAL");
    return lDb;
}

} // namespace BenchRaw
