// Per-user data protection: round trip, refusal of anything not protected under
// this user's key, and the key file's place and modes.
#include "platform/DataProtection.h"

#include <QtTest>

#include <sys/stat.h>

namespace {
// Masks the mode with 07777, so the file type bits drop out and a directory and a file compare
// alike. A failed stat gives -1, which equals no real mode, so a missing path fails the comparison
// with 0600 or 0700.
int ModeOf(const QString &pPath)
{
    struct stat lStat
    {
    };
    return ::stat(QFile::encodeName(pPath).constData(), &lStat) == 0 ? int(lStat.st_mode & 07777) : -1;
}
} // namespace

class TestDataProtection : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
    void keyFileIsPrivate();
    void foreignKeyRefused();
    void damagedKeyReplaced();
};

void TestDataProtection::roundTrip_data()
{
    QTest::addColumn<QByteArray>("clear");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("token") << QByteArray("eyJhbGciOiJIUzI1NiJ9.e30.abc");
    // The explicit length of 5 is needed because the text starts with a zero byte, where a plain C
    // string would already end.
    QTest::newRow("binary with zeros") << QByteArray("\0\1\2\0\xff", 5);
    QTest::newRow("long") << QByteArray(10000, 'x');
}

void TestDataProtection::roundTrip()
{
    QFETCH(QByteArray, clear);
    const QByteArray lFirst = ProtectData(clear);
    const QByteArray lSecond = ProtectData(clear);
    QVERIFY(lFirst != lSecond); // a fresh nonce each time
    // An empty array is contained in every array, and a very short one could turn up in the cipher
    // text by chance, so the check starts at five bytes.
    if (clear.size() > 4)
        QVERIFY(!lFirst.contains(clear));
    QCOMPARE(UnprotectData(lFirst), std::optional<QByteArray>(clear));
    QCOMPARE(UnprotectData(lSecond), std::optional<QByteArray>(clear));
}

void TestDataProtection::refused_data()
{
    QTest::addColumn<QByteArray>("value");
    const QByteArray lGood = ProtectData("secret-token");
    // Each row damages its own copy of the good value. XOR with 1 flips the lowest bit, so the
    // byte differs whatever it held.
    auto lFlip = [&](qsizetype pAt) {
        QByteArray lBad = lGood;
        lBad[pAt] = static_cast<char>(lBad[pAt] ^ 0x01);
        return lBad;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than nonce and tag") << lGood.left(27);
    QTest::newRow("clear token") << QByteArray("secret-token-that-is-long-enough-to-parse");
    QTest::newRow("nonce changed") << lFlip(0);
    QTest::newRow("cipher text changed") << lFlip(14);
    QTest::newRow("tag changed") << lFlip(lGood.size() - 1);
    QTest::newRow("cut short") << lGood.chopped(1);
    QTest::newRow("extended") << lGood + '\0';
}

void TestDataProtection::refused()
{
    QFETCH(QByteArray, value);
    QCOMPARE(UnprotectData(value), std::nullopt);
}

void TestDataProtection::keyFileIsPrivate()
{
    // Protecting something first makes sure the key file exists before its place, size and modes
    // are looked at.
    ProtectData("x");
    const QString lExpected = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zendrak/zdkTessaroITSM/");
    const QFileInfo lKey(DataProtectionKeyFile());
    QCOMPARE(lKey.absolutePath() + QLatin1Char('/'), lExpected);
    QVERIFY(lKey.exists());
    QCOMPARE(lKey.size(), 32);
    QCOMPARE(ModeOf(lKey.absoluteFilePath()), 0600);
    QCOMPARE(ModeOf(lExpected), 0700);
}

void TestDataProtection::foreignKeyRefused()
{
    const QByteArray lMine = ProtectData("token of this user");
    // Another user's key: what they protected cannot be read here, and the reverse.
    QVERIFY(QFile::remove(DataProtectionKeyFile()));
    // With the key file gone, this call has to make a new key. That the earlier value is then
    // refused also shows that no old key lives on in the process.
    const QByteArray lTheirs = ProtectData("token of another user");
    QCOMPARE(UnprotectData(lMine), std::nullopt);
    QCOMPARE(UnprotectData(lTheirs), std::optional<QByteArray>("token of another user"));
}

void TestDataProtection::damagedKeyReplaced()
{
    const QByteArray lOld = ProtectData("before");
    QFile lKey(DataProtectionKeyFile());
    QVERIFY(lKey.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes stand where a key has 32. The close that follows gets them onto disk before the
    // next read of the key.
    lKey.write("short");
    lKey.close();
    // A key of the wrong length leads to a refusal; the next ProtectData then writes a fresh key
    // of full size with mode 0600.
    QCOMPARE(UnprotectData(lOld), std::nullopt);
    const QByteArray lNew = ProtectData("after");
    QCOMPARE(UnprotectData(lNew), std::optional<QByteArray>("after"));
    QCOMPARE(QFileInfo(DataProtectionKeyFile()).size(), 32);
    QCOMPARE(ModeOf(DataProtectionKeyFile()), 0600);
}

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_dataprotection.moc"
