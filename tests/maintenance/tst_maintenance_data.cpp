// What the pickers and the wizard read from the store: the node catalogue and
// trees, the searches of the wizard, the check catalogue, the shared grids.
#include "MaintenanceFixture.h"
#include "maintenance/uMaintenanceData.h"

#include <QtTest>
#include <functional>

namespace {
tyOrganization Bcl()
{
    tyOrganization lOrg;
    lOrg.id = 2;
    lOrg.name = cBcl;
    return lOrg;
}

QStringList Uuids(const tyMWNodes &pNodes)
{
    QStringList lOut;
    for (const tyMWNode &n : pNodes)
        lOut << n.uuid;
    return lOut;
}

// "Environment/Type:uuid,uuid" per branch.
QStringList Branches(const tyMWTree &pTree, const tyMWNodes &pNodes)
{
    // Leaves are indexes into pNodes, so the caller must pass the same list the tree was built
    // from. A branch without leaves still gives an entry, such as "Production/Application:", which
    // tells an empty branch from an absent one.
    QStringList lOut;
    for (const tyMWTreeRoot &r : pTree)
        for (const tyMWTreeBranch &b : r.Branches) {
            QStringList lLeaves;
            for (int i : b.Leaves)
                lLeaves << pNodes.at(i).uuid;
            lOut << r.Environment + QLatin1Char('/') + b.Type + QLatin1Char(':') + lLeaves.join(QLatin1Char(','));
        }
    return lOut;
}

QList<int> Ids(const QVector<const tyPickerCheck *> &pChecks)
{
    QList<int> lOut;
    for (const tyPickerCheck *c : pChecks)
        lOut << c->CheckID;
    return lOut;
}
} // namespace

class TestMaintenanceData : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Declared after FDir and therefore destroyed before it, so the store object is gone when the
    // temporary directory with its file is removed.
    TTessaroITSM FDm;

private slots:
    void initTestCase()
    {
        // The MW_ calls below get no store argument, so the global has to be set before the first
        // of them and stay set until the last.
        TessaroITSM = &FDm;
        LoadMaintenanceStore(FDm, FDir.filePath(QStringLiteral("store.sqlite")));
    }
    void cleanupTestCase() { TessaroITSM = nullptr; }

    void catalogueAndTrees()
    {
        // Both trees are built from this one list, because their leaves are indexes into it. A
        // node of the list can be missing from a tree: with true, SAP-8 and SAP-11 have no branch
        // under Production. With false and the filter TEN, SRV-10 is the one server left of four,
        // and the emptied branch stays as "Test/Server:".
        const tyMWNodes lNodes = MW_NodeCatalogue(Bcl());
        // Environments in configured order, types sorted, servers with checks by name, SAP systems by description.
        QCOMPARE(Uuids(lNodes), QStringList({QStringLiteral("SAP-8"), QStringLiteral("SAP-11"), QStringLiteral("SRV-1"),
                                             QStringLiteral("SRV-10"), QStringLiteral("SAP-7"),
                                             QStringLiteral("SRV-40"), QStringLiteral("SRV-9")}));
        QCOMPARE(lNodes.at(6).cleanName, QStringLiteral("srv9"));
        // The node picker: each environment only the types of its own checks.
        QCOMPARE(
            Branches(MW_NodeTree(Bcl(), lNodes, true, QString()), lNodes),
            QStringList({QStringLiteral("Production/Application:"), QStringLiteral("Production/Server:SRV-1,SRV-10"),
                         QStringLiteral("Test/SAP solution:SAP-7"), QStringLiteral("Test/Server:SRV-40,SRV-9")}));
        // The wizard: every type of the organisation under every environment; the filter spares SAP systems.
        QCOMPARE(Branches(MW_NodeTree(Bcl(), lNodes, false, QStringLiteral("TEN")), lNodes),
                 QStringList({QStringLiteral("Production/Application:"),
                              QStringLiteral("Production/SAP solution:SAP-8,SAP-11"),
                              QStringLiteral("Production/Server:SRV-10"), QStringLiteral("Test/Application:"),
                              QStringLiteral("Test/SAP solution:SAP-7"), QStringLiteral("Test/Server:")}));
        // An organisation the service did not give: nothing.
        tyOrganization lNone;
        lNone.id = -1;
        QVERIFY(MW_NodeCatalogue(lNone).isEmpty());
    }

    // Qt Test runs likeContains once per row, pairing the two by the _data suffix; the column
    // names must match those in QFETCH and QTEST.
    void likeContains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("case of ASCII letters") << "Web server one"
                                               << "SERVER O" << true;
        QTest::newRow("underscore is one character") << "abc"
                                                     << "a_c" << true;
        QTest::newRow("percent is any run") << "a long chain"
                                            << "a%chain" << true;
        QTest::newRow("not there") << "abc"
                                   << "abd" << false;
        // Like SQLite's LIKE by default, the match folds the case of ASCII letters alone. L, m, a
        // and n would match here, so the row fails on é against É.
        QTest::newRow("accented letters keep their case") << "Léman"
                                                          << "LÉMAN" << false;
        // In a regular expression built from the typed text without escaping, the dot would match
        // the b.
        QTest::newRow("dot is no wildcard") << "abc"
                                            << "a.c" << false;
    }
    void likeContains()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QTEST(MW_LikeContains(text, typed), "found");
    }

    void sapSearch_data()
    {
        // Adding system 8 to system 7 brings in servers 1, 10 and 9, and checks 32 and 33 drop out
        // because they belong to servers that are now among the systems' own. Order counts in the
        // comparison: as text, "40" sorts before "9".
        QTest::addColumn<QStringList>("systems");
        QTest::addColumn<QList<int>>("nodes");
        QTest::addColumn<QList<int>>("checks");
        // ERT's central service and instance run on APP40; checks pointing at ERT and APP40 from other nodes.
        QTest::newRow("one system") << QStringList{QStringLiteral("7")} << QList<int>{40} << QList<int>{32, 33};
        // Server ids in text order; checks of the systems' own servers are left out.
        QTest::newRow("two systems, text order")
            << QStringList{QStringLiteral("7"), QStringLiteral("8")} << QList<int>{1, 10, 40, 9} << QList<int>{36};
        QTest::newRow("no servers") << QStringList{QStringLiteral("11")} << QList<int>{} << QList<int>{};
    }
    void sapSearch()
    {
        QFETCH(QStringList, systems);
        const tyMWSearch lFound = MW_SearchForSap(systems);
        QTEST(QList<int>(lFound.Nodes.cbegin(), lFound.Nodes.cend()), "nodes");
        QTEST(QList<int>(lFound.ChecksId.cbegin(), lFound.ChecksId.cend()), "checks");
    }

    void serverSearch_data()
    {
        // The order of the node ids tells how they were found. With SRV-9 ticked, 9 comes first
        // and 40 is appended through its database host. With both ticked, 40 comes before 9, which
        // is the order of the catalogue and not that of the ticks.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QList<int>>("nodes");
        QTest::addColumn<QList<int>>("checks");
        QTest::addColumn<QStringList>("selectedAfter");
        // SRV9 hosts ERT's database: APP40 joins, with the checks pointing at APP40 and at ERT.
        QTest::newRow("database host") << QStringList{QStringLiteral("SRV-9")} << QList<int>{9, 40}
                                       << QList<int>{33, 32}
                                       << QStringList{QStringLiteral("SRV-40"), QStringLiteral("SRV-9")};
        // Checks of any organisation; repeats dropped.
        QTest::newRow("plain server") << QStringList{QStringLiteral("SRV-1")} << QList<int>{1} << QList<int>{20, 36}
                                      << QStringList{QStringLiteral("SRV-1")};
        // Ticked APP40 is not added again through its database host (so ERT is not searched).
        QTest::newRow("host and instance ticked")
            << QStringList{QStringLiteral("SRV-9"), QStringLiteral("SRV-40")} << QList<int>{40, 9} << QList<int>{33}
            << QStringList{QStringLiteral("SRV-40"), QStringLiteral("SRV-9")};
        // A ticked SAP system adds nothing.
        QTest::newRow("SAP system only") << QStringList{QStringLiteral("SAP-7")} << QList<int>{} << QList<int>{}
                                         << QStringList{QStringLiteral("SAP-7")};
    }
    void serverSearch()
    {
        QFETCH(QStringList, ticked);
        QSet<QString> lSelected(ticked.cbegin(), ticked.cend());
        const tyMWSearch lFound = MW_SearchForServers(MW_NodeCatalogue(Bcl()), lSelected);
        QTEST(QList<int>(lFound.Nodes.cbegin(), lFound.Nodes.cend()), "nodes");
        QTEST(QList<int>(lFound.ChecksId.cbegin(), lFound.ChecksId.cend()), "checks");
        QStringList lAfter(lSelected.cbegin(), lSelected.cend());
        // A QSet has no fixed iteration order, so the uuids are sorted before the comparison; as
        // text, SRV-40 comes before SRV-9.
        lAfter.sort();
        QTEST(lAfter, "selectedAfter");
    }

    void emptyTargetFindsNothing()
    {
        // The calls share one list, so a single emptiness test covers the empty and the blank
        // target. The last call finds check 32 with a lower-case "ert", which shows that the store
        // does hold a match and that case does not matter.
        tyArrayInteger lIds;
        MW_AddPointingChecks(QString(), {}, lIds);
        MW_AddPointingChecks(QStringLiteral("  "), {}, lIds);
        QVERIFY(lIds.isEmpty());
        MW_AddPointingChecks(QStringLiteral("ert"), {}, lIds);
        QCOMPARE(lIds, tyArrayInteger({32}));
    }

    void checkCatalogue()
    {
        TCheckCatalogue lCat;
        // Load takes one organisation, yet rows of others can be reached: check 36 is absent from
        // Checks() but comes back from Children(100) and Row(36).
        lCat.Load(cBcl);
        QList<int> lOrder;
        for (const tyPickerCheck &c : lCat.Checks())
            lOrder << c.CheckID;
        QCOMPARE(lOrder, QList<int>({100, 20, 31, 32, 33, 34, 35, 41}));
        QCOMPARE(Ids(lCat.TopLevel(false, {})), QList<int>({100, 31, 32, 33, 34, 35, 41}));
        // Children of any organisation, by type then subject.
        QList<int> lKids;
        for (int i : lCat.Children(100))
            lKids << lCat.RowAt(i).CheckID;
        QCOMPARE(lKids, QList<int>({36, 20}));
        tyCheckCondition lSearch;
        lSearch.Active = lSearch.HasSubject = true;
        lSearch.Subject = QStringLiteral("->");
        // With the first argument true the result is flat: check 20 matches "->" and is listed
        // although it is a child of 100.
        QCOMPARE(Ids(lCat.TopLevel(true, lSearch)), QList<int>({20, 32, 33, 34}));
        tyCheckCondition lNode;
        lNode.Active = true;
        lNode.Environment = QStringLiteral("Test");
        lNode.NodeType = QStringLiteral("Server");
        // Both conditions must hold: environment Test alone gives 31, 34 and 35, as checkTree
        // shows, and the type Server removes 35.
        QCOMPARE(Ids(lCat.TopLevel(false, lNode)), QList<int>({31, 34}));
        lNode.HasNode = true;
        lNode.Node = QStringLiteral("SRV1");
        QCOMPARE(Ids(lCat.TopLevel(false, lNode)), QList<int>());
        QVERIFY(lCat.Row(36));
        QVERIFY(!lCat.Row(999));
        // Subjects shown literally.
        QCOMPARE(lCat.Row(35)->Subject, QStringLiteral("&lt;ERT&gt; availability"));
        // The subject is already escaped in the row. Escaping it again would turn its ampersands
        // into &amp; and the text looked for would no longer be found.
        QVERIFY(MW_CheckText(0, *lCat.Row(35)).contains(QStringLiteral("&lt;ERT&gt;")));
    }

    // The tree the picker's view shows: each node's children through the flat
    // arrays, as "id:depth" in display order.
    void checkTree_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole tree") << false << QString() << QString()
                                    << QStringLiteral("100:0 36:1 20:1 31:0 32:0 33:0 34:0 35:0 41:0");
        QTest::newRow("subject search, flat")
            << true << QString() << QStringLiteral("->") << QStringLiteral("20:0 32:0 33:0 34:0");
        QTest::newRow("one environment")
            << false << QStringLiteral("Test") << QString() << QStringLiteral("31:0 34:0 35:0");
    }

    void checkTree()
    {
        QFETCH(bool, search);
        QFETCH(QString, environment);
        QFETCH(QString, subject);
        QFETCH(QString, shown);
        TCheckCatalogue lCat;
        lCat.Load(cBcl);
        tyCheckCondition lCondition;
        lCondition.Active = !environment.isEmpty() || !subject.isEmpty();
        if (!environment.isEmpty())
            lCondition.Environment = environment;
        lCondition.HasSubject = !subject.isEmpty();
        lCondition.Subject = subject;
        TCheckTree lTree;
        lTree.Build(lCat, search, lCondition);
        QStringList lShown;
        // A std::function, because a lambda stored with auto cannot call itself by name. A failing
        // QCOMPARE inside returns from the current call alone; the callers walk on, but the test
        // still counts as failed.
        std::function<void(int, int)> walk = [&](int pNode, int pDepth) {
            for (int i = 0; i < lTree.ChildCount(pNode); ++i) {
                const int lChild = lTree.Child(pNode, i);
                // Checks the way back: Parent and Place must undo Child(pNode, i), with -1 as the
                // parent of a top-level check.
                QCOMPARE(lTree.Parent(lChild), pNode);
                QCOMPARE(lTree.Place(lChild), i);
                lShown << QStringLiteral("%1:%2").arg(lTree.Check(lChild).CheckID).arg(pDepth);
                walk(lChild, pDepth + 1);
            }
        };
        walk(-1, 0);
        QCOMPARE(lShown.join(QLatin1Char(' ')), shown);
        // Equal counts show that the tree holds no node the walk cannot reach; for the whole tree
        // both are 9.
        QCOMPARE(lTree.Count(), int(lShown.size()));
    }

    void grids()
    {
        // One sheet serves all three fills, so each has to replace what the one before left.
        // displayText takes the column first, then the row.
        TGridSheet lGrid;
        tyChecksMW lChecks;
        // 999 is not in the store, yet it keeps its row: the header and two checks make three
        // rows, and the missing one shows id 0.
        FDm.Db_GetChecks({31, 999}, lChecks);
        MW_FillChecksGrid(&lGrid, lChecks);
        QCOMPARE(lGrid.rowCount(), 3);
        QCOMPARE(lGrid.fixedRows(), 1);
        QCOMPARE(lGrid.displayText(0, 1), QStringLiteral("31"));
        QCOMPARE(lGrid.displayText(1, 1), QStringLiteral("SRV9  (Test)\nDatabase <host>"));
        QCOMPARE(lGrid.displayText(0, 2), QStringLiteral("0")); // not stored
        MW_FillNodesGrid(&lGrid, {9, 999});
        QCOMPARE(lGrid.colCount(), 2);
        QCOMPARE(lGrid.displayText(0, 1), QStringLiteral("9"));
        QCOMPARE(lGrid.displayText(0, 2), QStringLiteral("-1"));
        tyMWNodes lNodes = MW_NodeCatalogue(Bcl());
        // A node can be chosen by its Selected flag or by its uuid in the list passed; here one of
        // each gives two rows under the header.
        lNodes[0].Selected = true; // SAP-8
        MW_FillSelectedNodesGrid(&lGrid, lNodes, {QStringLiteral("SRV-9")});
        QCOMPARE(lGrid.rowCount(), 3);
        QCOMPARE(lGrid.displayText(1, 1), QStringLiteral("CRM prod"));
        QCOMPARE(lGrid.displayText(1, 2), QStringLiteral("SRV9  Database <host>\nAIX / In test"));
        QCOMPARE(MW_SelectionTag(QStringLiteral("SRV-9")), 9);
        // The sign carries the kind: SRV ids give positive tags, SAP ids negative ones, and 0
        // means the uuid has no readable number. MW_SelectionUuid turns a tag back into its uuid.
        QCOMPARE(MW_SelectionTag(QStringLiteral("SAP-7")), -7);
        QCOMPARE(MW_SelectionTag(QStringLiteral("SRV-x")), 0);
        QCOMPARE(MW_SelectionUuid(-7), QStringLiteral("SAP-7"));
    }
};

// Creates a QCoreApplication without a GUI, so tests of this class must not create widgets. The
// .moc include is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestMaintenanceData)
#include "tst_maintenance_data.moc"
