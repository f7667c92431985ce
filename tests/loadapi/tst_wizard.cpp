// The collector-workbook wizard offscreen against the fake service: instances
// and organisations offered, candidates from the store, skipped cards, the
// account cache and choices, the preview and its saving.
#include "LoadApiTestKit.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/uCollectorWorkbook.h"
#include "loading/uLoadingWindows.h"
#include "loading/uWizGetMoreInfos.h"
#include "platform/Cipher.h"
#include "platform/GridSheet.h"
#include "tests/app/AppTestTools.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPass = "wizard test passphrase";

ojson Server(int pId, const char *pName, const char *pStatus)
{
    return {{"id", pId},
            {"uuid", "SRV-" + std::to_string(pId)},
            {"name", pName},
            {"description", std::string(pName) + " host"},
            {"organization", {{"id", 1}, {"name", "Delta"}}},
            {"environment", {{"id", 1}, {"name", "Production"}}},
            {"status", {{"id", 1}, {"reference", pStatus}}}};
}

ojson Database(int pId, const char *pDriver, int pServer, const char *pDescription)
{
    return {{"id", pId},
            {"uuid", "DTB-" + std::to_string(pId)},
            {"description", pDescription},
            {"dbDriver", pDriver},
            {"organization", {{"id", 1}, {"name", "Delta"}}},
            {"equipment", {{"id", pServer}, {"name", "srv"}, {"type", "SERVER"}}}};
}

ojson Sap(int pId, const char *pStack, const char *pDescription, int pAbap, int pJava)
{
    ojson s = {{"id", pId},
               {"uuid", "SAP-" + std::to_string(pId)},
               {"description", pDescription},
               {"stackType", pStack},
               {"organization", {{"id", 1}, {"name", "Delta"}}},
               {"environment", {{"id", 1}, {"name", "Production"}}}};
    if (pAbap > 0)
        s["abapCentralService"] = {{"id", pAbap}, {"name", "ascs"}, {"type", "SERVER"}};
    if (pJava > 0)
        s["javaCentralService"] = {{"id", pJava}, {"name", "scs"}, {"type", "SERVER"}};
    return s;
}

// Delta's inventory: two HANA databases on live servers, one on a retired
// server, one Oracle; an ABAP, a JAVA, an ABAP without central services and a
// non-SAP-stack system; ADM accounts on both live servers.
void AddWizardRoutes(TFakeService &pSvc)
{
    AddDownloadRoutes(pSvc);
    pSvc.addRoute("POST", "/api/infrastructure/server/list",
                  ByOrganization({{1, ojson::array({Server(11, "hana01", "Live"), Server(12, "hana02", "Live"),
                                                    Server(13, "old01", "Retired")})}}));
    pSvc.addRoute(
        "POST", "/api/infrastructure/db/list",
        ByOrganization({{1, ojson::array({Database(32, "hana", 12, "HDB qa"), Database(31, "hana", 11, "HDB prod"),
                                          Database(33, "hana", 13, "HDB old"), Database(34, "oracle", 11, "ORA")})}}));
    pSvc.addRoute(
        "POST", "/api/infrastructure/sap/list",
        ByOrganization({{1, ojson::array({Sap(51, "ABAP", "ERP", 11, 0), Sap(52, "JAVA", "Portal", 0, 12),
                                          Sap(53, "ABAP", "Sandbox", 0, 0), Sap(54, "HANA", "Not a stack", 11, 0)})}}));
    pSvc.addRoute("POST", "/api/secured-data/list", [](const tyFakeRequest &r) {
        const ojson b = ojson::parse(r.Body.toStdString(), nullptr, false);
        const int lServer = b.contains("serverId") ? b["serverId"].get<int>() : -1;
        ojson a = ojson::array();
        if (lServer == 11)
            a = ojson::array({{{"id", 71}, {"username", "hdbadm"}}, {{"id", 72}, {"username", "erpadm"}}});
        else if (lServer == 12)
            a = ojson::array({{{"id", 73}, {"username", "j2eadm"}}});
        return TFakeService::jsonValue(TFakeService::pageAnswer(a, r.Body));
    });
}

QStringList Items(const QListWidget *pList)
{
    QStringList l;
    for (int i = 0; i < pList->count(); ++i)
        l << pList->item(i)->text();
    return l;
}

QStringList Items(const QComboBox *pBox)
{
    QStringList l;
    for (int i = 0; i < pBox->count(); ++i)
        l << pBox->itemText(i);
    return l;
}

} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLoadApiModule> FM;
    std::unique_ptr<TfrmWizGetMoreInfos> FWiz;

    // The module's own instance under a display name (choosing it switches nothing).
    tyTessaroItsmInstance Inst(const QString &pName)
    {
        tyTessaroItsmInstance i = FM->Dm.Instance();
        i.DisplayName = pName;
        return i;
    }
    void Open(const tyTessaroItsmInstances &pInstances, const QString &pCurrent)
    {
        FWiz = std::make_unique<TfrmWizGetMoreInfos>(pInstances, pCurrent, FM->Dir.path(), kPass);
        FWiz->Start();
    }
    template <class T> T *W(const char *pName) { return Child<T>(FWiz.get(), pName); }
    void ChooseDelta()
    {
        W<QComboBox>("cbOrganization")->setCurrentIndex(W<QComboBox>("cbOrganization")->findText(u"Delta"_s));
    }
    void Next() { W<QPushButton>("bbtNext")->click(); }
    void Back() { W<QPushButton>("bbtPrev")->click(); }
    void Tick(const char *pList, int pRow) { W<QListWidget>(pList)->item(pRow)->setCheckState(Qt::Checked); }
    TGridSheet *Request() { return FWiz->WorkBook()->sheet(1); }

private slots:
    void initTestCase() { TTestCa::shared(); }
    void init()
    {
        FM = std::make_unique<TLoadApiModule>();
        // An instance switch fills the environments; here the module stays on its instance.
        FM->Dm.Db_UpdateEnvironments(TTessaroITSM::GetDefaultEnvironments());
        AddWizardRoutes(FM->Svc);
    }
    void cleanup()
    {
        FWiz.reset();
        FM.reset();
    }

    // Offered: instances with host, client id and secret; the API user may be missing.
    void instancesOffered()
    {
        tyTessaroItsmInstance lNoSecret = Inst(u"No secret"_s);
        lNoSecret.ClientSecret.clear();
        tyTessaroItsmInstance lNoHost = Inst(u"No host"_s);
        lNoHost.Instance.clear();
        Open({Inst(u"First"_s), lNoSecret, lNoHost, Inst(u"Second"_s)}, u"Second"_s);
        QCOMPARE(Items(W<QComboBox>("cbInstance")), (QStringList{u"First"_s, u"Second"_s}));
        QCOMPARE(W<QComboBox>("cbInstance")->currentText(), u"Second"_s);
        // Organisations with both modules, none chosen; "Next" on card 1 waits for one.
        QCOMPARE(Items(W<QComboBox>("cbOrganization")), (QStringList{u"Delta"_s, u"Charlie"_s}));
        QCOMPARE(W<QComboBox>("cbOrganization")->currentIndex(), -1);
        Next();
        QCOMPARE(FWiz->Card(), 1);
        QVERIFY(!W<QPushButton>("bbtNext")->isEnabled());
        ChooseDelta();
        QVERIFY(W<QPushButton>("bbtNext")->isEnabled());

        // Another instance: no organisation, empty candidate lists, "Next" disabled again.
        W<QComboBox>("cbInstance")->setCurrentIndex(0);
        QCOMPARE(FWiz->FOrganization.id, -1);
        QCOMPARE(W<QListWidget>("clbDatabase")->count(), 0);
        QCOMPARE(W<QListWidget>("clbSap")->count(), 0);
        QVERIFY(!W<QPushButton>("bbtNext")->isEnabled());
    }

    void noInstanceSelected()
    {
        Open({Inst(u"First"_s)}, u"Elsewhere"_s);
        QCOMPARE(W<QComboBox>("cbInstance")->currentIndex(), -1);
        QCOMPARE(W<QComboBox>("cbOrganization")->count(), 0);
        Next();
        QVERIFY(!W<QPushButton>("bbtNext")->isEnabled());
    }

    // HANA on live servers only; SAP stacks ABAP, DUAL, JAVA; store rows of other kinds skipped.
    void candidates()
    {
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        QCOMPARE(Items(W<QListWidget>("clbDatabase")),
                 (QStringList{u"Production  /  hana01  /  HDB prod"_s, u"Production  /  hana02  /  HDB qa"_s}));
        QCOMPARE(Items(W<QListWidget>("clbSap")),
                 (QStringList{u"Production  /  ascs  /  ABAP  /  ERP"_s, u"Production  /  scs  /  JAVA  /  Portal"_s,
                              u"Production  /    /  ABAP  /  Sandbox"_s}));
        QCOMPARE(FM->Rows(u"Equipment"_s), 3);
        // Nothing selected: the request sheet holds its two header rows only.
        QCOMPARE(Request()->rowCount(), 2);
        QCOMPARE(CollectorWorkbook_Check(*FWiz->WorkBook()), tyCollectorCheck::Ok);
    }

    // The account cards are skipped, both ways, when nothing of their kind is selected.
    void navigation_data()
    {
        QTest::addColumn<bool>("database");
        QTest::addColumn<bool>("sap");
        QTest::addColumn<QList<int>>("forward");
        QTest::newRow("nothing selected") << false << false << QList<int>{2, 4, 6};
        QTest::newRow("databases only") << true << false << QList<int>{2, 3, 4, 6};
        QTest::newRow("SAP only") << false << true << QList<int>{2, 4, 5, 6};
        QTest::newRow("both") << true << true << QList<int>{2, 3, 4, 5, 6};
    }
    void navigation()
    {
        QFETCH(bool, database);
        QFETCH(bool, sap);
        QFETCH(QList<int>, forward);
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        if (database)
            Tick("clbDatabase", 0);
        if (sap)
            Tick("clbSap", 0);
        Next();
        QList<int> lCards;
        for (int i = 0; i < forward.size(); ++i) {
            Next();
            lCards << FWiz->Card();
        }
        QCOMPARE(lCards, forward);
        QVERIFY(!W<QPushButton>("bbtNext")->isEnabled());
        QList<int> lBack;
        for (int i = forward.size() - 2; i >= 0; --i) {
            Back();
            lBack << FWiz->Card();
        }
        QList<int> lWantBack(forward.rbegin() + 1, forward.rend());
        QCOMPARE(lBack, lWantBack);
    }

    // One call per server and search; a SAP system without central services asks nothing.
    void accountCache()
    {
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        FM->Svc.clearRequests();
        W<QPushButton>("bbtDbAll")->click();
        W<QPushButton>("bbtSapAll")->click();
        QCOMPARE(FM->Svc.requestsTo("/api/secured-data/list").size(), 2);
        QCOMPARE(FWiz->FNbSelectedDb, 2);
        QCOMPARE(FWiz->FNbSelectedSAP, 3);
        QCOMPARE(FWiz->FSap[2].PwrdList_ABAP.size(), 0);
        // Another tick: answered from the cache.
        W<QListWidget>("clbDatabase")->item(0)->setCheckState(Qt::Unchecked);
        W<QListWidget>("clbDatabase")->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(FM->Svc.requestsTo("/api/secured-data/list").size(), 2);
    }

    // An account chosen, then the empty entry: the cell is empty again.
    void accountChoice()
    {
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        Tick("clbDatabase", 0);
        Tick("clbSap", 0);
        Tick("clbSap", 1);
        auto *lDb = W<QComboBox>("SIDADM_DTB-31");
        QCOMPARE(Items(lDb), (QStringList{QString(), u"hdbadm"_s, u"erpadm"_s}));
        lDb->textActivated(u"erpadm"_s);
        W<QComboBox>("ABAP_SAP-51")->textActivated(u"hdbadm"_s);
        W<QComboBox>("JAVA_SAP-52")->textActivated(u"j2eadm"_s);
        // No list where the stack has no such side.
        QVERIFY(!FWiz->findChild<QComboBox *>(u"JAVA_SAP-51"_s));
        QVERIFY(!FWiz->findChild<QComboBox *>(u"ABAP_SAP-52"_s));
        QCOMPARE(Request()->rowCount(), 5);
        QCOMPARE(Request()->displayText(0, 2), u"DTB-31"_s);
        QCOMPARE(Request()->displayText(4, 2), u"72"_s);
        QCOMPARE(Request()->displayText(0, 3), u"SAP-51"_s);
        QCOMPARE(Request()->displayText(5, 3), u"71"_s);
        QCOMPARE(Request()->displayText(6, 4), u"73"_s);
        W<QComboBox>("SIDADM_DTB-31")->textActivated(QString());
        QCOMPARE(Request()->displayText(4, 2), QString());
        // The settings sheet holds the module's instance, enciphered.
        const tyTessaroItsmInstance lRead = CollectorWorkbook_Instance(*FWiz->WorkBook()->sheet(0), kPass);
        QCOMPARE(lRead.Instance, FM->Dm.Instance().Instance);
        QCOMPARE(lRead.ClientSecret, FM->Dm.Instance().ClientSecret);
    }

    // A failed list call is not an empty organisation: that kind keeps its
    // stored rows; the kinds fetched whole are replaced (Charlie has none).
    void failedDownloadKeeps_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("kept");
        QTest::newRow("servers") << QByteArray("/api/infrastructure/server/list") << u"Equipment"_s << qint64(3);
        QTest::newRow("database servers") << QByteArray("/api/infrastructure/db/list") << u"DB_Instances"_s
                                          << qint64(4);
        QTest::newRow("SAP systems") << QByteArray("/api/infrastructure/sap/list") << u"SAP_Systems"_s << qint64(4);
    }
    void failedDownloadKeeps()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, table);
        QFETCH(qint64, kept);
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        QCOMPARE(FM->Rows(table), kept);
        FM->Svc.addRoute("POST", path, TFakeService::error(500, u"unavailable"_s));
        W<QComboBox>("cbOrganization")->setCurrentIndex(W<QComboBox>("cbOrganization")->findText(u"Charlie"_s));
        QCOMPARE(FM->Rows(table), kept);
        for (const QString &lOther : {u"Equipment"_s, u"DB_Instances"_s, u"SAP_Systems"_s})
            if (lOther != table)
                QCOMPARE(FM->Rows(lOther), qint64(0));
    }

    // The workbook holds enciphered credentials: it is never readable by
    // others, not even for a moment. Its mode is owner-only at the end and
    // no file of the folder had its mode changed on the way (a chmod after
    // the file was created would show as an attribute change).
    void saveOwnerOnly()
    {
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        const QString lFolder = FM->Dir.filePath(u"owner"_s);
        QVERIFY(QDir().mkpath(lFolder));
        const QString lFile = lFolder + u"/out.xlsx"_s;
        const int lWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(lWatch >= 0);
        const auto lClose = qScopeGuard([lWatch] { ::close(lWatch); });
        QVERIFY(inotify_add_watch(lWatch, QFile::encodeName(lFolder).constData(), IN_ATTRIB | IN_MOVED_TO) >= 0);
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::No);
        W<QPushButton>("bbtSave")->click();
        const QFile::Permissions lOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(lFile) & lOthers, QFile::Permissions());
        QStringList lEvents;
        char lBuffer[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
        for (ssize_t n; (n = ::read(lWatch, lBuffer, sizeof lBuffer)) > 0;)
            for (char *p = lBuffer; p < lBuffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                lEvents << ((e->mask & IN_ATTRIB) ? u"mode of "_s : u"named "_s) + QString::fromLocal8Bit(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        QCOMPARE(lEvents, QStringList{u"named out.xlsx"_s});
    }

    // Save writes the preview, typed changes included; a target that cannot be replaced is reported.
    void save()
    {
        Open({Inst(u"First"_s)}, u"First"_s);
        ChooseDelta();
        Tick("clbDatabase", 1);
        Request()->setText(8, 2, u"typed"_s);
        const QString lFile = FM->Dir.filePath(u"out.xlsx"_s);
        SaveDialogTakeProposals();
        SaveDialogSetNextAnswer(lFile);
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::No);
        W<QPushButton>("bbtSave")->click();
        QCOMPARE(SaveDialogTakeProposals(), QStringList{u"GetMoreInfos_Delta.xlsx"_s});
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        const auto lBook = CollectorWorkbook_Load(lFile);
        QCOMPARE(lBook->sheet(1)->displayText(0, 2), u"DTB-32"_s);
        QCOMPARE(lBook->sheet(1)->displayText(8, 2), u"typed"_s);
        QCOMPARE(QFile::permissions(lFile) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // A folder in the way: the box, nothing written.
        const QString lBlocked = FM->Dir.filePath(u"blocked.xlsx"_s);
        QVERIFY(QDir().mkpath(lBlocked));
        SaveDialogSetNextAnswer(lBlocked);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        W<QPushButton>("bbtSave")->click();
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"The \""_s + lBlocked +
                                                    u"\" file is in use and cannot be replaced by the new version"_s});
        QVERIFY(QFileInfo(lBlocked).isDir());
    }

    // The main window's button opens the wizard on the window's instances.
    void mainWindowButton()
    {
        TfrmMain lMain;
        lMain.FConfig.Instances = {Inst(u"Main"_s)};
        lMain.FConfig.ActiveInstance = 0;
        RegisterLoadingWindows(lMain);
        QStringList lOffered;
        WhenModal(
            [&lOffered](QWidget *w) {
                lOffered = Items(Child<QComboBox>(w, "cbInstance"));
                static_cast<QDialog *>(w)->reject();
            },
            "TfrmWizGetMoreInfos");
        Child<QPushButton>(&lMain, "bbtGetMoreInfos")->click();
        QCOMPARE(lOffered, QStringList{u"Main"_s});
        // A passphrase was made for the workbook's secrets.
        QCOMPARE(lMain.PassphraseStatus().State, Cipher::TPassphraseState::Ready);
    }
};

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
