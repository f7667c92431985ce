#pragma once
// The service's vault as a fake keeps it: secured data listed per vault
// (paged, never with passwords or passphrases), created (answers 200 with the
// new id, the passphrase kept) and deciphered (200 with the password only to
// the entry's own passphrase, 403 otherwise), on one shared set.
#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

#include <memory>

class TFakeService;

class TFakeVault
{
public:
    explicit TFakeVault(int pNextId = 500);
    // Adds the three routes to pService; the set lives as long as either.
    void install(TFakeService &pService) const;
    // An entry as the service keeps it; "vault" is {"id":pVault,...}.
    void add(int pVault, const QString &pUsername, const QString &pPassword, const QString &pPassphrase);
    // Every entry with its password and passphrase, in creation order.
    nlohmann::ordered_json entries() const;
    // The next creates answer these statuses (an error body), in turn, before creating again.
    void refuseCreates(const QList<int> &pStatuses);
    // While set, every listing answers this status with an error body.
    void failListings(int pStatus);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
