// The web window on the real browser engine, offscreen: the engine ignores
// SSL_CERT_FILE, so the test CA is trusted through an NSS database in the
// private HOME. The fake serves a titled home page and the nodes' pages; the
// fake's request log shows what the browser loaded.
#include "AppTestTools.h"
#include "WindowsTestKit.h"
#include "app/uMain.h"
#include "app/uTessaroITSM.h"

#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {
// Runs the web window with its tree of metrics nodes against a local HTTPS fake, and checks the
// tree's content, the page each double click loads and how the main window opens it. The test CA
// is trusted once before the first test; after that each test row gets a fresh start of the
// fixture, the fake's routes and a set of stored nodes. Tests fill the tree or show the window,
// find nodes by a path of names, and then wait on the window title or the fake's request log,
// since loading happens asynchronously. The program has its own main because the engine needs an
// attribute set before the application object exists.
QByteArray Page(const QByteArray &pTitle)
{
    return "<html><head><title>" + pTitle + "</title></head><body>" + pTitle + "</body></html>";
}

// The NSS database the engine reads: $HOME/.pki/nssdb, trusting the test CA.
bool TrustTestCa(QString &pWhy)
{
    const QString db = QDir::homePath() + u"/.pki/nssdb"_s;
    // An earlier run may have left a database here; removing it lets the creation step below start
    // from an empty directory.
    QDir(db).removeRecursively();
    QDir().mkpath(db);
    auto run = [&pWhy](const QStringList &pArgs) {
        QProcess p;
        p.start(u"certutil"_s, pArgs);
        // When certutil is not installed the start fails and waitForFinished returns false, so
        // that case lands here too, with the reason in errorString. Otherwise the program has 20
        // seconds to end normally with code 0.
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            pWhy = u"certutil "_s + pArgs.join(u' ') + u": "_s + QString::fromLocal8Bit(p.readAllStandardError()) +
                   p.errorString();
            return false;
        }
        return true;
    };
    // The order matters: -N creates the database with an empty password, and only then can -A add
    // the certificate. The trust flags C,, accept it as an issuer of server certificates and for
    // nothing else; if the first step fails, the second is not run.
    return run({u"-N"_s, u"-d"_s, u"sql:"_s + db, u"--empty-password"_s}) &&
           run({u"-A"_s, u"-d"_s, u"sql:"_s + db, u"-n"_s, u"zdk-test-ca"_s, u"-t"_s, u"C,,"_s, u"-i"_s,
                TTestCa::shared().caFile()});
}

// Walks down one level for each part of the path and returns null as soon as a part has no match.
// Item texts are HTML, so they are reduced to plain text first: the part Acme & Co matches an item
// holding Acme &amp; Co.
QTreeWidgetItem *Find(QTreeWidget *pTree, const QString &pPath)
{
    // "Org/Env/Node": each level by the start of its text.
    QTreeWidgetItem *lNode = nullptr;
    for (const QString &part : pPath.split(u'/')) {
        QTreeWidgetItem *next = nullptr;
        const int n = lNode ? lNode->childCount() : pTree->topLevelItemCount();
        // The search stops at the first match, so among siblings that share a beginning the upper
        // one wins. An empty part would match whatever item comes first.
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem *c = lNode ? lNode->child(i) : pTree->topLevelItem(i);
            if (QTextDocumentFragment::fromHtml(c->text(0)).toPlainText().startsWith(part))
                next = c;
        }
        if (!next)
            return nullptr;
        lNode = next;
    }
    return lNode;
}
} // namespace

class TestAppWeb : public QObject
{
    Q_OBJECT

    TWindowsFixture F;

    void StoreNodes()
    {
        // Each row is there for one case: markup characters in names, a lower-case prefix, a
        // storage unit, a server with no environment, and a second organisation without any
        // metrics. The type numbers follow the prefixes, 1 for SRV, 2 for NET and 3 for STR.
        F.Exec(u"INSERT INTO Equipment (uuid, name, description, organization_name, environment_name, type_reference) "
               "VALUES ('SRV-12', 'alpha', 'App <1>', 'Acme & Co', 'Production', 1), "
               "       ('SRV-13', 'beta', 'Batch', 'Acme & Co', 'Production', 1), "
               "       ('NET-7', 'sw1', 'Switch', 'Acme & Co', 'Test', 2), "
               "       ('srv-99', 'lower', 'Odd prefix', 'Acme & Co', 'Test', 1), "
               "       ('STR-3', 'disk', 'Storage', 'Acme & Co', 'Lab', 3), "
               "       ('SRV-20', 'loose', 'No environment', 'Acme & Co', NULL, 1), "
               "       ('SRV-30', 'other', 'Elsewhere', 'Quiet Ltd', 'Production', 1)"_s);
        // Beta has a row with metrics switched off, while SRV-20, SRV-30 and the others have no
        // row at all, so both ways of having no metrics are covered.
        F.Exec(u"INSERT INTO Equipment_Configuration (uuid, metricsEnabled) "
               "VALUES ('SRV-12', 1), ('SRV-13', 0), ('NET-7', 1)"_s);
        // The instances are tied to their server by organisation and equipment name, which is why
        // they appear as children of alpha.
        F.Exec(u"INSERT INTO DB_Instances (uuid, description, metricsEnabled, organization_name, equipment_name) "
               "VALUES ('DTB-5', 'ORCL', 1, 'Acme & Co', 'alpha'), ('DTB-6', 'PG', 0, 'Acme & Co', 'alpha')"_s);
    }

private slots:
    void initTestCase()
    {
        TWindowsFixture::FailOnExceptionBox();
        QString why;
        QVERIFY2(TrustTestCa(why), qPrintable(why));
    }
    void init()
    {
        F.Start();
        F.FSvc->addRoute("GET", "/", TFakeService::raw(Page("Demo home"), 200, "text/html"));
        // Each page has its own path as its title, so the window title later tells exactly which
        // page the browser rendered.
        for (const char *path : {"/operators/infrastructure/inventory/server/12/metrics",
                                 "/operators/infrastructure/inventory/server/13/properties",
                                 "/operators/infrastructure/inventory/network/component/7/metrics",
                                 "/operators/infrastructure/inventory/database/5/metrics",
                                 "/operators/infrastructure/inventory/database/6/properties"})
            F.FSvc->addRoute("GET", path, TFakeService::raw(Page(path), 200, "text/html"));
        StoreNodes();
    }
    void cleanup() { F.Stop(); }

    void metricsTree()
    {
        TfrmTessaroITSM w;
        w.InitUrls();
        w.FillTreeMetrics();
        auto *tree = Child<QTreeWidget>(&w, "AdvTreeView");
        // The hidden columns carry what a double click needs: the node's identifier in column 1
        // and T or F for its metrics in column 2.
        QVERIFY(tree->isColumnHidden(1) && tree->isColumnHidden(2));
        // only the organisation with metrics on a node
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *org = tree->topLevelItem(0);
        QCOMPARE(org->text(0), u"Acme &amp; Co"_s);
        QStringList envs;
        for (int i = 0; i < org->childCount(); ++i)
            envs << org->child(i)->text(0);
        // environments missing from the list first (in blue), the node without one included
        QCOMPARE(envs.size(), 4);
        QVERIFY(envs.contains(u"<b><font color=\"#0000FF\">Lab</b>"_s));
        // Lab and the environment without a name both belong in front, but their order between
        // themselves is left open, so Lab may be at index 0 or 1.
        QVERIFY(envs.indexOf(u"<b><font color=\"#0000FF\">Lab</b>"_s) < 2);
        QCOMPARE(envs[2], u"<b><font color=\"#0000FF\">Production</b>"_s);
        QCOMPARE(envs[3], u"<b><font color=\"#FF0000\">Test</b>"_s);

        QTreeWidgetItem *alpha = Find(tree, u"Acme & Co/Production/alpha"_s);
        QVERIFY(alpha);
        // After the replacement the expected text is alpha - App &lt;1&gt;: ordinary spaces, but
        // still escaped, because the item's text is HTML.
        QCOMPARE(alpha->text(0), u"alpha&nbsp;-&nbsp;App&nbsp;&lt;1&gt;"_s.replace(u"&nbsp;"_s, u" "_s));
        QCOMPARE(alpha->text(1), u"SRV-12"_s);
        QCOMPARE(alpha->text(2), u"T"_s);
        QCOMPARE(alpha->childCount(), 2);
        QCOMPARE(alpha->child(0)->text(1), u"DTB-5"_s);
        // DTB-6 is listed although its metrics are off; the flag only decides which page it opens.
        QCOMPARE(alpha->child(1)->text(2), u"F"_s);
        // Beta is shown as well: metrics on one node bring in the organisation, and its other
        // servers come along marked F.
        QCOMPARE(Find(tree, u"Acme & Co/Production/beta"_s)->text(2), u"F"_s);
        QCOMPARE(Find(tree, u"Acme & Co/Test/sw1"_s)->text(1), u"NET-7"_s);
        QVERIFY(!Find(tree, u"Acme & Co/Test/lower"_s)); // LIKE matched it, the prefix does not
        // Lab holds nothing but the storage unit STR-3, which the tree does not list, so the
        // environment stays as an item without children.
        QCOMPARE(Find(tree, u"Acme & Co/Lab"_s)->childCount(), 0);
        // the node without environment is shown under an environment node of no name
        bool loose = false;
        // Find cannot be used for this node, since an empty path part would match the first
        // environment whatever its name. The loops look for SRV-20 and check the text of its
        // parent instead.
        for (int i = 0; i < org->childCount(); ++i)
            for (int j = 0; j < org->child(i)->childCount(); ++j)
                loose = loose || (org->child(i)->child(j)->text(1) == u"SRV-20"_s &&
                                  org->child(i)->text(0) == u"<b><font color=\"#0000FF\"></b>"_s);
        QVERIFY(loose);
        for (QTreeWidgetItem *n : {alpha, alpha->child(0), alpha->child(1)})
            QVERIFY(!n->icon(0).isNull());
    }

    void profileIsPrivate()
    {
        QWebEngineProfile *p = TfrmTessaroITSM::Profile();
        QVERIFY(!p->isOffTheRecord());
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(p->persistentStoragePath().startsWith(base + u"/Zendrak/zdkTessaroITSM/"_s));
        const QFileInfo dir(base + u"/Zendrak"_s);
        // None of the read or enter bits for group and others may be set. Without the enter bit on
        // this parent directory, other users cannot reach the profile below it, whatever the modes
        // further down.
        QCOMPARE(dir.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }

    void emptyTree()
    {
        // The instance DTB-5 still has its metrics on, yet the tree must be empty: an organisation
        // gets in through its equipment's configuration, not through a database alone.
        F.Exec(u"DELETE FROM Equipment_Configuration"_s);
        TfrmTessaroITSM w;
        w.FillTreeMetrics();
        QCOMPARE(Child<QTreeWidget>(&w, "AdvTreeView")->topLevelItemCount(), 0);
    }

    void homePageAndCaption()
    {
        TfrmTessaroITSM w;
        w.Start(0);
        // Start alone loads nothing and leaves the caption empty; showing the window starts the
        // one-second timer checked below.
        QVERIFY(w.windowTitle().isEmpty());
        w.show();
        QVERIFY(w.Timer()->isActive());
        QCOMPARE(w.Timer()->interval(), 1000);
        // The macro keeps the event loop running while it waits, which the timer and the page load
        // both need, and gives up after 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), u"Demo home"_s, 30000);
        QCOMPARE(F.FSvc->requestsTo("/").size(), 1);
        // The timer has to be off once the page is there; left running, it would fire again every
        // second.
        QVERIFY(!w.Timer()->isActive());
    }

    void doubleClicks_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QByteArray>("request"); // empty: no navigation
        // The prefix selects the path and the digits after it go in as the number: SRV-12 becomes
        // server/12, NET-7 network/component/7 and DTB-5 database/5. The flag in column 2 then
        // selects metrics for T or properties for F.
        QTest::newRow("server with metrics")
            << "Acme & Co/Production/alpha" << QByteArray("/operators/infrastructure/inventory/server/12/metrics");
        QTest::newRow("server without") << "Acme & Co/Production/beta"
                                        << QByteArray("/operators/infrastructure/inventory/server/13/properties");
        QTest::newRow("network component")
            << "Acme & Co/Test/sw1" << QByteArray("/operators/infrastructure/inventory/network/component/7/metrics");
        QTest::newRow("database with metrics") << "Acme & Co/Production/alpha/ORCL"
                                               << QByteArray("/operators/infrastructure/inventory/database/5/metrics");
        QTest::newRow("database without") << "Acme & Co/Production/alpha/PG"
                                          << QByteArray("/operators/infrastructure/inventory/database/6/properties");
        QTest::newRow("organisation") << "Acme & Co" << QByteArray();
        QTest::newRow("environment") << "Acme & Co/Production" << QByteArray();
    }
    void doubleClicks()
    {
        QFETCH(QString, node);
        QFETCH(QByteArray, request);
        TfrmTessaroITSM w;
        w.show();
        w.ShowMetrics();
        // The home page has to be loaded before requests are counted, otherwise its own request
        // could arrive later and look like the result of the double click.
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), u"Demo home"_s, 30000);
        // Pages asked for, the browser's own icon requests aside.
        const auto pages = [this] {
            int n = 0;
            // The comparison adds 1 for each request that is not for the icon and 0 for the
            // others.
            for (const tyFakeRequest &r : F.FSvc->requests())
                n += r.Path != "/favicon.ico";
            return n;
        };
        const int before = pages();
        QTreeWidgetItem *item = Find(Child<QTreeWidget>(&w, "AdvTreeView"), node);
        QVERIFY(item);
        w.AdvTreeViewNodeDblClick(item);
        if (request.isEmpty()) {
            // That nothing happens can only be seen by waiting, so the browser gets 300 ms in
            // which a request could reach the fake.
            QTest::qWait(300);
            QCOMPARE(pages(), before);
            QCOMPARE(w.LastNavigation(), F.FDm->GetTessaroItsmUrl());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(F.FSvc->requestsTo(request).size(), 1, 30000);
        // The request in the log shows that the page was asked for; the title, equal to its path,
        // shows that it was also rendered.
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QString::fromLatin1(request), 30000);
    }

    void openedFromTheMainWindow_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("left");     // MetricsOnTheLeft
        QTest::addColumn<QString>("first"); // the splitter's first panel once started
        QTest::newRow("home page") << 42 << false << "pnlEdgeBrowser";
        QTest::newRow("metrics on the right") << 41 << false << "pnlEdgeBrowser";
        QTest::newRow("metrics on the left") << 41 << true << "pnlMetrics";
    }
    void openedFromTheMainWindow()
    {
        QFETCH(int, tag);
        QFETCH(bool, left);
        QFETCH(QString, first);
        TfrmMain main;
        // The setting is changed before the window is opened by the click, so that the new window
        // already lays out its panels by it.
        main.FConfig.MetricsOnTheLeft = left;
        main.ActivateApiButtons();
        QPushButton *button = nullptr;
        // The button is found by its tag property, the same number the data rows give, so the test
        // does not depend on captions.
        for (QPushButton *b : main.findChildren<QPushButton *>())
            if (b->property("tag").toInt() == tag)
                button = b;
        QVERIFY(button && button->isEnabled()); // metrics enabled: the store has some
        QString seen;
        // This must be set up before the click: the window is modal, so click returns only once
        // the window has closed, and the code that closes it has to be waiting already.
        WhenModal(
            [&seen, tag](QWidget *pWindow) {
                // The cast is not checked at run time; it relies on the class name passed as the
                // last argument of WhenModal.
                auto *w = static_cast<TfrmTessaroITSM *>(pWindow);
                // Reading the state 1.5 seconds later gives the window time to start and arrange
                // its panels. With w as the context object, the timer is dropped if the window is
                // destroyed first.
                QTimer::singleShot(1500, w, [w, &seen, tag] {
                    auto *split = w->findChild<QSplitter *>(u"Splitter"_s);
                    seen = split->widget(0)->objectName() + u'|' + (w->isMaximized() ? u"max"_s : u"normal"_s) + u'|' +
                           (w->findChild<QWidget *>(u"pnlMetrics"_s)->isVisible() ? u"tree"_s : u"-"_s);
                    Q_UNUSED(tag);
                    w->close();
                });
            },
            "TfrmTessaroITSM");
        button->click();
        // For tag 41 with the metrics on the left this expects pnlMetrics|max|tree; for tag 42 the
        // tree is hidden and the last part is a dash.
        QCOMPARE(seen, first + u"|max|"_s + (tag == 41 ? u"tree"_s : u"-"_s));
    }

    void untrustedCertificateRefused()
    {
        QTemporaryDir dir;
        // This second CA is never added to the browser's database, so a certificate it issued has
        // no trusted root there.
        TTestCa otherCa(dir.filePath(u"ca"_s));
        TFakeService untrusted(&otherCa);
        untrusted.addRoute("GET", "/", TFakeService::raw(Page("Should not show"), 200, "text/html"));
        TfrmTessaroITSM w;
        w.show();
        // The spy is connected before the navigation starts, so the signal cannot be missed
        // however quickly the load ends.
        QSignalSpy finished(w.EdgeBrowser(), &QWebEngineView::loadFinished);
        w.Navigate(untrusted.baseUrl() + u"/"_s);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        // The refusal comes during the TLS handshake, before any HTTP request is sent, so the
        // service must not have counted one.
        QCOMPARE(untrusted.requestCount(), 0);
        QVERIFY(w.windowTitle() != u"Should not show"_s);
    }

    void unknownPrefixNavigatesNowhere()
    {
        TfrmTessaroITSM w;
        w.InitUrls();
        QTreeWidgetItem item;
        // The spaces around the identifier are deliberate: the trace below is expected to name it
        // without them. The item belongs to no tree, as the handler needs only its column texts.
        item.setText(1, u" XYZ-1 "_s);
        item.setText(2, u"T"_s);
        TTraceRecorder trace;
        w.AdvTreeViewNodeDblClick(&item);
        // The window is never shown, so not even the home page was loaded and an empty address
        // proves that the double click went nowhere.
        QVERIFY(w.LastNavigation().isEmpty());
        QVERIFY(trace.has(u"UUID = XYZ-1"_s, mtError));
        QVERIFY(trace.has(u"URL ="_s, mtError));
    }
};

// The sanitizer pass, for this program only: the browser engine's library
// (stripped, so no function can be named) frees some of its objects through a
// base type of another size and keeps some for the life of the process, as do
// the font and device libraries it starts. Allocations made by our own code
// outside the engine's call stacks are still checked.
extern "C" const char *__asan_default_options()
{
    // The address sanitizer's runtime calls this function at startup for its default options; only
    // the check for deletes with a mismatched size is switched off.
    return "new_delete_type_mismatch=0";
}
extern "C" const char *__lsan_default_suppressions()
{
    // Each line hides the leaks whose allocation stack passes through the named library, and
    // leaves the others to be reported.
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n";
}

int main(int argc, char **argv)
{
    // Qt requires this attribute before the application object is created, and the web engine
    // needs it to share its graphics contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Declared after app, the test object is destroyed before it, so its members never outlive the
    // application.
    TestAppWeb test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_web.moc"
