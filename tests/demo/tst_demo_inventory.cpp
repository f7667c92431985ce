// The inventory calls and saves against the demo data: every kind of every
// organisation listed whole (the server list past its first 450), databases and
// SAP systems completed by id, and all of it saved into a fresh store.
#include "DemoKit.h"
#include "StoreRows.h"

#include <QTemporaryDir>
#include <QtTest>

// Calls the data module's inventory functions against the demo service and compares the results
// with the JSON files the service is fed from. The cases go from listing, through completing
// single records by id, to saving everything and counting the stored rows. One service is shared
// by all cases, while each case and data row starts with a new data module. A case that saves
// therefore has to open its own store first.
class TestDemoInventory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDemoService> FDemo;

private slots:
    // Nothing here changes the served data: one service for all.
    void initTestCase() { FDemo = std::make_unique<TDemoService>(); }
    void cleanupTestCase() { FDemo.reset(); }
    // Replacing the module destroys the previous one, so a reference taken from dm() must not be
    // kept beyond its case.
    void init() { FDemo->freshModule(); }

    void listsEveryKindPerOrganization_data()
    {
        QTest::addColumn<int>("org");
        // One data row per organisation, so a failure names the organisation it belongs to.
        for (int lOrg : TDemoService::organizationIds())
            QTest::addRow("organisation %d", lOrg) << lOrg;
    }
    void listsEveryKindPerOrganization()
    {
        QFETCH(int, org);
        TTessaroITSM &dm = FDemo->dm();
        // The listing call is an argument, so it has run by the time LastCallOk() is read here and
        // no other call comes between. A failed QVERIFY2 or QCOMPARE returns only from the lambda:
        // the failure is recorded and the remaining kinds are still checked.
        const auto check = [&](const char *pKind, const QList<int> &pGot, const QString &pFile) {
            QVERIFY2(dm.LastCallOk(), pKind);
            // Lists are equal only with the same ids in the same order, so a duplicate, a gap or a
            // reordering against the file fails.
            QCOMPARE(pGot, TDemoService::ids(pFile, org));
        };
        check("servers", IdsOf(dm.ListServersFromOrganization(org)), QStringLiteral("servers.json"));
        check("storages", IdsOf(dm.ListStoragesFromOrganization(org, 1)), QStringLiteral("storages.json"));
        check("networks", IdsOf(dm.ListNetworksFromOrganization(org, 1)), QStringLiteral("networks.json"));
        check("specific nodes", IdsOf(dm.ListSpecificNodesFromOrganization(org, 1)),
              QStringLiteral("specific-nodes.json"));
        check("hci", IdsOf(dm.ListHciFromOrganization(org, 1)), QStringLiteral("hcis.json"));
        // An empty list of these two ends as a failed call: only the ids are compared.
        const QList<int> lDb = IdsOf(dm.ListDatabasesFromOrganization(org, 1));
        QCOMPARE(lDb, TDemoService::ids(QStringLiteral("databases.json"), org));
        const QList<int> lSap = IdsOf(dm.ListSapSystemsFromOrganization(org, 1));
        QCOMPARE(lSap, TDemoService::ids(QStringLiteral("sap-systems.json"), org));
    }

    // The demo holds one organisation above the 450 servers of the first request.
    void serverListPastItsFirstPage()
    {
        // Stays -1 when no organisation is large enough, which the check after the loop turns into
        // a failure instead of a test on a short list.
        int lBig = -1;
        for (int lOrg : TDemoService::organizationIds())
            if (TDemoService::ids(QStringLiteral("servers.json"), lOrg).size() > 450)
                lBig = lOrg;
        QVERIFY(lBig > 0);
        // Earlier cases used the same service, so its request log is emptied to count only the
        // listing below.
        FDemo->service().clearRequests();
        const tyServers lServers = FDemo->dm().ListServersFromOrganization(lBig);
        QVERIFY(lServers.size() > 450);
        // With 470 servers, for example, the first request covers 450 and a second one the rest.
        // Exactly two also means that no further request is sent once the list is complete.
        QCOMPARE(FDemo->service().requestsTo("/api/infrastructure/server/list").size(), 2);
        // The last server came with the second request, so its uuid and organisation name show
        // that later items are read as fully as the first ones.
        QCOMPARE(lServers.last().uuid, QStringLiteral("SRV-%1").arg(lServers.last().id));
        QVERIFY(!lServers.last().organization.name.isEmpty());
    }

    void completesDatabasesAndSapSystemsById()
    {
        TTessaroITSM &dm = FDemo->dm();
        // Counted so that the final check can tell a passing run from one whose loops never had a
        // record to look at.
        int lSeenDb = 0, lSeenSap = 0;
        for (int lOrg : TDemoService::organizationIds()) {
            // Collected anew for each organisation, so a host name that matches only a server of
            // another organisation is not accepted.
            QSet<QString> lServerNames;
            // Names are stored in cleaned form, and the hosts below are cleaned before the lookup,
            // so differences in notation do not matter.
            for (const tyServer &s : dm.ListServersFromOrganization(lOrg))
                lServerNames << TTessaroITSM::GetCleanServerName(s.name);
            for (const tyDatabase &d : dm.ListDatabasesFromOrganization(lOrg, 1)) {
                const tyDatabase lFull = dm.GetDatabase(d.id);
                QCOMPARE(lFull.id, d.id);
                QCOMPARE(lFull.description, d.description);
                // Only the number of databases is compared between the listed and the completed
                // record, not their contents.
                QCOMPARE(lFull.databases.size(), d.databases.size());
                QVERIFY(lServerNames.contains(TTessaroITSM::GetCleanDbHost(lFull.equipment.name)));
                ++lSeenDb;
            }
            for (const tySAPSystem &s : dm.ListSapSystemsFromOrganization(lOrg, 1)) {
                QVERIFY(!s.instances.isEmpty());
                QVERIFY(s.components.isEmpty()); // details come with the get route only
                QVERIFY(s.dbHost.isEmpty());
                const tySAPSystem lFull = dm.GetSapSystem(s.id);
                // Read directly after the get call, before another call can replace the result.
                QVERIFY(dm.LastCallOk());
                QCOMPARE(lFull.systemId, s.systemId);
                QCOMPARE(lFull.instances.size(), s.instances.size());
                QVERIFY(!lFull.components.isEmpty());
                QVERIFY2(lServerNames.contains(TTessaroITSM::GetCleanDbHost(lFull.dbHost)), qPrintable(lFull.dbHost));
                // An instance refers to its machine by equipment name, so it goes through the
                // server cleaning, unlike the database host above.
                for (const tySAPInstance &i : lFull.instances)
                    QVERIFY(lServerNames.contains(TTessaroITSM::GetCleanServerName(i.equipmentName)));
                ++lSeenSap;
            }
        }
        QVERIFY(lSeenDb > 0 && lSeenSap > 0);
        // The failed lookup comes back as a record with id -1, so callers have to test the id
        // before using the other fields.
        QCOMPARE(dm.GetDatabase(1).id, -1); // an unknown id: 404
    }

    // Relationships link nodes the inventory holds: each end's uuid names a stored node.
    void relationshipsBetweenDemoNodes()
    {
        TTessaroITSM &dm = FDemo->dm();
        QTemporaryDir lDir;
        // The store has to be open before Save() writes into it; the directory is new, so no rows
        // from another case are in it.
        dm.Db_Open(lDir.filePath(QStringLiteral("demo.sqlite")));
        tyDemoInventory::List(dm).Save(dm);
        QSet<QString> lKnown;
        // An end of a relationship may be equipment, a database instance or an SAP system, so the
        // known uuids are gathered from all three tables.
        for (const QVariantList &lRow :
             Rows(dm, QStringLiteral("SELECT uuid FROM Equipment UNION SELECT uuid FROM DB_Instances UNION SELECT "
                                     "uuid FROM SAP_Systems")))
            lKnown << lRow[0].toString();
        const tyRelationships lList = dm.GetRelationships(1);
        QVERIFY(dm.LastCallOk());
        QList<int> lIds;
        for (const tyRelationship &r : lList) {
            lIds << r.Id;
            QVERIFY2(lKnown.contains(r.UpstreamNode.uuid), qPrintable(r.UpstreamNode.uuid));
            QVERIFY2(lKnown.contains(r.DownstreamNode.uuid), qPrintable(r.DownstreamNode.uuid));
            // Both ends must belong to one organisation; a link across two of them fails even if
            // both nodes are stored.
            QCOMPARE(r.UpstreamNode.Organization.id, r.DownstreamNode.Organization.id);
        }
        // The ids are collected in list order and compared with the whole file, so missing, extra
        // and reordered relationships all fail.
        QCOMPARE(lIds, TDemoService::ids(QStringLiteral("relationships.json")));
    }

    void securedDataOfEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        // These codes are compared with the link kinds in the data file, so they must be spelt as
        // they are there.
        for (const char *k : {"SRV", "DTB", "SAP", "ORG"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void securedDataOfEachKind()
    {
        QFETCH(QString, kind);
        TTessaroITSM &dm = FDemo->dm();
        // The objects of that kind with entries, and their entries, as the data holds them.
        QMap<int, QList<int>> lEntries;
        // Keeps the raw entries by id, so that the expected secret and passphrase can be looked up
        // for each entry the service returns.
        QHash<int, nlohmann::ordered_json> lById;
        for (const auto &e : TDemoService::file(QStringLiteral("secured-data.json"))) {
            // An entry can have several links: one linked to two objects of this kind is listed
            // under both, and one without such a link is kept here but belongs to no object.
            lById.insert(e.at("id").get<int>(), e);
            for (const auto &l : e.at("links"))
                if (QString::fromStdString(l.at("kind").get<std::string>()) == kind)
                    lEntries[l.at("id").get<int>()] << e.at("id").get<int>();
        }
        // Has to come before firstKey(), which must not be called on an empty map.
        QVERIFY(!lEntries.isEmpty());
        // An object with a passphrase-protected entry when there is one.
        int lObject = lEntries.firstKey();
        // Nothing ends the loops early, so the object with the highest id among those with a
        // protected entry is taken. If objects 3, 7 and 9 have entries and 3 and 7 a protected
        // one, the result is 7.
        for (auto it = lEntries.cbegin(); it != lEntries.cend(); ++it)
            for (int lId : *it)
                if (!lById[lId].at("passphrase").get<std::string>().empty())
                    lObject = it.key();
        // ORG is the final branch without a test of its own, so a kind added to the data rows
        // needs a branch here or it would be queried as an organisation.
        const tySecuredDatas lList = kind == QLatin1String("SRV")   ? dm.ListSecDataFromServer(lObject, QString())
                                     : kind == QLatin1String("DTB") ? dm.ListSecDataFromDatabase(lObject, QString())
                                     : kind == QLatin1String("SAP")
                                         ? dm.ListSecDataFromSapSystem(lObject, QString())
                                         : dm.ListSecDataFromOrganization(lObject, QString());
        // Compares the ids in order, so the entries must come in the order of the data file.
        QCOMPARE(IdsOf(lList), lEntries.value(lObject));
        for (const tySecuredData &d : lList) {
            const auto &e = lById[d.id];
            const QString lSecret = QString::fromStdString(e.at("secret").get<std::string>());
            const QString lPassphrase = QString::fromStdString(e.at("passphrase").get<std::string>());
            QCOMPARE(d.passphraseProtected, !lPassphrase.isEmpty());
            // A listing carries only the mask; the clear value is obtained by the two calls below,
            // which must agree with each other and with the file.
            QCOMPARE(d.password, QStringLiteral("********"));
            QCOMPARE(dm.GetSecuredData(d.id, true, lPassphrase).password, lSecret);
            QCOMPARE(dm.DecryptSecuredData(d.id, lPassphrase), lSecret);
            // An entry without a passphrase is left out, as there is nothing a wrong one could be
            // refused against.
            if (!lPassphrase.isEmpty()) // a refusal is never a password
                QCOMPARE(dm.DecryptSecuredData(d.id, QStringLiteral("wrong")), QString());
        }
    }

    void savesIntoFreshStore()
    {
        TTessaroITSM &dm = FDemo->dm();
        QTemporaryDir lDir;
        dm.Db_Open(lDir.filePath(QStringLiteral("demo.sqlite")));
        const tyDemoInventory lAll = tyDemoInventory::List(dm);
        lAll.Save(dm);
        // The names bind by position, so they must follow the member order of tyDemoInventory;
        // adding a member there stops this line from compiling.
        const auto &[lServers, lStorages, lNetworks, lNodes, lHcis, lDatabases, lSap] = lAll;

        const auto count = [&](const QString &pSql) { return Rows(dm, pSql).value(0).value(0).toInt(); };
        // Servers are counted against the data file rather than the fetched list, so a listing cut
        // short after its first request cannot confirm itself.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SRV-%'")),
                 int(TDemoService::ids(QStringLiteral("servers.json")).size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'STR-%'")),
                 int(lStorages.size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'NET-%'")),
                 int(lNetworks.size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SPC-%'")), int(lNodes.size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'HCI-%'")), int(lHcis.size()));
        // Holds only if each organisation has at least one stored piece of equipment and no two
        // share a name.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT organization_name) FROM Equipment")),
                 int(TDemoService::organizationIds().size()));
        // Equal totals are expected because each piece of equipment has one accounting row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Equipment_Accounting")),
                 count(QStringLiteral("SELECT COUNT(*) FROM Equipment")));
        // The sum of one member's sizes over a list.
        const auto sum = [](const auto &pList, auto pMember) {
            int n = 0;
            // pMember is a pointer to member, so the same lambda serves lists of different types;
            // items with 2, 0 and 3 tags give 5.
            for (const auto &i : pList)
                n += int((i.*pMember).size());
            return n;
        };
        // Databases are not part of this sum, so the comparison with the Tags table would also
        // fail if saving them added tag rows.
        const int lTags = sum(lServers, &tyServer::tags) + sum(lStorages, &tyStorage::tags) +
                          sum(lNetworks, &tyNetwork::tags) + sum(lNodes, &tySpecificNode::tags) +
                          sum(lHcis, &tyHci::tags) + sum(lSap, &tySAPSystem::tags);
        QVERIFY(lTags > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tags")), lTags);

        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DB_Instances")), int(lDatabases.size()));
        // The child rows are compared with the sizes of the nested lists, so a database lost while
        // its instance is saved shows up here.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DB_Databases")), sum(lDatabases, &tyDatabase::databases));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SAP_Systems")), int(lSap.size()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SAP_Instances")), sum(lSap, &tySAPSystem::instances));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SAP_Components")), sum(lSap, &tySAPSystem::components));
        // Each SAP system's database host names a stored server of its organisation.
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM SAP_Systems s WHERE NOT EXISTS (SELECT 1 FROM Equipment e "
                                 "WHERE e.organization_name = s.organization_name AND e.cleanName = s.cleanDbHost)")),
            0);
    }
};

// This main creates no GUI application, which is enough because the cases use no widgets.
QTEST_GUILESS_MAIN(TestDemoInventory)
#include "tst_demo_inventory.moc"
