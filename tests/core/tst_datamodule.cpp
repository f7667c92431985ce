/*
 * Checks TTessaroITSM, which holds the current instance, its settings and its store, from
 * construction to destruction. The tests use real files: SetDomain writes into the global settings
 * file, stores are opened in temporary folders, and a capture hook collects trace lines. QtTest
 * runs the slots in the order of their declaration, and that order matters: creation expects that
 * no configuration folder exists yet, while files expects the one made by settings writes in
 * between. After each test and data row, cleanup removes the domain setting so that the next one
 * starts from the default.
 */
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDataModule : public QObject
{
    Q_OBJECT

private:
    static void SetDomain(const QString &pDomain)
    {
        IniFile ini(TTessaroITSM::GlobalIniFile());
        // Null and empty differ here: null deletes the key, while an empty string is written as an
        // empty setting. baseUrl_data needs both cases.
        if (pDomain.isNull())
            ini.deleteKey(QStringLiteral("Service"), QStringLiteral("HostedDomain"));
        else
            ini.writeString(QStringLiteral("Service"), QStringLiteral("HostedDomain"), pDomain);
    }

private slots:
    void cleanup() { SetDomain(QString()); }

    void creation();
    void destroyClosesStore();
    void baseUrl_data();
    void baseUrl();
    void currentInstanceUrl();
    void files();
    void switchRefusedWhileAStoreTransactionRuns();
    void unsafeInstanceIds_data();
    void unsafeInstanceIds();
};

void TestDataModule::creation()
{
    QStringList lines;
    // The hook refers to the local list, so it must be taken off before the function ends.
    DbugSetCaptureHook([&](const tyDebugMessage &m) { lines << m.Text; });
    {
        TTessaroITSM dm;
        QVERIFY(!dm.ApiAccessOk());
        QVERIFY(!dm.WithoutDatabase());
        QVERIFY(!dm.SaveQueries());
        QVERIFY(dm.IniFile_Global().isEmpty());
        QVERIFY(dm.IniFile_Instance().isEmpty());
        QVERIFY(!dm.Instance().SaaS);
        QVERIFY(dm.Instance().Instance.isEmpty());
        QCOMPARE(dm.BaseURL(), QStringLiteral("https://")); // before any switch
        dm.Db_SetWithoutDatabase(true);
        QVERIFY(dm.WithoutDatabase());
    }
    // Taken off after the block, so that the traces of the destructor are still collected.
    DbugSetCaptureHook({});
    // The trace puts a no-break space, not a plain one, between the verb and the routine name.
    const QString e = QStringLiteral("Entering") + QChar(0x00A0) + QStringLiteral("TTessaroITSM.DataModule");
    const QString x = QStringLiteral("Exiting") + QChar(0x00A0) + QStringLiteral("TTessaroITSM.DataModule");
    QCOMPARE(lines, QStringList({e + QStringLiteral("Create"), x + QStringLiteral("Create"),
                                 e + QStringLiteral("Destroy"), x + QStringLiteral("Destroy")}));
    // Creating the module and building addresses make no folder.
    tyTessaroItsmInstance saas;
    saas.SaaS = true;
    saas.Instance = QStringLiteral("acme");
    QCOMPARE(TTessaroITSM().GetTessaroItsmUrl(saas), QStringLiteral("https://acme.tessaroitsm.com"));
    QVERIFY(!QFileInfo::exists(TTessaroITSM::ConfigFolder()));
    QVERIFY(!QFileInfo::exists(TTessaroITSM::QueriesFolder()));
}

void TestDataModule::destroyClosesStore()
{
    QTemporaryDir dir;
    const QString exitLine =
        QStringLiteral("Exiting") + QChar(0x00A0) + QStringLiteral("TTessaroITSM.DataModuleDestroy");
    // Starts with the value that fails, so the test cannot pass unless the hook has really run.
    bool openAtExit = true;
    bool exitSeen = false;
    {
        TTessaroITSM dm;
        dm.Db_Open(dir.filePath(QStringLiteral("x.sqlite")));
        QVERIFY(dm.Db_IsOpen());
        // Set after the store is open. It asks the module while that is being destroyed, so the
        // exit trace must come while its members still exist.
        DbugSetCaptureHook([&](const tyDebugMessage &m) {
            if (m.Text == exitLine) {
                exitSeen = true;
                openAtExit = dm.Db_IsOpen();
            }
        });
    }
    DbugSetCaptureHook({});
    // Closed by the destroy routine itself, before its exit trace.
    QVERIFY(exitSeen);
    QVERIFY(!openAtExit);
}

void TestDataModule::baseUrl_data()
{
    QTest::addColumn<bool>("saas");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("domain"); // null: no setting
    QTest::addColumn<QString>("expected");
    QTest::newRow("SaaS, default domain") << true << "acme" << QString() << "https://acme.tessaroitsm.com";
    QTest::newRow("SaaS, domain setting") << true << "acme"
                                          << "itsm.example.net"
                                          << "https://acme.itsm.example.net";
    // Quotes around the value in the settings file do not become part of the address.
    QTest::newRow("SaaS, quoted setting") << true << "acme"
                                          << "\"example.org\""
                                          << "https://acme.example.org";
    // An empty setting counts as none, so the default domain is used.
    QTest::newRow("SaaS, empty setting") << true << "acme"
                                         << ""
                                         << "https://acme.tessaroitsm.com";
    // A self-hosted name is already the full host: the domain setting is ignored and the port is
    // kept.
    QTest::newRow("self-hosted with port") << false << "itsm.corp.local:8443"
                                           << "x.example"
                                           << "https://itsm.corp.local:8443";
    QTest::newRow("self-hosted, nothing trimmed") << false << " host " << QString() << "https:// host ";
    QTest::newRow("SaaS, empty name") << true << "" << QString() << "https://.tessaroitsm.com";
}

void TestDataModule::baseUrl()
{
    QFETCH(bool, saas);
    QFETCH(QString, instance);
    QFETCH(QString, domain);
    QFETCH(QString, expected);
    // Must come before the module is created, because the module reads the domain along with its
    // settings.
    SetDomain(domain);
    TTessaroITSM dm;
    tyTessaroItsmInstance inst;
    inst.SaaS = saas;
    inst.Instance = instance;
    QCOMPARE(dm.GetTessaroItsmUrl(inst), expected);
}

void TestDataModule::currentInstanceUrl()
{
    // The domain is read with the settings, not from the file at every address built.
    TTessaroITSM dm;
    tyTessaroItsmInstance inst;
    inst.SaaS = true;
    inst.Instance = QStringLiteral("acme");
    QCOMPARE(dm.GetTessaroItsmUrl(inst), QStringLiteral("https://acme.tessaroitsm.com"));
    SetDomain(QStringLiteral("eu.example.com"));
    // The file has changed, but the module still builds addresses with the domain it read before.
    QCOMPARE(dm.GetTessaroItsmUrl(inst), QStringLiteral("https://acme.tessaroitsm.com"));
    // The static function reads the setting from the file, so it already gives the new value.
    QCOMPARE(TTessaroITSM::HostedDomain(), QStringLiteral("eu.example.com"));
    // An instance switch reads the settings again.
    dm.Db_SetWithoutDatabase(true);
    dm.SetInstance(inst);
    QCOMPARE(dm.BaseURL(), QStringLiteral("https://acme.eu.example.com"));
}

// A timer run by a save's event pump must not switch the module under it.
void TestDataModule::switchRefusedWhileAStoreTransactionRuns()
{
    QTemporaryDir dir;
    TTessaroITSM dm;
    dm.Db_SetWithoutDatabase(true);
    const QString file = dir.filePath(QStringLiteral("x.sqlite"));
    dm.Db_Open(file);
    tyTessaroItsmInstance other;
    other.Guid = QStringLiteral("G2");
    other.Instance = QStringLiteral("other.example.org");
    {
        // Keeps a transaction open on the store until the end of the block, as a running save
        // would.
        TDbTransaction save(dm.Db_Store());
        try {
            dm.SetInstance(other);
            // Reached only if no exception came; it fails the test and leaves the function.
            QFAIL("switch accepted in the middle of a save");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        }
        // A refused switch must leave everything as it was: still no instance, and the same store
        // file.
        QCOMPARE(dm.Instance().Instance, QString());
        QCOMPARE(dm.Db_Store().FileName(), file);
    }
    // The same call works once the transaction has ended, so the refusal was due to that alone.
    dm.SetInstance(other);
    QCOMPARE(dm.Instance().Instance, other.Instance);
}

void TestDataModule::files()
{
    // The test needs XDG_CONFIG_HOME to be set. Without it the expected path would begin at the
    // root folder.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zendrak/zdkTessaroITSM/");
    QCOMPARE(TTessaroITSM::ConfigFolder(), config);
    // Made, private, by the first settings write of the tests above.
    QVERIFY(QFileInfo(config).isDir());
    QCOMPARE(QFile::permissions(config) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(TTessaroITSM::QueriesFolder(),
             QDir::homePath() + QStringLiteral("/Documents/Zendrak/zdkTessaroITSM/Queries/"));
    QCOMPARE(TTessaroITSM::GlobalIniFile(), config + QStringLiteral("TessaroITSM.ini"));
    const QString db = TTessaroITSM::DatabaseFileFor(QStringLiteral("AcMe-Prod_01"));
    // The id is put into lower case, so ids that differ only in case share one database file.
    QCOMPARE(db, config + QStringLiteral("acme-prod_01.sqlite"));
    QCOMPARE(TTessaroITSM::InstanceIniFileFor(db), config + QStringLiteral("acme-prod_01.ini"));
    // Only the last extension is replaced: "c.d.sqlite" becomes "c.d.ini".
    QCOMPARE(TTessaroITSM::InstanceIniFileFor(QStringLiteral("/a.b/c.d.sqlite")), QStringLiteral("/a.b/c.d.ini"));
    // The dot in the folder name "a.b" must not be taken for the start of an extension.
    QCOMPARE(TTessaroITSM::InstanceIniFileFor(QStringLiteral("/a.b/noext")), QStringLiteral("/a.b/noext.ini"));
}

void TestDataModule::unsafeInstanceIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent folder") << "../../etc/passwd";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("hidden file") << ".x";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "  ";
}

// The id becomes part of a file name, so one that could lead out of the folder, hide the file or
// leave the name blank must raise an exception instead of giving a path.
void TestDataModule::unsafeInstanceIds()
{
    QFETCH(QString, id);
    QVERIFY_THROWS_EXCEPTION(EConvertError, TTessaroITSM::DatabaseFileFor(id));
}

// The guiless main creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
