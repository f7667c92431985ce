// The tool's start: which key file, the missing-file box, the key read into the
// memo line by line, bad keys ending the start, and the log written at close.
#include "FakeService.h"
#include "TestCa.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "maintenance/uEndUserKey.h"
#include "mwtool/uMain_EMV.h"
#include "platform/Cipher.h"
#include "platform/KnownFolders.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// KeyBytes enciphers with this by default and WritePassphrase stores the same bytes in the
// passphrase file, so the keys made here can be read back. The two uses must stay equal.
const QByteArray cPass = QByteArrayLiteral("a passphrase for the tool tests only");

// Each value is enciphered on its own and becomes one line of the key, so the position in pClear
// decides the line number that an error box names. A passphrase other than cPass gives a key of
// the right form that the tool cannot read.
QByteArray KeyBytes(const QStringList &pClear, const QByteArray &pPass = cPass)
{
    QStringList lLines;
    for (const QString &lValue : pClear)
        lLines << Cipher::encrypt(lValue, pPass);
    return EndUserKey_Bytes(lLines);
}

// The order is the order of lines in the key: flag, instance, client ID, client secret, user name,
// password, vault, address. Tests overwrite entries by index (1 for the instance, 3 to 5 for the
// credentials), so a reordering here must be followed there.
QStringList Clear(const QString &pSaaS, const QString &pVault, const QString &pEmail)
{
    return {pSaaS, u"acme"_s, u"client-7"_s, u"s3cr3t"_s, u"api.user"_s, u"pw"_s, pVault, pEmail};
}

// Hands the path back so that a call can stand inside a declaration. It aborts with qFatal because
// the QVERIFY macros return without a value and cannot be used in a function that has a result. A
// short write counts as a failure too.
QString WriteFile(const QString &pPath, const QByteArray &pBytes)
{
    QFile lFile(pPath);
    if (!lFile.open(QIODevice::WriteOnly) || lFile.write(pBytes) != pBytes.size())
        qFatal("cannot write %s", qPrintable(pPath));
    return pPath;
}

// A file that cannot be opened reads as empty, so a check that some text is absent proves nothing
// unless the content is checked as well.
QByteArray ReadFile(const QString &pPath)
{
    QFile lFile(pPath);
    return lFile.open(QIODevice::ReadOnly) ? lFile.readAll() : QByteArray();
}

} // namespace

class TestEmvStartup : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests and removed with the object. Each test therefore uses its own file
    // names, and tool.key must never be created here: missingKeyFile counts on its absence.
    QTemporaryDir FDir;

    void WritePassphrase()
    {
        // Called for its effect, not its result: the folder has to exist before the passphrase
        // file can be written into it.
        KnownFolders::settingsFolder();
        WriteFile(Cipher::defaultPassphraseFile(), cPass);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TTestCa::shared();
        WritePassphrase();
    }

    void keyFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // Without an argument the key lies beside the program: the program path with ".key" added.
        QTest::newRow("none") << QStringList() << u"/opt/emv/zdkTessaroITSM_EMV.key"_s;
        // The first argument is taken unchanged, with no folder resolved and no extension added,
        // and the second is ignored.
        QTest::newRow("first, as typed") << QStringList{u"../keys/Anne.key"_s, u"other"_s} << u"../keys/Anne.key"_s;
    }
    void keyFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(EMV_KeyFile(arguments, u"/opt/emv/zdkTessaroITSM_EMV"_s), expected);
    }

    void missingKeyFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("beside the program") << QStringList() << FDir.filePath(u"tool.key"_s);
        QTest::newRow("argument") << QStringList{u"no/such.key"_s} << u"no/such.key"_s;
    }
    void missingKeyFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        // Empties the list of box texts left by earlier tests, so that the comparison below sees
        // this start's box alone.
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        // A missing key gives no window at all, unlike an unusable key, which is reported by a
        // window that then closes.
        QVERIFY(!EMV_Start(arguments, FDir.filePath(u"tool"_s)));
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"File \u201C%1\u201D not found."_s.arg(named)});
    }

    void logFile()
    {
        QCOMPARE(EMV_LogFile(FDir.filePath(u"tool"_s)), FDir.filePath(u"tool.log"_s));
        // A folder the log cannot go to: the per-user state folder.
        QCOMPARE(EMV_LogFile(u"/no/such/folder/tool"_s), KnownFolders::stateFolder() + u"tool.log"_s);
    }

    // EMV_CipherForm gets no passphrase, so it can judge only the shape of a line. The rows show
    // that one Base64 layer is not enough and that two layers around too few bytes for the IV are
    // refused as well.
    void cipherForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("expected");
        QTest::newRow("enciphered") << Cipher::encrypt(u"x"_s, cPass).toLatin1() << true;
        // A blank line has to pass, since a value in the key may be left blank.
        QTest::newRow("blank value") << QByteArray() << true;
        QTest::newRow("clear text") << QByteArray("acme") << false;
        QTest::newRow("one layer only") << QByteArray("QUJDREVGR0hJ") << false;
        QTest::newRow("not Base64") << QByteArray("!!!") << false;
        QTest::newRow("short IV") << QByteArray("QUJD").toBase64() << false;
    }
    void cipherForm()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, expected);
        QCOMPARE(EMV_CipherForm(line), expected);
    }

    // Started as the program starts: the timer after show reads the key; a
    // service that refuses the token ends the start with its box.
    void transcript()
    {
        TFakeService lSvc;
        tyFakeTokenConfig lRefuse;
        // With both grants off, the service turns down each way of getting a token, which drives
        // the start into its connection error.
        lRefuse.PasswordGrant = false;
        lRefuse.ClientCredentialsGrant = false;
        lSvc.enableTokenEndpoint(lRefuse);
        lSvc.setRequiredBearer("no token given");
        TTessaroITSM lDm;
        TessaroITSM = &lDm;
        // The global pointer refers to a local object, so it must be cleared even when a failed
        // check returns early. The guard is declared after lDm and so runs before lDm is
        // destroyed.
        const auto lReset = qScopeGuard([] { TessaroITSM = nullptr; });
        const QString lInstance = u"127.0.0.1:%1"_s.arg(lSvc.port());
        // The values are deliberately untidy: the vault with leading zeros must read as 42, and
        // the address must lose its leading blanks and its capitals before it appears in the memo
        // and the title.
        QStringList lClear = Clear(u"0"_s, u"0000000000000042"_s, u"   Anne.Bell@Example.COM"_s);
        lClear[1] = lInstance;
        const QString lKey = WriteFile(FDir.filePath(u"anne.key"_s), KeyBytes(lClear));
        // Closing replaces an older log.
        const QString lLog = FDir.filePath(u"tool.log"_s);
        WriteFile(lLog, "an older log, longer than the new one would be if appended\r\n");
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::Ok);

        std::unique_ptr<TfrmMainEMV> lWindow = EMV_Start({lKey}, FDir.filePath(u"tool"_s));
        QVERIFY(lWindow);
        // EMV_Start returns before the key has been read. QTRY_VERIFY runs the event loop while it
        // waits, which lets the timer fire, the start fail and the window close.
        QTRY_VERIFY(!lWindow->isVisible());
        // The whole memo in order. The secret and the password have different lengths but show the
        // same run of stars, so the memo does not give the length away.
        const QStringList lExpected{
            QString(),
            u"********************"_s,
            u"*  INITIALIZATION  *"_s,
            u"********************"_s,
            QString(),
            u"Read file \"%1\""_s.arg(lKey),
            QString(),
            u"Tessaro ITSM:"_s,
            u"- On Premise"_s,
            u"- Instance ....... : "_s + lInstance,
            u"- ClientID ....... : client-7"_s,
            u"- Client Secret .. : ********************"_s,
            u"- API Username ... : api.user"_s,
            u"- API Password ... : ********************"_s,
            QString(),
            u"Vault for passwords: 42"_s,
            u"User: anne.bell@example.com"_s,
            QString(),
            u"Initialize access to Tessaro ITSM"_s,
            u"-> Instance GUID = \"\""_s,
        };
        QCOMPARE(lWindow->MemoLines(), lExpected);
        // The connection error appears in the box only; the memo ends at the GUID line. A bad key,
        // by contrast, puts its text in both places.
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Unable to establish connection with Tessaro ITSM."_s});
        QCOMPARE(lWindow->windowTitle(), u"Exceptional maintenance windows - anne.bell@example.com"_s);
        // Only the display is masked: the decoded instance must hold the real values, as they are
        // needed to log on.
        QCOMPARE(lWindow->Instance().ClientSecret, u"s3cr3t"_s);
        QCOMPARE(lWindow->Instance().Password, u"pw"_s);
        QCOMPARE(lWindow->ExitCode(), 1);

        // The log: the memo, owner-only, no secret.
        QCOMPARE(QString::fromUtf8(ReadFile(lLog)), lExpected.join(u"\r\n"_s) + u"\r\n"_s);
        // On Unix, Qt reports the current user's rights beside the owner's, so mode 0600 comes
        // back as both pairs of flags.
        QCOMPARE(QFile::permissions(lLog),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY(!ReadFile(lLog).contains("s3cr3t"));
    }

    void keyValues_data()
    {
        QTest::addColumn<QStringList>("clear");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("saas");
        QTest::addColumn<int>("vault");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("instanceLine");
        QTest::newRow("on premise 0") << Clear(u"0"_s, u"7"_s, u"a@b.ch"_s) << QByteArray() << false << 7 << u"a@b.ch"_s
                                      << u"- On Premise"_s;
        // Only -1 stands for SaaS in these rows; 1 is read as on premise, just like 0.
        QTest::newRow("other flag") << Clear(u"1"_s, u"7"_s, u"a@b.ch"_s) << QByteArray() << false << 7 << u"a@b.ch"_s
                                    << u"- On Premise"_s;
        // A vault that is not a number becomes 0 and does not stop the start; the next row shows
        // the same for a blank one.
        QTest::newRow("vault letters") << Clear(u"-1"_s, u"forty"_s, u"a@b.ch"_s) << QByteArray() << true << 0
                                       << u"a@b.ch"_s << u"- SaaS"_s;
        QTest::newRow("vault blank") << Clear(u"-1"_s, QString(), u"a@b.ch"_s) << QByteArray() << true << 0
                                     << u"a@b.ch"_s << u"- SaaS"_s;
        // Reading stops after the eighth line, so a further line does no harm even though it is
        // not enciphered.
        QTest::newRow("ninth line ignored") << Clear(u"-1"_s, u"3"_s, u"a@b.ch"_s) << QByteArray("garbage\r\n") << true
                                            << 3 << u"a@b.ch"_s << u"- SaaS"_s;
        QStringList lBlankSecrets = Clear(u"0"_s, u"3"_s, u"a@b.ch"_s);
        lBlankSecrets[3].clear();
        lBlankSecrets[4].clear();
        lBlankSecrets[5].clear();
        QTest::newRow("blank secrets") << lBlankSecrets << QByteArray() << false << 3 << u"a@b.ch"_s
                                       << u"- On Premise"_s;
    }
    void keyValues()
    {
        QFETCH(QStringList, clear);
        QFETCH(QByteArray, extra);
        QFETCH(bool, saas);
        QFETCH(int, vault);
        QFETCH(QString, email);
        QFETCH(QString, instanceLine);
        const QString lKey = WriteFile(FDir.filePath(u"values.key"_s), KeyBytes(clear) + extra);
        TfrmMainEMV lWindow(lKey, FDir.filePath(u"values.log"_s));
        // Called directly on a window that is never shown, so neither the timer nor a service
        // takes part and the memo holds only what the decoding writes.
        lWindow.DecodeKeyFile();
        QCOMPARE(lWindow.Instance().SaaS, saas);
        QCOMPARE(lWindow.Vault().id, vault);
        QCOMPARE(lWindow.EndUser().email, email);
        const QStringList lMemo = lWindow.MemoLines();
        // Twelve lines run from "Read file" (index 0) to "User:" (index 11). The banner is missing
        // because DecodeKeyFile does not write it, so the flag line is at 3 and the credentials
        // are at 6 to 8.
        QCOMPARE(lMemo.size(), 12);
        QCOMPARE(lMemo.at(3), instanceLine);
        // A blank secret is still masked; a blank user name shows as it is.
        QCOMPARE(lMemo.at(6), u"- Client Secret .. : ********************"_s);
        QCOMPARE(lMemo.at(8), u"- API Password ... : ********************"_s);
        QCOMPARE(lMemo.at(7), u"- API Username ... : "_s + clear.at(4));
    }

    // A key that cannot be used: memo line, box naming file and line, the window
    // closes with exit code 1 and the log holds what was written.
    void badKey_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named");
        const QStringList lGood = Clear(u"-1"_s, u"3"_s, u"a@b.ch"_s);
        // The first seven values are kept and the address is dropped, so the first line that
        // cannot be read is the eighth.
        QTest::newRow("seven lines") << KeyBytes(lGood.mid(0, 7)) << u"line 8"_s;
        QTest::newRow("empty file") << QByteArray() << u"line 1"_s;
        QStringList lLines;
        for (const QString &lValue : lGood)
            lLines << Cipher::encrypt(lValue, cPass);
        // Replaced after the enciphering, since KeyBytes would have enciphered this value too. The
        // lines around it stay good, which shows that the box names the exact line.
        lLines[1] = u"acme"_s;
        QTest::newRow("line in clear") << EndUserKey_Bytes(lLines) << u"line 2"_s;
        QTest::newRow("another passphrase") << KeyBytes(lGood, "another installation") << u"line 8"_s;
        QTest::newRow("no address") << KeyBytes(Clear(u"-1"_s, u"3"_s, u"anne"_s)) << u"line 8"_s;
    }
    void badKey()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        const QString lKey = WriteFile(FDir.filePath(u"bad.key"_s), bytes);
        const QString lLog = FDir.filePath(u"bad.log"_s);
        // The rows share this name; a log left by the row before could satisfy the last check of
        // this one.
        QFile::remove(lLog);
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        TfrmMainEMV lWindow(lKey, lLog);
        // Shown first, so that the later check for an invisible window proves that it was closed.
        lWindow.show();
        lWindow.InitializeProgram();
        const QStringList lBoxes = MessageDlgTakeTexts();
        QCOMPARE(lBoxes.size(), 1);
        QVERIFY2(lBoxes.first().contains(lKey) && lBoxes.first().contains(named), qPrintable(lBoxes.first()));
        QCOMPARE(lWindow.MemoLines().last(), lBoxes.first());
        QCOMPARE(lWindow.ExitCode(), 1);
        QVERIFY(!lWindow.isVisible());
        QVERIFY(ReadFile(lLog).contains("\r\nRead file \""));
    }

    void noPassphrase()
    {
        QFile::remove(Cipher::defaultPassphraseFile());
        // KeyBytes is given its passphrase directly, so a good key can still be made while the
        // file is gone.
        const QString lKey = WriteFile(FDir.filePath(u"nopass.key"_s), KeyBytes(Clear(u"-1"_s, u"3"_s, u"a@b.ch"_s)));
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        TfrmMainEMV lWindow(lKey, FDir.filePath(u"nopass.log"_s));
        lWindow.show();
        lWindow.InitializeProgram();
        // Put back before the first check, because a failing check returns at once and would leave
        // the following tests without a passphrase.
        WritePassphrase();
        const QStringList lBoxes = MessageDlgTakeTexts();
        QCOMPARE(lBoxes.size(), 1);
        QVERIFY2(lBoxes.first().contains(Cipher::defaultPassphraseFile()), qPrintable(lBoxes.first()));
        QCOMPARE(lWindow.ExitCode(), 1);
        QVERIFY(!lWindow.isVisible());
    }
};

QTEST_MAIN(TestEmvStartup)
#include "tst_emvStartup.moc"
