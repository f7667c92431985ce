// "Generate Mail" writes tickets.html (UTF-16LE with a byte-order mark) into
// the documents folder and the embedded browser loads it, scripts off.
#include "TicketsTestKit.h"
#include "tickets/uTicketsConfig.h"
#include "ui_uTicketsConfig.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>
#include <QWebEngineView>

class TestTicketsPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TTestCa::shared().trustForProcess(); }

    void generateAndPreview()
    {
        // Comes before the form, which reads its documents folder through the main window.
        TTicketsWorld world;
        // The trailing slash matters, because the test appends the file name directly.
        world.Main->FConfig.DocsPath = QDir::homePath() + QStringLiteral("/Documents/");
        TfrmTicketsConfig w;
        w.InitHtmlTexts();
        w.FRecipientTo = QStringLiteral("x@y.org");
        tyTicket t;
        t.id = 7;
        // The markup in the title must arrive escaped as text, which the check on &lt;script&gt;
        // below confirms.
        t.title = QStringLiteral("Arrêt <script>alert(1)</script>");
        t.organization.name = QStringLiteral("Société");
        t.tenExchangesAdded = true;
        w.FTickets = {t};
        w.show();
        // click() runs the slot before it returns, so the file is already written when the next
        // lines open it.
        w.UI()->bbtGenerateMail->click();
        QCOMPARE(w.UI()->pcTest->currentWidget(), w.UI()->tshMail);

        const QString file = world.Main->FConfig.DocsPath + QStringLiteral("tickets.html");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xFF\xFE<\0!\0"));
        // Skips the two bytes of the mark; the rest counts two bytes per UTF-16 unit, so 102 bytes
        // make 50 units.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QVERIFY(text.contains(QStringLiteral("<td>Arrêt &lt;script&gt;alert(1)&lt;/script&gt;</td>")));

        QWebEngineView *view = w.EdgeBrowser();
        QCOMPARE(view->url(), QUrl::fromLocalFile(file));
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        // Accepts a signal that comes during the wait or one already recorded.
        QVERIFY(loaded.wait(60000) || !loaded.isEmpty());
        QCOMPARE(loaded.first().first().toBool(), true);
        // The title reaches the view asynchronously, so it is polled.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Tessaro ITSM tickets follow-up"), 10000);
        QVERIFY(!view->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));

        // A second generation overwrites the file.
        w.FTickets.clear();
        w.UI()->bbtGenerateMail->click();
        QVERIFY(f.seek(0));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        // "Soci" in UTF-16LE, from the first ticket's organization. The length 8 keeps the
        // embedded zero bytes.
        QVERIFY(!f.readAll().contains(QByteArray("S\0o\0c\0i\0", 8)));
    }
};

int main(int argc, char **argv)
{
    // Qt WebEngine needs this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestTicketsPreview t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_tickets_preview.moc"
