// The end-user key file (bytes, reader, choices of the key dialog) and the
// time filter of the maintenance-window lists.
#include "core/uTools.h"
#include "maintenance/uEndUserKey.h"
#include "maintenance/uMaintenanceWindowsFilter.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {
// Enc and Dec share this passphrase, so what one writes the other can read back.
const QByteArray cPass = QByteArrayLiteral("a passphrase for the key tests only");

// Handed as a function pointer to the EndUserKey functions that take a cipher, which keeps the
// tests independent of any other passphrase.
QString Enc(const QString &pClear)
{
    return Cipher::encrypt(pClear, cPass);
}
QString Dec(const QString &pStored)
{
    return Cipher::decrypt(pStored, cPass);
}

// A SaaS instance with no API user or password set, which is why the tests expect two empty lines
// in its key. The secret is a parameter so that one test can make it very long.
tyTessaroItsmInstance Hosted(const QString &pSecret = QStringLiteral("s3cr3t"))
{
    tyTessaroItsmInstance lInst;
    lInst.SaaS = true;
    lInst.Instance = QStringLiteral("acme");
    lInst.ClientID = QStringLiteral("client-7");
    lInst.ClientSecret = pSecret;
    return lInst;
}

// Splits at the LF only, so each line keeps its CR and callers take it off with chopped(1) before
// deciphering. The input must end in a line break: the last piece is dropped unseen, and without
// that break it would be a real line.
QList<QByteArray> SplitCrLf(const QByteArray &pBytes)
{
    QList<QByteArray> lLines = pBytes.split('\n');
    lLines.removeLast(); // after the last CR LF
    return lLines;
}

// Sets just the three fields the vault choices are tested on: id, organisation name and reference.
tyObject Vault(int pId, const QString &pOrg, const QString &pRef)
{
    tyObject lObj;
    lObj.id = pId;
    lObj.organization.name = pOrg;
    lObj._reference = pRef;
    return lObj;
}

// A window from 10:00 to 12:00 UTC on 30 March 2025.
tyExceptionalMaintenanceWindow TenToNoon()
{
    tyExceptionalMaintenanceWindow lWin;
    lWin.startDateDt = EncodeDateTime(2025, 3, 30, 10, 0, 0, 0);
    lWin.endDateDt = EncodeDateTime(2025, 3, 30, 12, 0, 0, 0);
    return lWin;
}
} // namespace

// Each private slot is a test that QtTest runs by itself; a slot with a twin ending in _data runs
// once per row of that twin. The random source and the clock are the state shared between them,
// and cleanup() puts both back.
class TestEndUserKey : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test and each data row, also when a failed check made the test
    // return early. Without it a fixed clock, or a random source that refers to a dead local
    // variable, would leak into the next test.
    void cleanup()
    {
        SetRandomSource({});
        SetNowUTCClock({});
    }

    void bytesAreEightCrLfLines()
    {
        // With every draw 0 the vault number gets no leading zeros, so its line can be compared
        // with exactly "42" below.
        SetRandomSource([](int) { return 0; });
        const QStringList lLines = EndUserKey_Lines(Hosted(), 42, QStringLiteral("ann.lee@acme.example"), &Enc);
        const QByteArray lBytes = EndUserKey_Bytes(lLines);
        // A byte order mark would become part of the first line, which has to be pure ciphertext.
        QVERIFY(!lBytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(lBytes.endsWith("\r\n"));
        const QList<QByteArray> lSplit = SplitCrLf(lBytes);
        QCOMPARE(lSplit.size(), 8);
        for (const QByteArray &lLine : lSplit)
            QVERIFY2(lLine.isEmpty() || (lLine.endsWith('\r') && lLine.count('\r') == 1), lLine.constData());
        // No API user nor password in the workbench's keys: two empty lines.
        QCOMPARE(lSplit.at(4), QByteArray("\r"));
        QCOMPARE(lSplit.at(5), QByteArray("\r"));
        // The SaaS flag is stored as the text "-1" for true; selfHostedFlag() covers "0" for
        // false. The chopped character is the CR left by SplitCrLf.
        QCOMPARE(Dec(QString::fromLatin1(lSplit.at(0).chopped(1))), QStringLiteral("-1"));
        QCOMPARE(Dec(QString::fromLatin1(lSplit.at(6).chopped(1))), QStringLiteral("42"));

        // The round trip: the reader gets the same bytes and must restore the values, the empty
        // user line included.
        const tyEndUserKey lKey = EndUserKey_Read(lBytes, &Dec);
        QVERIFY(lKey.SaaS);
        QCOMPARE(lKey.Instance, QStringLiteral("acme"));
        QCOMPARE(lKey.ClientID, QStringLiteral("client-7"));
        QCOMPARE(lKey.ClientSecret, QStringLiteral("s3cr3t"));
        QCOMPARE(lKey.Username, QString());
        QCOMPARE(lKey.VaultId, 42);
        QCOMPARE(lKey.Email, QStringLiteral("ann.lee@acme.example"));
    }

    void selfHostedFlag()
    {
        tyTessaroItsmInstance lInst = Hosted();
        lInst.SaaS = false;
        const QByteArray lBytes = EndUserKey_Bytes(EndUserKey_Lines(lInst, 1, QStringLiteral("a@b.cd"), &Enc));
        QCOMPARE(Dec(QString::fromLatin1(SplitCrLf(lBytes).at(0).chopped(1))), QStringLiteral("0"));
        QVERIFY(!EndUserKey_Read(lBytes, &Dec).SaaS);
    }

    void readerLines_data()
    {
        // The vault and email columns hold clear text as it stands before enciphering; the want
        // columns hold what the reader must make of it.
        QTest::addColumn<QString>("vault");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("eol");
        QTest::addColumn<int>("wantVault");
        QTest::addColumn<QString>("wantEmail");
        // Leading zeros are padding, so the number must be read in base 10. With the base guessed
        // from the prefix, 0042 would be octal and give 34.
        QTest::newRow("zeros are not octal") << "0000000000000042"
                                             << "x@y.ch" << QByteArray("\r\n") << 42 << "x@y.ch";
        // As octal this would not parse at all, since 8 and 9 are not octal digits, and the vault
        // would come out as 0.
        QTest::newRow("leading zero, digits 8 and 9") << "0089"
                                                      << "x@y.ch" << QByteArray("\r\n") << 89 << "x@y.ch";
        QTest::newRow("not a number") << "12ab"
                                      << "x@y.ch" << QByteArray("\r\n") << 0 << "x@y.ch";
        // A guessed base would turn this into 31; in base 10 the x makes it invalid and the vault
        // is 0.
        QTest::newRow("hexadecimal is not a number") << "0x1F"
                                                     << "x@y.ch" << QByteArray("\r\n") << 0 << "x@y.ch";
        QTest::newRow("spaces and capitals")
            << "7"
            << "    Ann.Lee@ACME.example " << QByteArray("\r\n") << 7 << "ann.lee@acme.example";
        QTest::newRow("LF alone") << "007"
                                  << "  x@y.ch" << QByteArray("\n") << 7 << "x@y.ch";
    }
    void readerLines()
    {
        QFETCH(QString, vault);
        QFETCH(QString, email);
        QFETCH(QByteArray, eol);
        QStringList lLines;
        // The lines are built by hand rather than with EndUserKey_Lines, so that a row can supply
        // odd vault and email texts and its own line ending.
        for (const QString &lValue : EndUserKey_InstanceValues(Hosted()))
            lLines << Enc(lValue);
        lLines << Enc(vault) << Enc(email);
        // join() puts the separator only between lines, so the last line needs its own.
        QByteArray lBytes = lLines.join(QString::fromLatin1(eol)).toLatin1() + eol;
        const tyEndUserKey lKey = EndUserKey_Read(lBytes, &Dec);
        QTEST(lKey.VaultId, "wantVault");
        QTEST(lKey.Email, "wantEmail");
        QCOMPARE(lKey.ClientSecret, QStringLiteral("s3cr3t"));
    }

    void readerIgnoresLinesPastEightAndMissingOnes()
    {
        const QStringList lLines = EndUserKey_Lines(Hosted(), 5, QStringLiteral("x@y.ch"), &Enc);
        // A ninth line, validly enciphered: a reader that took the last lines instead of fixed
        // positions would return 999 or a wrong address.
        const QByteArray lLonger = EndUserKey_Bytes(lLines) + Enc(QStringLiteral("999")).toLatin1() + "\r\n";
        QCOMPARE(EndUserKey_Read(lLonger, &Dec).Email, QStringLiteral("x@y.ch"));
        QCOMPARE(EndUserKey_Read(lLonger, &Dec).VaultId, 5);
        // Three lines only: the rest reads empty, no vault.
        const QByteArray lShort = (lLines.mid(0, 3).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
        // The three lines are the flag, the instance and the client ID. The missing vault reads as
        // 0, the same result as for text that is not a number.
        const tyEndUserKey lKey = EndUserKey_Read(lShort, &Dec);
        QCOMPARE(lKey.ClientID, QStringLiteral("client-7"));
        QCOMPARE(lKey.ClientSecret, QString());
        QCOMPARE(lKey.VaultId, 0);
        QCOMPARE(lKey.Email, QString());
    }

    // A line break inside the ciphertext would add lines to the file and shift the vault and the
    // address away from their positions, so those two are checked as well as the secret.
    void longSecretStaysOnOneLine()
    {
        const QString lSecret = QString(150, QLatin1Char('k'));
        // Guards the test itself: with a shorter ciphertext the case would prove nothing.
        QVERIFY(Enc(lSecret).size() > 76);
        const QByteArray lBytes =
            EndUserKey_Bytes(EndUserKey_Lines(Hosted(lSecret), 314, QStringLiteral("x@y.ch"), &Enc));
        QCOMPARE(SplitCrLf(lBytes).size(), 8);
        const tyEndUserKey lKey = EndUserKey_Read(lBytes, &Dec);
        QCOMPARE(lKey.ClientSecret, lSecret);
        QCOMPARE(lKey.VaultId, 314);
        QCOMPARE(lKey.Email, QStringLiteral("x@y.ch"));
    }

    void paddingDiffersButDeciphersAlike()
    {
        int lDraw = 0;
        // Successive draws differ: with a bound of 20 they run 0, 7, 14, 1. The lambda refers to
        // the local lDraw, so the source must be replaced before this test's variables go away.
        SetRandomSource([&lDraw](int pBound) { return (lDraw++ * 7) % pBound; });
        const QString lFirst = EndUserKey_VaultValue(42);
        const QString lSecond = EndUserKey_VaultValue(42);
        QVERIFY(lFirst != lSecond);
        QCOMPARE(lFirst.toInt(), 42);
        QCOMPARE(lSecond.toInt(), 42);
        // The system's generator: padding stays within its bounds.
        SetRandomSource({});
        // These draws are really random, so the bounds are tried many times over.
        for (int i = 0; i < 200; ++i) {
            const QString lVault = EndUserKey_VaultValue(7);
            // From the bare "7" up to 20 characters, leading zeros included.
            QVERIFY(lVault.size() >= 1 && lVault.size() <= 20);
            const QString lMail = EndUserKey_EmailValue(QStringLiteral("x@y.ch"));
            // The address itself has 6 characters, which leaves room for at most 4 of padding.
            QVERIFY(lMail.size() >= 6 && lMail.size() <= 10);
        }
    }

    void writtenOwnerOnlyAndReplaced()
    {
        QTemporaryDir lDir;
        const QString lFile = lDir.filePath(QStringLiteral("ann_lee_acme_example.key"));
        {
            // The old key is longer than the new one, so a write that did not truncate or replace
            // it would leave a tail. The inner block closes the file, and so flushes it, before
            // the new key is written.
            QFile lOld(lFile);
            QVERIFY(lOld.open(QIODevice::WriteOnly));
            lOld.write("an older key, longer than the new one ......................................");
        }
        // Others may read the old file (0604), so the 0600 expected below cannot simply be
        // inherited from it.
        QFile::setPermissions(lFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const QStringList lLines = EndUserKey_Lines(Hosted(), 9, QStringLiteral("x@y.ch"), &Enc);
        EndUserKey_Write(lFile, lLines);
        struct stat lStat;
        QCOMPARE(::stat(QFile::encodeName(lFile).constData(), &lStat), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(lStat.st_mode & 0777, mode_t(0600));
        QFile lRead(lFile);
        QVERIFY(lRead.open(QIODevice::ReadOnly));
        QCOMPARE(lRead.readAll(), EndUserKey_Bytes(lLines));
        QCOMPARE(EndUserKey_ReadFile(lFile, &Dec).VaultId, 9);
        // Nothing left beside it.
        QCOMPARE(QDir(lDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // A missing directory must raise an exception rather than be created or passed over, and
        // so must reading a missing file.
        QVERIFY_THROWS_EXCEPTION(EFileError,
                                 EndUserKey_Write(lDir.filePath(QStringLiteral("no/such/dir/k.key")), lLines));
        QVERIFY_THROWS_EXCEPTION(EFileError, EndUserKey_ReadFile(lDir.filePath(QStringLiteral("none.key")), &Dec));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("dots both sides") << "ann.lee@acme.example"
                                         << "/d/ann"
                                         << "ann_lee_acme_example.key"
                                         << "/d/ann.emvKey";
        QTest::newRow("own extension kept") << "a@b.cd"
                                            << "/d/x.key"
                                            << "a_b_cd.key"
                                            << "/d/x.key";
        // An empty path means the file dialog was cancelled. It must stay empty: with a suffix
        // added, the caller would take ".emvKey" for a chosen name.
        QTest::newRow("cancelled") << "a@b.cd"
                                   << ""
                                   << "a_b_cd.key"
                                   << "";
    }
    void fileNames()
    {
        QFETCH(QString, email);
        QFETCH(QString, typed);
        QTEST(EndUserKey_FileName(email), "proposed");
        // The suffix is added only to a name without an extension: "/d/ann" becomes
        // "/d/ann.emvKey", while "/d/x.key" is kept.
        QTEST(EndUserKey_WithDefaultSuffix(typed), "saved");
    }

    void acceptedAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // This address sits at position 0 of the known list, which a search must not mistake for
        // "not found".
        QTest::newRow("first of the sorted list") << "aaron@acme.example" << true;
        QTest::newRow("operator, capitals") << "Zoe@Acme.Example" << true;
        QTest::newRow("surrounding spaces") << "  ann@acme.example " << true;
        QTest::newRow("inactive end user") << "old@acme.example" << false;
        QTest::newRow("unknown") << "bob@acme.example" << false;
        QTest::newRow("not an address") << "aaron@acme" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptedAddresses()
    {
        tyEndUsers lUsers(3);
        lUsers[0].email = QStringLiteral("Ann@acme.example");
        lUsers[0].status = QStringLiteral("ACTIVE");
        lUsers[1].email = QStringLiteral("old@acme.example");
        lUsers[1].status = QStringLiteral("INACTIVE");
        lUsers[2].email = QStringLiteral("ann@ACME.example"); // the same address again
        lUsers[2].status = QStringLiteral("ACTIVE");
        tyOperators lOps(2);
        lOps[0].email = QStringLiteral("zoe@acme.example");
        lOps[0].status = QStringLiteral("ACTIVE");
        lOps[1].email = QStringLiteral("aaron@acme.example");
        lOps[1].status = QStringLiteral("ACTIVE");
        const QStringList lKnown = EndUserKey_KnownAddresses(lUsers, lOps);
        QCOMPARE(lKnown, QStringList({QStringLiteral("aaron@acme.example"), QStringLiteral("ann@acme.example"),
                                      QStringLiteral("zoe@acme.example")}));
        QFETCH(QString, typed);
        // The typed text is matched without regard to capitals or surrounding spaces.
        QTEST(EndUserKey_AddressAccepted(typed, lKnown), "accepted");
    }

    void vaultChoices()
    {
        // Vaults 3 and 6 share both organisation and reference, which shows how duplicates are
        // handled.
        const tyObjects lVaults = {Vault(3, QStringLiteral("Zeta"), QStringLiteral("Main")),
                                   Vault(4, QStringLiteral("Alpha"), QStringLiteral("Ops")),
                                   Vault(5, QStringLiteral("Zeta"), QStringLiteral("Backup")),
                                   Vault(6, QStringLiteral("Zeta"), QStringLiteral("Main"))};
        QCOMPARE(EndUserKey_VaultOrganizations(lVaults),
                 QStringList({QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
        // Unlike the organisations, the references keep the order of the vault list: Main before
        // Backup, and the second Main dropped.
        QCOMPARE(EndUserKey_Vaults(lVaults, QStringLiteral("Zeta")),
                 QStringList({QStringLiteral("Main"), QStringLiteral("Backup")}));
        // Of two vaults with the same names the later one wins, 6 and not 3. No match gives -1,
        // whereas the key reader reports 0 for a missing vault.
        QCOMPARE(EndUserKey_VaultId(lVaults, QStringLiteral("Zeta"), QStringLiteral("Main")), 6);
        QCOMPARE(EndUserKey_VaultId(lVaults, QStringLiteral("Alpha"), QStringLiteral("Main")), -1);
    }

    void timeFilter_data()
    {
        // The moment as minutes after midnight of the window's day.
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("shown");
        // Entry 0 shows a window only while it runs, with both ends included.
        QTest::newRow("in progress, 09:59") << 0 << 9 * 60 + 59 << false;
        QTest::newRow("in progress, 10:00") << 0 << 10 * 60 << true;
        QTest::newRow("in progress, 11:00") << 0 << 11 * 60 << true;
        QTest::newRow("in progress, 12:00") << 0 << 12 * 60 << true;
        QTest::newRow("in progress, 12:01") << 0 << 12 * 60 + 1 << false;
        // The other entries tested also keep a window for some hours after its end, but none shows
        // it before its start. Three hours after 12:00 is 15:00, so 14:59 is shown and 15:01 is
        // not.
        QTest::newRow("3 hours, 09:59") << 1 << 9 * 60 + 59 << false;
        QTest::newRow("3 hours, 14:59") << 1 << 14 * 60 + 59 << true;
        QTest::newRow("3 hours, 15:01") << 1 << 15 * 60 + 1 << false;
        QTest::newRow("96 hours, 09:59") << 7 << 9 * 60 + 59 << false;
        // 96 hours are 5760 minutes, and that last minute still counts; one more and the window is
        // gone.
        QTest::newRow("96 hours, 96 hours after the end") << 7 << 12 * 60 + 5760 << true;
        QTest::newRow("96 hours, a minute later") << 7 << 12 * 60 + 5761 << false;
        // An index outside the list, -1 or 8, shows nothing, even at 11:00 while the window runs.
        QTest::newRow("no entry, 11:00") << -1 << 11 * 60 << false;
        QTest::newRow("past the last entry") << 8 << 11 * 60 << false;
    }
    void timeFilter()
    {
        QFETCH(int, filter);
        QFETCH(int, at);
        // A TDateTime counts in days, so minutes are divided by 1440. Values above 1440 run into
        // later days: 720 + 5760 = 6480 minutes is 4.5 days, noon on 3 April.
        const TDateTime lNow = EncodeDate(2025, 3, 30) + double(at) / 1440.0;
        QTEST(MaintenanceFilter_Shown(TenToNoon(), filter, lNow), "shown");
    }

    void timeFilterKeepsOrder()
    {
        tyExceptionalMaintenanceWindow lLater = TenToNoon();
        lLater.id = 2;
        // Only the start moves, to 31 March 10:00, so at 11:30 on the 30th it still lies ahead.
        lLater.startDateDt += 1.0; // tomorrow: never listed
        tyExceptionalMaintenanceWindow lNow = TenToNoon();
        lNow.id = 1;
        tyExceptionalMaintenanceWindow lEnded = TenToNoon();
        lEnded.id = 3;
        // Ended half an hour before the moment tested, so entry 1 with its 3 hours still shows it.
        lEnded.endDateDt -= 1.0 / 24; // ended at 11:00
        const TDateTime lAt = EncodeDateTime(2025, 3, 30, 11, 30, 0, 0);
        QList<int> lIds;
        for (const auto &lWin : MaintenanceFilter_Apply({lLater, lNow, lEnded}, 1, lAt))
            lIds << lWin.id;
        // The two windows left stand in the order they were passed in.
        QCOMPARE(lIds, QList<int>({1, 3}));
        // One caption for each filter index from 0 to 7, which is why timeFilter_data() uses 8 as
        // the first index past the end.
        QCOMPARE(MaintenanceFilter_Captions().size(), 8);
    }

    void clockAndRandomSeams()
    {
        const TDateTime lFixed = EncodeDateTime(2025, 3, 30, 0, 59, 30, 250);
        SetNowUTCClock([lFixed] { return lFixed; });
        // The milliseconds are kept and the Z marks UTC. Under European summer time rules the
        // clocks go forward 30 seconds after this moment, and the text must not shift with the
        // local zone.
        QCOMPARE(DateTime2RestTimestamp(NowUTC()), QStringLiteral("2025-03-30T00:59:30.250Z"));
        SetRandomSource([](int pBound) { return pBound + 5; }); // out of range: clamped
        // The source answers 25 for a bound of 20. Clamping gives 19, the highest value allowed,
        // where a modulo would give 5.
        QCOMPARE(RandomInt(20), 19);
        // With a bound of 1 the only possible result is 0.
        QCOMPARE(RandomInt(1), 0);
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestEndUserKey)
#include "tst_endUserKey.moc"
