// Database check tools and the table fingerprint file.
#include "StoreRows.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Runs the store's maintenance tools against a real SQLite file in a temporary directory and
// compares their report lines word for word. Each test starts from an empty store, because init
// deletes the database and the fingerprint file before it opens the module again. The file opener
// and the loading window are replaced by lambdas that append to two string lists, so a test can
// check which callbacks ran and in what order without any window.
class TestChecksTools : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    QStringList FOpened;
    QStringList FLoading;

    QString DbFile() const { return FDir.filePath(QStringLiteral("instance.sqlite")); }

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        // Both files go before the module is built: the fingerprint file is appended to, so a
        // leftover from an earlier test would add blocks to the counts below.
        QFile::remove(DbFile());
        QFile::remove(TTessaroITSM::Md5FileName());
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(DbFile());
        FOpened.clear();
        FLoading.clear();
        TTessaroITSM::SetFileOpener([this](const QString &f) { FOpened << f; });
        FDm->SetLoadingWindow([this](int a) { FLoading << QStringLiteral("show %1").arg(a); },
                              [this] { FLoading << QStringLiteral("hide"); });
    }
    void cleanup() { FDm.reset(); }

    void analyzeAndSweepReturnTheirOwnLinesAndReopen()
    {
        // The old line must vanish here, since Db_Analyze replaces the list. Db_CheckOnly, tested
        // further down, adds to it instead.
        QStringList lResult{QStringLiteral("stale")};
        FDm->Db_Analyze(lResult);
        QCOMPARE(lResult, (QStringList{QStringLiteral("Analyzing \"%1\"").arg(DbFile()),
                                       QStringLiteral("Statistics gathered.")}));
        QVERIFY(FDm->Db_IsOpen());
        FDm->Db_Analyze(lResult);
        QCOMPARE(lResult.size(), 2);
        // The engine's statistics table now exists.
        QCOMPARE(Rows(*FDm, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"))[0][0],
                 QVariant(1));
        FDm->Db_Sweep(lResult);
        QCOMPARE(lResult.size(), 2);
        QVERIFY(lResult[1].startsWith(QStringLiteral("File rebuilt: ")));
        QVERIFY(FDm->Db_IsOpen());
    }

    void integrityCheck()
    {
        QStringList lResult{QStringLiteral("kept")};
        FDm->Db_CheckOnly(lResult);
        QCOMPARE(lResult, (QStringList{QStringLiteral("kept"), QStringLiteral("The database is valid.")}));
        QVERIFY(FDm->Db_IsOpen());
    }

    // A damaged file: the problems line or the engine's error, and the store is tried again.
    void damagedDatabase()
    {
        FDm->Db_Close();
        {
            QFile f(DbFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(0);
            // The first 100 bytes are the SQLite file header, so the engine can no longer
            // recognise the file. The write-ahead log is removed next, as it could otherwise still
            // supply intact pages.
            f.write(QByteArray(100, 'x'));
        }
        QFile::remove(DbFile() + QStringLiteral("-wal"));
        QStringList lResult;
        bool lRaised = false;
        try {
            FDm->Db_CheckOnly(lResult);
        } catch (const EDatabaseError &) {
            lRaised = true;
        }
        QVERIFY(lRaised || lResult == QStringList{QStringLiteral("The database has problems!")});
    }

    void md5OfOneTable()
    {
        // The fingerprint is the MD5 of the CREATE statement as stored, in UTF-8, so it follows
        // the table's definition and not its rows. A view and an unknown name share one fixed
        // digest and raise nothing.
        const QString lSql =
            Rows(*FDm, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Checks'"))[0][0].toString();
        QCOMPARE(FDm->Db_GetMd5Table(QStringLiteral("Checks")),
                 QString::fromLatin1(QCryptographicHash::hash(lSql.toUtf8(), QCryptographicHash::Md5).toHex()));
        QCOMPARE(FDm->Db_GetMd5Table(QStringLiteral("vwServer")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(FDm->Db_GetMd5Table(QStringLiteral("nothing")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }

    // UTF-16LE with a byte-order mark, CR LF, one block per run appended, opened, progress shown and hidden.
    void fingerprintFile()
    {
        FDm->Db_GetMD5Tables();
        FDm->Db_GetMD5Tables();
        const QString lFile = TTessaroITSM::Md5FileName();
        QVERIFY(!lFile.startsWith(QDir::tempPath()));
        // The mask 0x0077 covers the group and other bits of Qt's permission flags: only the owner
        // may have access.
        QCOMPARE(QFile::permissions(lFile) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(FOpened, (QStringList{lFile, lFile}));
        QCOMPARE(FLoading, (QStringList{QStringLiteral("show 4"), QStringLiteral("hide"), QStringLiteral("show 4"),
                                        QStringLiteral("hide")}));
        QFile f(lFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray lBytes = f.readAll();
        QVERIFY(lBytes.startsWith(QByteArray("\xFF\xFE", 2)));
        QVERIFY(lBytes.startsWith(QByteArray("\xFF\xFE", 2) + QByteArray("T\0A\0B\0L\0E\0S\0\r\0\n\0", 16)));
        // Skips the two bytes of the mark and halves the rest, because the length is given in
        // 16-bit units.
        const QString lText =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(lBytes.constData() + 2), (lBytes.size() - 2) / 2);
        QVERIFY(lText.endsWith(QStringLiteral("\r\n")));
        const QStringList lLines = lText.split(QStringLiteral("\r\n"));
        // A second mark before the second block would make that line differ from "TABLES" and the
        // count would be 1.
        QCOMPARE(lLines.count(QStringLiteral("TABLES")), 2);
        const int lSecond = lLines.lastIndexOf(QStringLiteral("TABLES"));
        QCOMPARE(lLines[1], QStringLiteral("Application\t") + FDm->Db_GetMd5Table(QStringLiteral("Application")));
        QCOMPARE(lLines[lSecond + 1], lLines[1]);
        QCOMPARE(lLines.mid(1, lSecond - 1), lLines.mid(lSecond + 1, lSecond - 1));
    }

    void fingerprintsHideTheWindowAfterAFailure()
    {
        FDm->Db_Close();
        // The window must be hidden even when the call raises, and no file may be opened.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_GetMD5Tables());
        QCOMPARE(FLoading, (QStringList{QStringLiteral("show 4"), QStringLiteral("hide")}));
        QVERIFY(FOpened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChecksTools)
#include "tst_checks_tools.moc"
