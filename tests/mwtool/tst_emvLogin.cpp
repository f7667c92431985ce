// The tool's login: the vault table and the passphrase cut from it, the
// password rules and the dialog's close rules, and the whole block on the fake
// service (known user, new user, the start-up ending where it must).
#include "AppTestTools.h"
#include "FakeService.h"
#include "FakeVault.h"
#include "ServiceTestKit.h"
#include "WindowsTestKit.h"
#include "app/uMessages.h"
#include "maintenance/uEndUserKey.h"
#include "mwtool/uLogin.h"
#include "mwtool/uMain_EMV.h"
#include "mwtool/uVaultTable.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using ojson = nlohmann::ordered_json;

namespace {

// StartService writes this text to the passphrase file and Window encrypts the key's values with
// it, so both must use the same constant or DecodeKeyFile cannot read the key.
const QByteArray cPass = QByteArrayLiteral("a passphrase for the login tests only");
const QString cMail = u"anne.bell@example.com"_s;
const QString cAborted = u"-> Error during authentication, program execution aborted"_s;

// Letters and digits in CR LF lines: every position told from its neighbours.
QByteArray TestTable()
{
    // The step of 7 shares no factor with the 62 characters, so 62 positions in a row without a
    // line break all hold different characters. A slice taken one position too early or too late
    // therefore fails the comparison.
    static const char cChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray lTable;
    // One byte is added per turn, so i equals the current size. Each full line has 98 characters
    // plus CR and LF at offsets 98 and 99. The length 10198 gives 101 full lines and a last one of
    // 98 characters, so the table ends without a line break.
    for (int i = 0; lTable.size() < cVaultTableLength; ++i)
        lTable += lTable.size() % 100 == 98 ? '\r' : lTable.size() % 100 == 99 ? '\n' : cChars[(i * 7) % 62];
    return lTable;
}

// Creates the missing folders first and replaces what the file held. A failure ends the whole test
// program through qFatal, because a half-prepared case would give misleading results.
void WriteFile(const QString &pPath, const QByteArray &pBytes)
{
    QDir().mkpath(QFileInfo(pPath).absolutePath());
    QFile lFile(pPath);
    if (!lFile.open(QIODevice::WriteOnly) || lFile.write(pBytes) != pBytes.size())
        qFatal("cannot write %s", qPrintable(pPath));
}

// Answers the login dialog: each text typed into the password box with OK
// while the dialog stays; Cancel once the texts are used up. pShown counts
// the clicks. Looks for the dialog pTries times, 10 ms apart.
void AnswerLogin(const QStringList &pTyped, int *pShown, int pTries = 500)
{
    // This has to be armed before the call that opens the dialog, since that call does not return
    // until the dialog is closed. The counter is kept as a pointer, so it must outlive the search;
    // callers that expect no dialog wait for the search to run out.
    WhenModal(
        [pTyped, pShown](QWidget *w) {
            ++*pShown;
            if (pTyped.isEmpty()) {
                Child<QPushButton>(w, "bbtCancel")->click();
                return;
            }
            Child<QLineEdit>(w, "bePassword_1")->setText(pTyped.first());
            Child<QPushButton>(w, "bbtOk")->click();
            // A dialog still visible after OK has refused the text. The search is armed again with
            // the remaining texts, so {"nope"} gives two clicks: OK with the wrong text, then
            // Cancel on the empty list. The repeated search uses the default number of tries, not
            // the caller's pTries.
            if (w->isVisible())
                AnswerLogin(pTyped.mid(1), pShown);
        },
        "TfrmLogin", pTries);
}

// Answers the set-password dialog once: the password and its confirmation with
// OK, or Cancel when pPassword is empty. Looks for it pTries times, 10 ms apart.
void AnswerSetPassword(const QString &pPassword, int *pShown, int pTries = 500)
{
    WhenModal(
        [pPassword, pShown](QWidget *w) {
            ++*pShown;
            if (pPassword.isEmpty()) {
                Child<QPushButton>(w, "bbtCancel")->click();
                return;
            }
            // The same text goes into both boxes, so only the complexity and length rules can
            // refuse it. There is no second attempt: a password the dialog refuses would leave it
            // open, so callers have to pass an acceptable one.
            Child<QLineEdit>(w, "bePassword_2")->setText(pPassword);
            Child<QLineEdit>(w, "beConfirm_2")->setText(pPassword);
            Child<QPushButton>(w, "bbtOk")->click();
        },
        "TfrmLogin", pTries);
}

} // namespace

// Each case of the service block follows one order: StartService, faults or vault entries, Window,
// an armed dialog answer where one may be needed, then FindVaultAndPasswordType and LoginUser.
// FFix and FVault are shared by the cases and set up afresh by StartService, while cleanup stops
// the fixture after every test row. The tests of the table, the password rules and the dialog do
// not start the service.
class TestEmvLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    TWindowsFixture FFix;
    TFakeVault FVault;

    // The fake with the repository objects and the vault; the settings folder
    // with the passphrase, the vault table and the key of cMail for vault 42.
    void StartService(const ojson &pVaults)
    {
        FFix.Start("EMV01");
        // The fake vault is emptied before it is installed, so entries and configured failures of
        // an earlier case do not carry over. It can be installed only after Start, which provides
        // the service it is attached to.
        FVault = TFakeVault();
        FVault.install(*FFix.FSvc);
        // Two types carry the reference "Email Account", ids 7 and 8, and findVault expects 8. The
        // last match in the listing decides, so the order of these objects matters.
        FFix.FSvc->addRoute("GET", "/api/repository/objects?module=PASSWORDS&types=PASSWORD_TYPE",
                            TFakeService::jsonValue(ojson::array({
                                {{"id", 3}, {"module", "PASSWORDS"}, {"reference", "Other"}, {"type", "PASSWORD_TYPE"}},
                                {{"id", 7}, {"module", "PASSWORDS"}, {"reference", "Email Account"}},
                                {{"id", 8}, {"module", "PASSWORDS"}, {"reference", "Email Account"}},
                            })));
        FFix.FSvc->addRoute("GET", "/api/repository/objects?module=PASSWORDS&types=VAULT_TYPE",
                            TFakeService::jsonValue(pVaults));
        KnownFolders::settingsFolder();
        WriteFile(Cipher::defaultPassphraseFile(), cPass);
        VaultTable_Write(VaultTable_DefaultFile(), TestTable());
    }

    // Vault 42 is listed twice with different organizations and names, with another vault in
    // between. The tests expect organization 5 and "Tool users", which shows that the last entry
    // with the wanted id is taken. The case "no vault" in ends() picks index 1, so the vault with
    // id 41 has to stay in second place.
    static ojson Vaults()
    {
        return ojson::array({
            {{"id", 42}, {"organization", {{"id", 4}, {"name", "Old"}}}, {"reference", "Former users"}},
            {{"id", 41}, {"organization", {{"id", 6}, {"name", "Other"}}}, {"reference", "Admins"}},
            {{"id", 42}, {"organization", {{"id", 5}, {"name", "Vault owner"}}}, {"reference", "Tool users"}},
        });
    }

    // A window whose key names cMail and vault 42 (not shown: no start timer).
    std::unique_ptr<TfrmMainEMV> Window()
    {
        // The order of the values is the key's format and must not change. The seventh is the
        // vault id, written as 00042 to show that leading zeros are accepted and give 42; the last
        // is the user's address.
        QStringList lLines;
        for (const QString &lValue :
             {u"0"_s, u"acme"_s, u"client-7"_s, u"s3cr3t"_s, u"api.user"_s, u"pw"_s, u"00042"_s, cMail})
            lLines << Cipher::encrypt(lValue, cPass);
        const QString lKey = FDir.filePath(u"anne.key"_s);
        WriteFile(lKey, EndUserKey_Bytes(lLines));
        auto lWindow = std::make_unique<TfrmMainEMV>(lKey, FDir.filePath(u"anne.log"_s));
        // The key is decoded here because the start timer never runs on a window that is not
        // shown. FindVaultAndPasswordType and LoginUser need the vault id and the address that
        // this call yields.
        lWindow->DecodeKeyFile();
        return lWindow;
    }

    // Returns the memo lines added since pFrom. Tests take the line count just before the call
    // they check, so lines written by decoding the key or by an earlier step do not disturb the
    // comparison.
    static QStringList Block(const TfrmMainEMV &pWindow, int pFrom) { return pWindow.MemoLines().mid(pFrom); }

    // The expected passphrase comes from the function the program itself uses; vaultPassphrase
    // checks that function on its own. For cMail the alternating sum gives position 10 and twice
    // its 21 characters gives length 42, so the slice is characters 10 to 51 of the table.
    QString Passphrase() const { return VaultTable_Passphrase(QString::fromLatin1(TestTable()), cMail); }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        TWindowsFixture::FailOnExceptionBox();
    }
    void cleanup()
    {
        // Takes away the message texts a case has left behind, so that the next case counts only
        // its own boxes.
        MessageDlgTakeTexts();
        FFix.Stop();
    }

    // ---- the passphrase and the table ------------------------------------------

    void vaultPassphrase_data()
    {
        // The start position begins at 1, then subtracts and adds the character codes in turn from
        // the second character on, with a code 0 behind the last one. The absolute value is used,
        // and 0 becomes 1. The length is twice that of the address, unless the table ends earlier.
        QTest::addColumn<QString>("mail");
        QTest::addColumn<int>("position"); // from 1
        QTest::addColumn<int>("length");
        // 1 - '@' + 'b' - 0 = 35
        QTest::newRow("odd subtract, even add") << u"a@b"_s << 35 << 6;
        QTest::newRow("first character never counts") << u"z@b"_s << 35 << 6;
        QTest::newRow("one character: only the code 0 past the end") << u"x"_s << 1 << 2;
        // 1 - 'b' + 0 = -97
        QTest::newRow("absolute value") << u"ab"_s << 97 << 4;
        // 1 - 'B' + 'A' - 0 = 0
        QTest::newRow("position 0 counts as 1") << u"xBA"_s << 1 << 6;
        // 1 - 1 + 10195 - 0 gives position 10195. Three characters ask for six, but only positions
        // 10195 to 10198 are left, so four are returned. The next two rows move the start to the
        // last character and then one past it, which leaves one character and none.
        QTest::newRow("table ends first") << u"a"_s + QChar(1) + QChar(10195) << 10195 << 4;
        QTest::newRow("last character of the table") << u"a"_s + QChar(1) + QChar(10198) << 10198 << 1;
        QTest::newRow("beyond the table") << u"a"_s + QChar(1) + QChar(10199) << 10199 << 0;
    }
    void vaultPassphrase()
    {
        QFETCH(QString, mail);
        QFETCH(int, position);
        QFETCH(int, length);
        const QString lTable = QString::fromLatin1(TestTable());
        const QString lPassphrase = VaultTable_Passphrase(lTable, mail);
        QCOMPARE(lPassphrase.size(), length);
        // The positions in the rows count from 1 while mid() counts from 0, hence the subtraction.
        QCOMPARE(lPassphrase, lTable.mid(position - 1, length));
    }

    void vaultTableFile_data()
    {
        QTest::addColumn<int>("defaultSize");    // -1: no file
        QTest::addColumn<int>("configuredSize"); // -1: not configured, -2: configured but missing
        QTest::addColumn<QString>("expected");   // "default", "configured" or a part of the error
        const int n = cVaultTableLength;
        QTest::newRow("default file") << n << -1 << u"default"_s;
        QTest::newRow("configured wins") << n << n << u"configured"_s;
        QTest::newRow("configured but missing: no other table") << n << -2 << u"No vault table found (looked for "_s;
        QTest::newRow("none") << -1 << -1 << u"or /etc/zendrak/zdkTessaroITSM/TessaroITSM.vaulttable)"_s;
        QTest::newRow("one byte short") << n - 1 << -1 << u"must hold exactly 10198 bytes"_s;
        QTest::newRow("one byte more") << n + 1 << -1 << u"must hold exactly 10198 bytes"_s;
        QTest::newRow("empty") << 0 << -1 << u"must hold exactly 10198 bytes"_s;
    }
    void vaultTableFile()
    {
        QFETCH(int, defaultSize);
        QFETCH(int, configuredSize);
        QFETCH(QString, expected);
        // Starts each row from an empty settings folder, so that a table written by the row before
        // cannot be found by this one. The configured table lies in FDir, outside that folder, and
        // is therefore removed separately below.
        QDir(KnownFolders::settingsFolderPath()).removeRecursively();
        KnownFolders::settingsFolder();
        const QByteArray lTable = TestTable();
        // A table of the same length but with other content, so that a successful load shows which
        // of the two files was read and not merely that one was.
        const QByteArray lOther = QByteArray(lTable).replace('A', 'Z');
        // The table is doubled before it is cut, so that sizes above the exact length, such as
        // 10199, can be written too. Size 0 creates an empty file, which has to be refused for its
        // length and not reported as missing.
        if (defaultSize >= 0)
            WriteFile(VaultTable_DefaultFile(), (lTable + lTable).left(defaultSize));
        const QString lConfigured = FDir.filePath(u"shared.vaulttable"_s);
        QFile::remove(lConfigured);
        // The settings entry is written for -2 as well, but the file it names is not. A configured
        // path that does not exist has to be an error even though a usable default table is
        // present.
        if (configuredSize != -1)
            IniFile(Cipher::settingsFile()).writeString(u"Cipher"_s, u"VaultTableFile"_s, lConfigured);
        if (configuredSize >= 0)
            WriteFile(lConfigured, lOther.left(configuredSize));
        const bool lLoads = expected == u"default"_s || expected == u"configured"_s;
        try {
            const QString lLoaded = VaultTable_Load();
            QVERIFY2(lLoads, "an unusable table was read");
            QCOMPARE(lLoaded, QString::fromLatin1(expected == u"default"_s ? lTable : lOther));
            QCOMPARE(lLoaded.size(), cVaultTableLength);
        } catch (const EFileError &e) {
            // Rows that expect an error must fail with the right text, and rows that expect a
            // table must not fail at all. One condition covers both.
            QVERIFY2(!lLoads && e.message().contains(expected), qPrintable(e.message()));
            // The message has to name the configured path, so that the user can see which setting
            // points to a missing file.
            if (configuredSize == -2)
                QVERIFY(e.message().contains(lConfigured));
        }
    }

    void randomTable()
    {
        const QString lFile = FDir.filePath(u"new.vaulttable"_s);
        const QByteArray lTable = VaultTable_Random();
        VaultTable_Write(lFile, lTable);
        QCOMPARE(QFileInfo(lFile).size(), qint64(cVaultTableLength));
        // Only the owner may read and write the new file; a flag for the group or others would
        // make the comparison fail. Qt reports the current user's rights beside the owner's, so
        // both pairs are expected.
        QCOMPARE(QFile::permissions(lFile),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QVERIFY(lTable.contains("\r\n"));
        // Apart from CR and LF, only printable Latin-1 characters are allowed: the control codes
        // below 32, 127 and the range 128 to 159 are excluded. The cast to uchar is needed because
        // char may be signed, which would turn codes from 128 on into negative numbers.
        for (const char c : lTable)
            QVERIFY(c == '\r' || c == '\n' ||
                    (uchar(c) >= 32 && uchar(c) != 127 && (uchar(c) < 128 || uchar(c) >= 160)));
        QVERIFY(VaultTable_Random() != lTable);
    }

    // ---- the password rules and the dialog ---------------------------------------

    void isValidPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        // Four characters are enough here because IsValidPassword checks only the kinds of
        // characters. The minimum of eight belongs to the dialog, as the rows with seven and eight
        // characters in closeRules show.
        QTest::newRow("all four") << u"Ab1#"_s << true;
        QTest::newRow("no upper case") << u"ab1#xyzw"_s << false;
        QTest::newRow("no lower case") << u"AB1#XYZW"_s << false;
        QTest::newRow("no digit") << u"Abc#xyzw"_s << false;
        QTest::newRow("letters and digits only") << u"Abcdef123456"_s << false;
        QTest::newRow("accented letters are letters, not special") << u"Àbçd1234"_s << false;
        QTest::newRow("accented upper and lower case") << u"éTÉ1!"_s << true;
        QTest::newRow("another script's digit") << u"Abc\u0661#"_s << true;
        QTest::newRow("a blank is special") << u"Abc1 xyz"_s << true;
        // IsValidPassword does not trim, so a blank at the end counts as the special character.
        // The dialog trims before it judges, which is why closeRules refuses "Abc1xyzw " although
        // this row accepts a similar text.
        QTest::newRow("a trailing blank is special") << u"Abc1xyz "_s << true;
        QTest::newRow("empty") << QString() << false;
    }
    void isValidPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, expected);
        TTraceRecorder lTrace;
        QCOMPARE(TfrmLogin::IsValidPassword(password), expected);
        // The result appears in the trace as -1 for true and 0 for false, and the password itself
        // is not part of the expected line.
        QVERIFY(lTrace.has(u"IsValidPassword() = "_s + (expected ? u"-1"_s : u"0"_s)));
    }

    void closeRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expectedPassword"); // mode 1
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("confirm"); // mode 2
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored"); // mode 2, when it closes
        QTest::newRow("1: right") << 1 << u"S3cret#pw"_s << u"S3cret#pw"_s << QString() << true << QString();
        QTest::newRow("1: leading blank trimmed")
            << 1 << u"S3cret#pw"_s << u"  S3cret#pw"_s << QString() << true << QString();
        QTest::newRow("1: other case") << 1 << u"S3cret#pw"_s << u"s3cret#pw"_s << QString() << false << QString();
        QTest::newRow("1: nothing typed") << 1 << u"S3cret#pw"_s << QString() << QString() << false << QString();
        // The two blanks are trimmed to nothing and would equal the empty expected password. The
        // dialog has to refuse this, or an entry without a readable password would let the user in
        // with an empty box.
        QTest::newRow("1: nothing expected matches nothing")
            << 1 << QString() << u"  "_s << QString() << false << QString();
        QTest::newRow("2: seven characters") << 2 << QString() << u"Ab1#xyz"_s << u"Ab1#xyz"_s << false << QString();
        QTest::newRow("2: eight characters")
            << 2 << QString() << u"Ab1#xyzw"_s << u"Ab1#xyzw"_s << true << u"Ab1#xyzw"_s;
        QTest::newRow("2: twelve letters and digits")
            << 2 << QString() << u"Abcdefgh1234"_s << u"Abcdefgh1234"_s << false << QString();
        // The two boxes are compared as typed, before trimming. Trimmed first, both would read
        // Ab1#xyzw and the dialog would close.
        QTest::newRow("2: confirmation without the trailing blank")
            << 2 << QString() << u"Ab1#xyzw "_s << u"Ab1#xyzw"_s << false << QString();
        QTest::newRow("2: trailing blank in both, stored trimmed")
            << 2 << QString() << u"Ab1#xyzw "_s << u"Ab1#xyzw "_s << true << u"Ab1#xyzw"_s;
        QTest::newRow("2: only the trailing blank is special")
            << 2 << QString() << u"Abc1xyzw "_s << u"Abc1xyzw "_s << false << QString();
        QTest::newRow("2: confirmation in another case")
            << 2 << QString() << u"Ab1#xyzw"_s << u"AB1#xyzw"_s << false << QString();
    }
    void closeRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, expectedPassword);
        QFETCH(QString, typed);
        QFETCH(QString, confirm);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        TfrmLogin lForm;
        // Prepare has to come before show, since it selects the panel for the mode and fills in
        // the address. In mode 1 its last argument is the password to match; mode 2 has nothing to
        // match, so its rows pass an empty one.
        lForm.Prepare(mode, cMail, expectedPassword);
        lForm.show();
        auto *lEmail = Child<QLineEdit>(&lForm, mode == 1 ? "edtEmail_1" : "edtEmail_2");
        QCOMPARE(lEmail->text(), cMail);
        QVERIFY(!lEmail->isEnabled());
        QVERIFY(Child<QWidget>(&lForm, mode == 1 ? "pnlUserPassword_1" : "pnlSetPassword_2")->isVisible());
        QVERIFY(!Child<QWidget>(&lForm, mode == 1 ? "pnlSetPassword_2" : "pnlUserPassword_1")->isVisible());
        QCOMPARE(lForm.width(), 233);
        QCOMPARE(lForm.height(), 321);
        auto *lPassword = Child<QLineEdit>(&lForm, mode == 1 ? "bePassword_1" : "bePassword_2");
        auto *lConfirm = Child<QLineEdit>(&lForm, "beConfirm_2");
        auto *lError = Child<QLabel>(&lForm, "lblError");
        QCOMPARE(lPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(lConfirm->echoMode(), QLineEdit::Password);
        lPassword->setText(typed);
        if (mode == 2)
            lConfirm->setText(confirm);

        Child<QPushButton>(&lForm, "bbtOk")->click();
        QCOMPARE(!lForm.isVisible(), closes);
        if (closes) {
            QCOMPARE(lForm.result(), int(QDialog::Accepted));
            if (mode == 2)
                QCOMPARE(lForm.Password(), stored);
            return;
        }
        QCOMPARE(lError->text(), mode == 1 ? u"Incorrect password"_s
                                           : u"The password confirmation does not match the password, or the "
                                             "password complexity is insufficient."_s);
        QVERIFY(lPassword->text().isEmpty());
        QVERIFY(lConfirm->text().isEmpty());
        // In mode 1 Password() still returns the expected password, in mode 2 it is still empty.
        // The caller can therefore not pick up a text the dialog has refused.
        QVERIFY(lForm.Password() == expectedPassword); // a refused choice is not kept
        QVERIFY(lForm.tmrClean.isActive());
        QCOMPARE(lForm.tmrClean.interval(), 4000);
        // The timer's handler is called directly, which saves a wait of four seconds for each
        // refused row. It has to clear the message and also stop the timer, so that it fires once
        // per refusal.
        lForm.tmrCleanTimer();
        QVERIFY(lError->text().isEmpty());
        QVERIFY(!lForm.tmrClean.isActive());

        // Cancel leaves at once, whatever the boxes hold.
        lPassword->setText(typed);
        Child<QPushButton>(&lForm, "bbtCancel")->click();
        QVERIFY(!lForm.isVisible());
        QCOMPARE(lForm.result(), int(QDialog::Rejected));
    }

    void typingHint()
    {
        TfrmLogin lForm;
        lForm.Prepare(2, cMail, QString());
        auto *lError = Child<QLabel>(&lForm, "lblError");
        Child<QLineEdit>(&lForm, "bePassword_2")->setText(u"Abcdefgh1234"_s);
        QVERIFY(lError->text().startsWith(u"The password must be at least 8 characters long and contain: "_s));
        // This text differs from the one in the password box, yet the hint disappears. While
        // typing, only the complexity of the box being edited is judged; whether the two boxes
        // agree is checked on OK.
        Child<QLineEdit>(&lForm, "beConfirm_2")->setText(u"Abcdefgh12#4"_s);
        QVERIFY(lError->text().isEmpty());
        // Judged as it would be stored: the trailing blank is not kept.
        Child<QLineEdit>(&lForm, "beConfirm_2")->setText(u"Abcdefgh1234 "_s);
        QVERIFY(!lError->text().isEmpty());
    }

    // ---- the block on the fake service -------------------------------------------

    void findVault()
    {
        StartService(Vaults());
        auto lWindow = Window();
        const int lFrom = lWindow->MemoLines().size();
        QVERIFY(lWindow->FindVaultAndPasswordType());
        QCOMPARE(Block(*lWindow, lFrom), (QStringList{
                                             u"Retrieves the password types defined in Tessaro ITSM"_s,
                                             u"Retrieves the list of vaults defined in Tessaro ITSM"_s,
                                             QString(),
                                             u"Vault used for storing users of this program:"_s,
                                             u"-> Organization   = 5 / Vault owner"_s,
                                             u"-> Vault          = 42 / Tool users"_s,
                                         }));
        QCOMPARE(lWindow->PasswordType().id, 8);
        QCOMPARE(lWindow->PasswordType().reference, u"Email Account"_s);
        // The two listings deliver six objects in all, three types and three vaults, but the table
        // must hold only three rows after the call.
        QCOMPARE(FFix.Count(u"SELECT COUNT(*) FROM Objects"_s), 3);
    }

    void knownUser_data()
    {
        QTest::addColumn<QStringList>("entries"); // user name, password, passphrase ("!" = the right one)
        QTest::addColumn<QStringList>("typed");   // Cancel once used up
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("answers"); // OK and Cancel clicks in the dialog
        const QString lRight = u"!"_s;
        QTest::newRow("right password") << QStringList{cMail, u"Pa55#word"_s, lRight} << QStringList{u"Pa55#word"_s}
                                        << true << 1 << 1;
        // The first text differs only in case and is refused, since passwords are compared
        // exactly. The second has a blank on both sides and is accepted, because the dialog trims
        // what was typed.
        QTest::newRow("wrong, then right") << QStringList{cMail, u"Pa55#word"_s, lRight}
                                           << QStringList{u"pa55#word"_s, u" Pa55#word "_s} << true << 1 << 2;
        QTest::newRow("cancel") << QStringList{cMail, u"Pa55#word"_s, lRight} << QStringList{u"nope"_s} << false << 1
                                << 2;
        // Both spellings of the address match, so the memo reports a known user twice and two
        // entries are deciphered. The password of the later entry replaces the earlier one:
        // Old#pw11 is refused and New#pw22 accepted, which makes two clicks. The entry of the
        // other user between them must not count.
        QTest::newRow("two entries: the last one is expected")
            << QStringList{u"Anne.Bell@Example.com"_s, u"Old#pw11"_s, lRight,
                           u"other@example.com"_s,     u"X#y1zzzz"_s, lRight,
                           u"ANNE.BELL@EXAMPLE.COM"_s, u"New#pw22"_s, lRight}
            << QStringList{u"Old#pw11"_s, u"New#pw22"_s} << true << 2 << 2;
        // The service answers an error: its text must not become the password.
        QTest::newRow("entry the service does not decipher")
            << QStringList{cMail, u"Pa55#word"_s, u"another table's passphrase"_s} << QStringList() << false << 1 << 0;
    }
    void knownUser()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, typed);
        QFETCH(bool, result);
        QFETCH(int, matches);
        QFETCH(int, answers);
        StartService(Vaults());
        // The entries come in groups of three. The mark "!" is replaced here because the
        // passphrase depends on the table and the address, and is not known as a literal in the
        // data rows.
        for (int i = 0; i < entries.size(); i += 3)
            FVault.add(42, entries[i], entries[i + 1], entries[i + 2] == u"!"_s ? Passphrase() : entries[i + 2]);
        FVault.add(41, cMail, u"In#another1"_s, Passphrase()); // another vault: never looked at
        auto lWindow = Window();
        QVERIFY(lWindow->FindVaultAndPasswordType());
        const int lFrom = lWindow->MemoLines().size();
        TTraceRecorder lTrace;
        int lShown = 0;
        // Where no dialog may show, one that does is cancelled (and counted) before the next case.
        AnswerLogin(typed, &lShown, answers ? 500 : 20);
        QCOMPARE(lWindow->LoginUser(), result);
        // The short search lasts about 20 times 10 ms. Waiting 300 ms lets it run out, so that a
        // late dialog is still counted and the search no longer holds a pointer to lShown when the
        // test returns.
        if (!answers)
            QTest::qWait(300);
        QCOMPARE(lShown, answers);

        QStringList lExpected{u"Retrieves the list of users of this program"_s,
                              u"Known user who needs to log in or new user?"_s};
        for (int i = 0; i < matches; ++i)
            lExpected << u"-> It is a known user who must authenticate."_s;
        lExpected << QString() << u"-> Authentication"_s;
        if (!result)
            lExpected << QString() << cAborted;
        QCOMPARE(Block(*lWindow, lFrom), lExpected);
        // A cancelled or failed login leaves the exit code at 0. The faults in ends() set it to 1
        // instead.
        QCOMPARE(lWindow->ExitCode(), 0);
        QVERIFY(FFix.FSvc->requestsTo("/api/secured-data").isEmpty());
        int lDeciphered = 0;
        for (const tyFakeRequest &r : FFix.FSvc->requests())
            lDeciphered += r.Path.endsWith("/decrypt") ? 1 : 0;
        // Only entries whose user name matches are sent to be deciphered, so the number of decrypt
        // requests equals the number of matches. Deciphering other users' entries, or the one in
        // vault 41, would raise the count.
        QCOMPARE(lDeciphered, matches);
        // No password, no passphrase in the trace, the memo or the window.
        QVERIFY(lTrace.has(u"GetVaultPassphrase(%1) = ????????????????????"_s.arg(cMail)));
        for (const QString &lSecret : {entries[1], Passphrase()}) {
            QVERIFY(!lTrace.mentions(lSecret));
            QVERIFY(!lWindow->MemoLines().join(u'\n').contains(lSecret));
        }
        // The password is needed only for the comparison in the dialog and must be gone from the
        // window's user data once LoginUser returns, whatever its result.
        QVERIFY(lWindow->EndUser().password.isEmpty());
    }

    void newUser_data()
    {
        QTest::addColumn<QString>("password"); // empty: Cancel
        QTest::addColumn<int>("refusal");      // status of the create, 0: accepted
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("tail");
        // The trailing blank is typed in both boxes and accepted, but the request body checked
        // below carries N3w#passw without it.
        QTest::newRow("saved") << u"N3w#passw "_s << 0 << true
                               << QStringList{u"-> The user's password has been saved."_s};
        // A failed save does not keep the user out: LoginUser still returns true and only the memo
        // line tells the difference. As nothing was stored, this user is not yet known to the
        // vault.
        QTest::newRow("refused") << u"N3w#passw"_s << 400 << true
                                 << QStringList{u"-> The user's password could not be saved."_s};
        QTest::newRow("server error") << u"N3w#passw"_s << 503 << true
                                      << QStringList{u"-> The user's password could not be saved."_s};
        QTest::newRow("cancel") << QString() << 0 << false << QStringList{QString(), cAborted};
    }
    void newUser()
    {
        QFETCH(QString, password);
        QFETCH(int, refusal);
        QFETCH(bool, result);
        QFETCH(QStringList, tail);
        StartService(Vaults());
        // An entry of someone else makes the list of users non-empty, so the user counts as new
        // because no name matches and not because the vault is empty.
        FVault.add(42, u"someone.else@example.com"_s, u"Else#123"_s, u"x"_s);
        if (refusal)
            FVault.refuseCreates({refusal});
        auto lWindow = Window();
        QVERIFY(lWindow->FindVaultAndPasswordType());
        const int lFrom = lWindow->MemoLines().size();
        int lShown = 0;
        AnswerSetPassword(password, &lShown);
        QCOMPARE(lWindow->LoginUser(), result);
        QCOMPARE(lShown, 1);
        QCOMPARE(Block(*lWindow, lFrom), QStringList({u"Retrieves the list of users of this program"_s,
                                                      u"Known user who needs to log in or new user?"_s, QString(),
                                                      u"-> This is a new user who must set their password."_s}) +
                                             tail);
        const tyFakeRequests lCreates = FFix.FSvc->requestsTo("/api/secured-data");
        // Exactly one create request is sent, also after the answers 400 and 503, so a failed save
        // is not repeated. After Cancel none is sent.
        QCOMPARE(lCreates.size(), password.isEmpty() ? 0 : 1);
        if (password.isEmpty() || refusal)
            return;

        // One entry, in the body's exact form, protected by the user's passphrase.
        QString lJsonPassphrase = Passphrase();
        lJsonPassphrase.replace(u"\r"_s, u"\\u000d"_s).replace(u"\n"_s, u"\\u000a"_s);
        const QString lBody =
            uR"({"data":{"field1":"","field7":"","field6":"","field3":"","field2":"","field5":"","field4":""},)"
            uR"("description":"anne.bell@example.com","organization":{"id":5,"name":"Vault owner"},)"
            uR"("passphrase":"%1","passphraseProtected":true,"password":"N3w#passw",)"
            uR"("type":{"id":8,"reference":"Email Account"},"username":"anne.bell@example.com",)"
            uR"("vault":{"id":42,"name":"Tool users"}})"_s.arg(lJsonPassphrase);
        // The body is compared as text, so the order of the keys and the empty fields count too.
        // Id 8 and organization 5 come from the last matching objects in the listings that
        // StartService sets up.
        QCOMPARE(QString::fromUtf8(lCreates.first().Body), lBody);
        QCOMPARE(FVault.entries().size(), size_t(2));

        // The next start knows her and asks for the password she chose.
        auto lNext = Window();
        QVERIFY(lNext->FindVaultAndPasswordType());
        const int lNextFrom = lNext->MemoLines().size();
        AnswerLogin({u"N3w#passw"_s}, &lShown);
        QVERIFY(lNext->LoginUser());
        QCOMPARE(lShown, 2);
        QVERIFY(Block(*lNext, lNextFrom).contains(u"-> It is a known user who must authenticate."_s));
        // The count covers both starts, so one request in total means that the second login stored
        // nothing.
        QCOMPARE(FFix.FSvc->requestsTo("/api/secured-data").size(), 1);
    }

    // Where the start-up must end instead of letting the user in.
    void ends_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("atVault"); // false: at the listing of the users
        QTest::addColumn<QString>("message");
        QTest::newRow("vault not found") << u"no vault"_s << true
                                         << u"-> The vault 42 was not found, program execution aborted"_s;
        QTest::newRow("vaults not listed")
            << u"vaults fail"_s << true << u"-> The list of vaults could not be read, program execution aborted"_s;
        QTest::newRow("no vault table") << u"no table"_s << true << u"No vault table found (looked for "_s;
        QTest::newRow("vault table of another length")
            << u"short table"_s << true << u"must hold exactly 10198 bytes"_s;
        // Here the vault is found and only LoginUser fails. An unreadable list must not be taken
        // for an empty one, or a known user would be treated as new and could set a second
        // password.
        QTest::newRow("users not listed")
            << u"listing fails"_s << false
            << u"-> The list of users of this program could not be read, program execution aborted"_s;
    }
    void ends()
    {
        QFETCH(QString, fault);
        QFETCH(bool, atVault);
        QFETCH(QString, message);
        StartService(fault == u"no vault"_s ? ojson::array({Vaults()[1]}) : Vaults());
        if (fault == u"vaults fail"_s)
            FFix.FSvc->addRoute("GET", "/api/repository/objects?module=PASSWORDS&types=VAULT_TYPE",
                                TFakeService::error(500, u"down"_s));
        // The faults are applied after StartService, which writes a good table and registers the
        // normal routes; before it they would be overwritten.
        if (fault == u"no table"_s)
            QFile::remove(VaultTable_DefaultFile());
        if (fault == u"short table"_s)
            WriteFile(VaultTable_DefaultFile(), TestTable().left(cVaultTableLength - 2));
        if (fault == u"listing fails"_s)
            FVault.failListings(500);
        auto lWindow = Window();
        MessageDlgTakeTexts();
        // The answer has to be set before the calls, since the message box that reports the fault
        // would otherwise wait for someone to close it.
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        int lShown = 0;
        // A dialog would be answered; the short search is over before the next case.
        AnswerSetPassword(u"N3w#passw"_s, &lShown, 20);
        const bool lFound = lWindow->FindVaultAndPasswordType();
        QCOMPARE(lFound, !atVault);
        // A caller that went on regardless is still stopped, without a second box.
        QVERIFY(!lWindow->LoginUser());
        QTest::qWait(300);
        QCOMPARE(lShown, 0);
        QVERIFY2(lWindow->MemoLines().last().contains(message), qPrintable(lWindow->MemoLines().last()));
        const QStringList lBoxes = MessageDlgTakeTexts();
        // Both calls together may show one box. Where the vault step has already failed, LoginUser
        // has to return false silently; for "listing fails" the only box comes from LoginUser
        // itself.
        QCOMPARE(lBoxes.size(), 1);
        QVERIFY(lBoxes.first().contains(message));
        QCOMPARE(lWindow->ExitCode(), 1);
        QVERIFY(FFix.FSvc->requestsTo("/api/secured-data").isEmpty());
        if (atVault)
            QVERIFY(FFix.FSvc->requestsTo("/api/secured-data/list").isEmpty());
        // Without a table nothing is asked of the service.
        if (fault.endsWith(u"table"_s))
            QVERIFY(FFix.FSvc->requestsTo("/api/repository/objects").isEmpty());
    }
};

QTEST_MAIN(TestEmvLogin)
#include "tst_emvLogin.moc"
