// The download dialog and the wizard on the demo data, as a newcomer runs them:
// every kind of every organisation fetched and stored without a failed call.
#include "DemoKit.h"
#include "app/uMessages.h"
#include "loading/uImportAPI.h"
#include "loading/uWizGetMoreInfos.h"
#include "tests/app/AppTestTools.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestLoadApiDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDemoService> FDemo;
    QTemporaryDir FDir;

    // Gives -1 when the query returns no row, which keeps that case apart from an empty table's 0.
    // The name goes into the SQL as it is, so pass literal table names only.
    qint64 Rows(const QString &pTable)
    {
        auto q = FDemo->dm().DB_CreateQuery();
        q->SetSQL(u"SELECT COUNT(*) AS N FROM "_s + pTable);
        q->Open();
        const qint64 n = q->Next() ? q->Value("N").toLongLong() : -1;
        q->Close();
        return n;
    }

private slots:
    void init()
    {
        FDemo = std::make_unique<TDemoService>();
        FDemo->dm().FFichIni_Instance = FDir.filePath(u"instance.ini"_s);
        FDemo->dm().Db_Open(FDir.filePath(u"demo.db"_s));
        TessaroITSM = &FDemo->dm();
    }
    void cleanup()
    {
        // The global points into FDemo without owning it, so it is cleared before the service
        // goes.
        TessaroITSM = nullptr;
        FDemo.reset();
    }

    void downloadEverything()
    {
        TfrmImportAPI lForm;
        lForm.Prepare();
        Child<QPushButton>(&lForm, "bbtOrganizations_All")->click();
        Child<QPushButton>(&lForm, "bbtApi_All")->click();
        // click() runs the connected slots before it returns, so the log is read at once; an
        // import that continued in the background would need a wait here.
        Child<QPushButton>(&lForm, "bbtImport")->click();
        QListWidget *lLog = Child<QListWidget>(&lForm, "lbxImport");
        QStringList lLines;
        for (int i = 0; i < lLog->count(); ++i)
            lLines << lLog->item(i)->text();
        QVERIFY2(lLines.filter(u"The call failed"_s).isEmpty(), qPrintable(lLines.filter(u"failed"_s).join(u'\n')));
        // The END mark is the last line but one: index 8 of 10 lines.
        QVERIFY(lLines.at(lLines.size() - 2).endsWith(u"   END"_s));
        QCOMPARE(Rows(u"Organizations"_s), qint64(TDemoService::organizationIds().size()));
        QCOMPARE(Rows(u"Operators"_s), qint64(TDemoService::file(u"operators.json"_s).size()));
        QVERIFY(Rows(u"Equipment"_s) > 0);
        QVERIFY(Rows(u"DB_Instances"_s) > 0);
        QVERIFY(Rows(u"SAP_Systems"_s) > 0);
        QVERIFY(Rows(u"Tickets"_s) > 0);
        QVERIFY(Rows(u"ConfigurationParameter"_s) > 0);
    }

    // The wizard on the demo: the collector's HANA databases and SAP system, with their vault account.
    void wizardOffersCollectorHosts()
    {
        tyTessaroItsmInstance lInst = FDemo->dm().Instance();
        // Must equal the name passed to the wizard below, or no instance is selected and no
        // organisation offered.
        lInst.DisplayName = u"Demo"_s;
        FDemo->dm().Db_UpdateEnvironments(TTessaroITSM::GetDefaultEnvironments());
        TfrmWizGetMoreInfos lWiz({lInst}, u"Demo"_s, FDir.path(), "demo passphrase");
        lWiz.Start();
        const QString lOrg =
            QString::fromStdString(TDemoService::file(u"organizations.json"_s).at(0).at("name").get<std::string>());
        auto *lOrgs = Child<QComboBox>(&lWiz, "cbOrganization");
        lOrgs->setCurrentIndex(lOrgs->findText(lOrg));
        auto *lDb = Child<QListWidget>(&lWiz, "clbDatabase");
        auto *lSap = Child<QListWidget>(&lWiz, "clbSap");
        QVERIFY(!lDb->findItems(u"HANA HDB clt-hana-01"_s, Qt::MatchEndsWith).isEmpty());
        QVERIFY(!lSap->findItems(u"SAP JVP Collector demo"_s, Qt::MatchEndsWith).isEmpty());
        // Ticking comes before the lookups below, which need the account boxes, named by account
        // kind and uuid.
        lDb->findItems(u"HANA HDB clt-hana-01"_s, Qt::MatchEndsWith).first()->setCheckState(Qt::Checked);
        lSap->findItems(u"SAP JVP Collector demo"_s, Qt::MatchEndsWith).first()->setCheckState(Qt::Checked);
        auto *lAccount = lWiz.findChild<QComboBox *>(u"SIDADM_DTB-7901"_s);
        QVERIFY(lAccount);
        // Above 0, because index 0 is the empty entry and -1 means not found.
        QVERIFY(lAccount->findText(u"demoadm"_s) > 0);
        QVERIFY(lWiz.findChild<QComboBox *>(u"ABAP_SAP-8901"_s)->findText(u"demoadm"_s) > 0);
        QVERIFY(lWiz.findChild<QComboBox *>(u"JAVA_SAP-8901"_s)->findText(u"demoadm"_s) > 0);
    }
};

QTEST_MAIN(TestLoadApiDemo)
#include "tst_loadapi_demo.moc"
