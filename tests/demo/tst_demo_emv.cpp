// The maintenance-window tool on the demo data, as tools/run.sh --emv starts it:
// the first start sets the user's password and reaches the list of her
// organisations' windows; the next start asks for that password.
#include "DemoKit.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uEndUserKey.h"
#include "mwtool/uMain_EMV.h"
#include "mwtool/uVaultTable.h"
#include "platform/Cipher.h"
#include "platform/KnownFolders.h"
#include "tests/app/AppTestTools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray cPass = QByteArrayLiteral("the demo test's cipher passphrase");
const QString cUser = u"claire.dubois@client-demo.example"_s;
const QString cPassword = u"Maint-2026"_s;

// Her organisations (ACTIVE, enabled, ticketing and monitoring) and the windows of others.
const QSet<int> cHers{1, 2};
const int cNordwind = 807, cHomonym = 808;
// Hers: in progress ending in 30 min, ended 2 h and 10 h ago, not begun; in progress at Banque.
const int cEnding = 801, cEnded2h = 802, cEnded10h = 803, cNotBegun = 804, cBanque = 805;

// The ids in the grid's first column (a header row holds none).
QSet<int> GridIds(TfrmMainEMV &pWindow)
{
    QSet<int> lIds;
    const QAbstractItemModel *lModel = Child<QAbstractItemView>(&pWindow, "asgMW")->model();
    for (int r = 0; r < lModel->rowCount(); ++r) {
        bool lNumber = false;
        const int lId = lModel->index(r, 0).data().toString().toInt(&lNumber);
        if (lNumber)
            lIds << lId;
    }
    return lIds;
}

} // namespace

class TestDemoEmv : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDemoService> FDemo;
    QTemporaryDir FDir;
    QString FKey;
    std::unique_ptr<TTessaroITSM> FDm;

    // One start of the program: a fresh data module, the window, the start timer.
    std::unique_ptr<TfrmMainEMV> Start()
    {
        FDm = std::make_unique<TTessaroITSM>();
        TessaroITSM = FDm.get();
        std::unique_ptr<TfrmMainEMV> lWindow = EMV_Start({FKey}, FDir.filePath(u"zdkTessaroITSM_EMV"_s));
        return lWindow;
    }
    // Types the password into pBoxes of the login dialog's pPanel and presses OK; the dialog is
    // cancelled instead when another panel shows or OK was refused, so a fault ends the start
    // rather than leaving the test waiting. pDialogs counts the dialogs that were answered.
    static void Answer(QWidget *pDialog, const char *pPanel, std::initializer_list<const char *> pBoxes, int &pDialogs)
    {
        auto *lDialog = qobject_cast<QDialog *>(pDialog);
        if (!Child<QWidget>(pDialog, pPanel)->isVisibleTo(pDialog)) {
            lDialog->reject();
            return;
        }
        for (const char *lBox : pBoxes)
            Child<QLineEdit>(pDialog, lBox)->setText(cPassword);
        Child<QPushButton>(pDialog, "bbtOk")->click();
        if (lDialog->isVisible()) {
            lDialog->reject();
            return;
        }
        ++pDialogs;
    }
    static void WaitForList(TfrmMainEMV &pWindow)
    {
        QTRY_VERIFY_WITH_TIMEOUT(Child<QWidget>(&pWindow, "pnlTop")->isVisible() || !pWindow.isVisible(), 120000);
        QVERIFY2(pWindow.isVisible(), qPrintable(pWindow.MemoLines().join(u'\n')));
        QVERIFY(!Child<QWidget>(&pWindow, "pnlClient_Init")->isVisible());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The data's times are relative to the clock the list filters by.
        FDemo = std::make_unique<TDemoService>(QDateTime::currentDateTimeUtc());
        tyFakeTokenConfig lToken;
        lToken.MinLength = 4;
        FDemo->service().enableTokenEndpoint(lToken);

        // What run.sh writes: the cipher passphrase, the vault table, her key.
        KnownFolders::settingsFolder();
        QFile lPass(Cipher::defaultPassphraseFile());
        QVERIFY(lPass.open(QIODevice::WriteOnly) && lPass.write(cPass) == cPass.size());
        lPass.close();
        VaultTable_Write(VaultTable_DefaultFile(), VaultTable_Random());
        QStringList lLines;
        for (const QString &lValue :
             {u"0"_s, u"127.0.0.1:%1"_s.arg(FDemo->service().port()), u"demo-admin"_s, u"demo-admin-secret"_s,
              QString(), QString(), u"00124"_s, u"  Claire.Dubois@client-demo.example"_s})
            lLines << Cipher::encrypt(lValue, cPass);
        FKey = FDir.filePath(u"claire.key"_s);
        QFile lKey(FKey);
        const QByteArray lBytes = EndUserKey_Bytes(lLines);
        QVERIFY(lKey.open(QIODevice::WriteOnly) && lKey.write(lBytes) == lBytes.size());
    }
    void cleanupTestCase() { TessaroITSM = nullptr; }

    // A new user: she chooses a password, the vault keeps it behind her passphrase, and the
    // list holds only her organisations' windows.
    void firstStartSetsPassword()
    {
        int lDialogs = 0;
        WhenModal(
            [&](QWidget *pDialog) {
                Answer(pDialog, "pnlSetPassword_2", {"bePassword_2", "beConfirm_2"}, lDialogs);
            },
            "TfrmLogin");
        std::unique_ptr<TfrmMainEMV> lWindow = Start();
        QVERIFY(lWindow);
        WaitForList(*lWindow);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lDialogs, 1);
        const QStringList lMemo = lWindow->MemoLines();
        QVERIFY(lMemo.contains(u"-> This is a new user who must set their password."_s));
        QVERIFY(lMemo.contains(u"-> The user's password has been saved."_s));

        // One entry, in vault 124, under her address, protected by her passphrase (never the password).
        const tyFakeRequests lCreates = FDemo->service().requestsTo("/api/secured-data");
        QCOMPARE(lCreates.size(), 1);
        const auto lBody = nlohmann::json::parse(lCreates[0].Body.toStdString());
        QCOMPARE(lBody.at("vault").at("id").get<int>(), 124);
        QCOMPARE(QString::fromStdString(lBody.at("username").get<std::string>()), cUser);
        QCOMPARE(QString::fromStdString(lBody.at("password").get<std::string>()), cPassword);
        QCOMPARE(QString::fromStdString(lBody.at("passphrase").get<std::string>()).size(), 2 * cUser.size());
        QVERIFY(lBody.at("passphraseProtected").get<bool>());

        // Her organisations only; no window of Nordwind nor of the homonym in capitals.
        QSet<int> lOrgs;
        for (const tyOrganization &o : lWindow->Organizations())
            lOrgs << o.id;
        QCOMPARE(lOrgs, cHers);
        QSet<int> lLoaded;
        for (const tyExceptionalMaintenanceWindow &w : lWindow->MaintenanceWindows()) {
            QVERIFY2(cHers.contains(w.organization.id), qPrintable(QString::number(w.id)));
            lLoaded << w.id;
        }
        QVERIFY(lLoaded.contains(QSet<int>{cEnding, cEnded2h, cEnded10h, cNotBegun, cBanque}));
        QVERIFY(!lLoaded.contains(cNordwind) && !lLoaded.contains(cHomonym));

        // "In progress", then "Next 12 hours": those ended within 12 hours join; one not begun never shows.
        const QSet<int> lInProgress = GridIds(*lWindow);
        QVERIFY(lInProgress.contains(QSet<int>{cEnding, cBanque}));
        QVERIFY(!lInProgress.contains(cEnded2h) && !lInProgress.contains(cNotBegun));
        Child<QComboBox>(lWindow.get(), "cbMaintenances")->setCurrentIndex(3);
        QTRY_VERIFY(GridIds(*lWindow).contains(QSet<int>{cEnding, cBanque, cEnded2h, cEnded10h}));
        const QSet<int> lNext12 = GridIds(*lWindow);
        QVERIFY(!lNext12.contains(cNotBegun) && !lNext12.contains(cNordwind) && !lNext12.contains(cHomonym));
        QVERIFY(!lNext12.contains(806)); // ended 20 hours ago

        lWindow->close();
        QCOMPARE(lWindow->ExitCode(), 0);
    }

    // The next start finds her entry, deciphers it with her passphrase and asks for the password.
    void nextStartLogsIn()
    {
        FDemo->service().clearRequests();
        int lDialogs = 0;
        WhenModal([&](QWidget *pDialog) { Answer(pDialog, "pnlUserPassword_1", {"bePassword_1"}, lDialogs); },
                  "TfrmLogin");
        std::unique_ptr<TfrmMainEMV> lWindow = Start();
        QVERIFY(lWindow);
        WaitForList(*lWindow);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(lDialogs, 1);
        const QStringList lMemo = lWindow->MemoLines();
        QVERIFY(lMemo.contains(u"-> It is a known user who must authenticate."_s));
        QVERIFY(!lMemo.contains(u"-> This is a new user who must set their password."_s));
        QVERIFY(FDemo->service().requestsTo("/api/secured-data").isEmpty());
        QVERIFY(GridIds(*lWindow).contains(QSet<int>{cEnding, cBanque}));
        lWindow->close();
        QCOMPARE(lWindow->ExitCode(), 0);
    }
};

QTEST_MAIN(TestDemoEmv)
#include "tst_demo_emv.moc"
