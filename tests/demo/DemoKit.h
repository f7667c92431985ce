#pragma once
// The demo data (tools/demo-data) served in-process by the fake, with the demo
// program's own routes, and a data module pointed at it.
#include "DemoRoutes.h"
#include "FakeService.h"
#include "ServiceTestKit.h"
#include "TestCa.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <nlohmann/json.hpp>

#include <memory>

class TDemoService
{
public:
    // pNow: the time the data's placeholders are relative to (fixed, so tests can compare).
    explicit TDemoService(const QDateTime &pNow = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)) : FNow(pNow)
    {
        TTestCa::shared();
        tyDemoOptions lOptions;
        lOptions.Now = [this] { return FNow; };
        LoadDemoRoutes(FService, QStringLiteral(ZDK_DEMO_DATA), lOptions);
        freshModule();
    }
    // A new data module on the same service: no store open, nothing cached.
    void freshModule()
    {
        FDm = std::make_unique<TTestModule>();
        FDm->UseFake(FService.port());
    }
    TFakeService &service() { return FService; }
    TTestModule &dm() { return *FDm; }
    QDateTime now() const { return FNow; }

    // One of the data files as the generator wrote it (read once).
    static const nlohmann::ordered_json &file(const QString &pName)
    {
        static QHash<QString, std::shared_ptr<nlohmann::ordered_json>> lFiles;
        auto &lSlot = lFiles[pName];
        if (!lSlot) {
            QFile lFile(QStringLiteral(ZDK_DEMO_DATA "/") + pName);
            if (!lFile.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + pName.toStdString());
            lSlot =
                std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json::parse(lFile.readAll().toStdString()));
        }
        return *lSlot;
    }
    // The "id"s of a file's items of one organisation (all with pOrgId < 0), in file order.
    static QList<int> ids(const QString &pName, int pOrgId = -1)
    {
        QList<int> lIds;
        for (const auto &lItem : file(pName))
            if (pOrgId < 0 || lItem.at("organization").at("id").get<int>() == pOrgId)
                lIds << lItem.at("id").get<int>();
        return lIds;
    }
    static QList<int> organizationIds()
    {
        QList<int> lIds;
        for (const auto &lOrg : file(QStringLiteral("organizations.json")))
            lIds << lOrg.at("id").get<int>();
        return lIds;
    }

private:
    QDateTime FNow;
    TFakeService FService;
    std::unique_ptr<TTestModule> FDm;
};

// The demo's whole inventory as the calls give it, databases and SAP systems
// completed by id; Save() writes it into the open store.
struct tyDemoInventory
{
    tyServers Servers;
    tyStorages Storages;
    tyNetworks Networks;
    tySpecificNodes Nodes;
    tyHcis Hcis;
    tyDatabases Databases;
    tySAPSystems Sap;

    static tyDemoInventory List(TTessaroITSM &pDm)
    {
        tyDemoInventory r;
        for (int lOrg : TDemoService::organizationIds()) {
            r.Servers += pDm.ListServersFromOrganization(lOrg);
            r.Storages += pDm.ListStoragesFromOrganization(lOrg, 1);
            r.Networks += pDm.ListNetworksFromOrganization(lOrg, 1);
            r.Nodes += pDm.ListSpecificNodesFromOrganization(lOrg, 1);
            r.Hcis += pDm.ListHciFromOrganization(lOrg, 1);
            for (const tyDatabase &d : pDm.ListDatabasesFromOrganization(lOrg, 1))
                r.Databases << pDm.GetDatabase(d.id);
            for (const tySAPSystem &s : pDm.ListSapSystemsFromOrganization(lOrg, 1))
                r.Sap << pDm.GetSapSystem(s.id);
        }
        return r;
    }
    void Save(TTessaroITSM &pDm) const
    {
        pDm.Db_SaveEquipments(Servers, nullptr, true);
        pDm.Db_SaveEquipments(Storages, nullptr, true);
        pDm.Db_SaveEquipments(Networks, nullptr, true);
        pDm.Db_SaveEquipments(Nodes, nullptr, true);
        pDm.Db_SaveEquipments(Hcis, nullptr, true);
        pDm.Db_SaveDatabases(Databases, nullptr, true);
        pDm.Db_SaveSAPSystems(Sap, nullptr, true);
    }
};

template <class L> QList<int> IdsOf(const L &pList)
{
    QList<int> lIds;
    for (const auto &lItem : pList)
        lIds << lItem.id;
    return lIds;
}
