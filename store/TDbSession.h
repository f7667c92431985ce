#pragma once
// What the engine's save helper needs of its owner: the open store, the
// statement factory (whose statements pass the owner's SQL log) and the
// running of one statement text. The data module implements it.
#include "store/TDbStore.h"

#include <QString>
#include <memory>

class IDbSession
{
public:
    virtual ~IDbSession() = default;
    virtual TDbStore &Db_Store() = 0;
    virtual std::unique_ptr<TDbStatement> DB_CreateCommand() = 0;
    virtual std::unique_ptr<TDbStatement> DB_CreateQuery() = 0;
    virtual void DB_ExecuteSQL(const QString &pSQL) = 0;
};
