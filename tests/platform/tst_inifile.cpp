/*
 * Exercises IniFile on scratch copies of fixture files, and KnownFolders on the settings folder of
 * the test's own environment. Tests that change a fixture first take a fresh copy, so no edit
 * reaches the next test. After a write they usually open a second IniFile on the same path, which
 * shows that the change is on disk and not just in the first object. Where a change must be
 * refused, the raw bytes from before and after are compared. The batch tests cover the one mode in
 * which writes are held back until a commit.
 */
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <sys/stat.h>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, so a file made by an earlier test or row is still there unless
    // it is removed first.
    QTemporaryDir FDir;
    QString copyFixture(const QString &pName)
    {
        const QString target = FDir.filePath(pName);
        // QFile::copy does not overwrite, so without this the copy changed by the previous test
        // would be used again.
        QFile::remove(target);
        QFile::copy(QStringLiteral(ZDK_TEST_DATA "/platform/ini/") + pName, target);
        // The copy inherits the mode of the fixture, which may be read-only in a source tree.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }
    // Reads around IniFile, so that comments, spacing and hidden bytes can be checked as they are
    // on disk.
    static QByteArray fileBytes(const QString &pPath)
    {
        QFile f(pPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    // QtTest runs these slots in the order declared and fills the table of a test from the slot of
    // the same name ending in _data.
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void roundTrip_data();
    void roundTrip();
    void writeKeepsTheRest();
    void writeOnDiskAtOnce();
    void sectionsAndKeys();
    void eraseSectionAndDeleteKey();
    void fileModes();
    void badNamesRejected_data();
    void badNamesRejected();
    void knownFolders();
    void settingsFolderMadePrivate();
    void nulByteNeverWritten_data();
    void nulByteNeverWritten();
    void batchCommitsAtOnce();
    void batchNotCommittedLeavesTheFile();
};

void TestIniFile::readString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // A text used only as the default tells a missing key from one that is present but empty. It
    // must match the default that readString passes.
    const QString dflt = QStringLiteral("<default>");
    QTest::newRow("double quotes stripped") << "General"
                                            << "Name"
                                            << "Quoted value";
    QTest::newRow("single quotes stripped") << "General"
                                            << "Single"
                                            << "single quoted";
    // Quotes are removed only as a matching pair; a value that opens with one kind and ends with
    // the other stays whole.
    QTest::newRow("unmatched quotes kept") << "General"
                                           << "Mixed"
                                           << "\"not stripped'";
    QTest::newRow("trimmed") << "General"
                             << "Padded"
                             << "spaced out";
    // Blanks at the ends are normally trimmed, but those inside a pair of quotes belong to the
    // value.
    QTest::newRow("inner blanks kept") << "General"
                                       << "Inner"
                                       << "  keeps inner blanks  ";
    // A key without a value counts as present and gives an empty string, not the default.
    QTest::newRow("present but empty") << "General"
                                       << "Empty"
                                       << "";
    QTest::newRow("empty quotes") << "General"
                                  << "EmptyQuotes"
                                  << "";
    QTest::newRow("section without case") << "GENERAL"
                                          << "Number"
                                          << "42";
    QTest::newRow("key without case") << "general"
                                      << "nAmE"
                                      << "Quoted value";
    // When a key is repeated in a section, the last line wins.
    QTest::newRow("duplicate reads last") << "General"
                                          << "Dup"
                                          << "last";
    // A backslash is not an escape character, so Windows paths come back unchanged.
    QTest::newRow("backslashes raw") << "Paths"
                                     << "Docs"
                                     << "C:\\Users\\me\\Documents";
    QTest::newRow("comma and semicolon raw") << "Paths"
                                             << "List"
                                             << "a, b; c";
    QTest::newRow("missing key") << "General"
                                 << "Nothing" << dflt;
    QTest::newRow("missing section") << "Nothing"
                                     << "Name" << dflt;
}

void TestIniFile::readString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    IniFile ini(copyFixture(QStringLiteral("profile.ini")));
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << "Number" << 42;
    QTest::newRow("negative") << "Negative" << -7;
    // Two prefixes mark a hexadecimal number, 0x and the dollar sign: $10 reads as 16.
    QTest::newRow("hex 0x") << "Hex" << 31;
    QTest::newRow("hex dollar") << "Dollar" << 16;
    QTest::newRow("blanks around") << "Spaced" << 12;
    // The whole value must be a number. Leading digits followed by letters are not used in part;
    // the default is returned.
    QTest::newRow("trailing letters") << "Trailing" << -99;
    QTest::newRow("word") << "Word" << -99;
    QTest::newRow("empty") << "Empty" << -99;
    QTest::newRow("missing") << "Nothing" << -99;
}

void TestIniFile::readInteger()
{
    QFETCH(QString, key);
    QFETCH(int, expected);
    IniFile ini(copyFixture(QStringLiteral("profile.ini")));
    // The default -99 is a result that none of the number rows expects, so it can only mean that
    // the value was missing or not a number.
    QCOMPARE(ini.readInteger(QStringLiteral("General"), key, -99), expected);
}

void TestIniFile::readBool_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("dflt");
    QTest::addColumn<bool>("expected");
    // Any number other than 0 is true, including a negative one.
    QTest::newRow("42 is true") << "Number" << false << true;
    QTest::newRow("negative is true") << "Negative" << false << true;
    // The same word is read with both defaults, which shows that the result follows the default
    // and is not a fixed true or false.
    QTest::newRow("word gives default true") << "Word" << true << true;
    QTest::newRow("word gives default false") << "Word" << false << false;
    QTest::newRow("missing gives default") << "Nothing" << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QString, key);
    QFETCH(bool, dflt);
    QFETCH(bool, expected);
    IniFile ini(copyFixture(QStringLiteral("profile.ini")));
    QCOMPARE(ini.readBool(QStringLiteral("General"), key, dflt), expected);

    ini.writeBool(QStringLiteral("Flags"), QStringLiteral("On"), true);
    ini.writeBool(QStringLiteral("Flags"), QStringLiteral("Off"), false);
    QCOMPARE(ini.readRaw(QStringLiteral("Flags"), QStringLiteral("On")), QStringLiteral("1"));
    QCOMPARE(ini.readRaw(QStringLiteral("Flags"), QStringLiteral("Off")), QStringLiteral("0"));
    // Read with the default true, so the false must come from the stored 0.
    QVERIFY(!ini.readBool(QStringLiteral("Flags"), QStringLiteral("Off"), true));
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("comma") << "a,b,c"
                           << "a,b,c";
    QTest::newRow("semicolon") << "x;y ; z"
                               << "x;y ; z";
    QTest::newRow("backslash") << "\\\\srv\\share\\"
                               << "\\\\srv\\share\\";
    QTest::newRow("inner quotes") << "say \"hi\" it's"
                                  << "say \"hi\" it's";
    QTest::newRow("equals and hash") << "a=b #c"
                                     << "a=b #c";
    QTest::newRow("utf8") << "Été à Zürich – 東京"
                          << "Été à Zürich – 東京";
    // Quotes are written as given and stripped on reading. A value that needs its outer quotes
    // back has to be read with readRaw.
    QTest::newRow("surrounding quotes stripped") << "\"quoted\""
                                                 << "quoted";
    QTest::newRow("blanks trimmed") << "  x  "
                                    << "x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestIniFile::roundTrip()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    const QString path = FDir.filePath(QStringLiteral("roundtrip.ini"));
    QFile::remove(path);
    {
        // The writer goes out of scope before the file is opened again, so the second object has
        // nothing but the disk to read from.
        IniFile ini(path);
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
    }
    IniFile again(path);
    QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("<default>")), readBack);
    // readRaw gives the stored text with blanks trimmed but quotes kept: "quoted" comes back with
    // its quotes here and without them from readString.
    QCOMPARE(again.readRaw(QStringLiteral("S"), QStringLiteral("K")), value.trimmed());
    QVERIFY(fileBytes(path).contains("K=")); // key=value, no blanks around '='
}

void TestIniFile::writeKeepsTheRest()
{
    const QString path = copyFixture(QStringLiteral("profile.ini"));
    IniFile ini(path);
    // Section and key are written in lower case on purpose: they must find the existing entry and
    // not add a second one beside it.
    ini.writeString(QStringLiteral("general"), QStringLiteral("number"), QStringLiteral("43"));
    // Neither the section nor the key exists yet; the write adds both.
    ini.writeInteger(QStringLiteral("New"), QStringLiteral("Count"), -5);

    IniFile again(path);
    QCOMPARE(again.readInteger(QStringLiteral("General"), QStringLiteral("Number"), 0), 43);
    QCOMPARE(again.readInteger(QStringLiteral("New"), QStringLiteral("Count"), 0), -5);
    QCOMPARE(again.readString(QStringLiteral("Paths"), QStringLiteral("List")), QStringLiteral("a, b; c"));
    QCOMPARE(again.readString(QStringLiteral("General"), QStringLiteral("Name")), QStringLiteral("Quoted value"));
    // The key keeps its place and its first spelling.
    QCOMPARE(again.readSection(QStringLiteral("General")).indexOf(QStringLiteral("Number")), 7);
    // A rewrite must carry comment lines over, since users edit these files by hand.
    QVERIFY(fileBytes(path).contains("; settings written by hand"));
}

void TestIniFile::writeOnDiskAtOnce()
{
    const QString path = FDir.filePath(QStringLiteral("shared.ini"));
    QFile::remove(path);
    IniFile a(path);
    // Both objects are made before the file exists, so each can learn of the other's write only by
    // looking at the disk again.
    IniFile b(path);
    a.writeString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    QCOMPARE(b.readString(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("1"));
    // b's write must not undo a's.
    b.writeString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
    // Keys are listed in file order, the one written first in front.
    QCOMPARE(a.readSection(QStringLiteral("S")), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(fileBytes(path).contains("A=1"));
    // No temporary file is left behind.
    QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral(".shared.ini*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestIniFile::sectionsAndKeys()
{
    IniFile ini(copyFixture(QStringLiteral("profile.ini")));
    // Names come back in file order and in their own spelling. The section "empty" is listed here
    // although sectionExists denies it, so the two calls answer different questions.
    QCOMPARE(ini.readSections(),
             QStringList({QStringLiteral("General"), QStringLiteral("Paths"), QStringLiteral("empty")}));
    QCOMPARE(ini.readSection(QStringLiteral("PATHS")), QStringList({QStringLiteral("Docs"), QStringLiteral("List")}));
    QVERIFY(ini.sectionExists(QStringLiteral("paths")));
    QVERIFY(!ini.sectionExists(QStringLiteral("empty"))); // a header alone holds nothing
    QVERIFY(!ini.sectionExists(QStringLiteral("missing")));
    // An empty value is enough for the key to exist.
    QVERIFY(ini.valueExists(QStringLiteral("General"), QStringLiteral("EMPTY")));
    QVERIFY(!ini.valueExists(QStringLiteral("General"), QStringLiteral("Nothing")));
    QCOMPARE(ini.readSection(QStringLiteral("missing")), QStringList());
}

void TestIniFile::eraseSectionAndDeleteKey()
{
    const QString path = copyFixture(QStringLiteral("profile.ini"));
    IniFile ini(path);
    // Matching ignores case when erasing too, as it does for deleteKey below.
    ini.eraseSection(QStringLiteral("GENERAL"));
    ini.deleteKey(QStringLiteral("paths"), QStringLiteral("docs"));

    IniFile again(path);
    QVERIFY(!again.sectionExists(QStringLiteral("General")));
    QCOMPARE(again.readString(QStringLiteral("General"), QStringLiteral("Number"), QStringLiteral("gone")),
             QStringLiteral("gone"));
    QCOMPARE(again.readSection(QStringLiteral("Paths")), QStringList({QStringLiteral("List")}));
    // The old text must be gone from the bytes, not merely out of reach for the reader.
    QVERIFY(!fileBytes(path).contains("Quoted value"));
}

void TestIniFile::fileModes()
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt also reports the rights of the current user as separate flags. The mask leaves those out,
    // so that only the nine mode bits are compared.
    const QFileDevice::Permissions mask = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;

    // The first write into a settings folder not made yet makes the folder private too.
    {
        // A new, empty configuration folder ensures that the settings folder does not exist when
        // the first write comes.
        QTemporaryDir config;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // Gives the path without making the folder; settingsFolder() would create it and spoil the
        // case.
        const QString folder = KnownFolders::settingsFolderPath();
        IniFile(folder + QStringLiteral("TessaroITSM.ini"))
            .writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        // Both modes are read first and compared only after the environment is restored. A failing
        // QCOMPARE returns at once and would otherwise leave the variable pointing to a folder
        // about to be deleted.
        const QFileDevice::Permissions folderMode = QFile::permissions(folder);
        const QFileDevice::Permissions fileMode = QFile::permissions(folder + QStringLiteral("TessaroITSM.ini"));
        qputenv("XDG_CONFIG_HOME", saved);
        // The owner also needs the execute right on a folder, or nothing inside it could be
        // opened: 0700 for the folder, 0600 for the file.
        QCOMPARE(folderMode & mask, ownerOnly | QFileDevice::ExeOwner);
        QCOMPARE(fileMode & mask, ownerOnly);
    }

    // New in the settings folder: owner only.
    const QString inSettings = KnownFolders::settingsFolder() + QStringLiteral("mode.ini");
    // A file left from before would keep its mode, and the rule for new files would go untested.
    QFile::remove(inSettings);
    IniFile(inSettings).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QCOMPARE(QFile::permissions(inSettings) & mask, ownerOnly);
    // Rewriting keeps it so.
    IniFile(inSettings).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("w"));
    QCOMPARE(QFile::permissions(inSettings) & mask, ownerOnly);

    // An existing file elsewhere keeps its own mode across the rename.
    const QString elsewhere = FDir.filePath(QStringLiteral("shared-mode.ini"));
    {
        // The inner scope closes the file, so its content is on disk before IniFile reads it.
        QFile f(elsewhere);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[S]\nK=1\n");
    }
    // Mode 0640 differs from the owner-only mode used in the settings folder, so a lost mode would
    // show.
    const QFileDevice::Permissions groupRead = ownerOnly | QFileDevice::ReadGroup;
    QFile::setPermissions(elsewhere, groupRead);
    IniFile(elsewhere).writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    QCOMPARE(QFile::permissions(elsewhere) & mask, groupRead);

    // A folder that cannot be made is a clear error, not a silent loss.
    QVERIFY_THROWS_EXCEPTION(EFileError,
                             IniFile(QStringLiteral("/proc/no/such/x.ini"))
                                 .writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
}

void TestIniFile::badNamesRejected_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it is, this value would end its line and add a key named Injected to the file.
    QTest::newRow("line feed in value") << "S"
                                        << "K"
                                        << "a\nInjected=1";
    QTest::newRow("carriage return in value") << "S"
                                              << "K"
                                              << "a\rb";
    // The same trick in a section name would close the header and open a second section, T.
    QTest::newRow("line feed in section") << "S]\n[T"
                                          << "K"
                                          << "v";
    // The first equals sign ends the key, so K=X with the value v would read back as key K with
    // the value X=v.
    QTest::newRow("equals in key") << "S"
                                   << "K=X"
                                   << "v";
}

void TestIniFile::badNamesRejected()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = copyFixture(QStringLiteral("profile.ini"));
    const QByteArray before = fileBytes(path);
    IniFile ini(path);
    QVERIFY_THROWS_EXCEPTION(EConvertError, ini.writeString(section, key, value));
    // The refusal must come before anything is written, so the file is the same byte for byte.
    QCOMPARE(fileBytes(path), before);
}

void TestIniFile::knownFolders()
{
    const QString settings = KnownFolders::settingsFolder();
    // Folder paths end with a slash, and callers rely on it when they append a file name directly.
    QVERIFY(settings.endsWith(QStringLiteral("/Zendrak/zdkTessaroITSM/")));
    QVERIFY(settings.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY(QFileInfo(settings).isDir());
    const QFileDevice::Permissions dirMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The flags for the current user are taken out, leaving those for owner, group and others to
    // equal 0700.
    QCOMPARE(QFile::permissions(settings) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             dirMode);
    QVERIFY(KnownFolders::documentsFolder().endsWith(QLatin1Char('/')));
    QVERIFY(KnownFolders::tempFolder().endsWith(QLatin1Char('/')));
    QVERIFY(KnownFolders::isInSettingsFolder(settings + QStringLiteral("x.ini")));
    QVERIFY(!KnownFolders::isInSettingsFolder(KnownFolders::tempFolder() + QStringLiteral("x.ini")));
}

// A settings folder left open to others (made by hand, or by an older version) is closed.
void TestIniFile::settingsFolderMadePrivate()
{
    const QString folder = KnownFolders::settingsFolder();
    // Opens the folder to 0755, so that there is something for the next call to close.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther));
    // This call does the work under test: asking for the folder also tightens its mode, while the
    // path stays the same.
    QCOMPARE(KnownFolders::settingsFolder(), folder);
    struct stat st
    {
    };
    // Asks the system directly, which gives the plain mode bits without Qt's extra user flags. The
    // mask 0777 removes the file type before the comparison with 0700.
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

void TestIniFile::nulByteNeverWritten_data()
{
    // The column holds functions, so a single test body can try each way of changing the file.
    QTest::addColumn<std::function<void(IniFile &)>>("change");
    QTest::newRow("writeString") << std::function<void(IniFile &)>([](IniFile &pIni) {
        pIni.writeString(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("after"));
    });
    QTest::newRow("eraseSection") << std::function<void(IniFile &)>(
        [](IniFile &pIni) { pIni.eraseSection(QStringLiteral("General")); });
    QTest::newRow("deleteKey") << std::function<void(IniFile &)>(
        [](IniFile &pIni) { pIni.deleteKey(QStringLiteral("General"), QStringLiteral("Name")); });
    // Starting a batch is refused already, before any change is made that could not be saved.
    QTest::newRow("beginBatch") << std::function<void(IniFile &)>([](IniFile &pIni) { pIni.beginBatch(); });
}

// What follows a NUL byte is invisible to the reader; a rewrite would drop it.
void TestIniFile::nulByteNeverWritten()
{
    QFETCH(std::function<void(IniFile &)>, change);
    const QString path = copyFixture(QStringLiteral("nul.ini"));
    const QByteArray before = fileBytes(path);
    // Makes sure the fixture still holds the line that a rewrite would lose; without it the test
    // would prove nothing.
    QVERIFY(before.contains("Kept=yes"));
    IniFile ini(path);
    // Reading still works for what stands before the NUL byte; only changes are refused.
    QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("Name")), QStringLiteral("before"));
    QVERIFY_THROWS_EXCEPTION(EFileError, change(ini));
    QCOMPARE(fileBytes(path), before);
}

void TestIniFile::batchCommitsAtOnce()
{
    const QString path = copyFixture(QStringLiteral("profile.ini"));
    const QByteArray before = fileBytes(path);
    IniFile ini(path);
    ini.beginBatch();
    // The erase is held back with the writes that follow, so Paths is rebuilt in one step and no
    // reader finds it half filled.
    ini.eraseSection(QStringLiteral("Paths"));
    ini.writeInteger(QStringLiteral("Paths"), QStringLiteral("Nb"), 2);
    ini.writeString(QStringLiteral("Paths"), QStringLiteral("Item00"), QStringLiteral("a"));
    ini.writeString(QStringLiteral("Paths"), QStringLiteral("Item01"), QStringLiteral("b"));
    // The object sees its own changes; the disk and other readers do not yet.
    QCOMPARE(ini.readString(QStringLiteral("Paths"), QStringLiteral("Item01")), QStringLiteral("b"));
    QCOMPARE(fileBytes(path), before);
    // A new object on the same path still finds the old key, so pending changes belong to the
    // object that began the batch.
    QVERIFY(IniFile(path).valueExists(QStringLiteral("Paths"), QStringLiteral("Docs")));
    // A second begin on the same object keeps what is pending.
    ini.beginBatch();
    // One commit ends the batch although it was begun twice: the calls do not nest.
    ini.commitBatch();

    IniFile again(path);
    // Docs and List are gone and the new keys stand in the order written, so the erase was applied
    // before the writes.
    QCOMPARE(again.readSection(QStringLiteral("Paths")),
             QStringList({QStringLiteral("Nb"), QStringLiteral("Item00"), QStringLiteral("Item01")}));
    QCOMPARE(again.readInteger(QStringLiteral("General"), QStringLiteral("Number"), 0), 42);
    // After the batch each write is on disk at once again.
    ini.writeString(QStringLiteral("Paths"), QStringLiteral("Item00"), QStringLiteral("c"));
    QCOMPARE(IniFile(path).readString(QStringLiteral("Paths"), QStringLiteral("Item00")), QStringLiteral("c"));
    // Saving goes through a hidden temporary file next to the target, and none may remain after
    // the commit.
    QCOMPARE(QDir(FDir.path()).entryList({QStringLiteral(".profile.ini*")}, QDir::Files | QDir::Hidden), QStringList());
}

void TestIniFile::batchNotCommittedLeavesTheFile()
{
    const QString path = copyFixture(QStringLiteral("profile.ini"));
    const QByteArray before = fileBytes(path);
    // The object must be destroyed by the exception while its batch is open, so it lives inside
    // the try block.
    try {
        IniFile ini(path);
        ini.beginBatch();
        ini.eraseSection(QStringLiteral("General"));
        ini.writeString(QStringLiteral("General"), QStringLiteral("Nb"), QStringLiteral("1"));
        // Fails half-way, as a bad value does.
        ini.writeString(QStringLiteral("General"), QStringLiteral("Name"), QStringLiteral("a\nb"));
        // Reached only if the bad value was accepted; the expected path leaves through the
        // exception above.
        QFAIL("a line break in a value must be refused");
    } catch (const EConvertError &) {
    }
    // Neither the erase nor the good write before the failure may reach the disk: a batch without
    // a commit is dropped with its object.
    QCOMPARE(fileBytes(path), before);
}

// No window is used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
