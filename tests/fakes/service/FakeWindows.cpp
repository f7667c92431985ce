/*
 * Holds maintenance windows in one mutex-guarded JSON array shared by the list, create and update
 * routes and by direct calls. A created window gets its id from a counter and is appended, so
 * later listings and windows() show it. An update changes the stored object in place, and queued
 * refusals are used up by creates alone.
 */
#include "FakeWindows.h"

#include "FakeService.h"

#include <mutex>

struct TFakeWindows::TState
{
    std::mutex Lock;
    nlohmann::ordered_json Windows;
    int NextId = 1000;
    QList<int> Refusals;
};

TFakeWindows::TFakeWindows(const nlohmann::ordered_json &pWindows, int pNextId) : FState(std::make_shared<TState>())
{
    // Anything but an array starts as an empty set, so the loops and push_back below can rely on
    // an array.
    FState->Windows = pWindows.is_array() ? pWindows : nlohmann::ordered_json::array();
    FState->NextId = pNextId;
}

nlohmann::ordered_json TFakeWindows::windows() const
{
    const std::lock_guard lGuard(FState->Lock);
    return FState->Windows;
}

void TFakeWindows::refuseCreates(const QList<int> &pStatuses)
{
    const std::lock_guard lGuard(FState->Lock);
    FState->Refusals = pStatuses;
}

void TFakeWindows::install(TFakeService &pService) const
{
    // Captured by value in each handler, which keeps the windows alive after this object is gone.
    const std::shared_ptr<TState> s = FState;
    const QByteArray lBase = "/api/monitoring/exceptional-maintenance-window";
    pService.addRoute("POST", lBase + "/list", [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        return TFakeService::jsonValue(TFakeService::pageAnswer(s->Windows, pRequest.Body));
    });
    pService.addRoute("POST", lBase, [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        // Checked before the body is parsed, so a refused create leaves the id counter untouched.
        if (!s->Refusals.isEmpty())
            return TFakeService::error(s->Refusals.takeFirst(), QStringLiteral("The window was refused"));
        nlohmann::ordered_json lWindow = nlohmann::ordered_json::parse(pRequest.Body.toStdString(), nullptr, false);
        if (!lWindow.is_object())
            return TFakeService::error(400, QStringLiteral("A JSON object is expected"));
        nlohmann::ordered_json lStored = {{"id", s->NextId++}};
        // An id sent by the client is dropped, since the counter alone decides it. With the
        // default start, a body of {"id":7,"name":"x"} is stored as {"id":1000,"name":"x"}.
        for (auto it = lWindow.begin(); it != lWindow.end(); ++it)
            if (it.key() != "id")
                lStored[it.key()] = it.value();
        s->Windows.push_back(lStored);
        return TFakeService::jsonValue({{"id", lStored["id"]}}, 201);
    });
    pService.addRoute("PUT", lBase, [s](const tyFakeRequest &pRequest) {
        const std::lock_guard lGuard(s->Lock);
        const nlohmann::ordered_json lWindow =
            nlohmann::ordered_json::parse(pRequest.Body.toStdString(), nullptr, false);
        if (!lWindow.is_object() || !lWindow.contains("id"))
            return TFakeService::error(400, QStringLiteral("A JSON object with an id is expected"));
        for (auto &lStored : s->Windows)
            if (lStored.value("id", -1) == lWindow["id"]) {
                // Merges instead of replacing: members absent from the body keep their stored
                // values, and the answer is the whole merged window.
                for (auto it = lWindow.begin(); it != lWindow.end(); ++it)
                    lStored[it.key()] = it.value();
                return TFakeService::jsonValue(lStored);
            }
        return TFakeService::error(404, QStringLiteral("Exceptional maintenance window not found"));
    });
}
