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

    // Types the password into pBoxes of the login dialog's pPanel and presses OK; the dialog is
    // cancelled instead when another panel shows or OK was refused, so a fault ends the start
    // rather than leaving the test waiting.
    static bool Answer(QWidget *pDialog, const char *pPanel, const QList<const char *> &pBoxes)
    {
        auto *lDialog = qobject_cast<QDialog *>(pDialog);
        if (Child<QWidget>(pDialog, pPanel)->isVisibleTo(pDialog)) {
            for (const char *lBox : pBoxes)
                Child<QLineEdit>(pDialog, lBox)->setText(cPassword);
            Child<QPushButton>(pDialog, "bbtOk")->click();
            if (!lDialog->isVisible())
                return true;
        }
        lDialog->reject();
        return false;
    }
    // One start of the program as main() makes it (a fresh data module), its login dialog
    // answered once through pPanel; the window once it shows the list, else null.
    std::unique_ptr<TfrmMainEMV> StartToList(const char *pPanel, const QList<const char *> &pBoxes)
    {
        auto lAnswered = std::make_shared<int>(0);
        WhenModal([=](QWidget *pDialog) { *lAnswered += Answer(pDialog, pPanel, pBoxes); }, "TfrmLogin");
        FDm = std::make_unique<TTessaroITSM>();
        TessaroITSM = FDm.get();
        std::unique_ptr<TfrmMainEMV> lWindow = EMV_Start({FKey}, FDir.filePath(u"zdkTessaroITSM_EMV"_s));
        if (!lWindow)
            return nullptr;
        QTest::qWaitFor([&] { return Child<QWidget>(lWindow.get(), "pnlTop")->isVisible() || !lWindow->isVisible(); },
                        120000);
        if (!lWindow->isVisible() || Child<QWidget>(lWindow.get(), "pnlClient_Init")->isVisible() || *lAnswered != 1) {
            qWarning("%d dialog(s) answered; start-up memo:\n%s", *lAnswered,
                     qPrintable(lWindow->MemoLines().join(u'\n')));
            return nullptr;
        }
        return lWindow;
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
        std::unique_ptr<TfrmMainEMV> lWindow = StartToList("pnlSetPassword_2", {"bePassword_2", "beConfirm_2"});
        QVERIFY(lWindow);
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
        std::unique_ptr<TfrmMainEMV> lWindow = StartToList("pnlUserPassword_1", {"bePassword_1"});
        QVERIFY(lWindow);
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
