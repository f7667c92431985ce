#pragma once
// The store connection of the data module: one SQLite file on a connection
// the engine opens and owns. Closing (also at
// destruction) first releases the statements still alive, so the file is
// never left open behind a forgotten statement.
#include "store/TDbStatement.h"

#include <QSet>
#include <QString>

struct sqlite3;

class TDbStore
{
public:
    TDbStore() = default;
    ~TDbStore();
    TDbStore(const TDbStore &) = delete;
    TDbStore &operator=(const TDbStore &) = delete;

    // Closes what is open, opens (creating when missing) pFile and sets WAL,
    // synchronous NORMAL and the busy time-out. Raises EDatabaseError.
    // Both refuse (EDatabaseError) while a transaction runs: a save, import or
    // sort pumps events, and a timer must not send its remaining rows elsewhere.
    void Open(const QString &pFile);
    void Close();
    // Which connection is open: a new number at each opening, 0 when closed.
    quint64 Connection() const { return FHandle ? FConnection : 0; }
    bool IsOpen() const { return FHandle != nullptr; }
    const QString &FileName() const { return FFile; }
    // The engine handle; raises EDatabaseError when the store is closed.
    sqlite3 *Handle() const;

    // Runs pSQL outside the SQL log (pragmas, transaction control).
    void ExecDirect(const QString &pSQL);
    bool InTransaction() const;

    // What the file holds, as a stamp that differs once any row or the schema
    // changed, here or from another connection (rolled-back changes count too).
    // The empty stamp when closed.
    struct tyStamp
    {
        quint64 Connection = 0;
        qint64 Changes = 0, DataVersion = 0, SchemaVersion = 0;
        // A rollback takes rows back without lowering the change count.
        quint64 Rollbacks = 0;
        bool IsEmpty() const { return Connection == 0; }
        bool operator==(const tyStamp &) const = default;
    };
    tyStamp Stamp() const;

    void Register(TDbStatement *pStatement) { FLive.insert(pStatement); }
    void Unregister(TDbStatement *pStatement) { FLive.remove(pStatement); }

    static constexpr int BusyTimeoutMs = 10000;

    // A transaction that one of the program's own scopes began is running.
    bool InOwnTransaction() const { return InTransaction() && FOwnTransaction; }

    // EDatabaseError while a transaction runs, saying the store cannot be pWhat ("closed").
    void RefuseWhileBusy(const QString &pWhat) const;

private:
    friend class TDbTransaction;
    void CloseNow();

    QString FFile;
    sqlite3 *FHandle = nullptr;
    quint64 FConnection = 0;
    quint64 FRollbacks = 0;
    static void OnRollback(void *pStore);
    QSet<TDbStatement *> FLive;
    bool FOwnTransaction = false;
};

// While the scope lives, no statement prepared on the store may begin, end or
// mark a transaction (the engine refuses to prepare it): text typed by a user
// then never leaves a transaction open behind the saves' back.
class TDbNoTransactionScope
{
public:
    explicit TDbNoTransactionScope(TDbStore &pStore);
    ~TDbNoTransactionScope();
    TDbNoTransactionScope(const TDbNoTransactionScope &) = delete;
    TDbNoTransactionScope &operator=(const TDbNoTransactionScope &) = delete;
    // A statement was refused for that reason.
    bool Refused() const { return FRefused; }

private:
    static int Authorize(void *pScope, int pAction, const char *, const char *, const char *, const char *);
    TDbStore &FStore;
    bool FRefused = false;
};

// A larger page cache while the scope lives: a transaction that rewrites a
// whole large table keeps its pages in memory instead of spilling them mid-way.
// The size the store had comes back at the end.
class TDbCacheScope
{
public:
    TDbCacheScope(TDbStore &pStore, int pKiB);
    ~TDbCacheScope();
    TDbCacheScope(const TDbCacheScope &) = delete;
    TDbCacheScope &operator=(const TDbCacheScope &) = delete;

private:
    TDbStore &FStore;
    qint64 FOld = 0;
};

// No automatic checkpoint at the commits made while the scope lives: the
// WAL keeps those pages and the next commit after it copies each page back
// once. The setting the store had comes back at the end.
class TDbCheckpointScope
{
public:
    TDbCheckpointScope(TDbStore &pStore, int pPages);
    ~TDbCheckpointScope();
    TDbCheckpointScope(const TDbCheckpointScope &) = delete;
    TDbCheckpointScope &operator=(const TDbCheckpointScope &) = delete;

private:
    TDbStore &FStore;
    qint64 FOld = 0;
};

// One transaction around a save. Begins only when none is running, so a
// routine called inside another's transaction joins it; a transaction the
// program did not begin (typed by hand) is refused with EDatabaseError before
// anything is written, since its rows would live or die with it. Leaving the scope
// commits, also when an exception leaves it: what was written stays, as each
// row committed on its own would. The rollback form (an import) undoes
// everything instead when an exception leaves the scope.
class TDbTransaction
{
public:
    enum class tyOnException { Commit, Rollback };
    explicit TDbTransaction(TDbStore &pStore, tyOnException pOnException = tyOnException::Commit);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction &) = delete;
    TDbTransaction &operator=(const TDbTransaction &) = delete;
    // Commits now and raises EDatabaseError when that fails.
    void Commit();
    // Undoes what the transaction wrote; never raises.
    void Rollback() noexcept;
    bool Owns() const { return FOwns; }

private:
    TDbStore &FStore;
    bool FOwns = false;
    tyOnException FOnException;
    int FExceptions = 0; // exceptions in flight when the scope began
};
