// The API download dialog against the demo data, every organisation and every
// kind ticked, as a newcomer runs it from the demo: no call fails, and the store
// holds what the service holds.
#include "DemoKit.h"
#include "StoreRows.h"
#include "loading/uImportAPI.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Presses the download dialog's buttons as a user would, then compares row counts in the store
// with the items in the demo's data files. The data passes from the fake service through the
// dialog into a store in a temporary directory. The expected equipment, SAP and database counts
// cover only organisations with the infrastructure module, while tickets and maintenance windows
// are expected from all of them.
class TestDemoImport : public QObject
{
    Q_OBJECT

private slots:
    void downloadsEverything()
    {
        TDemoService lDemo;
        TTessaroITSM &dm = lDemo.dm();
        QTemporaryDir lDir;
        dm.Db_Open(lDir.filePath(u"demo.sqlite"_s));
        // The dialog takes no module argument, so the global is set before it is built; the inner
        // block destroys the dialog before the global is cleared.
        TessaroITSM = &dm;
        {
            TfrmImportAPI lForm;
            lForm.Prepare();
            lForm.findChild<QPushButton *>(u"bbtOrganizations_All"_s)->click();
            lForm.findChild<QPushButton *>(u"bbtApi_All"_s)->click();
            // The log is read straight after this click, so the test relies on the import being
            // finished when click() returns.
            lForm.findChild<QPushButton *>(u"bbtImport"_s)->click();
            QListWidget *lLog = lForm.findChild<QListWidget *>(u"lbxImport"_s);
            QStringList lLines;
            for (int i = 0; i < lLog->count(); ++i)
                lLines << lLog->item(i)->text();
            // An import that did nothing would log no failure either, so a minimum of lines is
            // required first.
            QVERIFY(lLines.size() > 10);
            QVERIFY2(lLines.filter(u"failed"_s).isEmpty(), qPrintable(lLines.filter(u"failed"_s).join(u'\n')));
        }
        TessaroITSM = nullptr;

        // Equipment comes for the organisations with the infrastructure module, tickets for all.
        QList<int> lMonitored;
        // An organisation without the flag in the file counts as not having the module.
        for (const auto &o : TDemoService::file(u"organizations.json"_s))
            if (o.value("monitoringAndInfrastructureModuleEnabled", false))
                lMonitored << o.at("id").get<int>();
        // Adds up a file's items over the monitored organisations: 3 servers in a monitored one
        // and 5 in another give 3.
        const auto inMonitored = [&](const QString &pFile) {
            int n = 0;
            for (int lOrg : lMonitored)
                n += int(TDemoService::ids(pFile, lOrg).size());
            return n;
        };
        const auto count = [&](const QString &pSql) { return Rows(dm, pSql).value(0).value(0).toInt(); };
        QCOMPARE(count(u"SELECT COUNT(*) FROM Organizations"_s), int(TDemoService::organizationIds().size()));
        // Equipment holds several kinds in one table, so the uuid prefix picks out the servers.
        QCOMPARE(count(u"SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SRV-%'"_s), inMonitored(u"servers.json"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM Equipment WHERE uuid LIKE 'SPC-%'"_s),
                 inMonitored(u"specific-nodes.json"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM SAP_Systems"_s), inMonitored(u"sap-systems.json"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM DB_Instances"_s), inMonitored(u"databases.json"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM Tickets"_s), int(TDemoService::ids(u"tickets.json"_s).size()));
        QCOMPARE(count(u"SELECT COUNT(*) FROM ExceptionalMaintenanceWindow"_s),
                 int(TDemoService::ids(u"maintenance-windows.json"_s).size()));
        // End users and objects are only required to be present; their numbers are not compared
        // with a file.
        QVERIFY(count(u"SELECT COUNT(*) FROM EndUsers"_s) > 0);
        QVERIFY(count(u"SELECT COUNT(*) FROM Objects"_s) > 0);
    }
};

QTEST_MAIN(TestDemoImport)
#include "tst_demo_import.moc"
