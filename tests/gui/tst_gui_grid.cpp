// The grid view on a real display: fixed rows and columns stay in place while
// the rest scrolls, and rows fitted to their texts show every line.
#include "app/TGridView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

namespace {

// The cell a user sees at pPos of the grid's scrolling area, whichever part draws it.
QModelIndex SeenAt(TGridView &pView, const QPoint &pPos)
{
    // Both childAt and the final mapFrom work in the grid's own coordinates, so the viewport
    // position is converted once here and that one point serves both.
    const QPoint lInGrid = pView.viewport()->mapTo(&pView, pPos);
    // childAt returns the deepest visible child, which over an item view is that view's viewport.
    // Its parent is then the view to ask, whether that is the grid itself or a fixed part lying on
    // top of it.
    QWidget *w = pView.childAt(lInGrid);
    auto *lPart = w ? qobject_cast<QAbstractItemView *>(w->parentWidget()) : nullptr;
    // The empty index has row and column -1, so a comparison with a real cell fails with readable
    // numbers instead of using a null pointer.
    if (!lPart)
        return {};
    return lPart->indexAt(lPart->viewport()->mapFrom(&pView, lInGrid));
}

} // namespace

// The tests share no state: each data row builds its own grid, shows it and measures it, so a row
// can be added or run alone.
class TestGuiGrid : public QObject
{
    Q_OBJECT

private slots:
    void fixedPartsStay_data()
    {
        QTest::addColumn<int>("fixedRows");
        QTest::addColumn<int>("fixedCols");
        // A height of 0 stands for not checking the row heights against a given value; a positive
        // one must be met exactly by each fixed row.
        QTest::addColumn<int>("fixedHeight");
        QTest::newRow("header row") << 1 << 0 << 0;
        QTest::newRow("header row of 22 pixels") << 1 << 0 << 22;
        QTest::newRow("two header rows, two key columns") << 2 << 2 << 0;
        QTest::newRow("row labels") << 1 << 1 << 0;
    }

    void fixedPartsStay()
    {
        QFETCH(int, fixedRows);
        QFETCH(int, fixedCols);
        QFETCH(int, fixedHeight);
        TGridView v;
        TGridSheet *s = v.Sheet();
        {
            // The braces end the life of this object once the sheet is filled, before the grid is
            // resized and shown.
            TGridUpdate lUpdate(s);
            // 40 columns by 5000 rows are far more than a window of 500 by 300 pixels can show, so
            // both scroll bars have a range to move through.
            s->setColCount(40);
            s->setRowCount(5000);
            for (int r = 0; r < s->rowCount(); ++r)
                for (int c = 0; c < s->colCount(); ++c)
                    s->setText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
            s->setFixedRows(fixedRows);
            s->setFixedCols(fixedCols);
            s->autoSizeColumns(5);
        }
        v.SetFixedRowHeight(fixedHeight);
        v.resize(500, 300);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));

        // To the end, as a user drags the scroll bars.
        v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum());
        v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum());
        const QRect lArea = v.viewport()->rect();
        // Two pixels in from the edges, so that the point lies inside the last cell and not on its
        // border or grid line.
        const QPoint lLast(lArea.right() - 2, lArea.bottom() - 2);
        // QTRY_COMPARE keeps the event loop running and repeats the lookup until it matches or
        // times out, as layout and scrolling may finish later.
        QTRY_COMPARE(SeenAt(v, lLast).row(), s->rowCount() - 1);
        QTRY_COMPARE(SeenAt(v, lLast).column(), s->colCount() - 1);
        // Once the window has settled (the parts follow the scroll bars as they move).
        if (fixedRows > 0)
            QTRY_COMPARE(SeenAt(v, QPoint(lArea.right() - 2, 2)).column(), s->colCount() - 1);
        if (fixedCols > 0)
            QTRY_COMPARE(SeenAt(v, QPoint(2, lArea.bottom() - 2)).row(), s->rowCount() - 1);

        // y is the top of the fixed row being looked at. Each row is probed at half its height:
        // with rows of 22 pixels, row 0 is probed at 11.
        int y = 0;
        for (int r = 0; r < fixedRows; ++r) {
            if (fixedHeight > 0)
                QCOMPARE(v.rowHeight(r), fixedHeight);
            // The right edge is used because the last column can only be there if the fixed row
            // has followed the horizontal scroll bar. A probe at the left could hit a fixed
            // column.
            const QModelIndex lSeen = SeenAt(v, QPoint(lArea.right() - 2, y + v.rowHeight(r) / 2));
            QCOMPARE(lSeen.row(), r);
            QCOMPARE(lSeen.column(), s->colCount() - 1); // it scrolls sideways with the rest
            y += v.rowHeight(r);
        }
        // The same check turned round: x adds up the column widths, and the probe sits at the
        // bottom edge, where the last row must have arrived.
        int x = 0;
        for (int c = 0; c < fixedCols; ++c) {
            const QModelIndex lSeen = SeenAt(v, QPoint(x + v.columnWidth(c) / 2, lArea.bottom() - 2));
            QCOMPARE(lSeen.column(), c);
            QCOMPARE(lSeen.row(), s->rowCount() - 1); // it scrolls up and down with the rest
            x += v.columnWidth(c);
        }
        // The corner stays where it is both ways.
        if (fixedRows > 0 && fixedCols > 0) {
            const QModelIndex lCorner = SeenAt(v, QPoint(2, 2));
            QCOMPARE(lCorner.row(), 0);
            QCOMPARE(lCorner.column(), 0);
        }
        // A click on a fixed cell is a click on the grid.
        if (fixedCols > 0) {
            // The spy listens to the grid itself, while the click below goes to whichever widget
            // covers the cell.
            QSignalSpy lClicked(&v, &QAbstractItemView::clicked);
            const QPoint lAt(v.columnWidth(0) / 2, lArea.bottom() - 2);
            QWidget *lTarget = v.childAt(v.viewport()->mapTo(&v, lAt));
            QVERIFY(lTarget);
            // mouseClick takes a position local to its target, so the point goes from the viewport
            // to the grid and from there to the target.
            QTest::mouseClick(lTarget, Qt::LeftButton, {}, lTarget->mapFrom(&v, v.viewport()->mapTo(&v, lAt)));
            QCOMPARE(lClicked.size(), 1);
            QCOMPARE(lClicked.first().first().toModelIndex().row(), s->rowCount() - 1);
        }
    }

    void rowsShowEveryLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<int>("rotation");
        // The number of lines is a lower bound for the row height. It is 0 for the turned text,
        // which is measured by its length instead.
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << QStringLiteral("srv01") << false << 0 << 1;
        QTest::newRow("two hosts") << QStringLiteral("sapprd01\nsapprd02") << false << 0 << 2;
        QTest::newRow("three instance numbers") << QStringLiteral("00\n01\n02") << false << 0 << 3;
        QTest::newRow("node and description") << QStringLiteral("<b></b>SRV01  <i>(Test)</i><br><b>Disk</b>") << true
                                              << 0 << 2;
        QTest::newRow("turned header") << QStringLiteral("A rather long team name") << false << 90 << 0;
    }

    void rowsShowEveryLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, markup);
        QFETCH(int, rotation);
        QFETCH(int, lines);
        TGridView v;
        TGridSheet *s = v.Sheet();
        {
            TGridUpdate lUpdate(s);
            // Row 0 is the fixed header, row 1 holds the text under test, and row 2 has one short
            // letter for comparison.
            s->setColCount(2);
            s->setRowCount(3);
            s->setText(0, 0, QStringLiteral("Header"));
            s->setText(1, 0, QStringLiteral("Other"));
            s->setText(0, 1, QStringLiteral("x"));
            if (markup)
                s->setMarkup(1, 1, text);
            else
                s->setText(1, 1, text);
            s->setRotation(1, 1, rotation);
            s->setText(0, 2, QStringLiteral("y"));
            s->setFixedRows(1);
            s->autoSizeColumns(5);
            // The rows are fitted after the texts, the rotation and the fixed row are set, since
            // the checks below expect row 1 to fit its text and row 0 to keep the default height.
            s->autoSizeRows(false, 5);
        }
        v.resize(600, 400);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const int lDefault = v.verticalHeader()->defaultSectionSize();
        const int lLine = v.fontMetrics().height();
        QCOMPARE(v.rowHeight(0), lDefault); // the fixed row is left as it is
        // One line: about the usual height, never lower.
        const auto lOneLine = [&](int pRow) { return v.rowHeight(pRow) >= lDefault && v.rowHeight(pRow) < 2 * lLine; };
        QVERIFY(lOneLine(2));
        // A text turned by 90 degrees runs down the row, so the row must be at least as high as
        // the text is wide.
        if (rotation != 0)
            QVERIFY(v.rowHeight(1) >= v.fontMetrics().horizontalAdvance(text));
        else if (lines > 1)
            QVERIFY2(v.rowHeight(1) >= lines * lLine, qPrintable(QString::number(v.rowHeight(1))));
        else
            QVERIFY(lOneLine(1));
    }
};

QTEST_MAIN(TestGuiGrid)
#include "tst_gui_grid.moc"
