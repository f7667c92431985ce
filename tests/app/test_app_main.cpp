// The main window: start-up, settings file, instance and theme boxes, tag
// dispatcher, start timer and the unattended frame, the exception box.
#include "AppTestTools.h"

#include "app/ZdkApplication.h"
#include "app/ZdkSlot.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Messages caught by BoxHook, oldest first. It sits at file level so that the free function can
// reach it. init() empties it before each test, so its size is the number of boxes the running
// test has caused so far.
QStringList gBoxes;
void BoxHook(const QString &pMessage)
{
    gBoxes << pMessage;
}

// No separator is added between folder and file name, so the folder path has to bring its own. The
// tests and their helpers reach the settings file through this one path, and it has to be the file
// the window itself reads.
QString SettingsIni()
{
    return KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.ini");
}

// Puts a prepared settings file in place before a window is built. QFile::copy neither overwrites
// a file nor creates a folder, hence the removal and the settingsFolder() call ahead of it.
void UseFixture(const QString &pName)
{
    QFile::remove(SettingsIni());
    KnownFolders::settingsFolder();
    QVERIFY(QFile::copy(QStringLiteral(ZDK_TEST_DATA "/app/config/") + pName, SettingsIni()));
    // QFile::copy carries the permissions of the source along. A fixture from a read-only checkout
    // would give a settings file that neither the window nor a test could change.
    QFile::setPermissions(SettingsIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Builds an instance in memory; nothing is stored until a window saves it. The host name is
// derived from the display name: "Beta" gives "beta.example.org", which later checks compare with
// the address held by the module. Without a third argument the secret is empty.
tyTessaroItsmInstance Inst(const QString &pName, const QString &pGuid, const QString &pSecret = QString())
{
    tyTessaroItsmInstance i;
    i.Guid = pGuid;
    i.DisplayName = pName;
    i.Instance = pName.toLower() + QStringLiteral(".example.org");
    i.ClientID = QStringLiteral("ab"); // too short for API access: no request leaves the test
    i.ClientSecret = pSecret;
    return i;
}

// Two instances with API credentials on loopback ports nobody listens on ("Dead1", "Dead2").
void SaveDeadInstances()
{
    // The window serves here as the writer of the settings file and is never shown. The callers
    // open their own window afterwards and read the instances back from disk.
    TfrmMain w;
    for (const char *port : {"1", "2"}) {
        // The port digit completes the GUID as well: 35 characters plus "1" or "2" make the usual
        // 36, different for each instance. The secret comes to 68 characters, 7 for "secret-", 1
        // for the digit and 60 of filler.
        tyTessaroItsmInstance dead = Inst(QStringLiteral("Dead") + QLatin1String(port),
                                          QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A3") + QLatin1String(port),
                                          // as long as a real one: noise from a wrong key is never all text
                                          QStringLiteral("secret-") + QLatin1String(port) + QString(60, u's'));
        dead.Instance = QStringLiteral("127.0.0.1:") + QLatin1String(port);
        // Replaces the short ID set by Inst(). With this one and a readable secret the instance
        // counts as having API access, so a switch to it does try the network and fails.
        dead.ClientID = QStringLiteral("client-1234");
        w.FConfig.Instances << dead;
    }
    w.SaveConfig();
}

// Opens the file anew on each call, so it shows what is stored and not what a window holds in
// memory. A missing key and an empty value both come back as an empty string; where the difference
// matters, a test has to ask valueExists().
QString Raw(const QString &pSection, const QString &pKey)
{
    return IniFile(SettingsIni()).readRaw(pSection, pKey);
}
} // namespace

// A receiver whose handlers throw what the test asks for.
class TThrower : public QObject
{
public:
    // Has to be set before a signal is emitted: calling an empty std::function throws
    // std::bad_function_call, and the test would then see the wrong message.
    std::function<void()> FThrow;
    // The argument that reached FailWith(), or -1 if none did. FailWith() stores it before it
    // throws, so the value can be checked although the handler fails. Fail() leaves it alone.
    int FSeen = -1;
    void Fail() { FThrow(); }
    void FailWith(int pIndex)
    {
        FSeen = pIndex;
        FThrow();
    }
};

// QTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row. FModule owns the module, while the global TessaroITSM is a bare
// pointer that a test aims at it before opening a window. The settings file, the application style
// and the unattended flag are shared by the whole process, so a test must set up whatever it
// depends on.
class TestAppMain : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTessaroITSM> FModule;

    // For tests that need the effects of opening, such as the first instance switch. Callers check
    // caption, boxes and module right after this returns, without turning the event loop, so that
    // work has to be finished by then. Tests that only look at settings build a TfrmMain directly
    // and leave it hidden.
    std::unique_ptr<TfrmMain> OpenWindow()
    {
        auto w = std::make_unique<TfrmMain>();
        w->show();
        return w;
    }

private slots:
    // Installed once for the whole run and left in place: from here on the text of an exception
    // box lands in gBoxes, where a test can count and compare it.
    void initTestCase() { TZdkApplication::SetExceptionBoxHook(BoxHook); }

    // Without a settings file the next window starts from defaults, unless the test writes one
    // first. The module pointer stays null until a test creates a module, so many windows here are
    // built with none.
    void init()
    {
        gBoxes.clear();
        QFile::remove(SettingsIni());
        TessaroITSM = nullptr;
    }

    // Also runs after a failed check has ended a test early, so state is put back here and not at
    // the end of each test. The windows are locals of the tests and are gone by now; the global
    // pointer is cleared before its module is destroyed, so it never dangles.
    void cleanup()
    {
        TessaroITSM = nullptr;
        FModule.reset();
        TZdkApplication::SetUnattended(false);
        // The handler set by a test may hold references to that test's locals, which no longer
        // exist at this point.
        TfrmMain::SetMailTicketsAuto({});
    }

    // ---- settings file ---------------------------------------------------------

    void freshProfile()
    {
        const QString d0 = KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/");
        // The folders may be left over from an earlier run. With the tree removed, the isDir()
        // checks below show that building the window created them.
        QDir(d0).removeRecursively();
        TfrmMain w;
        QVERIFY(QFileInfo(KnownFolders::settingsFolderPath()).isDir());
        QCOMPARE(w.FConfig.DocsPath, d0);
        // The default has no trailing slash, unlike DocsPath just above and unlike the corrected
        // path in screenshotsCorrection(). The comparison is on the exact text.
        QCOMPARE(w.FConfig.ScreenshotsPath, d0 + QStringLiteral("Screenshots"));
        QCOMPARE(w.FConfig.QueriesPath, d0 + QStringLiteral("Queries"));
        for (const QString &dir : {w.FConfig.DocsPath, w.FConfig.ScreenshotsPath, w.FConfig.QueriesPath})
            QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
        QVERIFY(w.FConfig.Instances.isEmpty());
        // Zero is the default even with no instance in the list, so it must not be taken as proof
        // that entry 0 exists. emptyListSwitchesNothing() opens a window in this state.
        QCOMPARE(w.FConfig.ActiveInstance, 0);
        QCOMPARE(w.Theme(), QStringLiteral("Windows"));
        // Theme() gives the name as shown in the box, whereas the style reports its own name in
        // lower case.
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    }

    void partialInstanceKeys()
    {
        UseFixture(QStringLiteral("partial.ini"));
        TfrmMain w;
        QCOMPARE(w.FConfig.Instances.size(), 2);
        const tyTessaroItsmInstance &a = w.FConfig.Instances.at(0);
        const tyTessaroItsmInstance &b = w.FConfig.Instances.at(1);
        // 36 characters is a GUID written as 32 hexadecimal digits and 4 hyphens, without braces.
        QCOMPARE(a.Guid.size(), 36);
        QCOMPARE(a.DisplayName, QStringLiteral("alpha"));
        QCOMPARE(a.Instance, QStringLiteral("alpha"));
        QCOMPARE(a.SaaS, false);
        QCOMPARE(b.Guid.size(), 36);
        // The two must differ because the active instance is found again by its GUID after the
        // list was edited, see configurationKeepsActiveByGuid().
        QVERIFY(a.Guid != b.Guid);
        // An entry with neither address nor name is still kept as an entry. Dropping it would
        // shift the index of those behind it, and ActiveInstance is such an index.
        QCOMPARE(b.Instance, QString());
        QCOMPARE(b.DisplayName, QString());
        // A generated GUID lives in memory until the next write.
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Guid00")), QString());
    }

    // SaaS is read as a number, so a word counts as false whatever it says. The form in which the
    // window writes it is checked by writeOrder().
    void booleanWords()
    {
        UseFixture(QStringLiteral("saas_words.ini"));
        TfrmMain w;
        QCOMPARE(w.FConfig.Instances.size(), 2);
        QCOMPARE(w.FConfig.Instances.at(0).SaaS, false); // "True" is not a number
        QCOMPARE(w.FConfig.Instances.at(1).SaaS, true);
        QCOMPARE(w.FConfig.Instances.at(1).DisplayName, QStringLiteral("Beta (hosted)"));
        QCOMPARE(w.FConfig.Instances.at(1).ClientID, QStringLiteral("client-beta"));
        QCOMPARE(w.FConfig.ActiveInstance, 1);
        // The box has to select the same entry as the index read from the file, although no module
        // exists and nothing is switched.
        QCOMPARE(w.cbInstance()->currentIndex(), 1);
    }

    void screenshotsCorrection_data()
    {
        QTest::addColumn<bool>("customDocs");
        QTest::newRow("both equal the documents root") << false;
        QTest::newRow("both equal a custom folder") << true;
    }
    // When both paths in the file are the default documents root, the screenshots path is moved to
    // a subfolder of it. When both are the same custom folder, that is taken as a choice of the
    // user and left as it is.
    void screenshotsCorrection()
    {
        QFETCH(bool, customDocs);
        QTemporaryDir custom;
        const QString d0 = KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/");
        // The slash is appended because QTemporaryDir::path() has none, while the default root
        // used in the other row ends with one.
        const QString docs = customDocs ? custom.path() + QLatin1Char('/') : d0;
        KnownFolders::settingsFolder();
        // This object is still alive when the window below reads the file, so the test counts on
        // writeString() having taken effect by then.
        IniFile ini(SettingsIni());
        ini.writeString(QStringLiteral("Rendal"), QStringLiteral("DocsPath"), docs);
        ini.writeString(QStringLiteral("Rendal"), QStringLiteral("ScreenshotsPath"), docs);
        TfrmMain w;
        // For the default root the result is the root plus "Screenshots/", with the slash that the
        // default of a fresh profile lacks.
        QCOMPARE(w.FConfig.ScreenshotsPath, customDocs ? docs : d0 + QStringLiteral("Screenshots/"));
    }

    void instanceKeySuffixes()
    {
        TfrmMain w;
        // 101 entries give the indices 0 to 100, just enough to pass from two digits to three.
        for (int i = 0; i < 101; ++i)
            w.FConfig.Instances << Inst(QStringLiteral("I%1").arg(i), QStringLiteral("G%1").arg(i));
        w.SaveConfig();
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Nb")), QStringLiteral("101"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Guid00")), QStringLiteral("G0"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("DisplayName11")), QStringLiteral("I11"));
        // The suffix is padded to at least two digits and grows when needed: 0 gives "00", 11
        // gives "11", 100 gives "100". Cut to two digits, entry 100 would land on the keys of
        // another entry.
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Guid100")), QStringLiteral("G100"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Guid99")), QStringLiteral("G99"));
    }

    void removedInstanceLeavesNoKey()
    {
        TfrmMain w;
        // The second entry has a secret, so its enciphered value is among the keys that must
        // disappear with it.
        w.FConfig.Instances = {Inst(QStringLiteral("A"), QStringLiteral("G0")),
                               Inst(QStringLiteral("B"), QStringLiteral("G1"), QStringLiteral("secret-b"))};
        w.SaveConfig();
        IniFile ini(SettingsIni());
        // Two keys the window knows nothing about, one inside the instance section and one in a
        // section of its own. They show how far a save reaches: the instance section is rewritten
        // as a whole, the other is left untouched.
        ini.writeString(QStringLiteral("TessaroITSM"), QStringLiteral("Foreign"), QStringLiteral("x"));
        ini.writeString(QStringLiteral("StylesCheck"), QStringLiteral("severityHigh"), QStringLiteral("123"));
        w.FConfig.Instances.removeLast();
        w.SaveConfig();
        const QStringList keys = IniFile(SettingsIni()).readSection(QStringLiteral("TessaroITSM"));
        for (const QString &k : keys)
            QVERIFY2(!k.endsWith(QLatin1String("01")), qPrintable(k));
        QVERIFY(!keys.contains(QStringLiteral("Foreign"), Qt::CaseInsensitive));
        QCOMPARE(Raw(QStringLiteral("StylesCheck"), QStringLiteral("severityHigh")), QStringLiteral("123"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("Nb")), QStringLiteral("1"));
    }

    // Keys in the order they are written, booleans as 1 and 0.
    void writeOrder()
    {
        TfrmMain w;
        w.FConfig.Instances = {Inst(QStringLiteral("A"), QStringLiteral("G0"), QStringLiteral("secret-a"))};
        w.FConfig.Instances[0].SaaS = true;
        w.SaveConfig();
        const IniFile ini(SettingsIni());
        // The comparison is exact in names and order, so a setting added to the window has to be
        // added here too, at the place where it is written.
        QCOMPARE(ini.readSection(QStringLiteral("Rendal")),
                 (QStringList{QStringLiteral("CreateScreenshots"), QStringLiteral("ScreenshotsPath"),
                              QStringLiteral("DocsPath"), QStringLiteral("QueriesPath"),
                              QStringLiteral("MetricsOnTheLeft"), QStringLiteral("Theme")}));
        // The count comes first and the active index last, with the keys of the entries between
        // them.
        QCOMPARE(ini.readSection(QStringLiteral("TessaroITSM")),
                 (QStringList{QStringLiteral("Nb"), QStringLiteral("Guid00"), QStringLiteral("DisplayName00"),
                              QStringLiteral("SaaS00"), QStringLiteral("Instance00"), QStringLiteral("ClientID00"),
                              QStringLiteral("ClientSecret00"), QStringLiteral("ActiveInstance")}));
        QCOMPARE(Raw(QStringLiteral("Rendal"), QStringLiteral("CreateScreenshots")), QStringLiteral("0"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("SaaS00")), QStringLiteral("1"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ActiveInstance")), QStringLiteral("0"));
    }

    void clientSecretStoredEnciphered_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("plain") << QStringLiteral("s3cr3t-of-client");
        // The stored text is the enciphered one, so a blank at the edge has to come back although
        // ini values are often trimmed on reading.
        QTest::newRow("leading blank") << QStringLiteral(" spaced");
        QTest::newRow("accents and euro") << QStringLiteral("d\u00e9j\u00e0-\u20ac");
        QTest::newRow("blank") << QStringLiteral("   ");
        // A tab, a control character and a space: nothing in it can be seen, yet it is not empty.
        QTest::newRow("control characters only") << QStringLiteral("\t\x01 ");
        // QString::trimmed() strips U+00A0 like any other space, but the cipher code counts it as
        // content. This row is why the check on the stored text below needs its guard.
        QTest::newRow("no-break space is a character") << QStringLiteral("\u00a0");
    }
    void clientSecretStoredEnciphered()
    {
        QFETCH(QString, secret);
        {
            // The inner scope ends this window before the file is read, so the second window below
            // can get the secret from disk and nowhere else.
            TfrmMain w;
            w.FConfig.Instances = {Inst(QStringLiteral("A"), QStringLiteral("G0"), secret)};
            w.SaveConfig();
        }
        const QString stored = Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00"));
        // The expectation comes from the same function that defines what is blank. A blank secret
        // leaves nothing in the file; any other must be stored and come back unchanged, edge
        // blanks included.
        const bool blank = Cipher::isBlank(secret);
        QCOMPARE(stored.isEmpty(), blank);
        if (!blank) {
            // Every string contains the empty string, so without the first condition the no-break
            // space, which trims to nothing, would fail here.
            QVERIFY(secret.trimmed().isEmpty() || !stored.contains(secret.trimmed()));
            QCOMPARE(Cipher::decrypt(stored, Cipher::loadPassphrase()), secret);
        }
        TfrmMain again;
        QCOMPARE(again.FConfig.Instances.at(0).ClientSecret, blank ? QString() : secret);
        QCOMPARE(again.FConfig.Instances.at(0).Username, QString());
        // Raw() could not tell a missing key from an empty one; here the key itself must be
        // absent.
        QVERIFY(!IniFile(SettingsIni()).valueExists(QStringLiteral("TessaroITSM"), QStringLiteral("Username00")));
    }

    // Secrets enciphered with a passphrase that is not there (or not the same):
    // read as absent, said once with the file looked for, never written over.
    void secretsKeptWithoutTheirPassphrase_data()
    {
        QTest::addColumn<QString>("passphrase"); // "missing", or the text of another passphrase
        QTest::addColumn<bool>("checkStored");
        QTest::newRow("missing") << QStringLiteral("missing") << true;
        QTest::newRow("missing, file from before the check value") << QStringLiteral("missing") << false;
        QTest::newRow("wrong") << QStringLiteral("another passphrase") << true;
        QTest::newRow("wrong, file from before the check value") << QStringLiteral("another passphrase") << false;
    }
    // Goes through three stages with the same file: open and close with the passphrase gone or
    // replaced, save without touching the secrets, then try to save a new secret. The stored
    // secrets must survive all three. The rows combine a missing and a wrong passphrase with a
    // file that has the check value and one that lacks it.
    void secretsKeptWithoutTheirPassphrase()
    {
        QFETCH(QString, passphrase);
        QFETCH(bool, checkStored);
        const QString passFile = Cipher::defaultPassphraseFile();
        // Starts without a passphrase, so the save that follows has to create one. The check on
        // the file's existence shows that it did.
        QFile::remove(passFile);
        // Runs on each way out, also when a check fails and returns early. Otherwise the wrong
        // passphrase written below would stay behind for the tests that follow.
        auto removePassphrase = qScopeGuard([passFile] { QFile::remove(passFile); });
        SaveDeadInstances();
        QVERIFY(QFileInfo::exists(passFile));
        QVERIFY(Cipher::matchesCheck(Cipher::loadPassphrase(),
                                     Raw(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck"))));
        if (!checkStored)
            IniFile(SettingsIni()).deleteKey(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck"));
        // From here on the secrets in the file can no longer be deciphered. In the "wrong" rows
        // another text takes the place of the passphrase.
        QFile::remove(passFile);
        if (passphrase != QLatin1String("missing")) {
            QFile f(passFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(passphrase.toLatin1());
        }
        // The raw bytes are kept, not the parsed values, so that a mere reordering or reformatting
        // of the file shows up as well.
        const QByteArray before = [] {
            QFile f(SettingsIni());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QString stored0 = Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00"));
        const QString stored1 = Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret01"));
        // If these were empty, the later comparisons would pass without proving that a secret was
        // kept.
        QVERIFY(!stored0.isEmpty() && !stored1.isEmpty());

        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        // Throws away texts collected earlier, so that the count below belongs to this window
        // alone. The answer must be set before the window opens, because the message is shown
        // while it opens.
        MessageDlgTakeTexts();
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        {
            auto w = OpenWindow();
            const QStringList texts = MessageDlgTakeTexts();
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.at(0).contains(passFile), qPrintable(texts.at(0)));
            // A missing passphrase and a wrong one are told apart in the message. This holds
            // without the check value too: the wrong passphrase must then be noticed from the
            // deciphered secrets, which are not readable text.
            QCOMPARE(texts.at(0).contains(QLatin1String("is not the one")), passphrase != QLatin1String("missing"));
            QVERIFY(!w->SecretsReadable());
            QCOMPARE(w->FConfig.Instances.at(0).ClientSecret, QString());
            // No token request with a garbage secret: no API access at all.
            QVERIFY(!TessaroITSM->ApiAccessOk());
            // The notice is an ordinary message box. With no API access there is no failed
            // request, so the exception box stays silent.
            QVERIFY(gBoxes.isEmpty());
        }
        // Started and closed: not one byte changed, no passphrase made.
        QFile f(SettingsIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        // A newly made passphrase would match none of the stored secrets, so opening the window
        // must not create one.
        QCOMPARE(QFileInfo::exists(passFile), passphrase != QLatin1String("missing"));

        // A save (instance switch) keeps the stored bytes of the secrets it could not read.
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        auto w = OpenWindow();
        MessageDlgTakeTexts();
        // Picking the second instance makes the window save its settings while both secrets in
        // memory are empty. Written as they are, they would wipe the stored ones.
        emit w->cbInstance()->activated(1);
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ActiveInstance")), QStringLiteral("1"));
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00")), stored0);
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret01")), stored1);
        // A file without the check value stays without it: adding one now would record the wrong
        // passphrase as the right one.
        QCOMPARE(Raw(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck")).isEmpty(), !checkStored);
        // A new secret cannot be enciphered with a passphrase that is not the right one.
        w->FConfig.Instances[0].ClientSecret = QStringLiteral("typed-anew");
        // The save has to fail as a whole. Enciphering the new secret with the current passphrase
        // would leave a file whose secrets need two different ones.
        QVERIFY_THROWS_EXCEPTION(EFileError, w->SaveConfig());
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00")), stored0);
        QCOMPARE(QFileInfo::exists(passFile), passphrase != QLatin1String("missing"));
    }

    // A count from the file drives the read loop: a huge one is cut, not obeyed.
    void hugeInstanceCountIsBounded()
    {
        UseFixture(QStringLiteral("partial.ini"));
        IniFile(SettingsIni())
            .writeString(QStringLiteral("TessaroITSM"), QStringLiteral("Nb"), QStringLiteral("2147483647"));
        TfrmMain w;
        // The count in the file is the largest 32-bit signed value; the list stops at 1000
        // entries, indices 0 to 999. The last one has no keys in the file and is therefore empty.
        QCOMPARE(w.FConfig.Instances.size(), 1000);
        QCOMPARE(w.FConfig.Instances.at(0).Instance, QStringLiteral("alpha"));
        QCOMPARE(w.FConfig.Instances.at(999).Instance, QString());
    }

    // One value that cannot be written (a line break) fails the save before any
    // byte reaches the file: the instance list is never cut half-way.
    void saveFailingHalfWayKeepsTheFile()
    {
        {
            TfrmMain w;
            w.FConfig.Instances = {Inst(QStringLiteral("A"), QStringLiteral("G0")),
                                   Inst(QStringLiteral("B"), QStringLiteral("G1")),
                                   Inst(QStringLiteral("C"), QStringLiteral("G2"))};
            w.SaveConfig();
        }
        QFile f(SettingsIni());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        TfrmMain w;
        // Written as it stands, this value would break into two lines, and the second, "Nb=0",
        // would read as an instance count of zero.
        w.FConfig.Instances[2].DisplayName = QStringLiteral("C\nNb=0");
        // Moves every entry down by one, so B would now be written as entry 00, ahead of the value
        // that fails. A save that wrote key by key would already have replaced G0 by G1 when it
        // stopped.
        w.FConfig.Instances.removeAt(0);
        QVERIFY_THROWS_EXCEPTION(EConvertError, w.SaveConfig());
        // The same QFile is opened again; it was closed after the first read, so reading starts at
        // the beginning.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // ---- the window ------------------------------------------------------------

    void layout()
    {
        auto w = OpenWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool"));
        auto *tabs = Child<QTabWidget>(w.get(), "pgcMain");
        QVERIFY(tabs);
        // The trailing blanks belong to the captions and are compared with them; the last tab has
        // none.
        const QStringList captions = {QStringLiteral("Configuration   "), QStringLiteral("Checks   "),
                                      QStringLiteral("Database   "),      QStringLiteral("Tessaro ITSM   "),
                                      QStringLiteral("Tickets   "),       QStringLiteral("Maintenance windows")};
        const QStringList pages = {QStringLiteral("tshConfiguration"), QStringLiteral("tshChecks"),
                                   QStringLiteral("tshDatabase"),      QStringLiteral("tshTessaro"),
                                   QStringLiteral("tshTickets"),       QStringLiteral("tshMaintenanceWindows")};
        QCOMPARE(tabs->count(), 6);
        // Caption and object name are checked at the same index, so the order of the pages is
        // fixed as well. dropDownUnderItsButton() relies on it when it selects page 2.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(tabs->tabText(i), captions.at(i));
            QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        }
        auto *links = Child<QComboBox>(w.get(), "cbHyperlinks");
        QCOMPARE(links->count(), 3);
        QCOMPARE(links->currentText(), QStringLiteral("Operator"));
        QVERIFY(Child<QComboBox>(w.get(), "cbTheme")->findText(QStringLiteral("Windows")) >= 0);
    }

    // Tags run in tens along the order of the pages: 2x for the Checks buttons, 3x for Database,
    // up to 6x for the maintenance windows. The last column is the state before any instance is
    // opened, which is why the late tickets button is enabled here but not after a switch without
    // API access.
    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("about") << QStringLiteral("bbtAbout") << QStringLiteral("About") << 1 << true;
        QTest::newRow("configuration") << QStringLiteral("bbtConfiguration_Configuration")
                                       << QStringLiteral("Configuration") << 11 << true;
        QTest::newRow("favourites") << QStringLiteral("bbtConfiguration_FavoriteOrganizations")
                                    << QStringLiteral("Favorite\norganizations") << 12 << true;
        QTest::newRow("environments") << QStringLiteral("bbtConfiguration_Environments")
                                      << QStringLiteral("Environments") << 13 << true;
        QTest::newRow("help") << QStringLiteral("bbtHelp") << QStringLiteral("Help") << 14 << true;
        QTest::newRow("open") << QStringLiteral("bbtChecks_Open") << QStringLiteral("Open") << 21 << true;
        QTest::newRow("save") << QStringLiteral("bbtChecks_Save") << QStringLiteral("Save") << 22 << false;
        QTest::newRow("rename") << QStringLiteral("bbtChecks_Rename") << QStringLiteral("") << 23 << false;
        QTest::newRow("subject") << QStringLiteral("bbtChecks_DbObjet") << QStringLiteral("Chg Subject") << 24 << false;
        QTest::newRow("import") << QStringLiteral("bbtDatabase_Import") << QStringLiteral("Import") << 31 << true;
        QTest::newRow("query") << QStringLiteral("bbtDatabase_Query") << QStringLiteral("Query") << 32 << true;
        // In a button text "&&" stands for one visible ampersand. text() returns both characters,
        // so the expected caption has both.
        QTest::newRow("export") << QStringLiteral("bbtDatabase_Export") << QStringLiteral("Export\n&& Analysis") << 33
                                << true;
        QTest::newRow("db tools") << QStringLiteral("bbtDBtools") << QStringLiteral("DB Tools") << 34 << true;
        QTest::newRow("more infos") << QStringLiteral("bbtGetMoreInfos") << QStringLiteral("Get more\ninformations")
                                    << 35 << true;
        QTest::newRow("metrics") << QStringLiteral("bbtTessaroITSM_Metrics") << QStringLiteral("Metrics") << 41
                                 << false;
        QTest::newRow("web") << QStringLiteral("bbtTessaroITSM_TessaroITSM") << QStringLiteral("Tessaro ITSM") << 42
                             << true;
        QTest::newRow("parameters") << QStringLiteral("bbtTessaroITSM_Parameters") << QStringLiteral("") << 43 << true;
        QTest::newRow("statuses") << QStringLiteral("bbtTickets_ManageStatuses") << QStringLiteral("Status\ncolors")
                                  << 51 << true;
        QTest::newRow("severities") << QStringLiteral("bbtTickets_ManageSeverities")
                                    << QStringLiteral("Severity of\npriorities") << 52 << true;
        QTest::newRow("late tickets") << QStringLiteral("bbtTickets_LateTickets") << QStringLiteral("Late \ntickets")
                                      << 53 << true;
        QTest::newRow("mw refresh") << QStringLiteral("bbtMaintenanceWindows_Refresh") << QStringLiteral("Refresh")
                                    << 61 << true;
        QTest::newRow("mw display") << QStringLiteral("bbtMaintenanceWindows_Show") << QStringLiteral("Display") << 62
                                    << false;
        QTest::newRow("mw add") << QStringLiteral("bbtMaintenanceWindows_Add") << QStringLiteral("Add") << 63 << true;
        QTest::newRow("mw end user") << QStringLiteral("bbtMaintenanceWindows_EndUser")
                                     << QStringLiteral("End-user\naccess") << 64 << true;
        QTest::newRow("mw edit") << QStringLiteral("bbtMaintenanceWindows_Edit") << QStringLiteral("Edit") << 65
                                 << false;
    }
    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, tag);
        QFETCH(bool, enabled);
        TfrmMain w;
        auto *b = w.findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        // If the property were not set, toInt() would give 0, a tag that no row expects.
        QCOMPARE(b->property("tag").toInt(), tag);
        QCOMPARE(b->isEnabled(), enabled);
        // A button without a caption has to show an icon, or the user would see an empty button.
        if (caption.isEmpty())
            QVERIFY(!b->icon().isNull());
    }

    void dropDownUnderItsButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("import") << QStringLiteral("bbtDatabase_Import") << QStringLiteral("pmImport");
        QTest::newRow("export") << QStringLiteral("bbtDatabase_Export") << QStringLiteral("pmExport");
        QTest::newRow("db tools") << QStringLiteral("bbtDBtools") << QStringLiteral("pmDbTools");
    }
    void dropDownUnderItsButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        auto w = OpenWindow();
        // Page 2 is the Database page. It has to be in front so that its buttons are visible and
        // laid out when positions are compared.
        Child<QTabWidget>(w.get(), "pgcMain")->setCurrentIndex(2);
        auto *b = w->findChild<QPushButton *>(button);
        auto *m = w->findChild<QMenu *>(menu);
        QVERIFY(!m->isVisible());
        // click() has to return while the menu is still open, so the window must show it without
        // waiting for a choice. A blocking menu would hold the test here.
        b->click();
        QVERIFY(m->isVisible());
        // The top left corner of the menu meets the bottom left corner of the button, in screen
        // coordinates.
        QCOMPARE(m->pos(), b->mapToGlobal(QPoint(0, b->height())));
        // An open popup holds on to mouse and keyboard input, so it is closed before the window
        // goes away.
        m->hide();
    }

    // ActiveInstance is 0 here while the list is empty, so the index has to be checked against the
    // list before it is used. Caption and module stay as they are with no instance.
    void emptyListSwitchesNothing()
    {
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool"));
        QCOMPARE(TessaroITSM->Instance().Instance, QString());
        QCOMPARE(w->cbInstance()->count(), 0);
    }

    void activeOutOfRangeThenPick()
    {
        UseFixture(QStringLiteral("active_out_of_range.ini"));
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool"));
        QCOMPARE(w->cbInstance()->count(), 2);
        // An index outside the list selects nothing. It is neither moved to the nearest entry nor
        // reported as an error.
        QCOMPARE(w->cbInstance()->currentIndex(), -1);
        QCOMPARE(TessaroITSM->Instance().Instance, QString());
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QVERIFY(gBoxes.isEmpty());

        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it by hand to start the switch.
        w->cbInstance()->setCurrentIndex(1);
        emit w->cbInstance()->activated(1);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Beta"));
        QCOMPARE(TessaroITSM->Instance().Instance, QStringLiteral("beta.example.org"));
        QCOMPARE(w->FConfig.ActiveInstance, 1);
        // The choice is stored at once, without waiting for the window to close.
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ActiveInstance")), QStringLiteral("1"));
        // Without API access the dependent controls are off.
        QVERIFY(!Child<QPushButton>(w.get(), "bbtConfiguration_FavoriteOrganizations")->isEnabled());
        QVERIFY(!Child<QPushButton>(w.get(), "bbtTickets_LateTickets")->isEnabled());
        QVERIFY(!w->pmImport->findChild<QMenu *>(QStringLiteral("mnuImportApi"))->menuAction()->isEnabled());
        QVERIFY(!Child<QPushButton>(w.get(), "bbtTessaroITSM_Metrics")->isEnabled());
        // Inst() is not used for this file, so the silence also shows that a switch without API
        // access is no failure.
        QVERIFY(gBoxes.isEmpty());
    }

    void activeInstanceOpensAtStart()
    {
        {
            TfrmMain w;
            w.FConfig.Instances = {
                Inst(QStringLiteral("Alpha"), QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A11")),
                Inst(QStringLiteral("Beta"), QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A12"))};
            w.FConfig.ActiveInstance = 1;
            w.SaveConfig();
        }
        // The module must exist before the window opens, because the first switch goes through it
        // while opening.
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Beta"));
        QCOMPARE(TessaroITSM->Instance().Instance, QStringLiteral("beta.example.org"));
        QVERIFY(TessaroITSM->Db_IsOpen());
        // Whether metrics can be shown depends on the instance's own database, which has no row
        // saying so yet.
        QVERIFY(!w->CanShowMetrics());
        TessaroITSM->DB_ExecuteSQL(QStringLiteral("INSERT INTO DB_Instances (id, metricsEnabled) VALUES (7, '1')"));
        QVERIFY(w->CanShowMetrics());
        // The insert above goes round the window, so the button does not follow by itself; its
        // state has to be worked out again. It ends up enabled although this instance has no API
        // access.
        w->ActivateApiButtons();
        QVERIFY(Child<QPushButton>(w.get(), "bbtTessaroITSM_Metrics")->isEnabled());
    }

    // Nothing listens at the instance's address: the failure of the first switch
    // reaches the exception box and the window stays usable.
    void unreachableServiceAtStart()
    {
        {
            TfrmMain w;
            tyTessaroItsmInstance dead =
                Inst(QStringLiteral("Dead"), QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A31"),
                     QStringLiteral("secret-1234"));
            dead.Instance = QStringLiteral("127.0.0.1:1");
            dead.ClientID = QStringLiteral("client-1234");
            w.FConfig.Instances = {dead};
            w.SaveConfig();
        }
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        // Exactly one box: the failed switch must not be followed by further failures while the
        // window finishes opening.
        QCOMPARE(gBoxes.size(), 1);
        QVERIFY(w->isVisible());
        // The caption names the instance although its service did not answer, so the user can see
        // which one the error was about.
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Dead"));
        QVERIFY(Child<QPushButton>(w.get(), "bbtConfiguration_Configuration")->isEnabled());
    }

    void themeChange()
    {
        auto w = OpenWindow();
        auto *theme = Child<QComboBox>(w.get(), "cbTheme");
        const int fusion = theme->findText(QStringLiteral("Fusion"));
        QVERIFY(fusion >= 0);
        theme->setCurrentIndex(fusion);
        emit theme->activated(fusion);
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QCOMPARE(Raw(QStringLiteral("Rendal"), QStringLiteral("Theme")), QStringLiteral("Fusion"));
        // The old window must be gone before the file is edited and the next one opened. Without
        // this line the assignment below would build the new window while the old one still
        // exists.
        w.reset();
        // Unknown names fall back to "Windows".
        IniFile(SettingsIni()).writeString(QStringLiteral("Rendal"), QStringLiteral("Theme"), QStringLiteral("Aqua"));
        w = OpenWindow();
        QCOMPARE(Child<QComboBox>(w.get(), "cbTheme")->currentText(), QStringLiteral("Windows"));
        QCOMPARE(w->Theme(), QStringLiteral("Windows"));
        // The style was "fusion" from the first half of the test, so this shows that the fallback
        // is really applied and not just displayed.
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
    }

    // ---- configuration through the main window ---------------------------------

    void configurationKeepsActiveByGuid_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<QString>("boxText");
        // The list starts as Alpha, Beta, Gamma with Beta active at index 1. Moving it up or
        // removing Alpha puts it at 0, renaming leaves it at 1, and removing it gives -1, which
        // stands for no active instance.
        QTest::newRow("active moved up") << QStringLiteral("up") << 0 << QStringLiteral("Beta");
        QTest::newRow("entry before it removed") << QStringLiteral("remove-first") << 0 << QStringLiteral("Beta");
        QTest::newRow("active removed") << QStringLiteral("remove-active") << -1 << QStringLiteral("");
        QTest::newRow("active renamed") << QStringLiteral("rename") << 1 << QStringLiteral("Beta 2");
    }
    // Edits the list in the configuration box and checks that the active index follows the
    // instance and not the position. The second half restarts with the saved file, because an
    // index that is right in memory could still be stored wrongly.
    void configurationKeepsActiveByGuid()
    {
        QFETCH(QString, action);
        QFETCH(int, activeAfter);
        QFETCH(QString, boxText);
        const QString betaGuid = QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A22");
        {
            TfrmMain w;
            w.FConfig.Instances = {
                Inst(QStringLiteral("Alpha"), QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A21")),
                Inst(QStringLiteral("Beta"), betaGuid),
                Inst(QStringLiteral("Gamma"), QStringLiteral("6F1C2A4E-0C43-4D6B-9E55-3B1B9F3B7A23"))};
            w.FConfig.ActiveInstance = 1;
            w.SaveConfig();
        }
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Beta"));

        // Registered before the click further down, since that click opens a modal box and does
        // not return until the box is closed. The code in here operates the box in the meantime.
        WhenModal([action](QWidget *dlg) {
            auto *list = Child<QListWidget>(dlg, "lbxInstances");
            if (action == QLatin1String("up")) {
                list->setCurrentRow(1);
                Child<QPushButton>(dlg, "bbtInstanceUp")->click();
            } else if (action.startsWith(QLatin1String("remove"))) {
                list->setCurrentRow(action == QLatin1String("remove-first") ? 0 : 1);
                // Removing asks for confirmation, so the answer has to be ready before the button
                // is clicked.
                MessageDlgSetNextAnswerYes();
                Child<QPushButton>(dlg, "bbtInstanceRemove")->click();
            } else {
                list->setCurrentRow(1);
                auto *name = Child<QLineEdit>(dlg, "ledtDisplayName");
                name->setText(QStringLiteral("Beta 2"));
                // setText() does not emit editingFinished(), so the signal that makes the box take
                // over the new name is sent by hand.
                emit name->editingFinished();
            }
            // Closes the box; without it the click that opened it would never return.
            Child<QPushButton>(dlg, "bbtOk")->click();
        });
        Child<QPushButton>(w.get(), "bbtConfiguration_Configuration")->click();

        QCOMPARE(w->FConfig.ActiveInstance, activeAfter);
        // The value -1 is written to the file as well. Stored as 0 it would open Alpha at the next
        // start.
        QCOMPARE(Raw(QStringLiteral("TessaroITSM"), QStringLiteral("ActiveInstance")), QString::number(activeAfter));
        QCOMPARE(w->cbInstance()->currentText(), boxText);
        // Nothing switches: the caption keeps the name it had.
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Beta"));
        QCOMPARE(TessaroITSM->Instance().Instance, QStringLiteral("beta.example.org"));

        // A restart opens the same instance, or none when it was removed.
        w.reset();
        TessaroITSM = nullptr;
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        w = OpenWindow();
        if (activeAfter < 0) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool"));
        } else {
            QCOMPARE(w->FConfig.Instances.at(activeAfter).Guid, betaGuid);
            QCOMPARE(TessaroITSM->Instance().Instance, QStringLiteral("beta.example.org"));
        }
    }

    // ---- start timer and the unattended frame ----------------------------------

    void ticketsFileRecognised_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("runs");
        QTest::newRow("Team.TKT") << QStringLiteral("Team.TKT") << true << true;
        QTest::newRow("team.tkt") << QStringLiteral("team.tkt") << true << true;
        QTest::newRow("Team.txt") << QStringLiteral("Team.txt") << true << false;
        QTest::newRow("missing file") << QStringLiteral("Missing.tkt") << false << false;
    }
    // A file starts the mail run when it exists and its name ends in ".tkt" in any letter case.
    // "Team.txt" fails on the ending, "Missing.tkt" on existence. In those cases the window stays
    // open as for a normal start.
    void ticketsFileRecognised()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (create) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList ran;
        // Takes the place of the real mail run and records the file it was given. A failing check
        // in the lambda returns from the lambda alone, leaving the list empty, so the comparison
        // below fails too.
        TfrmMain::SetMailTicketsAuto([&ran](const QString &pFile) {
            QVERIFY(TZdkApplication::Unattended());
            ran << pFile;
        });
        auto w = OpenWindow();
        // The first element is the program name, as in argv; the file comes second.
        w->RunCommandLine({QStringLiteral("zdkTessaroITSM"), path});
        QCOMPARE(ran, runs ? QStringList{path} : QStringList{});
        QCOMPARE(w->isVisible(), !runs);
        QCOMPARE(TfrmMain::IsTicketsConfigurationFile(path), runs);
    }

    void unattendedFailureEndsNonZero()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Team.tkt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The counter belongs to the whole process, so the test compares with its value before the
        // run and not with zero.
        const int before = TZdkApplication::UnattendedFailures();
        TfrmMain::SetMailTicketsAuto([](const QString &) {
            // A box asked for in the middle of the run is refused, not waited for.
            QMessageBox::critical(nullptr, QStringLiteral("Mail"), QStringLiteral("SMTP server unreachable"));
            throw EZdkError(QStringLiteral("Mail not sent"));
        });
        auto w = OpenWindow();
        w->RunCommandLine({QStringLiteral("zdkTessaroITSM"), path});
        QVERIFY(!w->isVisible());
        // Two failures are counted: the message box refused during the run and the exception that
        // ended it.
        QCOMPARE(TZdkApplication::UnattendedFailures(), before + 2);
        // Zero goes in and 1 comes out: failures of an unattended run override a normal exit code,
        // so that whoever started the program can tell.
        QCOMPARE(TZdkApplication::ExitCode(0), 1);
        QVERIFY(gBoxes.isEmpty());
    }

    // Declared after the failing run, and cleanup() has switched unattended mode off in between:
    // the code handed in comes back unchanged.
    void attendedRunExitsZero() { QCOMPARE(TZdkApplication::ExitCode(0), 0); }

    // ---- the exception box -----------------------------------------------------

    void exceptionInSlotReachesTheBox()
    {
        QPushButton button;
        int clicks = 0;
        // ZdkConnect() wraps the handler, so the exception ends in the box and does not travel
        // back through Qt's event handling.
        ZdkConnect(&button, &QPushButton::clicked, &button, [&clicks] {
            ++clicks;
            throw ETransportError(QStringLiteral("Connection refused"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(gBoxes, QStringList{QStringLiteral("Connection refused")});
        // The program goes on: the next click is handled as well.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(gBoxes.size(), 2);
    }

    // An event handler is no slot: the application object is the last net.
    void exceptionInEventHandlerReachesTheBox()
    {
        struct TThrowingObject : QObject
        {
            bool event(QEvent *pEvent) override
            {
                // Only the event sent by the test throws; everything else goes the normal way
                // through QObject.
                if (pEvent->type() == QEvent::User)
                    throw EFileError(QStringLiteral("Cannot read the file"));
                return QObject::event(pEvent);
            }
        } receiver;
        QEvent event(QEvent::User);
        // sendEvent() delivers through the application object's notify(), where the exception is
        // caught. The event then counts as not handled, hence false.
        QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
        QCOMPARE(gBoxes, QStringList{QStringLiteral("Cannot read the file")});
    }

    // Emitted straight from the test, not through the event loop: an exception
    // the wrapper let through would leave emit itself.
    void exceptionStopsAtTheSlot_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<std::function<void()>>("thrower");
        QTest::addColumn<QString>("message");
        QTest::newRow("member, fewer arguments") << QStringLiteral("Fail") << false << std::function<void()>([] {
            throw ETransportError(QStringLiteral("Connection refused"));
        }) << QStringLiteral("Connection refused");
        QTest::newRow("member with the argument")
            << QStringLiteral("FailWith") << false
            << std::function<void()>([] { throw std::runtime_error("disk full"); }) << QStringLiteral("disk full");
        // An int carries no message, so the box falls back to a fixed text.
        QTest::newRow("lambda, not an exception class")
            << QStringLiteral("lambda") << false << std::function<void()>([] { throw 42; })
            << QStringLiteral("Unknown error");
        QTest::newRow("unattended: logged, no box") << QStringLiteral("FailWith") << true << std::function<void()>([] {
            throw EDatabaseError(QStringLiteral("locked"));
        }) << QStringLiteral("locked");
    }
    // Covers the three kinds of handler ZdkConnect() has to accept: a method that ignores the
    // signal's argument, a method that takes it, and a lambda with a context object.
    void exceptionStopsAtTheSlot()
    {
        QFETCH(QString, slot);
        QFETCH(bool, unattended);
        QFETCH(std::function<void()>, thrower);
        QFETCH(QString, message);
        QComboBox sender;
        TThrower receiver;
        receiver.FThrow = thrower;
        if (slot == QLatin1String("Fail"))
            ZdkConnect(&sender, &QComboBox::activated, &receiver, &TThrower::Fail);
        else if (slot == QLatin1String("FailWith"))
            ZdkConnect(&sender, &QComboBox::activated, &receiver, &TThrower::FailWith);
        else
            ZdkConnect(&sender, &QComboBox::activated, &receiver, [&receiver](int pIndex) {
                receiver.FSeen = pIndex;
                receiver.FThrow();
            });
        int later = 0;
        // Connected with plain connect() and after the throwing handler. Slots run in the order
        // they were connected, so an exception that escaped would keep this one from running.
        connect(&sender, &QComboBox::activated, &receiver, [&later] { ++later; });
        const int failures = TZdkApplication::UnattendedFailures();
        TZdkApplication::SetUnattended(unattended);
        // Switches back to attended mode on each way out, also when one of the comparisons below
        // fails.
        auto attended = qScopeGuard([] { TZdkApplication::SetUnattended(false); });

        emit sender.activated(3);

        // Fail() takes no argument, so the index stays at -1; the other two handlers must have
        // received the emitted 3 before they threw.
        QCOMPARE(receiver.FSeen, slot == QLatin1String("Fail") ? -1 : 3);
        // The signal's other slots still run.
        QCOMPARE(later, 1);
        // A failure ends up in one place: the box in attended mode, the failure counter in
        // unattended mode.
        QCOMPARE(gBoxes, unattended ? QStringList() : QStringList{message});
        QCOMPARE(TZdkApplication::UnattendedFailures(), failures + (unattended ? 1 : 0));
    }

    // A handler of the window itself: the instance switch to a service nobody answers.
    void windowHandlerStopsAtTheSlot()
    {
        SaveDeadInstances();
        FModule = std::make_unique<TTessaroITSM>();
        TessaroITSM = FModule.get();
        auto w = OpenWindow();
        // Opening has already tried the first dead instance and reported it. Cleared here, the
        // list counts just the box caused by the switch below.
        gBoxes.clear();
        emit w->cbInstance()->activated(1);
        QCOMPARE(gBoxes.size(), 1);
        QVERIFY(w->isVisible());
        // The switch goes through as far as the caption although the service did not answer, as at
        // start-up.
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendrak's Tessaro ITSM tool - Dead2"));
    }

private:
    // Declared under plain private because QTest would run it as a test if it stood among the
    // private slots.
    static void MessageDlgSetNextAnswerYes();
};

void TestAppMain::MessageDlgSetNextAnswerYes()
{
    MessageDlgSetNextAnswer(QMessageBox::Yes);
}

// Written by hand because the tests need TZdkApplication as the application object: it catches
// what event handlers throw. It has to exist before any widget is built and outlives the test
// object. qExec() returns 0 when no test failed, and that becomes the exit code.
int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    TestAppMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_main.moc"
