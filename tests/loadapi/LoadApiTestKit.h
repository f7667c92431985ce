/*
 * Lets a test run the module's service and database code against canned answers, without a network
 * or a lasting file. Creating a TLoadApiModule wires the module to the fake service, opens the
 * store and publishes the module through the global TessaroITSM pointer until it is destroyed, so
 * two of them must not be alive at once. The test then registers answers on its Svc, for instance
 * with AddDownloadRoutes, before it starts the code that asks for them. The canned records refer
 * to one another by id, so changing one id means following it through the other routes. Afterwards
 * Rows tells how much has arrived in a table.
 */
#pragma once
// A data module on the fake service with a store in a temporary folder, and
// the fake's answers for the download dialog, the harness and the wizard.
#include "FakeService.h"
#include "TestCa.h"
#include "tests/service/ServiceTestKit.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>

using ojson = nlohmann::ordered_json;

// The module with a store and an instance settings file of its own.
struct TLoadApiModule
{
    // Members are destroyed in reverse order, so the module goes first, while the service and the
    // folder with its open store still exist.
    QTemporaryDir Dir;
    TFakeService Svc;
    TTestModule Dm;

    TLoadApiModule()
    {
        Dm.UseFake(Svc.port());
        Dm.FFichIni_Instance = Dir.filePath(QStringLiteral("instance.ini"));
        Dm.Db_Open(Dir.filePath(QStringLiteral("store.db")));
        TessaroITSM = &Dm;
    }
    // The body runs before the members are destroyed, so the pointer is cleared while the module
    // is still alive.
    ~TLoadApiModule() { TessaroITSM = nullptr; }

    // The table name is joined to the SQL text as it stands, so it must be a plain, existing name.
    // An empty table gives 0; -1 means that the query returned no row.
    qint64 Rows(const QString &pTable)
    {
        auto q = Dm.DB_CreateQuery();
        q->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + pTable);
        q->Open();
        const qint64 n = q->Next() ? q->Value(QStringLiteral("N")).toLongLong() : -1;
        q->Close();
        return n;
    }
};

inline ojson Org(int pId, const char *pName, bool pInventory)
{
    return {{"id", pId},
            {"name", pName},
            {"ticketingModuleEnabled", true},
            {"monitoringAndInfrastructureModuleEnabled", pInventory}};
}

// Three organisations: Delta (1) and Charlie (3) with the inventory module, Alpha (2) without.
inline ojson Organizations()
{
    return ojson::array({Org(1, "Delta", true), Org(2, "Alpha", false), Org(3, "Charlie", true)});
}

// Items of a paged list that belong to the organisation named in the query or body.
inline tyFakeHandler ByOrganization(const std::map<int, ojson> &pItems)
{
    // The items are copied into the handler, which is called long after this function has
    // returned.
    return [pItems](const tyFakeRequest &r) {
        // A missing or unreadable number becomes 0, which here means that the query names no
        // organisation and the body should be tried.
        int lOrg = QUrlQuery(QString::fromLatin1(r.Query)).queryItemValue(QStringLiteral("organizationId")).toInt();
        if (lOrg == 0 && !r.Body.isEmpty()) {
            // With exceptions turned off, a broken body gives a value that is not an object, and
            // the organisation stays 0.
            const ojson b = ojson::parse(r.Body.toStdString(), nullptr, false);
            if (b.is_object() && b.contains("organizationId"))
                lOrg = b["organizationId"].get<int>();
        }
        // An organisation without an entry gets an empty page and not an error, so an empty map
        // makes a route with nothing for anyone.
        const auto it = pItems.find(lOrg);
        return TFakeService::jsonValue(
            TFakeService::pageAnswer(it == pItems.end() ? ojson::array() : it->second, r.Body));
    };
}

// Every route the download run calls, with a few records each.
inline void AddDownloadRoutes(TFakeService &pSvc)
{
    pSvc.addRoute("GET", "/api/organization/list", TFakeService::jsonValue(Organizations()));
    pSvc.addRoute("GET", "/api/organization/by-name", [](const tyFakeRequest &r) {
        // The value is fully decoded, so that a name with escaped characters can equal the plain
        // one below.
        const QString lName =
            QUrlQuery(QString::fromLatin1(r.Query)).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        for (const ojson &o : Organizations())
            if (QString::fromStdString(o["name"].get<std::string>()) == lName)
                return TFakeService::jsonValue(o);
        return TFakeService::error(404, QStringLiteral("not found"));
    });
    pSvc.addPagedRoute("POST", "/api/operators/list",
                       ojson::array({{{"id", 41}, {"firstName", "Marc"}, {"lastName", "Favre"}}}));
    // The team's member 41 is the operator listed above, and its organisation 1 is Delta.
    pSvc.addRoute(
        "POST", "/api/teams",
        TFakeService::jsonValue(ojson::array({{{"id", 21},
                                               {"name", "Ops"},
                                               {"members", ojson::array({{{"id", 41}, {"name", "M"}}})},
                                               {"organizations", ojson::array({{{"id", 1}, {"name", "Delta"}}})}}})));
    pSvc.addRoute("GET", "/api/teams/21",
                  TFakeService::jsonValue({{"id", 21},
                                           {"name", "Ops"},
                                           {"members", ojson::array({{{"id", 41}, {"name", "M"}}})},
                                           {"organizations", ojson::array({{{"id", 1}, {"name", "Delta"}}})}}));
    pSvc.addRoute("GET", "/api/department/list", TFakeService::jsonValue(ojson::array({{{"id", 5}, {"name", "IT"}}})));
    pSvc.addPagedRoute("POST", "/api/end-users/list", ojson::array({{{"id", 7}, {"name", "Eve"}}}));
    // Delta has two open tickets, Alpha has one although it lacks the inventory module, and
    // Charlie gets an empty page: three in total.
    pSvc.addRoute(
        "GET", "/api/ticket/list/open",
        ByOrganization({{1, ojson::array({{{"id", 901}}, {{"id", 902}}})}, {2, ojson::array({{{"id", 903}}})}}));
    pSvc.addPagedRoute("POST", "/api/monitoring/exceptional-maintenance-window/list",
                       ojson::array({{{"id", 61}, {"name", "Patch"}}}));
    pSvc.addRoute("POST", "/api/infrastructure/server/list",
                  ByOrganization({{1, ojson::array({{{"id", 11}, {"uuid", "SRV-11"}, {"name", "srv11"}}})}}));
    for (const char *k : {"/api/infrastructure/storage/list", "/api/infrastructure/network/list",
                          "/api/infrastructure/specific-node/list", "/api/infrastructure/hci/list"})
        pSvc.addRoute("POST", k, ByOrganization({}));
    pSvc.addRoute("POST", "/api/infrastructure/db/list",
                  ByOrganization({{1, ojson::array({{{"id", 31}, {"uuid", "DTB-31"}, {"description", "HDB"}}})}}));
    // The text "(details)" differs from the list's answer for the same id, so a test can tell
    // which of the two was stored.
    pSvc.addRoute("GET", "/api/infrastructure/db/server/31",
                  TFakeService::jsonValue({{"id", 31}, {"uuid", "DTB-31"}, {"description", "HDB (details)"}}));
    pSvc.addRoute("POST", "/api/infrastructure/sap/list",
                  ByOrganization({{1, ojson::array({{{"id", 51}, {"uuid", "SAP-51"}, {"description", "ERP"}}})}}));
    pSvc.addRoute("GET", "/api/infrastructure/sap/system/51",
                  TFakeService::jsonValue({{"id", 51}, {"uuid", "SAP-51"}, {"description", "ERP (details)"}}));
    // One object is returned for the module CORE and an empty array for any other.
    pSvc.addRoute("GET", "/api/repository/objects", [](const tyFakeRequest &r) {
        const QString lModule = QUrlQuery(QString::fromLatin1(r.Query)).queryItemValue(QStringLiteral("module"));
        ojson a = ojson::array();
        if (lModule == QLatin1String("CORE"))
            a.push_back({{"id", 101}, {"module", "CORE"}, {"reference", "Team A"}, {"type", "TEAM"}});
        return TFakeService::jsonValue(a);
    });
    pSvc.addRoute("POST", "/api/configuration-parameters",
                  TFakeService::jsonValue(ojson::array({{{"id", 0}, {"data", "INSTANCE_NAME"}, {"value", "Demo"}},
                                                        {{"id", 1}, {"data", "INSTANCE_ID"}, {"value", "D1"}}})));
}
