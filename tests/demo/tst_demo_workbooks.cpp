// The demo's sample workbooks as a newcomer gets them: the program writes them
// into the Documents folder and registers their layouts, and the import fills
// the store from each of them.
#include "StoreRows.h"
#include "core/dTessaroITSM.h"
#include "platform/KnownFolders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using tyCounts = QList<std::pair<QString, int>>;
Q_DECLARE_METATYPE(tyCounts)

class TestDemoWorkbooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QProcess lRun;
        lRun.start(QStringLiteral(ZDK_SAMPLE_WORKBOOKS), {});
        QVERIFY(lRun.waitForFinished(120000));
        QVERIFY2(lRun.exitStatus() == QProcess::NormalExit && lRun.exitCode() == 0,
                 lRun.readAllStandardError().constData());
        // Run twice, the layouts file gains nothing the second time.
        QFile lLayouts(TTessaroITSM::Xls_LayoutsFile());
        QVERIFY(lLayouts.open(QIODevice::ReadOnly));
        const QByteArray lOnce = lLayouts.readAll();
        lLayouts.close();
        lRun.start(QStringLiteral(ZDK_SAMPLE_WORKBOOKS), {});
        QVERIFY(lRun.waitForFinished(120000) && lRun.exitCode() == 0);
        QVERIFY(lLayouts.open(QIODevice::ReadOnly));
        QCOMPARE(lLayouts.readAll(), lOnce);
    }

    void importFillsTheStore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<tyCounts>("counts");
        // Twelve roots with five children of four children each.
        QTest::newRow("checks") << u"checks_demo.xlsx"_s << QStringList()
                                << tyCounts{{u"SELECT COUNT(*) FROM Checks"_s, 312},
                                            {u"SELECT COUNT(*) FROM Checks WHERE parentId IS NULL"_s, 12},
                                            {u"SELECT COUNT(*) FROM Checks c JOIN Checks p ON c.parentId = p.checkId "
                                             "WHERE p.parentId IS NOT NULL"_s,
                                             240},
                                            {u"SELECT COUNT(*) FROM Checks_API"_s, 0}};
        // Details find their server by organisation, environment and name.
        QTest::newRow("servers") << u"infrastructure_nodes_server_demo.xlsx"_s << QStringList()
                                 << tyCounts{{u"SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SRV-%'"_s, 12},
                                             {u"SELECT COUNT(*) FROM Equipment_LogicalDisks d JOIN Equipment e "
                                              "ON e.uuid = d.uuid"_s,
                                              24},
                                             {u"SELECT COUNT(*) FROM Equipment_Configuration c JOIN Equipment e "
                                              "ON e.uuid = c.uuid"_s,
                                              12}};
        // The settings sheet and the work-process table stay unread without a warning.
        QTest::newRow("collector result")
            << u"GetMoreInfos_Demo_Result.xlsx"_s << QStringList{}
            << tyCounts{{u"SELECT COUNT(*) FROM GetInstanceProperties"_s, 2},
                        {u"SELECT COUNT(*) FROM GetSystemInstanceList WHERE uuid = 'SAP-1'"_s, 2}};
    }
    void importFillsTheStore()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, unknown);
        QFETCH(tyCounts, counts);
        QTemporaryDir lDir;
        TTessaroITSM lDm;
        lDm.Db_Open(lDir.filePath(u"demo.sqlite"_s));
        QCOMPARE(lDm.Xls_ImportWorkbook(KnownFolders::documentsFolder() + file), unknown);
        for (const auto &[sql, n] : counts)
            QVERIFY2(Rows(lDm, sql).value(0).value(0).toInt() == n,
                     qPrintable(sql + u" -> "_s + Rows(lDm, sql).value(0).value(0).toString()));
    }
};

QTEST_GUILESS_MAIN(TestDemoWorkbooks)
#include "tst_demo_workbooks.moc"
