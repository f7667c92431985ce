// The about box: update check and download against the fake service, names of
// the description and of downloads, the box itself.
#include "AppTestTools.h"
#include "FakeService.h"
#include "app/ZdkApplication.h"
#include "app/uAbout102.h"
#include "app/uMessages.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// Checks the update check, the version comparison, the name rules and the about box against a fake
// HTTPS service. Helpers build the INF text to be served and write the update address to the
// settings file. The plain functions are table-driven: a _data method supplies rows and its
// partner compares the results. The box tests write the settings before they create a box, because
// its constructor already runs the check. The settings file, the dialog answers and the
// application name outlive a single test, so each test sets what it relies on.
const tyAppVersion Current{3, 11, 0, 9};

// The section order and CR LF ends are fixed; the arguments fill in the values. A null pVersion
// leaves the newversion line out, while a null pRun still writes an empty runbefore line.
QByteArray Inf(const QByteArray &pVersion, const QByteArray &pDescr = "Fixes", const QByteArray &pRun = QByteArray())
{
    QByteArray text = "[file1]\r\n";
    if (!pVersion.isNull())
        text += "newversion=" + pVersion + "\r\n";
    text += "[update]\r\ndescr=" + pDescr + "\r\n[action]\r\nrunbefore=" + pRun + "\r\n";
    return text;
}

// The BOM announces little-endian, and utf16() gives the host's byte order, so the two agree on a
// little-endian machine only. The size counts UTF-16 units, hence two bytes for each.
QByteArray Utf16WithBom(const QByteArray &pUtf8)
{
    const QString text = QString::fromUtf8(pUtf8);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

// Opening with WriteOnly truncates, so a call replaces the whole file and nothing of an earlier
// test's address remains.
void WriteSettings(const QString &pUpdateUrl)
{
    const QString folder = KnownFolders::settingsFolder();
    QFile f(folder + QStringLiteral("TessaroITSM.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Rendal]\r\nUpdateURL=" + pUpdateUrl.toUtf8() + "\r\n");
}
} // namespace

class TestAppAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updateCheck_data();
    void updateCheck();
    void versions_data();
    void versions();
    void infName_data();
    void infName();
    void downloadName_data();
    void downloadName();
    void downloadIntoDownloads();
    void failedDownloadSays();
    void boxShowsTheCheck();
    void titleIsTheProgramsOwn();
};

// The hook stays in place for the whole run: an exception box that comes up in any test fails it
// with the box's text.
void TestAppAbout::initTestCase()
{
    TZdkApplication::SetExceptionBoxHook([](const QString &pText) { QFAIL(qPrintable(pText)); });
}

void TestAppAbout::updateCheck_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("served"); // at /files/zdkSapDeck.INF
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("https");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("news");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("requests");
    // Parts compare as numbers: 10 is above the 9 of Current, though as text "10" would sort
    // before "9".
    QTest::newRow("newer") << "zdkSapDeck" << Inf("3.11.0.10", "Two fixes", "C:\\dist\\Setup.exe") << 200 << true
                           << true << "Two fixes"
                           << "C:\\dist\\Setup.exe" << 1;
    QTest::newRow("equal") << "zdkSapDeck" << Inf("3.11.0.9") << 200 << true << false << "Fixes"
                           << "" << 1;
    // The second part decides, 10 against 11, so the larger third part 9 no longer counts.
    QTest::newRow("older") << "zdkSapDeck" << Inf("3.10.9.9") << 200 << true << false << "Fixes"
                           << "" << 1;
    // Only zdkSapDeck.INF has a route, so the row can report a newer version only if the _debug
    // suffix is dropped from the requested name.
    QTest::newRow("debug build asks for the plain name")
        << "zdkSapDeck_debug" << Inf("4.0.0.0") << 200 << true << true << "Fixes"
        << "" << 1;
    // Without a version nothing counts as newer, yet the description is still read and shown.
    QTest::newRow("no newversion") << "zdkSapDeck" << Inf(QByteArray()) << 200 << true << false << "Fixes"
                                   << "" << 1;
    // The file holds a backslash and a letter, two characters; both \n and \N must come out as one
    // line break.
    QTest::newRow("two line breaks") << "zdkSapDeck" << Inf("1.0.0.0", "one\\ntwo\\Nthree") << 200 << true << false
                                     << "one\ntwo\nthree"
                                     << "" << 1;
    QTest::newRow("UTF-16 with BOM") << "zdkSapDeck" << Utf16WithBom(Inf("3.12.0.0", "caf\xC3\xA9")) << 200 << true
                                     << true << QString::fromUtf8("caf\xC3\xA9") << "" << 1;
    // The bytes E9 and 80 are not valid UTF-8 here, so the text has to be read as Windows-1252,
    // where they are é and the euro sign.
    QTest::newRow("Windows-1252") << "zdkSapDeck" << Inf("3.12.0.0", "caf\xE9 \x80") << 200 << true << true
                                  << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC") << "" << 1;
    // The length is passed because the first byte is NUL, where a constructor without a length
    // would stop. The 9 includes the literal's own terminator.
    QTest::newRow("garbage") << "zdkSapDeck" << QByteArray("\x00\x01[\xFF\xFE=\x80\x00", 9) << 200 << true << false
                             << ""
                             << "" << 1;
    QTest::newRow("404") << "zdkSapDeck" << QByteArray() << 404 << true << false << ""
                         << "" << 1;
    QTest::newRow("http address makes no request") << "zdkSapDeck" << Inf("9.0.0.0") << 200 << false << false << ""
                                                   << "" << 0;
}

void TestAppAbout::updateCheck()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, served);
    QFETCH(int, status);
    QFETCH(bool, https);
    QFETCH(bool, newer);
    QFETCH(QString, news);
    QFETCH(QString, setup);
    QFETCH(int, requests);
    TFakeService service;
    service.addRoute("GET", "/files/zdkSapDeck.INF", TFakeService::raw(served, status));
    QString folder = service.baseUrl() + QStringLiteral("/files/");
    // Host and port stay the same, so the scheme is the only difference from the other rows.
    if (!https)
        folder.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    const tyUpdateCheck check = ReadINF(folder, program, Current);
    QCOMPARE(check.NewVersionAvalaible, newer);
    QCOMPARE(check.News, news);
    QCOMPARE(check.ExeSetup, setup);
    // The count separates a refusal before sending (0) from an answer that was of no use, such as
    // the 404 (1).
    QCOMPARE(int(service.requests().size()), requests);
}

void TestAppAbout::versions_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");
    QTest::newRow("build") << "3.11.0.10"
                           << "3.11.0.9" << true;
    QTest::newRow("minor beats release") << "3.10.9.9"
                                         << "3.11.0.0" << false;
    QTest::newRow("equal") << "3.11.0.0"
                           << "3.11.0.0" << false;
    QTest::newRow("text part counts 0") << "3.x.5.0"
                                        << "3.0.4.0" << true;
    QTest::newRow("short") << "4"
                           << "3.99.99.99" << true;
    QTest::newRow("empty") << ""
                           << "0.0.0.0" << false;
}

void TestAppAbout::versions()
{
    QFETCH(QString, published);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(VersionIsNewer(ParseAppVersion(published), ParseAppVersion(current)), newer);
}

void TestAppAbout::infName_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("inf");
    QTest::newRow("plain") << "zdkSapDeck"
                           << "zdkSapDeck.INF";
    QTest::newRow("debug") << "zdkTessaroITSM_debug"
                           << "zdkTessaroITSM.INF";
    // The extension goes first, then the suffix in any case; _EMV belongs to the name and stays.
    QTest::newRow("debug in capitals, with extension") << "zdkTessaroITSM_EMV_DEBUG.exe"
                                                       << "zdkTessaroITSM_EMV.INF";
    QTest::newRow("path") << "/opt/zdk/zdkTessaroITSM_GetMoreInfos"
                          << "zdkTessaroITSM_GetMoreInfos.INF";
}

void TestAppAbout::infName()
{
    QFETCH(QString, program);
    QFETCH(QString, inf);
    QCOMPARE(UpdateInfName(program), inf);
}

void TestAppAbout::downloadName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The backslash separates folders on every platform, since the INF may carry a Windows path.
    QTest::newRow("windows path") << "C:\\dist\\Setup.exe"
                                  << "Setup.exe";
    // The last part starts with a dot, and such a name is turned down as empty rather than
    // stripped of its dot.
    QTest::newRow("parent and hidden") << "../.profile"
                                       << "";
    QTest::newRow("mixed separators") << "a\\b/c.CAB"
                                      << "c.CAB";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dot") << "x/."
                         << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("trailing separator") << "dist/"
                                        << "";
}

void TestAppAbout::downloadName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(DownloadFileName(path), name);
}

// Follows one download from the served INF to the file on disk. The box looks for an INF named
// after the running program, so the route is built from this test's own file name.
void TestAppAbout::downloadIntoDownloads()
{
    TFakeService service;
    service.addRoute("GET", "/files/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + ".INF",
                     TFakeService::raw(Inf("99.0.0.0", "Big\\nrelease", "C:\\dist\\Setup.exe"), 200));
    service.addRoute("GET", "/files/Setup.exe", TFakeService::raw("#!/bin/sh\necho hi\n", 200, "application/x-sh"));
    // No slash at the end here, unlike in the other box tests: both forms of the address must lead
    // to /files/.
    WriteSettings(service.baseUrl() + QStringLiteral("/files"));
    QString shown;
    // The hook receives the file in place of the folder being opened, and it writes to a local
    // variable by reference.
    TfrmAbout102::SetShowDownloadHook([&shown](const QString &pFile) { shown = pFile; });
    TfrmAbout102 box;
    QVERIFY(box.FNewVersionAvalaible);
    // The answer is set before the click, because the question is asked and answered inside it.
    MessageDlgSetNextAnswer(QMessageBox::Yes);
    box.menNewVersionClick(1);
    const QString file = QDir::homePath() + QStringLiteral("/Downloads/Setup.exe");
    QCOMPARE(shown, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("#!/bin/sh\necho hi\n"));
    // The content is a shell script, but the saved file must carry no execute permission for
    // owner, group or others.
    QCOMPARE(f.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    QCOMPARE(MessageDlgTakeTexts(),
             QStringList{QStringLiteral("File downloaded successfuly.\nOpen the download folder ?")});
    // The hook refers to the local shown, so it must be gone before this function returns.
    TfrmAbout102::SetShowDownloadHook(nullptr);
}

void TestAppAbout::failedDownloadSays()
{
    TFakeService service;
    WriteSettings(service.baseUrl() + QStringLiteral("/files/"));
    TfrmAbout102 box;
    // No INF is served, so the check leaves no setup name; setting it by hand makes the click try
    // a download.
    box.FExeSetup = QStringLiteral("Setup.exe"); // not served: 404
    const QString before = QDir::homePath() + QStringLiteral("/Downloads/Setup.exe");
    // downloadIntoDownloads leaves this very file behind; without the removal the last check could
    // not tell whether the failed download wrote one.
    QFile::remove(before);
    MessageDlgSetNextAnswer(QMessageBox::Ok);
    box.menNewVersionClick(1);
    QCOMPARE(MessageDlgTakeTexts(), QStringList{QStringLiteral("Unable to download the new version")});
    QVERIFY(!QFile::exists(before));
}

void TestAppAbout::boxShowsTheCheck()
{
    TFakeService service;
    service.addRoute("GET", "/files/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + ".INF",
                     TFakeService::raw(Inf("99.0.0.0", "one\\ntwo\\nthree"), 200));
    WriteSettings(service.baseUrl() + QStringLiteral("/files/"));
    TfrmAbout102 box;
    // The box is never shown, so isVisible() would be false for every label; isVisibleTo() tells
    // what would appear with it.
    QVERIFY(Child<QLabel>(&box, "lblNewVersion")->isVisibleTo(&box));
    QVERIFY(!Child<QLabel>(&box, "lblAnalytics")->isVisibleTo(&box));
    QCOMPARE(Child<QPlainTextEdit>(&box, "memNews")->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QCOMPARE(Child<QLabel>(&box, "lblVersion")->text(), QStringLiteral("Version ") + GetAppVersionStr());
    QVERIFY(!Child<QLabel>(&box, "lblWindowsVersion")->text().isEmpty());
    // No setup program named: only the executable can be fetched.
    QVERIFY(!box.findChild<QAction *>(QStringLiteral("mnuNewVersionSetup"))->isEnabled());
    QVERIFY(box.findChild<QAction *>(QStringLiteral("mnuNewVersionExe"))->isEnabled());
    QCOMPARE(box.size(), QSize(484, 311));

    // Nothing served: no notice, an empty history.
    WriteSettings(service.baseUrl() + QStringLiteral("/nothing/"));
    // A second box is needed, as the first one did its check when it was created.
    TfrmAbout102 quiet;
    QVERIFY(!Child<QLabel>(&quiet, "lblNewVersion")->isVisibleTo(&quiet));
    QVERIFY(Child<QPlainTextEdit>(&quiet, "memNews")->toPlainText().isEmpty());
}

void TestAppAbout::titleIsTheProgramsOwn()
{
    TFakeService service;
    WriteSettings(service.baseUrl() + QStringLiteral("/nothing/"));
    // The display name belongs to the whole process, so it is kept here and put back at the end.
    const QString title = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zendrak's Tessaro ITSM tool"));
    QWidget main;
    // The main window's title carries the instance as well; the box must use the application's
    // name and not its parent's title.
    main.setWindowTitle(QStringLiteral("Zendrak's Tessaro ITSM tool - Demo (10.0.0.1)"));
    TfrmAbout102 box(&main);
    QCOMPARE(Child<QLabel>(&box, "lblApplicationTitle")->text(), QStringLiteral("Zendrak's Tessaro ITSM tool"));
    QGuiApplication::setApplicationDisplayName(title);
}

// The box is a widget, so the tests need a full application object.
QTEST_MAIN(TestAppAbout)
#include "test_app_about.moc"
