/*
 * Keeps secured-data entries in one mutex-guarded JSON array that is reached both by direct calls
 * and by the HTTP routes that install() registers. Entries enter through add() or the create
 * route, which draw ids from the same counter, and come back whole from entries(), reduced from
 * the list route, or as a bare password from the decrypt route. Refusals and listing failures set
 * beforehand are checked at the start of a request, ahead of its body.
 */
#include "FakeVault.h"

#include "FakeService.h"

#include <QString>
#include <mutex>

using ojson = nlohmann::ordered_json;

struct TFakeVault::TState
{
    std::mutex Lock;
    ojson Entries = ojson::array();
    int NextId = 500;
    QList<int> Refusals;
    int ListStatus = 0;
};

TFakeVault::TFakeVault(int pNextId) : FState(std::make_shared<TState>())
{
    FState->NextId = pNextId;
}

void TFakeVault::add(int pVault, const QString &pUsername, const QString &pPassword, const QString &pPassphrase)
{
    const std::lock_guard lGuard(FState->Lock);
    // The id is taken and the entry appended under one lock, so ids follow creation order: with
    // the default start, two calls store 500 and 501.
    FState->Entries.push_back({{"id", FState->NextId++},
                               {"organization", {{"id", 1}, {"name", "Vault owner"}}},
                               {"vault", {{"id", pVault}, {"name", "Vault " + std::to_string(pVault)}}},
                               {"type", {{"id", 9}, {"reference", "Email Account"}}},
                               {"description", pUsername.toStdString()},
                               {"username", pUsername.toStdString()},
                               {"password", pPassword.toStdString()},
                               {"passphrase", pPassphrase.toStdString()},
                               {"passphraseProtected", !pPassphrase.isEmpty()}});
}

ojson TFakeVault::entries() const
{
    const std::lock_guard lGuard(FState->Lock);
    return FState->Entries;
}

void TFakeVault::refuseCreates(const QList<int> &pStatuses)
{
    const std::lock_guard lGuard(FState->Lock);
    FState->Refusals = pStatuses;
}

void TFakeVault::failListings(int pStatus)
{
    const std::lock_guard lGuard(FState->Lock);
    FState->ListStatus = pStatus;
}

void TFakeVault::install(TFakeService &pService) const
{
    // The handlers capture the shared pointer, not this object, so the entries stay valid for the
    // routes after the TFakeVault itself is destroyed.
    const std::shared_ptr<TState> s = FState;
    pService.addRoute("POST", "/api/secured-data/list", [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        if (s->ListStatus)
            return TFakeService::error(s->ListStatus, QStringLiteral("The vault cannot be listed"));
        const ojson lBody = ojson::parse(pRequest.Body.toStdString(), nullptr, false);
        // A body that is not an object, or has no vaultId, gives -2, while an entry whose vault
        // has no id gives -3. The two defaults differ so that missing ids do not match each other.
        const int lVault = lBody.is_object() ? lBody.value("vaultId", -2) : -2;
        ojson lListed = ojson::array();
        for (const ojson &lEntry : s->Entries) {
            if (lEntry["vault"].value("id", -3) != lVault)
                continue;
            // Works on a copy: the stored entry must keep its password and passphrase for the
            // decrypt route.
            ojson lShown = lEntry;
            lShown.erase("passphrase");
            lShown["password"] = "";
            lListed.push_back(lShown);
        }
        return TFakeService::jsonValue(TFakeService::pageAnswer(lListed, pRequest.Body));
    });
    pService.addRoute("POST", "/api/secured-data", [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        // Each refused create uses up one status and no id: after {500, 503} the third create is
        // the first one stored.
        if (!s->Refusals.isEmpty())
            return TFakeService::error(s->Refusals.takeFirst(), QStringLiteral("The entry was refused"));
        const ojson lBody = ojson::parse(pRequest.Body.toStdString(), nullptr, false);
        if (!lBody.is_object())
            return TFakeService::error(400, QStringLiteral("A JSON object is expected"));
        // The id goes in first, and ordered_json keeps insertion order, so it leads the stored
        // entry.
        ojson lStored = {{"id", s->NextId++}};
        for (auto it = lBody.begin(); it != lBody.end(); ++it)
            lStored[it.key()] = it.value();
        if (!lStored.contains("passphrase"))
            lStored["passphrase"] = "";
        s->Entries.push_back(lStored);
        return TFakeService::jsonValue({{"id", lStored["id"]}}, 200);
    });
    pService.addRoute("POST", "/api/secured-data/{id}/decrypt", [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        for (const ojson &lEntry : s->Entries) {
            // Ids are compared as text, so a path segment that is not a number simply matches
            // nothing and ends in the 404.
            if (std::to_string(lEntry.value("id", -1)) != pRequest.PathId.toStdString())
                continue;
            if (pRequest.Body.toStdString() != lEntry.value("passphrase", std::string()))
                return TFakeService::error(403, QStringLiteral("Wrong passphrase"));
            return TFakeService::raw(QByteArray::fromStdString(lEntry.value("password", std::string())), 200);
        }
        return TFakeService::error(404, QStringLiteral("Secured data not found"));
    });
}
