#pragma once
// The service's exceptional maintenance windows as a fake keeps them: list
// (paged), get, create (answers 201 with the new id) and update, on one shared
// set, so that what a test or the demo creates is listed afterwards.
#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

#include <memory>

class TFakeService;

class TFakeWindows
{
public:
    explicit TFakeWindows(const nlohmann::ordered_json &pWindows = nlohmann::ordered_json::array(), int pNextId = 1000);
    // Adds the four routes to pService; the set lives as long as either.
    void install(TFakeService &pService) const;
    nlohmann::ordered_json windows() const;
    // The next creates answer these statuses (an error body), in turn, before creating again.
    void refuseCreates(const QList<int> &pStatuses);

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
