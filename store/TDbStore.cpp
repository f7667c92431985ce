#include "store/TDbStore.h"

#include "core/DbugIntf.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <exception>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

TDbStore::~TDbStore()
{
    CloseNow();
    const QSet<TDbStatement *> lLive = FLive;
    for (TDbStatement *lStatement : lLive)
        lStatement->Detach(true);
    FLive.clear();
}

void TDbStore::RefuseWhileBusy(const QString &pWhat) const
{
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("The database \"%1\" cannot be %2 while a save, import or sort is "
                                            "running on it. Try again when it has finished.")
                                 .arg(FFile, pWhat));
}

void TDbStore::Open(const QString &pFile)
{
    RefuseWhileBusy(QStringLiteral("switched to another file"));
    CloseNow();
    // The engine gives its -wal and -shm files the mode of the database file:
    // a new one is made owner-only before the engine sees it.
    const int lFd = ::open(QFile::encodeName(pFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lFd >= 0)
        ::close(lFd);
    // The engine's own count of its memory takes a process-wide lock at every
    // allocation; nothing here reads it. Refused (and harmless) once the engine is up.
    static const int sNoMemStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(sNoMemStatus);
    sqlite3 *lHandle = nullptr;
    // Our own connection: a Qt SQL plugin may carry another SQLite, whose
    // handle must never meet this engine's statements.
    // One thread at a time uses a connection (the programs' main thread), so
    // it needs no lock of its own around every call.
    const int lRc = sqlite3_open_v2(pFile.toUtf8().constData(), &lHandle,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (lRc != SQLITE_OK) {
        const QString lError =
            lHandle ? QString::fromUtf8(sqlite3_errmsg(lHandle)) : QString::fromUtf8(sqlite3_errstr(lRc));
        sqlite3_close_v2(lHandle);
        throw EDatabaseError(QStringLiteral("Cannot open the database \"%1\": %2").arg(pFile, lError));
    }
    sqlite3_extended_result_codes(lHandle, 1);
    sqlite3_rollback_hook(lHandle, &TDbStore::OnRollback, this);
    static quint64 sConnections = 0;
    FConnection = ++sConnections;
    FHandle = lHandle;
    FFile = pFile;
    try {
        // The programs share the file: readers never wait for a writer, a
        // writer waits for another instead of failing at once.
        ExecDirect(QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyTimeoutMs));
        ExecDirect(QStringLiteral("PRAGMA journal_mode = WAL"));
        ExecDirect(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } catch (...) {
        CloseNow();
        throw;
    }
}

void TDbStore::Close()
{
    RefuseWhileBusy(QStringLiteral("closed"));
    CloseNow();
}

void TDbStore::CloseNow()
{
    for (TDbStatement *lStatement : std::as_const(FLive))
        lStatement->Detach(false);
    FFile.clear();
    FOwnTransaction = false;
    if (!FHandle)
        return;
    sqlite3 *lHandle = FHandle;
    FHandle = nullptr;
    // Every statement was finalised above; _v2 still defers the close safely if one was not.
    sqlite3_close_v2(lHandle);
}

sqlite3 *TDbStore::Handle() const
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("The database is not open"));
    return FHandle;
}

void TDbStore::ExecDirect(const QString &pSQL)
{
    char *lErr = nullptr;
    const int lRc = sqlite3_exec(Handle(), pSQL.toUtf8().constData(), nullptr, nullptr, &lErr);
    if (lRc != SQLITE_OK) {
        const QString lMsg = lErr ? QString::fromUtf8(lErr) : QString::fromUtf8(sqlite3_errstr(lRc));
        sqlite3_free(lErr);
        throw EDatabaseError(lMsg + QStringLiteral("\n") + pSQL);
    }
}

bool TDbStore::InTransaction() const
{
    return FHandle && sqlite3_get_autocommit(FHandle) == 0;
}

namespace {
qint64 PragmaValue(sqlite3 *pDb, const char *pSQL)
{
    sqlite3_stmt *lStmt = nullptr;
    qint64 lValue = -1;
    if (sqlite3_prepare_v2(pDb, pSQL, -1, &lStmt, nullptr) == SQLITE_OK && sqlite3_step(lStmt) == SQLITE_ROW)
        lValue = sqlite3_column_int64(lStmt, 0);
    sqlite3_finalize(lStmt);
    return lValue;
}
} // namespace

TDbCacheScope::TDbCacheScope(TDbStore &pStore, int pKiB) : FStore(pStore)
{
    FOld = PragmaValue(FStore.Handle(), "PRAGMA cache_size");
    FStore.ExecDirect(QStringLiteral("PRAGMA cache_size = -%1").arg(pKiB));
}

TDbCacheScope::~TDbCacheScope()
{
    try {
        if (FStore.IsOpen())
            FStore.ExecDirect(QStringLiteral("PRAGMA cache_size = %1").arg(FOld));
    } catch (...) {
        // The smaller cache only saves memory: never let it end the program.
    }
}

TDbCheckpointScope::TDbCheckpointScope(TDbStore &pStore, int pPages) : FStore(pStore)
{
    try {
        FOld = PragmaValue(FStore.Handle(), "PRAGMA wal_autocheckpoint");
        if (FOld >= 0)
            FStore.ExecDirect(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(pPages));
    } catch (...) {
        FOld = -1; // the checkpoint then comes as usual
    }
}

TDbCheckpointScope::~TDbCheckpointScope()
{
    try {
        if (FStore.IsOpen() && FOld >= 0)
            FStore.ExecDirect(QStringLiteral("PRAGMA wal_autocheckpoint = %1").arg(FOld));
    } catch (...) {
        // A later checkpoint only comes later: never let it end the program.
    }
}

void TDbStore::OnRollback(void *pStore)
{
    ++static_cast<TDbStore *>(pStore)->FRollbacks;
}

TDbStore::tyStamp TDbStore::Stamp() const
{
    if (!FHandle)
        return {};
    tyStamp lStamp;
    lStamp.Connection = FConnection;
    lStamp.Changes = sqlite3_total_changes64(FHandle);
    lStamp.Rollbacks = FRollbacks;
    lStamp.DataVersion = PragmaValue(FHandle, "PRAGMA data_version");
    lStamp.SchemaVersion = PragmaValue(FHandle, "PRAGMA schema_version");
    return lStamp;
}

TDbTransaction::TDbTransaction(TDbStore &pStore, tyOnException pOnException)
    : FStore(pStore), FOnException(pOnException), FExceptions(std::uncaught_exceptions())
{
    if (FStore.InTransaction()) {
        if (FStore.FOwnTransaction)
            return;
        throw EDatabaseError(QStringLiteral("A transaction that the program did not begin is open on the database "
                                            "\"%1\": nothing was stored. End it (COMMIT or ROLLBACK) and try again.")
                                 .arg(FStore.FileName()));
    }
    // IMMEDIATE: wait for the write lock now (busy time-out) rather than fail mid-way.
    FStore.ExecDirect(QStringLiteral("BEGIN IMMEDIATE"));
    FOwns = true;
    FStore.FOwnTransaction = true;
}

TDbTransaction::~TDbTransaction()
{
    if (!FOwns)
        return;
    if (FOnException == tyOnException::Rollback && std::uncaught_exceptions() > FExceptions) {
        Rollback();
        return;
    }
    try {
        Commit();
    } catch (const EZdkError &e) {
        SendDebugError(QStringLiteral("TDbTransaction: ") + e.message());
    } catch (...) {
    }
}

void TDbTransaction::Rollback() noexcept
{
    if (!FOwns)
        return;
    FOwns = false;
    FStore.FOwnTransaction = false;
    try {
        if (FStore.InTransaction())
            FStore.ExecDirect(QStringLiteral("ROLLBACK"));
    } catch (const EZdkError &e) {
        SendDebugError(QStringLiteral("TDbTransaction: ") + e.message());
    } catch (...) {
    }
}

void TDbTransaction::Commit()
{
    if (!FOwns)
        return;
    FOwns = false;
    FStore.FOwnTransaction = false;
    if (!FStore.InTransaction())
        return; // the engine already ended it (closed connection, rollback on a fatal error)
    try {
        FStore.ExecDirect(QStringLiteral("COMMIT"));
    } catch (...) {
        // Leave no transaction open behind a failed commit.
        try {
            if (FStore.InTransaction())
                FStore.ExecDirect(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

TDbNoTransactionScope::TDbNoTransactionScope(TDbStore &pStore) : FStore(pStore)
{
    sqlite3_set_authorizer(FStore.Handle(), &TDbNoTransactionScope::Authorize, this);
}

TDbNoTransactionScope::~TDbNoTransactionScope()
{
    if (FStore.IsOpen())
        sqlite3_set_authorizer(FStore.Handle(), nullptr, nullptr);
}

int TDbNoTransactionScope::Authorize(void *pScope, int pAction, const char *, const char *, const char *, const char *)
{
    if (pAction != SQLITE_TRANSACTION && pAction != SQLITE_SAVEPOINT)
        return SQLITE_OK;
    static_cast<TDbNoTransactionScope *>(pScope)->FRefused = true;
    return SQLITE_DENY;
}
