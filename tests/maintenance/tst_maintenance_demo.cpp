// The maintenance-window tab on the demo program, as the README tells a
// newcomer to use it: Refresh > Everything fills the tab; Add runs the wizard
// and the new window is listed.
#include "AppTestTools.h"
#include "ServiceTestKit.h"

#include "app/TCheckListEdit.h"
#include "app/TGridView.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "maintenance/uChooseNodes.h"
#include "maintenance/uMain_MaintenanceWindows.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The environment list tools/run.sh gives the demo instance.
tyEnvironments DemoEnvironments()
{
    const IniFile lIni(QStringLiteral(ZDK_DEMO_DATA "/environments.ini"));
    tyEnvironments lList;
    const int n = lIni.readInteger(QStringLiteral("Environments"), QStringLiteral("Nb"), 0);
    for (int i = 0; i < n; ++i) {
        // Keys carry a two-digit index, so entry 3 is read from EnvNam03 and EnvCol03. A missing
        // Nb reads as 0 and gives an empty list.
        const QString lIndex = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        lList.append({lIni.readString(QStringLiteral("Environments"), QStringLiteral("EnvNam") + lIndex),
                      lIni.readInteger(QStringLiteral("Environments"), QStringLiteral("EnvCol") + lIndex, 0)});
    }
    return lList;
}

// Every environment name the demo's node files use.
QSet<QString> DataEnvironments()
{
    QSet<QString> lNames;
    for (const char *lFile : {"servers.json", "storages.json", "networks.json", "specific-nodes.json", "hcis.json",
                              "databases.json", "sap-systems.json"}) {
        QFile f(QStringLiteral(ZDK_DEMO_DATA "/") + QLatin1String(lFile));
        // A file that cannot be opened is passed over in silence, like an item without an
        // environment name, so the result can be incomplete or empty.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QJsonValue &lItem : QJsonDocument::fromJson(f.readAll()).array()) {
            const QString lName = lItem[QLatin1String("environment")][QLatin1String("name")].toString();
            if (!lName.isEmpty())
                lNames.insert(lName);
        }
    }
    return lNames;
}
} // namespace

// Qt Test runs the slots in the order of their declaration, and they share one store, service and
// window. refreshEverythingFillsTheTab has to come first, since the picker and the wizard list the
// nodes it stored.
class TestMaintenanceDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QProcess FProcess;
    int FPort = 0;
    std::unique_ptr<TTestModule> FDm;
    std::unique_ptr<TfrmMain> FMain;
    TMaintenanceWindowsTab *FTab = nullptr;

    qint64 Count(const char *pTable) const
    {
        // The table name goes into the SQL text because an identifier cannot be bound as a
        // parameter. Without a result row the count is -1, which fails the tests for more than 0.
        auto lQuery = FDm->DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(pTable)));
        lQuery->Open();
        return lQuery->Next() ? lQuery->Value(0).toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        static QtMessageHandler sPrevious =
            qInstallMessageHandler([](QtMsgType pType, const QMessageLogContext &pContext, const QString &pText) {
                if (!pText.contains(QLatin1String("does not support")))
                    sPrevious(pType, pContext, pText);
            });
        FProcess.setProgram(QStringLiteral(ZDK_DEMO_SERVICE));
        // Port 0 leaves the choice of a free port to the system; the number is read from the
        // service's first output line below.
        FProcess.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state-dir"),
                               FDir.filePath(QStringLiteral("state"))});
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start();
        QVERIFY(FProcess.waitForStarted());
        QByteArray lLine;
        // The line can arrive in pieces, so reading goes on until the newline. Ten seconds without
        // output, or the end of the process, also ends the loop, and the check below then prints
        // what came.
        while (!lLine.contains('\n') && FProcess.waitForReadyRead(10000))
            lLine += FProcess.readAllStandardOutput();
        QVERIFY2(lLine.startsWith("listening on 127.0.0.1:"), lLine.constData());
        // The prefix just checked is 23 characters long; the rest is the port and the line end,
        // which trimmed() removes.
        FPort = lLine.mid(23).trimmed().toInt();
        // OpenSSL takes its default CA file from this variable, so it is pointed at the one in the
        // service's state directory before the token is requested.
        qputenv("SSL_CERT_FILE", QFile::encodeName(FDir.filePath(QStringLiteral("state/ca.pem"))));

        FDm = std::make_unique<TTestModule>();
        FDm->UseFake(FPort);
        FDm->FInstance.ClientID = QStringLiteral("demo-admin");
        FDm->FInstance.ClientSecret = QStringLiteral("demo-admin-secret");
        FDm->FTessaroItsmToken = FDm->GetToken();
        QVERIFY(FDm->FTessaroItsmToken.Success);
        FDm->FFichIni_Instance = FDir.filePath(QStringLiteral("demo01.ini"));
        TessaroITSM = FDm.get();
        FDm->Db_Open(FDir.filePath(QStringLiteral("demo.sqlite")));
        // What switching to the instance reads first: the environments tools/run.sh gives it.
        FDm->Db_UpdateEnvironments(DemoEnvironments());
        // The favourites tools/run.sh gives the demo instance.
        FDm->Favorites_Save({{1, QStringLiteral("Helvetia Logistique SA")},
                             {2, QStringLiteral("Banque Cantonale du Léman")},
                             {4, QStringLiteral("Nordwind Energie GmbH")}});
        // Built once the global is set and the store holds environments and favourites, so the
        // window and its tab start with both in place.
        FMain = std::make_unique<TfrmMain>();
        FTab = InstallMaintenanceWindowsTab(FMain.get());
    }
    void cleanupTestCase()
    {
        // The window goes first, while the global and the module it may use still exist. This also
        // runs after a failed initTestCase, when the pointers may be empty and the process not
        // started.
        FMain.reset();
        TessaroITSM = nullptr;
        FDm.reset();
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }

    void refreshEverythingFillsTheTab()
    {
        FTab->mnuMWClick(3);
        auto *lOrgs = FMain->findChild<TCheckListEdit *>(QStringLiteral("cleOrganization"));
        QCOMPARE(lOrgs->itemCount(), 3);
        QVERIFY(Count("Equipment") > 0);
        QVERIFY(Count("SAP_Systems") > 0);
        QVERIFY(Count("Checks_API") > 0);
        // Windows in progress in every organisation.
        auto *lGrid = FMain->findChild<TGridView *>(QStringLiteral("asgMain"));
        // Row 0 is the header, so more than 3 rows means at least three windows. The set below
        // drops repeats and shows that column 1 holds three different names, one per favourite.
        QVERIFY(lGrid->Sheet()->rowCount() > 3);
        QSet<QString> lListed;
        for (int r = 1; r < lGrid->Sheet()->rowCount(); ++r)
            lListed.insert(lGrid->Sheet()->displayText(1, r));
        QCOMPARE(lListed.size(), 3);
    }

    // The demo's environment list names every environment of its data, so the pickers, which
    // list a node only under a known environment, hide none of the demo's nodes.
    void environmentsCoverTheData()
    {
        QSet<QString> lListed;
        for (const tyEnvironment &e : DemoEnvironments())
            lListed.insert(e.Name);
        const QSet<QString> lUsed = DataEnvironments();
        // An empty set would pass the loop below without testing anything; these two names rule
        // that out.
        QVERIFY(lUsed.contains(QStringLiteral("Qualité")));
        QVERIFY(lUsed.contains(QStringLiteral("Développement")));
        for (const QString &lName : lUsed)
            QVERIFY2(lListed.contains(lName), qPrintable(lName));
        // The node picker shows them (after the refresh of the first test).
        QSet<QString> lRoots;
        for (const char *lOrg : {"Helvetia Logistique SA", "Banque Cantonale du Léman"}) {
            // Set up before ChooseNodes, which does not return until its dialog is closed. The
            // handler rejects the dialog even when the tree is not found, so that the call can
            // return.
            WhenModal([&lRoots](QWidget *pDialog) {
                auto *lTree = Child<QTreeWidget>(pDialog, "actvEnvironmentsAndNodes");
                for (int i = 0; lTree && i < lTree->topLevelItemCount(); ++i)
                    lRoots.insert(MW_Markup(lTree->topLevelItem(i), 0));
                qobject_cast<QDialog *>(pDialog)->reject();
            });
            tyArrayInteger lIds;
            ChooseNodes(QString::fromUtf8(lOrg), lIds);
        }
        for (const QString lName : {QStringLiteral("Qualité"), QStringLiteral("Développement")}) {
            bool lShown = false;
            for (const QString &lRoot : lRoots)
                lShown = lShown || lRoot.contains(lName);
            QVERIFY2(lShown, qPrintable(lName));
        }
    }

    void addRunsTheWizardAndTheWindowIsListed()
    {
        const int lBefore = int(FTab->MaintenanceWindows().size());
        WhenModal([](QWidget *pWizard) {
            // A failing QVERIFY returns from this lambda early and would leave the wizard open
            // with bbtAddClick waiting. The guard then rejects it; once OK has closed the wizard,
            // the guard does nothing.
            const auto lDone = qScopeGuard([pWizard] {
                if (auto *d = qobject_cast<QDialog *>(pWizard); d && d->isVisible())
                    d->reject();
            });
            auto *lOrg = Child<QComboBox>(pWizard, "cbOrganization");
            // Nordwind lacks the ticketing module: not offered.
            QCOMPARE(lOrg->count(), 2);
            lOrg->setCurrentIndex(lOrg->findText(QStringLiteral("Banque Cantonale du Léman")));
            // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
            // user, so the test emits it for the wizard to react.
            emit lOrg->activated(lOrg->currentIndex());
            Child<QRadioButton>(pWizard, "rbWhatServers")->click();
            Child<QPushButton>(pWizard, "bbtNext")->click();
            auto *lTree = Child<QTreeWidget>(pWizard, "actvEnvironmentsAndNodes");
            const QList<QTreeWidgetItem *> lLeaves =
                lTree->findItems(QStringLiteral("SRV-"), Qt::MatchStartsWith | Qt::MatchRecursive, 1);
            QVERIFY(!lLeaves.isEmpty());
            lLeaves.first()->setCheckState(0, Qt::Checked);
            Child<QPushButton>(pWizard, "bbtNext")->click();
            // click() on a disabled button does nothing, so the state is tested first and a
            // refused step fails here instead of on a later page.
            QVERIFY(Child<QPushButton>(pWizard, "bbtNext")->isEnabled());
            Child<QPushButton>(pWizard, "bbtNext")->click();
            Child<QLineEdit>(pWizard, "ledtDescription")->setText(QStringLiteral("Disk change on the demo"));
            QVERIFY(Child<QPushButton>(pWizard, "bbtOk")->isEnabled());
            Child<QPushButton>(pWizard, "bbtOk")->click();
        });
        // Answers are queued before the call that shows the messages. Each message stands for one
        // window created, so two messages mean that the list must have grown by two.
        for (int i = 0; i < 2; ++i)
            MessageDlgSetNextAnswer(QMessageBox::Ok);
        FTab->bbtAddClick();
        const QStringList lTexts = MessageDlgTakeTexts();
        QVERIFY(!lTexts.isEmpty());
        for (const QString &lText : lTexts)
            QVERIFY2(lText.endsWith(QLatin1String("successfully created")), qPrintable(lText));
        QCOMPARE(int(FTab->MaintenanceWindows().size()), lBefore + int(lTexts.size()));
        bool lFound = false;
        for (const tyExceptionalMaintenanceWindow &w : FTab->MaintenanceWindows())
            lFound = lFound || w.description == QLatin1String("Disk change on the demo");
        QVERIFY(lFound);
    }
};

// Unlike QTEST_GUILESS_MAIN, this creates an application with GUI support, which the main window
// and the dialogs need.
QTEST_MAIN(TestMaintenanceDemo)
#include "tst_maintenance_demo.moc"
