/*
 * Answers the ticket client's HTTP requests from in-memory maps and builds the JSON that fills
 * them. The constructor registers the routes, then creates the window and the data module and
 * points the module at the fake service. Organisations, tickets, searches and tasks are looked up
 * when a request arrives, so a test may fill or change them after construction. AddTeam and
 * SetOperators instead register a route with the data given at the call. The module is also
 * published through a global pointer, so only one world should exist at a time.
 */
#pragma once
// The late-tickets tests' world: a fake service with organisations, teams,
// operators, open tickets and pending tasks; the main window (for the cipher)
// and a data module switched to the fake instance.
#include "FakeService.h"
#include "TestCa.h"
#include "app/uMain.h"
#include "core/dTessaroITSM.h"

#include <QDir>
#include <QUrlQuery>
#include <map>
#include <memory>

using json = nlohmann::ordered_json;

// The nested organisation id is 1 whatever organisation is named; the service picks tickets by
// their key in TTicketsWorld::Tickets, not by this field.
inline json Ticket(int pId, const char *pOrga, int pTeam, const char *pTeamName, int pUser, const char *pUserName,
                   const char *pCreated, const char *pUpdated, const char *pStatus = "New",
                   const char *pType = "INCIDENT", const char *pPriority = "High", const char *pTitle = "Disk full")
{
    return {{"id", pId},
            {"title", pTitle},
            {"type", pType},
            {"organization", {{"id", 1}, {"name", pOrga}}},
            {"assignedTeam", {{"id", pTeam}, {"name", pTeamName}}},
            {"assignedUser", {{"id", pUser}, {"name", pUserName}}},
            {"creationDate", pCreated},
            {"lastUpdate", pUpdated},
            {"status", {{"id", 1}, {"reference", pStatus}}},
            {"priority", {{"id", 1}, {"reference", pPriority}}}};
}

inline json Task(const char *pOrga, const char *pSource, const char *pDescription, const char *pDeadline, int pTeam = 7,
                 int pUser = -1, const char *pStatus = "Todo")
{
    json t = {{"id", 1},
              {"organization", {{"id", 1}, {"name", pOrga}}},
              {"source", pSource},
              {"description", pDescription},
              {"deadlineDate", pDeadline},
              {"team", {{"id", pTeam}, {"name", "Team " + std::to_string(pTeam)}}},
              {"status", {{"id", 1}, {"reference", pStatus}}}};
    // A negative pUser leaves the "user" key out altogether, which is how an unassigned task is
    // made; 0 still counts as a user.
    if (pUser >= 0)
        t["user"] = {{"id", pUser}, {"fullName", "User " + std::to_string(pUser)}};
    return t;
}

// The route handlers capture this, so the object must stay where it was built. The unique_ptr
// members rule out copying, and the declared destructor suppresses an implicit move.
class TTicketsWorld
{
public:
    // Members are destroyed in reverse order, so Dm goes first, then Main, and the service
    // outlives both.
    TFakeService Svc;
    std::unique_ptr<TfrmMain> Main;
    std::unique_ptr<TTessaroITSM> Dm;
    // Organisation name -> by-name answer.
    std::map<std::string, json> Organizations;
    // Organisation id -> open tickets, and the ids the two searches find.
    std::map<int, json> Tickets;
    // The ids count for whatever text is searched: the handler only checks that "search" is
    // present.
    std::map<int, std::vector<int>> Searched;
    std::map<int, json> Tasks;

    TTicketsWorld()
    {
        Svc.enableTokenEndpoint({});
        json params = json::array();
        params.push_back({{"id", 1}, {"description", "Instance id"}, {"value", "Tickets-Test"}});
        Svc.addRoute("POST", "/api/configuration-parameters", TFakeService::jsonValue(params));
        Svc.addRoute("GET", "/api/organization/list", [this](const tyFakeRequest &) {
            json list = json::array();
            // Each entry must hold "id" and "ticketingModuleEnabled", as AddOrganization writes
            // them: operator[] on a const json does not tolerate a missing key.
            for (const auto &[name, o] : Organizations)
                list.push_back(
                    {{"id", o["id"]}, {"name", name}, {"ticketingModuleEnabled", o["ticketingModuleEnabled"]}});
            return TFakeService::jsonValue(list);
        });
        Svc.addRoute("GET", "/api/organization/by-name", [this](const tyFakeRequest &r) {
            const QString name =
                QUrlQuery(QString::fromUtf8(r.Query)).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
            const auto it = Organizations.find(name.toStdString());
            if (it == Organizations.end())
                return TFakeService::error(404, QStringLiteral("No organization"));
            // A copy, so that adding the name leaves the stored entry as it was.
            json o = it->second;
            o["name"] = it->first;
            return TFakeService::jsonValue(o);
        });
        Svc.addRoute("GET", "/api/ticket/list/open", [this](const tyFakeRequest &r) {
            const json body = json::parse(r.Body.toStdString());
            const int orga = body.value("organizationId", 0);
            // Testing with count first keeps operator[] from inserting a null entry for an unknown
            // organisation, which gets an empty array instead.
            json all = Tickets.count(orga) ? Tickets[orga] : json::array();
            if (body.contains("search")) {
                json found = json::array();
                // The result keeps the order of Tickets: with tickets 1, 2, 3 and searched ids {3,
                // 1} the answer is 1, 3.
                for (const json &t : all)
                    for (int id : Searched[orga])
                        if (t["id"] == id)
                            found.push_back(t);
                all = found;
            }
            return TFakeService::jsonValue(TFakeService::pageAnswer(all, r.Body));
        });
        Svc.addRoute("POST", "/api/task/list/pending", [this](const tyFakeRequest &r) {
            const int orga =
                QUrlQuery(QString::fromUtf8(r.Query)).queryItemValue(QStringLiteral("organizationId")).toInt();
            return TFakeService::jsonValue(
                TFakeService::pageAnswer(Tasks.count(orga) ? Tasks[orga] : json::array(), r.Body));
        });
        Main = std::make_unique<TfrmMain>();
        Dm = std::make_unique<TTessaroITSM>();
        TessaroITSM = Dm.get();
        Dm->SetInstance(Instance());
    }
    // Runs before the members are destroyed, so the global never points at a deleted module.
    ~TTicketsWorld() { TessaroITSM = nullptr; }

    tyTessaroItsmInstance Instance() const
    {
        tyTessaroItsmInstance inst;
        inst.Guid = QStringLiteral("Tickets-Test");
        inst.DisplayName = QStringLiteral("Fake");
        inst.Instance = QStringLiteral("127.0.0.1:%1").arg(Svc.port());
        inst.ClientID = QStringLiteral("client-id");
        inst.ClientSecret = QStringLiteral("client-secret");
        return inst;
    }

    // Adding the same name again replaces the entry. pId is the key to use in Tickets, Searched
    // and Tasks.
    void AddOrganization(const char *pName, int pId, bool pTicketing, const json &pTeams = json::array())
    {
        Organizations[pName] = {{"id", pId}, {"ticketingModuleEnabled", pTicketing}, {"teams", pTeams}};
    }
    void AddTeam(int pId, const json &pMemberIds)
    {
        json members = json::array();
        for (const json &m : pMemberIds)
            members.push_back({{"id", m}, {"name", "Member"}});
        Svc.addRoute("GET", QByteArray("/api/teams/") + QByteArray::number(pId),
                     TFakeService::jsonValue({{"id", pId}, {"name", "Team"}, {"members", members}}));
    }
    void SetOperators(const json &pOperators) { Svc.addPagedRoute("POST", "/api/operators/list", pOperators); }
};
