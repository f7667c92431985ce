// The grid view over the sheet store, shown offscreen.
#include "ChecksFixture.h"
#include "GridTestTools.h"
#include "app/TGridView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Receives what the view asks the desktop to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // Must remain a slot with this name and one QUrl parameter, because initTestCase registers it
    // by the string "open".
    void open(const QUrl &pUrl) { Urls << pUrl; }
};

// Exercises the real view while FCatcher takes the place of the desktop, so a click can be checked
// by the addresses it would have opened.
class tst_GridView : public QObject
{
    Q_OBJECT

    TUrlCatcher FCatcher;

private slots:
    void initTestCase()
    {
        // Schemes that must not be opened are registered too. If the view let one through, it
        // would land in the catcher and fail the test, and no outside program would start.
        for (const char *s : {"http", "https", "file", "javascript", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(s), &FCatcher, "open");
    }
    void init() { FCatcher.Urls.clear(); }

    void followsTheSheet();
    void countsHoldDuringAFill();
    void freedSheetEmptiesTheView();
    void anchorClickOpensIt();
    void openOnlyWebAddresses_data();
    void openOnlyWebAddresses();
    void checksShownIndentedAndColoured();
};

void tst_GridView::followsTheSheet()
{
    TGridView v;
    TGridSheet *s = v.Sheet();
    QVERIFY(s);
    {
        // Holds back notifications until the closing brace; the model is read only after that,
        // when the view has caught up with all changes at once.
        TGridUpdate u(s);
        s->setColCount(4);
        s->setRowCount(3);
        s->setText(0, 0, u"Check ID"_s);
        s->setText(1, 0, u"Checks hierarchy"_s);
        s->mergeCells(1, 0, 2, 1);
        s->setInteger(0, 1, 17);
        // The low byte is red, so 0x0000FF must arrive as QColor(255, 0, 0).
        s->setBackground(0, 1, 0x0000FF);
        s->setColumnHidden(3, true);
        s->setColWidth(0, 77);
    }
    auto *m = v.model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 4);
    // The model takes the row first, the sheet the column first, so the 17 written at (0, 1) is
    // read at index (1, 0).
    QCOMPARE(m->index(1, 0).data().toString(), u"17"_s);
    QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(m->index(0, 2).data().toString(), QString()); // covered by the merge
    QCOMPARE(v.columnSpan(0, 1), 2);
    QVERIFY(v.isColumnHidden(3));
    QCOMPARE(v.columnWidth(0), 77);
}

void tst_GridView::countsHoldDuringAFill()
{
    TGridView v;
    TGridSheet *s = v.Sheet();
    s->setColCount(2);
    s->setRowCount(1);
    s->beginUpdate();
    s->setRowCount(500);
    // The model must keep its old count while the sheet already has 500 rows. A view that saw the
    // new size without a matching notification would work with stale indexes.
    QCOMPARE(v.model()->rowCount(), 1);
    s->endUpdate();
    QCOMPARE(v.model()->rowCount(), 500);
}

void tst_GridView::freedSheetEmptiesTheView()
{
    TGridView v;
    auto *lOther = new TGridSheet;
    lOther->setColCount(3);
    lOther->setRowCount(3);
    // The view does not take ownership; this test deletes the sheet itself while the view is still
    // attached.
    v.SetSheet(lOther);
    QCOMPARE(v.model()->rowCount(), 3);
    delete lOther;
    v.GridModel()->setSheet(v.GridModel()->sheet()); // what a later reset does
    QCOMPARE(v.model()->rowCount(), 0);
    // Null selects the view's built-in sheet, which was never filled and so has no rows.
    v.SetSheet(nullptr); // back to its own sheet
    QCOMPARE(v.Sheet()->rowCount(), 0);
}

void tst_GridView::anchorClickOpensIt()
{
    TGridView v;
    v.resize(600, 200);
    TGridSheet *s = v.Sheet();
    {
        TGridUpdate u(s);
        s->setColCount(2);
        s->setRowCount(2);
        s->setMarkup(0, 1, u"<a href=\"https://acme.example/check?id=12\">12</a>"_s);
        // Plain text that merely looks like an address, to show that only anchors in markup react
        // to clicks.
        s->setText(1, 1, u"https://not-a-link.example"_s);
        // Much wider than the text "12", which leaves free space at the right of the cell for the
        // click that must miss the anchor.
        s->setColWidth(0, 120);
        s->setColWidth(1, 200);
    }
    v.show();
    // Cell rectangles and mouse clicks need a laid-out, exposed window, so the positions are taken
    // only after this.
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const QRect lCell = v.visualRect(v.model()->index(1, 0));
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(lCell.left() + 6, lCell.center().y()));
    QCOMPARE(FCatcher.Urls, QList<QUrl>{QUrl(u"https://acme.example/check?id=12"_s)});
    // Right of the anchor text, and a plain text cell: nothing opens.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(lCell.right() - 4, lCell.center().y()));
    const QRect lPlain = v.visualRect(v.model()->index(1, 1));
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(lPlain.left() + 6, lPlain.center().y()));
    // Still the one address from the first click; the other two added nothing.
    QCOMPARE(FCatcher.Urls.size(), 1);
}

void tst_GridView::openOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://acme.example/a"_s << true;
    QTest::newRow("http") << u"http://acme.example/a"_s << true;
    QTest::newRow("upper-case scheme") << u"HTTPS://acme.example/a"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("mail") << u"mailto:a@b.c"_s << false;
    QTest::newRow("relative") << u"/local/path"_s << false;
}

// Checks the return value and the catcher together, so a refusal that opened the address anyway,
// or a success that opened nothing, would fail.
void tst_GridView::openOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QCOMPARE(TGridView::OpenAnchor(url), opened);
    QCOMPARE(FCatcher.Urls.size(), opened ? 1 : 0);
}

void tst_GridView::checksShownIndentedAndColoured()
{
    // Declared before the module, so the directory is removed only after the module using its
    // database file has been destroyed.
    QTemporaryDir lDir;
    TGridTestModule lDm;
    lDm.Db_Open(lDir.filePath(u"v.sqlite"_s));
    lDm.DB_ExecuteSQL(u"INSERT INTO Checks (checkId, Indentation) VALUES (1, 3)"_s);
    TGridView v;
    v.resize(900, 300);
    // Binds the module directly to the view's sheet, so the fill reaches the screen without any
    // copying.
    lDm.Xls_SetGrid(v.Sheet());
    lDm.Grid_Fill(ChecksForest(), nullptr, 1, false);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    auto *m = v.model();
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(v.columnSpan(0, 1), 4); // "Checks hierarchy" over the four depth columns
    // Depth grows by one per row, so the ids lie on the diagonal: row 1 shows 10 in column 1 and
    // row 4 shows 13 in column 4. Every other cell in this block must be blank.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(m->index(r, c).data().toString(), c == r ? QString::number(9 + r) : QString());
    const tyStyles lStyles = lDm.Styles_Get();
    const TColor s = lStyles.dependencyTypeSuccess;
    // Takes the colour apart from the low byte upwards as red, green and blue, the order in which
    // QColor expects them.
    QCOMPARE(m->index(2, 2).data(Qt::BackgroundRole).value<QColor>(),
             QColor(s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF));
    QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    // The id of the first check links to its settings page.
    const QRect lCell = v.visualRect(m->index(1, 0));
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(lCell.left() + 5, lCell.center().y()));
    QCOMPARE(FCatcher.Urls,
             QList<QUrl>{QUrl(u"https://acme.example/operators/monitoring/supervisor-settings/check/10"_s)});
}

QTEST_MAIN(tst_GridView)
#include "tst_grid_view.moc"
