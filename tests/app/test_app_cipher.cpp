// The stored-secret cipher and its passphrase file.
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Tests the cipher for stored secrets and the handling of its passphrase. One group sends texts
// through encrypt and decrypt, including blank, damaged and foreign-made values, and pins the
// stored layout with the openssl program. The other group follows the passphrase file: its
// creation, its permissions, a configured location, and the verdict reached from a check value or
// from the secrets themselves. Both the file and the check value live in the settings folder, so
// init() clears them before every test and data row, and a test writes whatever state it needs.
class TestAppCipher : public QObject
{
    Q_OBJECT

private:
    // The last four bytes are not valid UTF-8: the passphrase is used as raw bytes, and a detour
    // through text could change it.
    const QByteArray FPass = QByteArrayLiteral("a passphrase of the suite \xE9\xE8\x80\xFF");

    static QString secret60() { return QStringLiteral("0123456789abcdefghijABCDEFGHIJ0123456789abcdefghijABCDEFGHIJ"); }

private slots:
    // The two files must go together. A check value left without its passphrase file would make
    // the next test start in the Missing state, where loadOrCreatePassphrase refuses to create
    // one.
    void init()
    {
        QFile::remove(Cipher::defaultPassphraseFile());
        QFile::remove(KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.ini"));
    }

    // A text of white space alone counts as no secret and is stored as nothing, whatever the kind
    // of white space.
    void emptyAndBlank_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::newRow("empty") << QString();
        QTest::newRow("three blanks") << QStringLiteral("   ");
        QTest::newRow("tab and line break") << QStringLiteral("\t\r\n ");
    }
    void emptyAndBlank()
    {
        QFETCH(QString, clear);
        QCOMPARE(Cipher::encrypt(clear, FPass), QString());
    }

    // The counterpart of emptyAndBlank: no stored value reads back as no secret, without an
    // exception.
    void decryptEmpty() { QCOMPARE(Cipher::decrypt(QString(), FPass), QString()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::newRow("plain") << QStringLiteral("s3cr3t");
        // Blanks matter once there is other text: the test for a blank secret must not trim what
        // is then enciphered.
        QTest::newRow("leading blank kept") << QStringLiteral(" secret");
        QTest::newRow("trailing blank kept") << QStringLiteral("secret ");
        QTest::newRow("one character") << QStringLiteral("x");
        // The euro, Œ and ™ signs sit between 80 and 9F in Windows-1252, where Latin-1 has control
        // codes, so a Latin-1 conversion would lose them.
        QTest::newRow("Windows-1252 letters") << QStringLiteral("d\u00e9j\u00e0 \u20ac \u0152uvre \u2122 \u00ff");
        QTest::newRow("60 characters") << secret60();
        QTest::newRow("long") << QString(1000, QLatin1Char('z'));
    }
    void roundTrip()
    {
        QFETCH(QString, clear);
        const QString stored = Cipher::encrypt(clear, FPass);
        QVERIFY(!stored.isEmpty());
        // A short clear text may turn up in Base64 by chance; a longer one must not.
        if (clear.size() >= 6)
            QVERIFY(!stored.contains(clear));
        QCOMPARE(Cipher::decrypt(stored, FPass), clear);
    }

    // The IV is drawn for every value: the same secret never gives the same text twice.
    void freshIvEveryTime() { QVERIFY(Cipher::encrypt(secret60(), FPass) != Cipher::encrypt(secret60(), FPass)); }

    void sixtyCharactersOneLine()
    {
        const QString stored = Cipher::encrypt(secret60(), FPass);
        // The 60 bytes and the 8 of the IV make 68; Base64 turns them into 92 characters, and the
        // second Base64 into 124. That is past 76, where some encoders break the line, and a break
        // would cut the value short in an INI file.
        QVERIFY(stored.size() > 76);
        QVERIFY(!stored.contains(QLatin1Char('\n')));
        QVERIFY(!stored.contains(QLatin1Char('\r')));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        // Writing and reading use separate IniFile objects, so the value really makes the trip
        // through the file format.
        IniFile(path).writeString(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00"), stored);
        const QString back = IniFile(path).readString(QStringLiteral("TessaroITSM"), QStringLiteral("ClientSecret00"));
        QCOMPARE(back, stored);
        QCOMPARE(Cipher::decrypt(back, FPass), secret60());
    }

    void cutIntoLines_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("LF") << QStringLiteral("\n");
    }
    void cutIntoLines()
    {
        QFETCH(QString, separator);
        const QString stored = Cipher::encrypt(secret60(), FPass);
        QStringList lines;
        // The 124 characters give two lines, one of 76 and one of 48, which the check below on the
        // number of lines confirms.
        for (int i = 0; i < stored.size(); i += 76)
            lines << stored.mid(i, 76);
        QVERIFY(lines.size() > 1);
        // decrypt has to skip the line breaks, so values stored in wrapped form stay readable.
        QCOMPARE(Cipher::decrypt(lines.join(separator), FPass), secret60());
    }

    void outsideWindows1252Replaced()
    {
        const QString clear = QStringLiteral("pass\u03a9word\U0001F600");
        QVERIFY(!Cipher::fitsWindows1252(clear));
        // Each character outside the code page becomes one question mark. The last one takes two
        // UTF-16 units but still gives a single mark.
        QCOMPARE(Cipher::decrypt(Cipher::encrypt(clear, FPass), FPass), QStringLiteral("pass?word?"));
        QVERIFY(Cipher::fitsWindows1252(QStringLiteral("\u20ac\u00e9")));
    }

    // Values that the cipher did not make give some text and no exception.
    void damagedValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not Base64") << QStringLiteral("!!!!");
        // Four Base64 characters carry at most three bytes, fewer than the 8 of the IV, so no
        // cipher text is left to work on.
        QTest::newRow("too short") << QStringLiteral("QUJD");
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("clear text") << QStringLiteral("my secret value");
    }
    void damagedValues()
    {
        QFETCH(QString, stored);
        // The returned text does not matter and is dropped; only an exception of any type fails
        // the row.
        try {
            Cipher::decrypt(stored, FPass);
        } catch (...) {
            QFAIL("decrypt threw on a damaged value");
        }
    }

    // In CFB mode any key turns the bytes into some text, so a wrong passphrase raises no error
    // here. That is why passphraseStatus needs a check value or a look at the deciphered text.
    void wrongPassphraseGivesOtherText()
    {
        const QString stored = Cipher::encrypt(secret60(), FPass);
        QVERIFY(Cipher::decrypt(stored, QByteArrayLiteral("another passphrase")) != secret60());
    }

    // The layout checked against an independent implementation: the openssl command line.
    void readsOpensslCommandLine_data()
    {
        QTest::addColumn<QByteArray>("clear");
        QTest::newRow("ascii") << QByteArrayLiteral("client-secret-4711");
        QTest::newRow("windows-1252 bytes") << QByteArrayLiteral("caf\xE9 \x80 100");
    }
    void readsOpensslCommandLine()
    {
        QFETCH(QByteArray, clear);
        // SHA-1 gives 20 bytes, of which the first 16 form the two 8-byte keys that des-ede
        // expects.
        const QByteArray key = QCryptographicHash::hash(FPass, QCryptographicHash::Sha1).left(16);
        // The IV is fixed so that the run can be repeated, and is 8 bytes long, the block size of
        // DES.
        const QByteArray iv = QByteArrayLiteral("\x01\x23\x45\x67\x89\xab\xcd\xef");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("enc"), QStringLiteral("-des-ede-cfb"), QStringLiteral("-nosalt"),
                       QStringLiteral("-K"), QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
                       QString::fromLatin1(iv.toHex())});
        // A machine without the program skips the comparison instead of failing it.
        if (!openssl.waitForStarted())
            QSKIP("openssl command line not installed");
        openssl.write(clear);
        // openssl reads until its input ends; with the channel left open it would go on waiting
        // and never finish.
        openssl.closeWriteChannel();
        QVERIFY(openssl.waitForFinished());
        QCOMPARE(openssl.exitCode(), 0);
        const QByteArray cipherText = openssl.readAllStandardOutput();
        // CFB works as a stream and adds no padding, so 18 bytes in give 18 bytes out.
        QCOMPARE(cipherText.size(), clear.size());
        // This is the stored layout: the IV first, the cipher text after it, and the whole put
        // through Base64 twice.
        const QString stored = QString::fromLatin1((iv + cipherText).toBase64().toBase64());
        QCOMPARE(Cipher::decrypt(stored, FPass), Cipher::fromWindows1252(clear));
    }

    void windows1252Table_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro") << QStringLiteral("\u20ac") << QByteArrayLiteral("\x80");
        QTest::newRow("quotes") << QStringLiteral("\u201c\u201d") << QByteArrayLiteral("\x93\x94");
        QTest::newRow("latin-1") << QStringLiteral("\u00e9\u00ff") << QByteArrayLiteral("\xe9\xff");
        // Windows-1252 assigns no character to 81, so the byte passes through as the code of the
        // same number.
        QTest::newRow("undefined byte kept") << QStringLiteral("\u0081") << QByteArrayLiteral("\x81");
        // The byte 80 is taken by the euro sign, so U+0080 has no byte of its own and is replaced.
        QTest::newRow("C1 not in code page") << QStringLiteral("\u0080") << QByteArrayLiteral("?");
    }
    void windows1252Table()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cipher::toWindows1252(text), bytes);
        // A replaced character cannot be recovered from its question mark, so only the other rows
        // are converted back.
        if (bytes != "?")
            QCOMPARE(Cipher::fromWindows1252(bytes), text);
    }

    void passphraseCreatedOnce()
    {
        QCOMPARE(Cipher::findPassphraseFile(), QString());
        const QByteArray first = Cipher::loadOrCreatePassphrase();
        QCOMPARE(first.size(), Cipher::kPassphraseLength);
        // No code below 32 may occur: a line break inside the passphrase would be confused with
        // the line end that the reader drops from the file.
        for (char c : first)
            QVERIFY(static_cast<unsigned char>(c) >= 32);
        const QString file = Cipher::defaultPassphraseFile();
        QCOMPARE(Cipher::findPassphraseFile(), file);
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask removes the file type bits; what remains must be read and write for the owner
        // and nothing for anyone else.
        QCOMPARE(st.st_mode & 0777, 0600u);
        // The second call must read the existing file. A new passphrase would leave the secrets
        // stored so far undecipherable.
        QCOMPARE(Cipher::loadOrCreatePassphrase(), first);
        QCOMPARE(Cipher::loadPassphrase(), first);
    }

    // Of 20000 bytes spread over the 224 codes from 32 to 255, each code is expected about 89
    // times, so missing either end by chance is practically ruled out.
    void randomPassphraseUsesTheWholeRange()
    {
        const QByteArray p = Cipher::randomPassphrase(20000);
        // Both start outside the byte range, so the first byte read sets them both.
        int low = 256, high = -1;
        for (char c : p) {
            // char may be signed, in which case codes from 128 up would count as negative without
            // the cast.
            low = qMin(low, int(static_cast<unsigned char>(c)));
            high = qMax(high, int(static_cast<unsigned char>(c)));
        }
        QCOMPARE(low, 32);
        QCOMPARE(high, 255);
    }

    void missingPassphraseSaysWhere()
    {
        try {
            Cipher::loadPassphrase();
            QFAIL("no exception without passphrase");
        } catch (const EFileError &e) {
            // The message must name both places searched, so that the user knows where a
            // passphrase file can go.
            QVERIFY(e.message().contains(Cipher::defaultPassphraseFile()));
            QVERIFY(e.message().contains(Cipher::systemPassphraseFile()));
        }
    }

    // The passphrase file as found against the check value stored beside the secrets.
    void passphraseStatus_data()
    {
        QTest::addColumn<QByteArray>("onDisk"); // empty: no passphrase file
        QTest::addColumn<bool>("checkStored");
        QTest::addColumn<bool>("secretsStored");
        QTest::addColumn<int>("state");
        const QByteArray right = QByteArrayLiteral("the right one");
        const QByteArray other = QByteArrayLiteral("another one");
        using S = Cipher::TPassphraseState;
        // With no file, no check value and no secrets there is nothing to lose, so this is None
        // and not Missing.
        QTest::newRow("fresh folder") << QByteArray() << false << false << int(S::None);
        QTest::newRow("missing, check stored") << QByteArray() << true << false << int(S::Missing);
        // Stored secrets prove by themselves that a passphrase once existed, even without a check
        // value.
        QTest::newRow("missing, secrets without check") << QByteArray() << false << true << int(S::Missing);
        QTest::newRow("right") << right << true << true << int(S::Ready);
        QTest::newRow("wrong") << other << true << true << int(S::Wrong);
        // This form of the call learns only that secrets exist, not their contents, so with no
        // check value it has nothing to hold against the file.
        QTest::newRow("no check yet: trusted") << other << false << true << int(S::Ready);
    }
    void passphraseStatus()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(bool, checkStored);
        QFETCH(bool, secretsStored);
        QFETCH(int, state);
        const QByteArray right = QByteArrayLiteral("the right one");
        if (checkStored)
            IniFile(Cipher::settingsFile())
                .writeString(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck"),
                             Cipher::passphraseCheck(right));
        if (!onDisk.isEmpty()) {
            QFile f(KnownFolders::settingsFolder() + QStringLiteral("TessaroITSM.passphrase"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The line end is not part of the passphrase: the status is expected to return onDisk
            // without it.
            f.write(onDisk + '\n');
        }
        const Cipher::TPassphraseStatus status = Cipher::passphraseStatus(secretsStored);
        QCOMPARE(int(status.State), state);
        // The passphrase is handed out in the Ready state only; a wrong one comes back empty, so a
        // caller cannot encipher with it.
        QCOMPARE(status.Passphrase, state == int(Cipher::TPassphraseState::Ready) ? onDisk : QByteArray());
        // Whatever is wrong names the file looked for.
        const bool problem =
            state == int(Cipher::TPassphraseState::Missing) || state == int(Cipher::TPassphraseState::Wrong);
        QCOMPARE(status.Message.contains(Cipher::defaultPassphraseFile()), problem);
        // The readers refuse the same cases; after a check value, nothing new is created.
        if (problem && checkStored) {
            QVERIFY_THROWS_EXCEPTION(EFileError, Cipher::loadPassphrase());
            QVERIFY_THROWS_EXCEPTION(EFileError, Cipher::loadOrCreatePassphrase());
            // The refusal must leave the disk as it was: a missing file stays missing and a wrong
            // one is not removed.
            QCOMPARE(QFileInfo::exists(Cipher::defaultPassphraseFile()), !onDisk.isEmpty());
        }
    }

    // No check value yet: the passphrase found is right only when every stored
    // secret deciphers with it into text of the cipher's alphabet.
    void storedSecretsDecideWithoutCheck_data()
    {
        QTest::addColumn<QStringList>("enciphers"); // per stored secret: "right", "other" or "" (none)
        QTest::addColumn<int>("state");
        using S = Cipher::TPassphraseState;
        // The empty entry in the middle stands for a secret that was never set, and it must not
        // count against the passphrase.
        QTest::newRow("every secret deciphers") << QStringList{QStringLiteral("right"), QString(), QStringLiteral("right")} << int(S::Ready);
        // A single secret that fails is enough for Wrong, even though the other one deciphers.
        QTest::newRow("one of two does not") << QStringList{QStringLiteral("right"), QStringLiteral("other")} << int(S::Wrong);
        QTest::newRow("none does") << QStringList{QStringLiteral("other")} << int(S::Wrong);
        QTest::newRow("no secret stored") << QStringList{QString()} << int(S::Ready);
    }
    void storedSecretsDecideWithoutCheck()
    {
        QFETCH(QStringList, enciphers);
        QFETCH(int, state);
        const QByteArray right = QByteArrayLiteral("the right one");
        QFile f(KnownFolders::settingsFolder() + QStringLiteral("TessaroITSM.passphrase"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(right);
        // Closing writes out the buffered bytes before passphraseStatus opens the same file.
        f.close();
        // Long secrets: a wrong key deciphers them into printable text only by a chance too small to meet.
        const QString clear = secret60() + secret60() + secret60();
        QStringList stored;
        // Anything but "right" is enciphered with FPass, which is not the passphrase in the file.
        for (const QString &e : enciphers)
            stored << (e.isEmpty() ? QString() : Cipher::encrypt(clear, e == QStringLiteral("right") ? right : FPass));
        const Cipher::TPassphraseStatus status = Cipher::passphraseStatus(stored);
        QCOMPARE(int(status.State), state);
        QCOMPARE(status.Passphrase, state == int(Cipher::TPassphraseState::Ready) ? right : QByteArray());
        QCOMPARE(status.Message.contains(Cipher::defaultPassphraseFile()),
                 state == int(Cipher::TPassphraseState::Wrong));
        // A check value stored decides alone.
        IniFile(Cipher::settingsFile())
            .writeString(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck"), Cipher::passphraseCheck(right));
        // The file matches the check value, so even the rows that were Wrong a moment ago are now
        // Ready: the secrets are no longer consulted.
        QCOMPARE(int(Cipher::passphraseStatus(stored).State), int(Cipher::TPassphraseState::Ready));
    }

    void deciphersToTheAlphabetOnly_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<bool>("deciphers");
        QTest::newRow("letters, blank, euro, accents") << QStringLiteral("a b\u20AC\u00E9\u00FF") << true;
        QTest::newRow("a tab") << QStringLiteral("a\tb") << false;
        QTest::newRow("a line break") << QStringLiteral("ab\n") << false;
        QTest::newRow("DEL") << QStringLiteral("a\x7F") << false;
        // The conversion table lets this code through in both directions, but deciphers is
        // stricter and takes it as a sign of a wrong key.
        QTest::newRow("a code Windows-1252 leaves undefined") << QStringLiteral("a\u0081") << false;
    }
    void deciphersToTheAlphabetOnly()
    {
        QFETCH(QString, clear);
        QFETCH(bool, deciphers);
        // A correct key is not enough: with a tab in the clear text the answer is still false,
        // because only the resulting characters are judged.
        QCOMPARE(Cipher::deciphers(Cipher::encrypt(clear, FPass), FPass), deciphers);
        QVERIFY(!Cipher::deciphers(QStringLiteral("QUJD"), FPass)); // shorter than its own IV
    }

    void checkValueNeverHoldsThePassphrase()
    {
        const QByteArray pass = Cipher::randomPassphrase(40);
        const QString check = Cipher::passphraseCheck(pass);
        QVERIFY(Cipher::matchesCheck(pass, check));
        QVERIFY(!Cipher::matchesCheck(pass + 'x', check));
        // No check value matches no passphrase; callers have to treat its absence as a case of its
        // own.
        QVERIFY(!Cipher::matchesCheck(pass, QString()));
        // A malformed check value must give a plain false, not an exception.
        QVERIFY(!Cipher::matchesCheck(pass, QStringLiteral("1:garbage:more")));
        // Salted: two checks of one passphrase differ.
        QVERIFY(Cipher::passphraseCheck(pass) != check);
        // The passphrase must not appear in the check value either as its raw bytes or in Base64.
        QVERIFY(!check.toLatin1().contains(pass.toBase64()));
        QVERIFY(!check.toLatin1().contains(pass));
    }

    void createdPassphraseStoresItsCheck()
    {
        const QByteArray pass = Cipher::loadOrCreatePassphrase();
        // The match is tested directly, since the status below would be Ready even if no check
        // value had been stored.
        QVERIFY(Cipher::matchesCheck(pass, Cipher::storedCheck()));
        QCOMPARE(int(Cipher::passphraseStatus(true).State), int(Cipher::TPassphraseState::Ready));
    }

    void configuredPassphraseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("team.passphrase"));
        // From here on the configured path replaces the default one. While that file is missing,
        // loading fails and names the configured path.
        IniFile(KnownFolders::settingsFolder() + QStringLiteral("TessaroITSM.ini"))
            .writeString(QStringLiteral("Cipher"), QStringLiteral("PassphraseFile"), path);
        try {
            Cipher::loadPassphrase();
            QFAIL("no exception for a configured file that is missing");
        } catch (const EFileError &e) {
            QVERIFY(e.message().contains(path));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("shared team passphrase\n");
        f.close();
        QCOMPARE(Cipher::loadPassphrase(), QByteArrayLiteral("shared team passphrase"));
        // Reading the configured file must not create one at the default place beside it.
        QVERIFY(!QFileInfo::exists(Cipher::defaultPassphraseFile()));
    }
};

// Nothing here opens a window, so an application object without a GUI is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestAppCipher)
#include "test_app_cipher.moc"
