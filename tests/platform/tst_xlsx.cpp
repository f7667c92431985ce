// Sheet store, xlsx reader and xlsx writer. Every written file is read back
// with the reader; the reader itself is checked on workbooks built part by part.
#include "XlsxTestTools.h"
#include "platform/Exceptions.h"
#include "platform/GridSheet.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;
using Parts = QMap<QString, QByteArray>;
// Qt Test keeps column values in variants, so the map type must be declared before it can be a
// column. The alias is needed as well: the comma inside QMap<QString, QByteArray> would otherwise
// split the macro's argument in two.
Q_DECLARE_METATYPE(Parts)

class tst_Xlsx : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Gives a path in the temporary folder the whole fixture shares and which goes away with it.
    // Each test uses a file name of its own, while the data rows of one test write to the same
    // name in turn.
    QString Path(const QString &pName) const { return FDir.filePath(pName); }

private slots:
    // ---- sheet store -------------------------------------------------------
    void markup_data();
    // Qt Test first calls the slot with the same name plus _data to fill the table, then calls
    // this one once per row. QFETCH finds a column by its name and type, so the local variable
    // must match the addColumn call exactly.
    void markup();
    void escapeKeepsDataOutOfMarkup();
    void escape_data();
    void escape();
    void markupReplacedReadsNew();
    void mergeReadsFromAnyCell();
    void resizeKeepsCellsInside();
    void resetFormatsKeepsValues();
    void unsetBackgroundReadsWhite();
    void updatesAnnounceOnce();
    void outOfRangeRaises();
    void autoSizeFollowsTheSeam();
    void autoSizeMeasuresMarkupByLine_data();
    void autoSizeMeasuresMarkupByLine();
    void styleEditsSurviveReset();

    // ---- reader ------------------------------------------------------------
    void read_data();
    void read();
    void readMergesAndStyles();
    void readErrors_data();
    void readErrors();
    void extentFromTags_data();
    void extentFromTags();
    void mergesAsTheGridKeepsThem_data();
    void mergesAsTheGridKeepsThem();
    void readOtherWriters_data();
    void readOtherWriters();
    void bothPassesReadAlike_data();
    void bothPassesReadAlike();

    // ---- writer ------------------------------------------------------------
    void writeValues_data();
    void writeValues();
    void writeNonFinite_data();
    void writeNonFinite();
    void writeStylesAndMerges();
    void formatsFollowDistinctStyles();
    void hiddenColumnsLeftOut();
    void startRowAndColumn();
    void workbookSheetsInOrder();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
};

// ---- sheet store -------------------------------------------------------------

void tst_Xlsx::markup_data()
{
    // source is the markup as set on a cell, plain the text it shows, hrefs the non-empty
    // addresses in run order, and firstBold the look of the first run.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("hrefs");
    QTest::addColumn<bool>("firstBold");

    QTest::newRow("plain") << u"abc"_s << u"abc"_s << QStringList() << false;
    QTest::newRow("system number") << u"<b></b>&nbsp;00"_s << QStringLiteral("\u00A000") << QStringList() << false;
    QTest::newRow("anchor") << u"<a href=\"https://x/y?id=1\">12</a>"_s << u"12"_s << QStringList{u"https://x/y?id=1"_s}
                            << false;
    // Entities are decoded inside an attribute too. The decoded quote becomes part of the address
    // and must not end it, which is why decoding may happen only after the attribute's end was
    // found.
    QTest::newRow("entity in address") << u"<a href=\"https://x/?a=1&amp;b=&quot;2\">t</a>"_s << u"t"_s
                                       << QStringList{u"https://x/?a=1&b=\"2"_s} << false;
    // A break becomes a line feed in the plain text. The first run is the bold "a", and what
    // follows the closing tag is no longer bold, though only the first run is checked here.
    QTest::newRow("bold and break") << u"<b>a</b><br>b"_s << u"a\nb"_s << QStringList() << true;
    QTest::newRow("entities") << u"&lt;tag&gt; &amp; &quot;"_s << u"<tag> & \""_s << QStringList() << false;
    QTest::newRow("font colour") << u"<font color=\"#FF0000\"><b>1, 2</b></font>"_s << u"1, 2"_s << QStringList()
                                 << true;
    // An unknown tag goes but its content stays. The two rows after it are the opposite case: a
    // "<" followed by a space starts no tag, and an entity the parser doesn't know stays as it was
    // typed.
    QTest::newRow("unknown tag dropped") << u"<span>x</span>"_s << u"x"_s << QStringList() << false;
    QTest::newRow("lone angle") << u"a < b"_s << u"a < b"_s << QStringList() << false;
    QTest::newRow("unknown entity kept") << u"&foo; x"_s << u"&foo; x"_s << QStringList() << false;
}

void tst_Xlsx::markup()
{
    QFETCH(QString, source);
    QFETCH(QString, plain);
    QFETCH(QStringList, hrefs);
    QFETCH(bool, firstBold);
    // Parse yields the shown text and the runs from one pass over the source; both are checked on
    // the same result.
    const TGridMarkup m = TGridMarkup::Parse(source);
    QCOMPARE(m.Plain, plain);
    QStringList lHrefs;
    // An address is listed once per run that carries it, so a link whose text fell into two runs
    // would appear twice and fail against the table.
    for (const TGridRun &r : m.Runs)
        if (!r.Href.isEmpty())
            lHrefs << r.Href;
    QCOMPARE(lHrefs, hrefs);
    // first() on an empty list is not allowed, so the list is checked before the run is looked at.
    QVERIFY(!m.Runs.isEmpty());
    QCOMPARE(m.Runs.first().Bold, firstBold);
}

// Wraps escaped data in real tags and parses the whole. The data must come back character for
// character and give no link, even though it contains a complete anchor of its own.
void tst_Xlsx::escapeKeepsDataOutOfMarkup()
{
    const QString lData = QStringLiteral("<tag> & <a href=\"javascript:x\">y</a>");
    const TGridMarkup m = TGridMarkup::Parse(QStringLiteral("<b>") + GridMarkupEscape(lData) + QStringLiteral("</b>"));
    QCOMPARE(m.Plain, lData);
    for (const TGridRun &r : m.Runs)
        QVERIFY(r.Href.isEmpty());
}

void tst_Xlsx::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("nothing to escape") << u"abc 12"_s << u"abc 12"_s;
    // The ampersand must not be escaped after the others: "<" would first become "&lt;" and then
    // "&amp;lt;". A single pass, or the ampersand first, gives the expected text.
    QTest::newRow("each special") << u"<>&\""_s << u"&lt;&gt;&amp;&quot;"_s;
    QTest::newRow("around text") << u"\u00E9<x y=\"1\">&"_s << u"\u00E9&lt;x y=&quot;1&quot;&gt;&amp;"_s;
    // Text that looks like an entity has to show as typed. Its ampersand is escaped, so parsing
    // gives the six characters of "&nbsp;" back and not a no-break space.
    QTest::newRow("entity stays text") << u"&nbsp;"_s << u"&amp;nbsp;"_s;
}

// Checks the escaped form itself and then the way back through the parser, since a form that reads
// well but parses to something else would change the data shown.
void tst_Xlsx::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(GridMarkupEscape(text), escaped);
    QCOMPARE(TGridMarkup::Parse(escaped).Plain, text);
}

// Two cells take the two orders of events: the first is read, replaced and read again, and the
// second is also replaced after a read. In both the display text, links and font flags must come
// from the newest markup, never from an earlier parse.
void tst_Xlsx::markupReplacedReadsNew()
{
    TGridSheet s;
    s.setColCount(2);
    s.setRowCount(1);
    s.setMarkup(0, 0, u"<b>old</b>"_s);
    s.setMarkup(1, 0, u"<i>other</i>"_s);
    QCOMPARE(s.displayText(0, 0), u"old"_s); // parsed now
    s.setMarkup(0, 0, u"<a href=\"https://x/1\">new</a>"_s);
    QCOMPARE(s.displayText(0, 0), u"new"_s);
    QCOMPARE(s.markup(0, 0)->Runs.first().Href, u"https://x/1"_s);
    QCOMPARE(s.displayText(1, 0), u"other"_s);
    QVERIFY(s.markup(1, 0)->Runs.first().Italic);
    // Replaced before it was ever read.
    s.setMarkup(1, 0, u"<b>late</b>"_s);
    QCOMPARE(s.displayText(1, 0), u"late"_s);
    // Plain text put over markup removes the markup altogether: markup() gives null and the tags
    // are shown as ordinary characters.
    s.setText(0, 0, u"<b>plain</b>"_s);
    QCOMPARE(s.markup(0, 0), nullptr);
    QCOMPARE(s.displayText(0, 0), u"<b>plain</b>"_s);
}

void tst_Xlsx::mergeReadsFromAnyCell()
{
    TGridSheet s;
    s.setColCount(4);
    s.setRowCount(3);
    s.setText(1, 0, QStringLiteral("Checks hierarchy"));
    // The arguments are column, row, width and height, so this covers columns 1 to 3 and rows 0 to
    // 1. The text was set in the top left cell, and each of the six cells must read it.
    s.mergeCells(1, 0, 3, 2);
    for (int c = 1; c <= 3; ++c)
        for (int r = 0; r <= 1; ++r)
            QCOMPARE(s.displayText(c, r), QStringLiteral("Checks hierarchy"));
    // These two cells touch the range from the left and from below. They catch a range that is
    // taken one column or one row too large.
    QCOMPARE(s.displayText(0, 0), QString());
    QCOMPARE(s.displayText(1, 2), QString());
    // A merge is a QRect with the column as x and the row as y. Asking from a cell in the far
    // corner gives the whole range.
    QCOMPARE(s.mergeAt(3, 1), QRect(1, 0, 3, 2));
    // A range over an existing one replaces it.
    s.mergeCells(2, 1, 2, 2);
    // The new range covers columns 2 to 3 and rows 1 to 2 and shares two cells with the old one.
    // The old one goes as a whole rather than being cut down, so its former anchor is a single
    // cell again, which mergeAt reports as a range of one by one.
    QCOMPARE(s.merges().size(), 1);
    QCOMPARE(s.mergeAt(1, 0), QRect(1, 0, 1, 1));
}

// Cuts a column off and adds it again. Cells that stay inside must keep their column and row
// although the row length changed, and what was cut off must not return with the new column.
void tst_Xlsx::resizeKeepsCellsInside()
{
    TGridSheet s;
    s.setColCount(3);
    s.setRowCount(3);
    s.setInteger(0, 0, 7);
    s.setText(2, 2, QStringLiteral("gone"));
    s.setText(1, 1, QStringLiteral("kept"));
    // Covers columns 1 and 2 of the last row. With two columns left the range would reach past the
    // edge, so it is dropped.
    s.mergeCells(1, 2, 2, 1);
    s.setColCount(2);
    QCOMPARE(s.displayText(0, 0), QStringLiteral("7"));
    QCOMPARE(s.displayText(1, 1), QStringLiteral("kept"));
    QVERIFY(s.merges().isEmpty());
    s.setColCount(3);
    // The cell at this place held "gone" before the column was cut. A column added later starts
    // out empty.
    QCOMPARE(s.cell(2, 2).Kind, tyGridKind::Empty);
}

// Sets one of each thing that counts as format: a background, a font style, a merge and a hidden
// column. One reset takes them back and leaves the text.
void tst_Xlsx::resetFormatsKeepsValues()
{
    TGridSheet s;
    s.setColCount(2);
    s.setRowCount(2);
    s.setText(0, 0, QStringLiteral("a"));
    s.setBackground(0, 0, 0x0000FF);
    s.setFontStyle(1, 1, true, false, false, false);
    s.mergeCells(0, 0, 2, 1);
    s.setColumnHidden(1, true);
    s.resetFormats();
    QCOMPARE(s.displayText(0, 0), QStringLiteral("a"));
    QVERIFY(s.style(0, 0).IsDefault());
    QVERIFY(s.style(1, 1).IsDefault());
    // The one style left is the default. The styles made by the two edits above must not stay in
    // the list.
    QCOMPARE(s.styles().size(), 1);
    QVERIFY(s.merges().isEmpty());
    QVERIFY(!s.isColumnHidden(1));
}

void tst_Xlsx::unsetBackgroundReadsWhite()
{
    TGridSheet s;
    s.setColCount(1);
    s.setRowCount(1);
    // A cell without a background of its own answers with white here, so callers get a colour they
    // can paint with and need no test for "unset".
    QCOMPARE(s.background(0, 0), GridWhite);
    s.setBackground(0, 0, 0x123456);
    QCOMPARE(s.background(0, 0), 0x123456);
}

// Counts the signals of a grouped update. Two size changes and a hundred values inside one guard
// must give one signal, sent when the guard leaves its scope.
void tst_Xlsx::updatesAnnounceOnce()
{
    TGridSheet s;
    QSignalSpy lSpy(&s, &TGridSheet::changed);
    {
        // The inner braces matter: the update ends in the guard's destructor, so the count below
        // may be read only after the block has closed.
        TGridUpdate u(&s);
        s.setColCount(5);
        s.setRowCount(100);
        for (int r = 0; r < 100; ++r)
            s.setInteger(0, r, r);
    }
    QCOMPARE(lSpy.count(), 1);
    // The guard ends the update also when an error leaves the scope.
    try {
        TGridUpdate u(&s);
        // The sheet has five columns by now, so column 9 raises while row 9 would be fine.
        // Unwinding destroys the guard, and the sheet must not be left in its updating state,
        // where it would hold back later signals.
        s.setText(9, 9, QStringLiteral("x"));
    } catch (const ERangeError &) {
    }
    QVERIFY(!s.updating());
}

// Goes just past each edge of a sheet of two by two: the first column beyond the end, a row before
// the start, a merge whose anchor is inside but whose width reaches column 2, and more fixed rows
// than there are rows.
void tst_Xlsx::outOfRangeRaises()
{
    TGridSheet s;
    s.setColCount(2);
    s.setRowCount(2);
    QVERIFY_THROWS_EXCEPTION(ERangeError, s.setText(2, 0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(ERangeError, s.setInteger(0, -1, 1));
    QVERIFY_THROWS_EXCEPTION(ERangeError, s.mergeCells(1, 1, 2, 1));
    QVERIFY_THROWS_EXCEPTION(ERangeError, s.setFixedRows(3));
    TGridWorkbook b;
    // A new workbook has no sheets, so even index 0 is out of range, and the active grid is null.
    QVERIFY_THROWS_EXCEPTION(ERangeError, b.setActiveSheet(0));
    QCOMPARE(b.grid(), nullptr);
}

void tst_Xlsx::autoSizeFollowsTheSeam()
{
    // The measuring function is static and so shared by every sheet. This one gives 10 per
    // character, or 20 in bold, which makes the widths exact and independent of the fonts
    // installed.
    TGridSheet::setTextWidth(
        [](const QString &t, const TGridStyle &st) { return int(t.size()) * (st.Bold ? 20 : 10); });
    TGridSheet s;
    s.setColCount(3);
    s.setRowCount(3);
    s.setText(0, 0, QStringLiteral("abc"));
    s.setText(0, 1, QStringLiteral("abcdef"));
    s.setMarkup(1, 0, QStringLiteral("<a href=\"https://very-long-address.example/x\">12</a>"));
    s.setText(2, 0, QStringLiteral("bold"));
    s.setFontStyle(2, 0, true, false, false, false);
    // These 27 characters alone would make column 1 275 wide. The column must stay at the width of
    // its unmerged "12".
    s.setText(1, 2, QStringLiteral("merged text is not measured"));
    s.mergeCells(1, 2, 2, 1);
    s.autoSizeColumns(5);
    // The function is taken back before the checks and not after them. A failing QCOMPARE returns
    // at once, and the tests that follow would then measure with this one.
    TGridSheet::setTextWidth({});
    // The longer of the two texts decides: 6 characters at 10 each and the padding of 5 make 65.
    QCOMPARE(s.colWidth(0), 65);
    QCOMPARE(s.colWidth(1), 25); // the shown "12", not the address
    // The style reaches the measuring function: four bold characters at 20 and the padding of 5
    // make 85, where a plain measure would give 45.
    QCOMPARE(s.colWidth(2), 85);
}

void tst_Xlsx::autoSizeMeasuresMarkupByLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("longest"); // the longest line of the shown text
    QTest::newRow("anchor") << u"<a href=\"https://very-long-address.example/x/y/z\">12345</a>"_s << 5;
    // Decoded, this shows as "<check> & ", a no-break space and "1": 7 + 1 + 1 + 1 + 1 + 1 = 12
    // characters. The empty bold pair adds nothing.
    QTest::newRow("entities") << u"<b></b>&lt;check&gt; &amp; &nbsp;1"_s << 12;
    // Neither part is decoded: the first is an unknown name and the second lacks its semicolon.
    // Both stay as typed, 5 + 3 = 8 characters.
    QTest::newRow("unknown entity") << u"&foo;&lt"_s << 8;
    // Lines are counted one by one, so the middle one with 7 characters is the longest. The second
    // break is in capitals and closes itself, and must still count as a break.
    QTest::newRow("break") << u"abc<br>abcdefg<BR/>ab"_s << 7;
    QTest::newRow("newline in text") << u"<i>abcdef\nab</i>"_s << 6;
    QTest::newRow("lone angle") << u"<font color=\"#FF0000\">cd</font> a < b"_s << 8;
    // Nothing is shown, so the length is 0 and the column shrinks to the padding.
    QTest::newRow("tags only") << u"<b><i></i></b>"_s << 0;
}

void tst_Xlsx::autoSizeMeasuresMarkupByLine()
{
    // Only the 24 longest texts of a column are measured: a markup cell must
    // be ranked by its shown line, not shorter (col 0) nor longer (col 1).
    QFETCH(QString, source);
    QFETCH(int, longest);
    // The width is the character count times 10 for whatever text it is given. A text of several
    // lines must therefore arrive line by line: "abc", "abcdefg" and "ab" in one piece would not
    // give 75.
    TGridSheet::setTextWidth([](const QString &t, const TGridStyle &) { return int(t.size()) * 10; });
    TGridSheet s;
    s.setColCount(2);
    // Rows 0 to 23 fill the 24 places of the ranking. Row 24 then holds the one cell that must win
    // in column 0, and row 25 the one that must win in column 1.
    s.setRowCount(26);
    // The fillers differ from the markup by a single character, the smallest difference a wrong
    // ranking can hide in. The lower bound of 0 serves the row that shows nothing, where the
    // length would be -1.
    const QString lShorter(std::max(longest - 1, 0), u'x'), lLonger(longest + 1, u'x');
    for (int r = 0; r < 24; ++r) {
        s.setText(0, r, lShorter);
        s.setMarkup(1, r, source);
    }
    s.setMarkup(0, 24, source);
    s.setText(1, 25, lLonger);
    s.autoSizeColumns(5);
    TGridSheet::setTextWidth({});
    // For the anchor row, column 0 has 24 texts of 4 characters and one markup cell of 5. If that
    // cell is ranked too short it is never measured, and the width is 45 instead of 55.
    QCOMPARE(s.colWidth(0), longest * 10 + 5);
    // Here the 24 markup cells are the rivals. Ranked by their source with the long address, they
    // would push the text of 6 characters out, and the width would be 55 instead of 65.
    QCOMPARE(s.colWidth(1), (longest + 1) * 10 + 5);
}

// Makes many styles by small edits and then checks that styles are made anew once the list was
// reset, when anything remembered from before points to styles that are gone.
void tst_Xlsx::styleEditsSurviveReset()
{
    TGridSheet s;
    s.setColCount(64);
    s.setRowCount(2);
    // Many looks from one style, each read back as set.
    for (int c = 0; c < 64; ++c) {
        // The factor keeps the three colour bytes apart: at column 63 they are 63, 126 and 189, so
        // none carries into the next and no two columns get the same colour.
        s.setFontColor(c, 0, c * 0x010203);
        // Comes second on purpose: an edit of the font style has to keep the colour set just
        // before. The steps of 2, 3 and 5 mix the three flags in different ways along the row.
        s.setFontStyle(c, 0, c % 2, c % 3 == 0, c % 5 == 0, false);
    }
    // Reads back in a second loop, after the last style was added, so a style that changed while
    // later ones were made is found. The reference is used only while no further edit is made.
    for (int c = 0; c < 64; ++c) {
        const TGridStyle &t = s.style(c, 0);
        QCOMPARE(t.FontColor, c * 0x010203);
        QCOMPARE(t.Bold, c % 2 == 1);
        QCOMPARE(t.Italic, c % 3 == 0);
        QCOMPARE(t.Underline, c % 5 == 0);
    }
    // After a reset the same edit makes its style anew.
    s.resetFormats();
    // The same green is set once before this second reset and once after it, each time on another
    // cell. The second edit must not be answered with a style number from before the reset.
    s.setBackground(0, 0, 0x00FF00);
    s.resetFormats();
    s.setFontColor(1, 0, 0x0000FF);
    s.setBackground(0, 1, 0x00FF00);
    // The default, the one with a font colour and the one with a background. The next two checks
    // make sure that the latter has its colour and did not pick up the font colour of its
    // neighbour.
    QCOMPARE(s.styles().size(), 3);
    QCOMPARE(s.style(0, 1).Background, 0x00FF00);
    QCOMPARE(s.style(0, 1).FontColor, GridNoColor);
    QVERIFY(s.style(0, 0).IsDefault());
}

// ---- reader ------------------------------------------------------------------

void tst_Xlsx::read_data()
{
    // sheet, shared and styles are fragments that go into an otherwise complete workbook, so a row
    // holds only what it is about.
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<QByteArray>("styles");
    // One string per row, the cells divided by semicolons. A cell is its text, a bar and a letter
    // for its type: s text, n number, b boolean, e error, d date. A cell missing in the file
    // leaves nothing between its semicolons.
    QTest::addColumn<QStringList>("rows");

    // A cell's s attribute is the position in cellXfs, counted from 0: 1 is the format "00", 2 the
    // built-in date 14, 3 a custom date with time and 4 a number format. In the last the d stands
    // in quotes and is plain text, so it must not turn 1.5 into a date.
    const QByteArray lStyles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"00\"/><numFmt numFmtId=\"165\" "
        "formatCode=\"yyyy\\-mm\\-dd hh:mm\"/><numFmt numFmtId=\"166\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"166\"/></cellXfs>";

    // One cell per type attribute. The runs of an inline string are joined into one text, a
    // formula cell gives its stored value and not the formula, and numbers come out in their
    // shortest form: -3.0 as -3.
    QTest::newRow("kinds") << QByteArray("<sheetData><row r=\"1\">"
                                         "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                                         "<c r=\"B1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\">"
                                         " line</t></r></is></c>"
                                         "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>formula</v></c>"
                                         "<c r=\"D1\" t=\"b\"><v>1</v></c><c r=\"E1\" t=\"b\"><v>0</v></c>"
                                         "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c>"
                                         "<c r=\"G1\"><v>42</v></c><c r=\"H1\"><v>2.5</v></c>"
                                         "<c r=\"I1\"><v>0.1</v></c><c r=\"J1\"><v>-3.0</v></c>"
                                         "</row></sheetData>")
                           << QByteArray("<si><t>shared</t></si>") << QByteArray()
                           << QStringList{
                                  u"shared|s;in line|s;formula|s;TRUE|b;FALSE|b;#DIV/0!|e;42|n;2.5|n;0.1|n;-3|n"_s};
    // The index counts from 0 and picks the second item. Its two runs join to "Bold", and the
    // reading aid in rPh also holds a t element, which must not be added to the text.
    QTest::newRow("rich shared without phonetics")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>")
        << QByteArray("<si><t>zero</t></si><si><r><rPr><b/></rPr><t>Bo</t></r><r><t>ld</t></r>"
                      "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>")
        << QByteArray() << QStringList{u"Bold|s"_s};
    // A cell without a reference goes one column right of the cell before it, so the one after C2
    // lands in column D. A row without a number follows the last one, here row 3. Row 1 isn't in
    // the file and is given as an empty row of four columns.
    QTest::newRow("cells without r follow in sequence")
        << QByteArray("<sheetData><row r=\"2\"><c><v>1</v></c><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>"
                      "<row><c><v>5</v></c></row></sheetData>")
        << QByteArray() << QByteArray() << QStringList{u";;;"_s, u"1|n;;3|n;4|n"_s, u"5|n;;;"_s};
    // The declared dimension of A1:Z99 has no effect; the size comes from the cells and is two
    // columns by three rows. A3 has no value but is present, so it reads as an empty text cell,
    // unlike its neighbours, which are absent.
    QTest::newRow("missing cells and rows are empty")
        << QByteArray("<dimension ref=\"A1:Z99\"/><sheetData><row r=\"1\"><c r=\"B1\"><v>1</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\" s=\"0\"/></row></sheetData>")
        << QByteArray() << QByteArray() << QStringList{u";1|n"_s, u";"_s, u"|s;"_s};
    // "00" pads 7 to "07" and leaves 123 alone. Serial 45658 is 2025-01-01, and a half day more
    // makes it noon. Serial 0 in a date format is 1899-12-30, shown without a time because it
    // falls on midnight. The cell of type d already holds an ISO date and needs no serial.
    QTest::newRow("formats") << QByteArray("<sheetData><row r=\"1\">"
                                           "<c r=\"A1\" s=\"1\"><v>7</v></c><c r=\"B1\" s=\"1\"><v>123</v></c>"
                                           "<c r=\"C1\" s=\"2\"><v>45658</v></c>"
                                           "<c r=\"D1\" s=\"3\"><v>45658.5</v></c>"
                                           "<c r=\"E1\" s=\"4\"><v>1.5</v></c>"
                                           "<c r=\"F1\" t=\"d\"><v>2025-01-01T10:20:30</v></c>"
                                           "<c r=\"G1\" s=\"3\"><v>0</v></c>"
                                           "</row></sheetData>")
                             << QByteArray() << lStyles
                             << QStringList{u"07|n;123|n;2025-01-01|d;2025-01-01 12:00:00|d;1.5|n;2025-01-01 "_s
                                            u"10:20:30|d;1899-12-30|d"_s};
    // An empty value must not become the number 0 or the boolean FALSE. Such a cell reads as empty
    // text, whatever its declared type, and the plain number next to it is unaffected.
    QTest::newRow("formula without its cached value is empty")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><f>B1+C1</f><v></v></c><c r=\"B1\"><f>1+1</f><v/></c>"
                      "<c r=\"C1\" t=\"b\"><f>TRUE()</f><v></v></c><c r=\"D1\"><v>2</v></c></row></sheetData>")
        << QByteArray() << QByteArray() << QStringList{u"|s;|s;|s;2|n"_s};
    // Only the date and time formats among the built-in ids make a date.
    QTest::newRow("built-in formats")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1204</v></c><c r=\"B1\" s=\"2\"><v>1204</v></c>"
                      "<c r=\"C1\" s=\"3\"><v>1204</v></c><c r=\"D1\" s=\"4\"><v>1204</v></c>"
                      "<c r=\"E1\" s=\"5\"><v>1204.25</v></c><c r=\"F1\" s=\"6\"><v>1204</v></c></row></sheetData>")
        << QByteArray()
        << QByteArray("<numFmts><numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
                      "<xf numFmtId=\"48\"/><xf numFmtId=\"49\"/><xf numFmtId=\"47\"/><xf numFmtId=\"57\"/>"
                      "<xf numFmtId=\"22\"/><xf numFmtId=\"14\"/></cellXfs>")
        << QStringList{u"1204|n;1204|n;00:00:00|d;1903-04-18|d;1903-04-18 06:00:00|d;1204|n"_s};
    // A format with time parts alone shows the time and drops whole days: 1.000011574 is one day
    // and one second and reads 00:00:01. The last format names a date as well, so 0.75 keeps its
    // day, 1899-12-30.
    QTest::newRow("times without a date")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.75</v></c><c r=\"B1\" s=\"2\"><v>0.5</v></c>"
                      "<c r=\"C1\" s=\"3\"><v>1.000011574</v></c><c r=\"D1\" s=\"4\"><v>0.75</v></c></row>"
                      "</sheetData>")
        << QByteArray()
        << QByteArray("<numFmts><numFmt numFmtId=\"164\" formatCode=\"hh:mm\"/><numFmt numFmtId=\"165\" "
                      "formatCode=\"[h]:mm:ss\"/><numFmt numFmtId=\"166\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
                      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"21\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                      "<xf numFmtId=\"166\"/></cellXfs>")
        << QStringList{u"18:00:00|d;12:00:00|d;00:00:01|d;1899-12-30 18:00:00|d"_s};
    // No exponent may appear, however large the whole number. The second value has 18 digits, more
    // than a double can hold; the nearest double's shortest form ends in 680 instead of 678. The
    // values around 2 to the power of 52 and 53 are exact and must keep their last digit.
    QTest::newRow("whole numbers in every digit")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><v>1E+15</v></c><c r=\"B1\"><v>123456789012345678</v></c>"
                      "<c r=\"C1\"><v>9007199254740992</v></c><c r=\"D1\"><v>-4503599627370497</v></c>"
                      "<c r=\"E1\"><v>1.5E+15</v></c><c r=\"F1\" s=\"1\"><v>1000000000000000</v></c></row></sheetData>")
        << QByteArray() << QByteArray("<numFmts><numFmt numFmtId=\"164\" formatCode=\"00\"/></numFmts><cellXfs>"
                                      "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>")
        << QStringList{u"1000000000000000|n;123456789012345680|n;9007199254740992|n;-4503599627370497|n;"_s
                       u"1500000000000000|n;1000000000000000|n"_s};
    // _xHHHH_ stands for one character. _x005F_ is an escaped underscore, so "_x005F_x000D_" gives
    // the literal text "_x000D_" and must not be decoded a second time. Forms that are not hex or
    // are cut short stay as they are. In the last cell the pieces of an escape lie in two runs and
    // are not joined into one.
    QTest::newRow("escaped characters in shared and inline strings")
        << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is>"
                      "<t>a_x0009_b</t></is></c><c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"inlineStr\"><is><r>"
                      "<t>_x00e9__x</t></r><r><t>000D_</t></r></is></c></row></sheetData>")
        << QByteArray("<si><t>line1_x000D_\nline2</t></si><si><t>_x005F_x000D_ _x005f_ _xZZZZ_ _x00</t></si>")
        << QByteArray() << QStringList{u"line1\r\nline2|s;a\tb|s;_x000D_ _ _xZZZZ_ _x00|s;\u00e9_x000D_|s"_s};
}

// Writes the fragments as a workbook, opens it and compares the first sheet as a table. The sheet
// name is checked first, so a workbook that opened wrongly shows before the cells are compared.
void tst_Xlsx::read()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, shared);
    QFETCH(QByteArray, styles);
    QFETCH(QStringList, rows);
    const QString lFile = Path(QStringLiteral("read.xlsx"));
    QVERIFY(WriteZip(lFile, MiniWorkbook({{QStringLiteral("Data"), sheet}}, shared, styles)));
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("Data")});
    QCOMPARE(ReadSheetTable(r, 0), rows);
}

// Loads two sheets into a workbook of grids and checks size, merge and look. The first sheet has
// no rows at all, so a mistake in matching sheets to their parts would show in the second.
void tst_Xlsx::readMergesAndStyles()
{
    // Fonts and fills are picked by position, here the second font and the third fill. The entries
    // before them are empty, so an index that is off by one finds nothing set.
    const QByteArray lStyles =
        "<fonts><font/><font><b/><i/><u/><strike/><color rgb=\"FF112233\"/></font></fonts>"
        "<fills><fill/><fill/><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFAABBCC\"/></patternFill></fill>"
        "</fills><cellXfs><xf/><xf fontId=\"1\" fillId=\"2\"><alignment horizontal=\"center\" "
        "textRotation=\"90\"/></xf>"
        "</cellXfs>";
    const QString lFile = Path(QStringLiteral("merges.xlsx"));
    QVERIFY(WriteZip(lFile, MiniWorkbook({{QStringLiteral("One"), "<sheetData/>"},
                                          {QStringLiteral("Two"),
                                           "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>head</t>"
                                           "</is></c></row><row r=\"2\"><c r=\"C2\"/></row></sheetData>"
                                           "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"}},
                                         {}, lStyles)));
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    // A sheet without cells has an extent of no rows, not one row with an empty cell.
    QCOMPARE(r.extent(0).Rows, 0);
    TGridWorkbook b;
    r.loadWorkbook(b);
    QCOMPARE(b.sheetCount(), 2);
    QCOMPARE(b.sheetName(1), QStringLiteral("Two"));
    TGridSheet *s = b.sheet(1);
    // C2 has no value, yet it widens the sheet to three columns because it is present in the file.
    // The cell at column 1, row 1 lies in the merge A1:B2 and reads the text of A1.
    QCOMPARE(s->colCount(), 3);
    QCOMPARE(s->rowCount(), 2);
    QCOMPARE(s->displayText(1, 1), QStringLiteral("head"));
    const TGridStyle &st = s->style(0, 0);
    QVERIFY(st.Bold && st.Italic && st.Underline && st.StrikeOut);
    // The file gives alpha, red, green and blue, while the grid keeps red in the lowest byte.
    // FF112233 therefore turns into 0x332211, with the alpha left out.
    QCOMPARE(st.FontColor, 0x332211);
    QCOMPARE(st.Background, 0xCCBBAA);
    QCOMPARE(st.Align, tyGridAlign::Center);
    QCOMPARE(st.Rotation, 90);
}

void tst_Xlsx::readErrors_data()
{
    QTest::addColumn<Parts>("parts");
    // Rows with raw bytes ignore parts. This allows a file that is no zip archive at all.
    QTest::addColumn<QByteArray>("raw"); // written as the file when not empty
    // 0 sets a limit of 100 bytes, 1 leaves the default, and anything larger is the limit itself.
    // For cellLimit it is 0 that leaves the default, and any positive number is the limit.
    QTest::addColumn<qint64>("entryLimit");
    QTest::addColumn<qint64>("cellLimit");
    QTest::addColumn<QString>("message");

    // A valid sheet with two cells, the base for the rows that damage one part of it or lower a
    // limit. With a limit of one cell the second is already too many.
    const Parts lOk = MiniWorkbook({{QStringLiteral("S"), "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c "
                                                          "r=\"B1\"><v>2</v></c></row></sheetData>"}});
    QTest::newRow("not a zip") << Parts() << QByteArray("plain text") << qint64(1) << qint64(100) << u"Not a zip"_s;
    Parts lNoBook = lOk;
    lNoBook.remove(QStringLiteral("xl/workbook.xml"));
    QTest::newRow("no workbook part") << lNoBook << QByteArray() << qint64(1) << qint64(100) << u"xl/workbook.xml"_s;
    // The list holds a single string, so index 3 points past its end. The message must name the
    // index the cell asked for.
    QTest::newRow("shared string missing")
        << MiniWorkbook({{QStringLiteral("S"), "<sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData>"}},
                        "<si><t>a</t></si>")
        << QByteArray() << qint64(1) << qint64(100) << u"shared string 3"_s;
    QTest::newRow("truncated xml") << MiniWorkbook({{QStringLiteral("S"), "<sheetData><row><c><v>1</v>"}})
                                   << QByteArray() << qint64(1) << qint64(100) << u"sheet1.xml"_s;
    QTest::newRow("bad reference") << MiniWorkbook({{QStringLiteral("S"), "<sheetData><row><c r=\"1A\"/></row>"
                                                                          "</sheetData>"}})
                                   << QByteArray() << qint64(1) << qint64(100) << u"cell reference \"1A\""_s;
    // The workbook itself is sound. With 100 bytes allowed, already a small part is too large once
    // inflated.
    QTest::newRow("part inflates too far") << lOk << QByteArray() << qint64(0) << qint64(100) << u"inflates beyond"_s;
    QTest::newRow("too many cells") << lOk << QByteArray() << qint64(1) << qint64(1) << u"more than 1 cells"_s;
    // Faults many chunks into a sheet, while its inflating runs ahead of the reading.
    QByteArray lLate;
    // Makes 20000 rows of one cell, close to a million bytes of XML. The limit of 400000 bytes
    // used below is thus passed in the middle of the sheet, when many rows have been handed out.
    for (int r = 1; r <= 20000; ++r)
        lLate += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                 QByteArray::number(r) + "</v></c></row>";
    QTest::newRow("part inflates too far, late") << MiniWorkbook({{QStringLiteral("S"), "<sheetData>" + lLate + "</sheetData>"}})
                                                 << QByteArray() << qint64(400000) << qint64(0)
                                                 << u"the part inflates beyond 400000 bytes"_s;
    // The 300000 bytes behind the bad cell mean there is still data to inflate when the error ends
    // the read. The error reported must be the bad reference and not something that comes of
    // stopping early.
    QTest::newRow("bad reference, late")
        << MiniWorkbook({{QStringLiteral("S"), "<sheetData>" + lLate + "<row><c r=\"1A\"/></row>" + lLate.left(300000) +
                                                   "</sheetData>"}})
        << QByteArray() << qint64(1) << qint64(0) << u"cell reference \"1A\""_s;

    // Small files that once cost gigabytes or hours; the default limits stop them.
    const auto lSheet = [](const QByteArray &pData) { return MiniWorkbook({{QStringLiteral("S"), pData}}); };
    // CV is column 100, so this one cell would ask for a grid of 100 million. The limit has to
    // look at the span and not at the number of cells present, which is one.
    QTest::newRow("one far cell sizes no grid")
        << lSheet("<sheetData><row r=\"1000000\"><c r=\"CV1000000\"><v>1</v></c></row></sheetData>") << QByteArray()
        << qint64(1) << qint64(0) << u"spans A1:CV1000000"_s;
    // The last cell the file format allows, 16384 columns by 1048576 rows. Their product is 2 to
    // the power of 34 and doesn't fit 32 bits, so the span must be computed in a wider type to be
    // caught.
    QTest::newRow("the farthest cell")
        << lSheet("<sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData>")
        << QByteArray() << qint64(1) << qint64(0) << u"spans A1:XFD1048576"_s;
    QByteArray lMany;
    // Runs up to and including 100000, which makes 100001 ranges, one more than allowed.
    for (int i = 0; i <= 100000; ++i)
        lMany += "<mergeCell ref=\"A1:B2\"/>";
    QTest::newRow("merged ranges") << lSheet("<sheetData><row r=\"2\"><c r=\"B2\"/></row></sheetData><mergeCells>" +
                                             lMany + "</mergeCells>")
                                   << QByteArray() << qint64(1) << qint64(0) << u"more than 100000 merged ranges"_s;
    // Three ranges are few, but each covers 702 columns by 1000 rows. The covered cells are added
    // up, overlaps included: 3 x 702000 = 2106000.
    QTest::newRow("merged ranges covering the grid many times")
        << lSheet("<sheetData><row r=\"1000\"><c r=\"ZZ1000\"/></row></sheetData><mergeCells>" +
                  QByteArray("<mergeCell ref=\"A1:ZZ1000\"/>").repeated(3) + "</mergeCells>")
        << QByteArray() << qint64(1) << qint64(0) << u"cover 2106000 cells"_s;
    QTest::newRow("styles") << MiniWorkbook({{QStringLiteral("S"), "<sheetData/>"}}, {},
                                            "<cellXfs>" + QByteArray("<xf/>").repeated(65537) + "</cellXfs>")
                            << QByteArray() << qint64(1) << qint64(0) << u"more than 65536 formats"_s;
    QTest::newRow("fonts") << MiniWorkbook({{QStringLiteral("S"), "<sheetData/>"}}, {},
                                           "<fonts>" + QByteArray("<font/>").repeated(65538) + "</fonts>")
                           << QByteArray() << qint64(1) << qint64(0) << u"more than 65536 formats"_s;
    // One character more than a cell text may have. The rows below put it in each place a text can
    // come from, and all must meet the same limit.
    const QByteArray lLong(32768, 'x');
    QTest::newRow("inline text")
        << lSheet("<sheetData><row><c t=\"inlineStr\"><is><t>" + lLong + "</t></is></c></row></sheetData>")
        << QByteArray() << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    // Each run of 20000 characters is within the limit, but together they make 40000. The length
    // has to be watched while runs are joined, not run by run.
    QTest::newRow("rich text in runs")
        << lSheet("<sheetData><row><c t=\"inlineStr\"><is><r><t>" + lLong.left(20000) + "</t></r><r><t>" +
                  lLong.left(20000) + "</t></r></is></c></row></sheetData>")
        << QByteArray() << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    QTest::newRow("shared text") << MiniWorkbook({{QStringLiteral("S"), "<sheetData/>"}}, "<si><t>" + lLong + "</t></si>")
                                 << QByteArray() << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    QTest::newRow("formula text")
        << lSheet("<sheetData><row><c t=\"str\"><f>x</f><v>" + lLong + "</v></c></row></sheetData>") << QByteArray()
        << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    QTest::newRow("number format code")
        << MiniWorkbook({{QStringLiteral("S"), "<sheetData/>"}}, {},
                        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"" + lLong + "\"/></numFmts>")
        << QByteArray() << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    // The texts replaced here and below are those the mini workbook is built with; the edits act
    // on a copy, so lOk stays valid for other rows. If such a text no longer occurred, nothing
    // would be replaced and the test would fail with "no error raised".
    Parts lName = lOk;
    lName[QStringLiteral("xl/workbook.xml")].replace("name=\"S\"", "name=\"" + lLong + "\"");
    QTest::newRow("sheet name") << lName << QByteArray() << qint64(1) << qint64(0) << u"longer than 32767 characters"_s;
    // Adds 10000 relationships to those the workbook needs anyway, which takes the count past the
    // limit.
    Parts lRels = lOk;
    lRels[QStringLiteral("xl/_rels/workbook.xml.rels")].replace(
        "</Relationships>", QByteArray("<Relationship Id=\"x\" Type=\"t\" Target=\"t\"/>").repeated(10000) +
                                "</Relationships>");
    QTest::newRow("relationships") << lRels << QByteArray() << qint64(1) << qint64(0) << u"more than 10000 relationships"_s;
    // With the sheet already listed this makes 4097 entries. They share one relationship, so the
    // limit must count the entries and not the parts behind them.
    Parts lSheets = lOk;
    lSheets[QStringLiteral("xl/workbook.xml")].replace(
        "</sheets>", QByteArray("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>").repeated(4096) + "</sheets>");
    QTest::newRow("sheets") << lSheets << QByteArray() << qint64(1) << qint64(0) << u"more than 4096 sheets"_s;
}

void tst_Xlsx::readErrors()
{
    QFETCH(Parts, parts);
    QFETCH(QByteArray, raw);
    QFETCH(qint64, entryLimit);
    QFETCH(qint64, cellLimit);
    QFETCH(QString, message);
    const QString lFile = Path(QStringLiteral("bad.xlsx"));
    // Removes the file of the row before, so no row can run on an older workbook.
    QFile::remove(lFile);
    if (!raw.isEmpty()) {
        QFile f(lFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(raw);
    } else
        QVERIFY(WriteZip(lFile, parts));
    // Starts from the default limits and lowers only what the row asks for, so rows about sizes
    // and counts test the limits callers get without setting any.
    TXlsxLimits lLimits;
    if (entryLimit == 0)
        lLimits.MaxEntryBytes = 100;
    else if (entryLimit > 1)
        lLimits.MaxEntryBytes = entryLimit;
    if (cellLimit > 0)
        lLimits.MaxCells = cellLimit;
    // Opening and reading are both inside, since some faults show when the workbook is opened and
    // others only when a sheet is read. QFAIL returns from the function and throws nothing, so the
    // handler below cannot swallow it.
    try {
        TXlsxReader r(lFile, lLimits);
        for (int i = 0; i < r.sheetCount(); ++i)
            ReadSheetTable(r, i);
        QFAIL("no error raised");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(message, Qt::CaseInsensitive), qPrintable(e.message()));
        // The message must also name the file, as the person who sees it may have chosen several.
        QVERIFY2(e.message().contains(lFile), qPrintable(e.message()));
    }
}

// The extent is taken from the tags alone; it must agree with what the full
// read then finds, whatever else the part holds.
void tst_Xlsx::extentFromTags_data()
{
    // Given whole and not as a fragment, because rows vary the encoding, the root element and its
    // prefix.
    QTest::addColumn<QByteArray>("part"); // the whole sheet part
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QVector<QRect>>("merges");

    const QByteArray lHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QByteArray lTail = "</sheetData></worksheet>";
    // C2 gives two rows and three columns. Tags are known by their local name, whatever the
    // prefix, and an attribute may use either kind of quote.
    QTest::newRow("prefixed names, single quotes, spaces around =")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?><x:worksheet "
                      "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                      "<x:row r = '2' ><x:c r='C2' t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c></x:row>"
                      "</x:sheetData><x:mergeCells><x:mergeCell ref='A1:C2'/></x:mergeCells></x:worksheet>")
        << 2 << 3 << QVector<QRect>{QRect(0, 0, 3, 2)};
    // The decoys would give column Z or row 50 if taken for tags. In B1 the attribute holds ">"
    // and "/" within its quotes: neither may end the tag or close it, or the value after it would
    // be lost.
    QTest::newRow("tags in comments, CDATA, instructions and attribute values are text")
        << lHead +
               "<!-- <c r=\"Z99\"/> --><row r=\"1\"><?pi <c r=\"X9\"/>?>"
               "<c r=\"A1\" t=\"str\"><v><![CDATA[<c r=\"Y50\"/>]]></v></c>"
               "<c r=\"B1\" x=\"a>b/\" t=\"str\"><v>x</v></c></row>" +
               lTail
        << 1 << 2 << QVector<QRect>{};
    QTest::newRow("tags inside a cell are its content")
        << lHead + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><row r=\"7\"/><c r=\"Z9\"/><t>x</t></is></c></row>" +
               lTail
        << 1 << 1 << QVector<QRect>{};
    // Row 5 has no cells and so doesn't count towards the extent. The cell after it stands outside
    // any row and takes its row from its reference, which makes three rows and not five.
    QTest::newRow("a cell after an empty row takes its own row")
        << lHead + "<row r=\"5\"/><c r=\"B3\"><v>1</v></c>" + lTail << 3 << 2 << QVector<QRect>{};
    // The character reference stands for "B", so the cell is B2. Taking the raw bytes as the
    // reference would fail or give another column.
    QTest::newRow("entity in a reference")
        << lHead + "<row r=\"2\"><c r=\"&#66;2\"><v>1</v></c></row>" + lTail << 2 << 2 << QVector<QRect>{};
    QTest::newRow("document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet><sheetData><row r=\"3\"><c><v>1</v>"
                      "</c></row></sheetData></worksheet>")
        << 3 << 1 << QVector<QRect>{};
    // Declares the other encoding in the prolog as well, so that the declaration agrees with the
    // byte order mark put in front below.
    const QString lWide = QString::fromUtf8(lHead + "<row r=\"4\"><c r=\"D4\"><v>1</v></c></row>" + lTail)
                              .replace(u"UTF-8"_s, u"UTF-16"_s);
    // Writes the string's own 16-bit units after a little-endian mark, which assumes a
    // little-endian machine. The explicit length is counted in bytes, two per unit.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE", 2) +
                                   QByteArray(reinterpret_cast<const char *>(lWide.utf16()), lWide.size() * 2)
                            << 4 << 4 << QVector<QRect>{};
    // Long enough that tags fall across the reader's chunks at every offset.
    QByteArray lLong = lHead;
    // The text grows from 0 to 49 characters and starts over, so row lengths vary and the tags
    // keep moving against the chunk borders. Column B is left out, hence cells are fewer than rows
    // times columns.
    for (int r = 1; r <= 3000; ++r) {
        const QByteArray n = QByteArray::number(r);
        lLong += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" +
                 QByteArray(r % 50, 'x') + "</t></is></c><c r=\"C" + n + "\" s=\"0\"><v>" + n + "</v></c></row>";
    }
    lLong += "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A2999:B3000\"/></mergeCells></worksheet>";
    QTest::newRow("long sheet") << lLong << 3000 << 3 << QVector<QRect>{QRect(0, 2998, 2, 2)};
}

void tst_Xlsx::extentFromTags()
{
    QFETCH(QByteArray, part);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QVector<QRect>, merges);
    // Builds a complete workbook around an empty sheet first and then swaps in the part under
    // test, so the other parts stay valid.
    Parts lParts = MiniWorkbook({{QStringLiteral("S"), QByteArray()}});
    lParts[QStringLiteral("xl/worksheets/sheet1.xml")] = part;
    const QString lFile = Path(QStringLiteral("tags.xlsx"));
    QVERIFY(WriteZip(lFile, lParts));
    TXlsxReader r(lFile);
    const auto lExt = r.extent(0);
    QCOMPARE(lExt.Rows, rows);
    QCOMPARE(lExt.Cols, cols);
    QCOMPARE(lExt.Merges, merges);
    qint64 lCells = 0;
    // Start at -1, so that adding 1 below gives 0 for a sheet that hands out no cells.
    int lLastRow = -1, lLastCol = -1;
    // The full read follows on the same reader. It takes the furthest row and column from the
    // cells handed over, and these must match what the extent had promised, as must the number of
    // cells.
    r.readRows(0, [&](int pRow, const QVector<TXlsxCell> &pCells) {
        lCells += pCells.size();
        lLastRow = std::max(lLastRow, pRow);
        for (const TXlsxCell &c : pCells)
            lLastCol = std::max(lLastCol, c.Col);
    });
    QCOMPARE(lExt.Cells, lCells);
    QCOMPARE(lLastRow + 1, rows);
    QCOMPARE(lLastCol + 1, cols);
}

// ---- writer ------------------------------------------------------------------

void tst_Xlsx::writeValues_data()
{
    QTest::addColumn<bool>("allAsText");
    QTest::addColumn<QStringList>("expected");
    // The fourth value is serial 45659, which is 2025-01-02, with the time as a part of the day.
    // The seventh cell has a background but no value and reads as empty text. As text, the values
    // look the same and only their type changes.
    QTest::newRow("typed") << false
                           << QStringList{u"text|s;42|n;2.25|n;2025-01-02 03:04:05|d;\u00A000|s;12|s;|s;-7|n"_s};
    QTest::newRow("all as text") << true
                                 << QStringList{u"text|s;42|s;2.25|s;2025-01-02 03:04:05|s;\u00A000|s;12|s;|s;-7|s"_s};
}

void tst_Xlsx::writeValues()
{
    QFETCH(bool, allAsText);
    QFETCH(QStringList, expected);
    TGridSheet s;
    s.setColCount(8);
    s.setRowCount(1);
    s.setText(0, 0, QStringLiteral("text"));
    s.setInteger(1, 0, 42);
    s.setFloat(2, 0, 2.25);
    // The day is 86400 seconds, and 3:04:05 is 11045 of them. The quotient is not exact in binary,
    // so reading the time back depends on rounding to the second.
    s.setDateTime(3, 0, 45659 + (3 * 3600 + 4 * 60 + 5) / 86400.0);
    s.setMarkup(4, 0, QStringLiteral("<b></b>&nbsp;00"));
    // Only the shown text is checked after the round trip: the cell must hold "12", and neither
    // the tag nor the address.
    s.setMarkup(5, 0, QStringLiteral("<a href=\"https://x/?id=12\">12</a>"));
    s.setBackground(6, 0, 0x00FF00); // styled, no value
    s.setInteger(7, 0, -7);
    TXlsxWriteOptions o;
    o.AllAsText = allAsText;
    const QString lFile = Path(QStringLiteral("values.xlsx"));
    // An empty sheet name is allowed and becomes "Sheet1" in the file.
    XlsxWriteSheet(s, lFile, QString(), o);
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(ReadSheetTable(r, 0), expected);
}

// A non-finite number has no form other readers take: it goes out as text.
void tst_Xlsx::writeNonFinite_data()
{
    QTest::addColumn<bool>("allAsText");
    QTest::addColumn<QStringList>("expected");
    // Column 5 is covered by the merge that starts in column 4, so nothing stands between its
    // semicolons. The finite number at the end shows that its neighbours do not turn it into text.
    QTest::newRow("typed") << false << QStringList{u"INF|s;-INF|s;NaN|s;INF|s;NaN|s;;1.5|n"_s};
    QTest::newRow("all as text") << true << QStringList{u"INF|s;-INF|s;NaN|s;INF|s;NaN|s;;1.5|s"_s};
}

void tst_Xlsx::writeNonFinite()
{
    QFETCH(bool, allAsText);
    QFETCH(QStringList, expected);
    TGridSheet s;
    s.setColCount(7);
    s.setRowCount(1);
    s.setFloat(0, 0, std::numeric_limits<double>::infinity());
    s.setFloat(1, 0, -std::numeric_limits<double>::infinity());
    s.setFloat(2, 0, std::numeric_limits<double>::quiet_NaN());
    // A date is stored as a number too, so an infinite one needs the same way out. It must not
    // reach the code that splits a serial into day and time.
    s.setDateTime(3, 0, std::numeric_limits<double>::infinity());
    s.setFloat(4, 0, std::numeric_limits<double>::quiet_NaN()); // merged over two columns
    // The value of a merged range has to follow the same rule as that of a single cell.
    s.mergeCells(4, 0, 2, 1);
    s.setFloat(6, 0, 1.5);
    TXlsxWriteOptions o;
    o.AllAsText = allAsText;
    const QString lFile = Path(QStringLiteral("nonfinite.xlsx"));
    XlsxWriteSheet(s, lFile, QString(), o);
    TXlsxReader r(lFile);
    QCOMPARE(ReadSheetTable(r, 0), expected);
}

// Writes looks and merges, then reads the file in two ways: as a plain table and back into a grid.
// The grid must give the same styles the first one was given.
void tst_Xlsx::writeStylesAndMerges()
{
    TGridSheet s;
    s.setColCount(4);
    s.setRowCount(3);
    s.setText(0, 0, QStringLiteral("Header"));
    s.setBackground(0, 0, GridBlack);
    s.setFontColor(0, 0, GridWhite);
    s.setFontStyle(0, 0, true, false, false, false);
    s.setAlignment(0, 0, tyGridAlign::Center);
    s.mergeCells(0, 0, 3, 1);
    s.setText(3, 0, QStringLiteral("Turned"));
    s.setRotation(3, 0, 90);
    s.setInteger(1, 1, 5);
    // Pure red shows whether the byte order is turned round on the way out and back: a missed swap
    // would give blue, while the header's black and white look the same either way.
    s.setBackground(1, 1, 0x0000FF); // red, as a Windows colour
    s.setFontStyle(1, 1, false, true, true, true);
    s.setInteger(0, 2, 99);
    s.mergeCells(0, 2, 2, 1); // a merged number stays a number
    const QString lFile = Path(QStringLiteral("styles.xlsx"));
    XlsxWriteSheet(s, lFile, QStringLiteral("Styled"));

    TXlsxReader r(lFile);
    const auto lExt = r.extent(0);
    // The ranges come back in the order they were made, counted from 0, with their width and
    // height unchanged.
    QCOMPARE(lExt.Merges, (QVector<QRect>{QRect(0, 0, 3, 1), QRect(0, 2, 2, 1)}));
    // The merged number is in its first cell with type n. The covered cell beside it and the two
    // after that are empty.
    QCOMPARE(ReadSheetTable(r, 0).at(2), QStringLiteral("99|n;;;"));
    TGridSheet back;
    r.loadSheet(0, back);
    // Column 2 is inside the header's range, so this reads the text through the merge that was
    // loaded.
    QCOMPARE(back.displayText(2, 0), QStringLiteral("Header"));
    QCOMPARE(back.style(0, 0).Background, GridBlack);
    QCOMPARE(back.style(0, 0).FontColor, GridWhite);
    QVERIFY(back.style(0, 0).Bold);
    QCOMPARE(back.style(0, 0).Align, tyGridAlign::Center);
    QCOMPARE(back.style(3, 0).Rotation, 90);
    const TGridStyle &lRed = back.style(1, 1);
    QCOMPARE(lRed.Background, 0x0000FF);
    // Has the three flags the header lacks and not the one it has, so a mix-up between flags would
    // show in one of the two cells.
    QVERIFY(lRed.Italic && lRed.Underline && lRed.StrikeOut && !lRed.Bold);
}

// Gives hundreds of cells a handful of looks. Cells that look alike must share one format in the
// file, or a large sheet would run into the limit on formats.
void tst_Xlsx::formatsFollowDistinctStyles()
{
    TGridSheet s;
    s.setColCount(3);
    s.setRowCount(300);
    // The rows take these in turn, so the same colour comes back every third row and never twice
    // in a row. Formats must therefore be found again, not just compared with the cell before.
    const TGridColor lColors[] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int r = 0; r < 300; ++r) {
        s.setInteger(0, r, r);
        s.setBackground(0, r, lColors[r % 3]);
        s.setText(1, r, QStringLiteral("t"));
        if (r % 2)
            s.setFontStyle(1, r, true, false, false, false);
        s.setText(2, r, QStringLiteral("plain"));
    }
    const QString lFile = Path(QStringLiteral("formats.xlsx"));
    XlsxWriteSheet(s, lFile);
    TXlsxReader r(lFile);
    // three fills, one bold, and the default format
    QCOMPARE(r.styles().size(), 3 + 1 + 1);
}

// A hidden column must be missing from the file itself, with its text, and not only be marked as
// hidden. The columns after it move up by one.
void tst_Xlsx::hiddenColumnsLeftOut()
{
    TGridSheet s;
    s.setColCount(4);
    s.setRowCount(2);
    for (int c = 0; c < 4; ++c) {
        s.setText(c, 0, QStringLiteral("h%1").arg(c));
        s.setInteger(c, 1, c);
    }
    s.setText(1, 0, QStringLiteral("secret"));
    s.setColumnHidden(1, true);
    // Covers columns 0 to 2, one of which is left out, so two remain in the file. The 2 in the
    // third column is covered by the range and is not written as a value.
    s.mergeCells(0, 1, 3, 1); // spans the hidden column
    const QString lFile = Path(QStringLiteral("hidden.xlsx"));
    XlsxWriteSheet(s, lFile);
    TXlsxReader r(lFile);
    QCOMPARE(ReadSheetTable(r, 0), (QStringList{u"h0|s;h2|s;h3|s"_s, u"0|n;;3|n"_s}));
    QCOMPARE(r.extent(0).Merges, QVector<QRect>{QRect(0, 1, 2, 1)});
}

void tst_Xlsx::startRowAndColumn()
{
    TGridSheet s;
    s.setColCount(1);
    s.setRowCount(1);
    s.setText(0, 0, QStringLiteral("x"));
    TXlsxWriteOptions o;
    // Both count from 0, so the cell lands in B3. Reading back gives two empty rows first, and an
    // empty first column in each.
    o.StartRow = 2;
    o.StartCol = 1;
    const QString lFile = Path(QStringLiteral("offset.xlsx"));
    XlsxWriteSheet(s, lFile, QString(), o);
    TXlsxReader r(lFile);
    QCOMPARE(ReadSheetTable(r, 0), (QStringList{u";"_s, u";"_s, u";x|s"_s}));
}

void tst_Xlsx::workbookSheetsInOrder()
{
    TGridWorkbook b;
    // The names are not in alphabetical order, so a writer that sorts them would be found out.
    // Each sheet holds its own name, which ties the content to the tab.
    for (const char *n : {"Servers", "Accounting", "Configuration"}) {
        TGridSheet *s = b.addSheet(QString::fromLatin1(n));
        s->setColCount(1);
        s->setRowCount(1);
        s->setText(0, 0, QString::fromLatin1(n));
    }
    const QString lFile = Path(QStringLiteral("book.xlsx"));
    XlsxWriteWorkbook(b, lFile);
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), (QStringList{u"Servers"_s, u"Accounting"_s, u"Configuration"_s}));
    QCOMPARE(ReadSheetTable(r, 2), QStringList{u"Configuration|s"_s});
}

void tst_Xlsx::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A slash is not allowed in a sheet name, and the message must quote the refused one. The
    // second row fails for another reason: its folder was never made. The test tells the two apart
    // by the slash in the file column.
    QTest::newRow("refused sheet name") << u"bad/name"_s << u"old.xlsx"_s << u"bad/name"_s;
    QTest::newRow("missing folder") << u"S"_s << u"nowhere/old.xlsx"_s << u"does not exist"_s;
}

void tst_Xlsx::failedWriteKeepsOldFile()
{
    QFETCH(QString, sheetName);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // A folder of its own, so the count of files at the end is not disturbed by what other tests
    // have written.
    QTemporaryDir lDir;
    const QString lFile = lDir.filePath(file);
    const QByteArray lOld = "the previous workbook";
    if (!file.contains(u'/')) {
        // The inner block closes the file, and so puts the bytes on disk, before the writer
        // touches the same path.
        QFile f(lFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lOld);
    }
    TGridSheet s;
    s.setColCount(1);
    s.setRowCount(1);
    s.setText(0, 0, QStringLiteral("new"));
    try {
        XlsxWriteSheet(s, lFile, sheetName);
        QFAIL("no error raised");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The old bytes must still be there in full: the new workbook may take the place of the old
    // file only when it is complete.
    if (!file.contains(u'/')) {
        QFile f(lFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), lOld);
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(lDir.path()).entryList(QDir::Files | QDir::Hidden).size(), file.contains(u'/') ? 0 : 1);
}

// The extent's ranges are those a grid keeps when given the file's ranges in
// order; a sheet of many ranges loads without comparing each to every other.
void tst_Xlsx::mergesAsTheGridKeepsThem_data()
{
    QTest::addColumn<QStringList>("refs");
    QTest::addColumn<QString>("lastCell");
    QTest::addColumn<QVector<QRect>>("kept");
    // The corners of the second range are given in reverse. They are sorted first, so C3:A2 is
    // kept as A2:C3, three wide and two high.
    QTest::newRow("disjoint, in file order") << QStringList{u"A1:B1"_s, u"C3:A2"_s} << u"C3"_s
                                             << QVector<QRect>{QRect(0, 0, 2, 1), QRect(0, 1, 3, 2)};
    // The third range shares B2 with the first, which goes as a whole. The new one is added at the
    // end, so the untouched D1:D2 now comes first.
    QTest::newRow("a later range replaces the one it overlaps")
        << QStringList{u"A1:B2"_s, u"D1:D2"_s, u"B2:C3"_s} << u"D3"_s
        << QVector<QRect>{QRect(3, 0, 1, 2), QRect(1, 1, 2, 2)};
    // A range of one cell is no merge and isn't kept, but it still removes what lies under it. The
    // third reference then finds nothing left to remove.
    QTest::newRow("a single cell removes what it overlaps")
        << QStringList{u"A1:B2"_s, u"B2"_s, u"B2:B2"_s} << u"B2"_s << QVector<QRect>{};
    // With B2 as the last cell the grid is two by two. A1:C1 is too wide and A1:A3 too high, so
    // both go, and the third range just fits.
    QTest::newRow("ranges past the last cell are dropped")
        << QStringList{u"A1:C1"_s, u"A1:A3"_s, u"A1:B2"_s} << u"B2"_s << QVector<QRect>{QRect(0, 0, 2, 2)};
    QStringList lMany;
    QVector<QRect> lManyKept;
    // Two cells in each row, none touching another, so every range has to be kept. The number is
    // exactly the limit; comparing each to every other would take about five billion steps.
    for (int r = 1; r <= 100000; ++r) {
        lMany << u"A%1:B%1"_s.arg(r);
        lManyKept << QRect(0, r - 1, 2, 1);
    }
    QTest::newRow("as many ranges as allowed") << lMany << u"B100000"_s << lManyKept;
}

void tst_Xlsx::mergesAsTheGridKeepsThem()
{
    QFETCH(QStringList, refs);
    QFETCH(QString, lastCell);
    QFETCH(QVector<QRect>, kept);
    // One empty cell sets the size of the sheet. Dropping the first character gives the row
    // number, which holds as long as the table uses columns of one letter.
    QByteArray lSheet = "<sheetData><row r=\"" + lastCell.mid(1).toLatin1() + "\"><c r=\"" + lastCell.toLatin1() +
                        "\"/></row></sheetData><mergeCells>";
    for (const QString &r : refs)
        lSheet += "<mergeCell ref=\"" + r.toLatin1() + "\"/>";
    const QString lFile = Path(QStringLiteral("ranges.xlsx"));
    QVERIFY(WriteZip(lFile, MiniWorkbook({{QStringLiteral("S"), lSheet + "</mergeCells>"}})));
    TXlsxReader r(lFile);
    QCOMPARE(r.extent(0).Merges, kept);
    TGridWorkbook b;
    r.loadWorkbook(b);
    QCOMPARE(b.sheet(0)->merges(), kept);
    // The grid given every range inside it, one after the other, keeps the same.
    if (refs.size() < 10) {
        TGridSheet g;
        g.setColCount(b.sheet(0)->colCount());
        g.setRowCount(b.sheet(0)->rowCount());
        // Gives the ranges to a grid in file order. A reference without a colon splits into one
        // piece, so its first and last end are the same cell.
        for (const QString &ref : refs) {
            const QStringList lEnds = ref.split(u':');
            int c1, r1, c2, r2;
            QVERIFY(XlsxParseRef(lEnds.first(), c1, r1) && XlsxParseRef(lEnds.last(), c2, r2));
            // The ends may come in either order, so the smaller values make the top left corner. A
            // QRect built from two points includes both, which makes right() and bottom() the last
            // column and row covered.
            const QRect m(QPoint(std::min(c1, c2), std::min(r1, r2)), QPoint(std::max(c1, c2), std::max(r1, r2)));
            // A range past the edge is left out here because mergeCells would raise an error,
            // whereas the reader drops it quietly.
            if (m.right() < g.colCount() && m.bottom() < g.rowCount())
                g.mergeCells(m.left(), m.top(), m.width(), m.height());
        }
        QCOMPARE(g.merges(), kept);
    }
}

// Workbooks other programs wrote (tests/data/platform/xlsx/README says how).
void tst_Xlsx::readOtherWriters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value"); // "text|type" as ReadSheetTable gives it
    const QString lOpenpyxl = u"openpyxl_kinds.xlsx"_s, lCalc = u"libreoffice_kinds.xlsx"_s;
    // Both programs wrote the same values to the same cells, so these rows must read alike in
    // spite of the different XML. What depends on the program is listed after the loop.
    for (const QString &f : {lOpenpyxl, lCalc}) {
        const QByteArray n = f.left(f.indexOf(u'_')).toLatin1();
        QTest::newRow(n + " entities") << f << u"B1"_s << u"Name & <kind>|s"_s;
        QTest::newRow(n + " whole number") << f << u"C2"_s << u"1204|n"_s;
        QTest::newRow(n + " date and time") << f << u"D2"_s << u"2025-01-02 03:04:05|d"_s;
        QTest::newRow(n + " time of day") << f << u"E2"_s << u"18:00:00|d"_s;
        QTest::newRow(n + " boolean") << f << u"F2"_s << u"TRUE|b"_s;
        QTest::newRow(n + " escaped CR") << f << u"B3"_s << u"\r literal|s"_s;
        QTest::newRow(n + " scientific format, every digit") << f << u"C3"_s << u"1000000000000000|n"_s;
        QTest::newRow(n + " date") << f << u"D3"_s << u"1903-04-18|d"_s;
    }
    // The two files differ in the line end stored for this cell, and each has to be read as it
    // stands, with no line end changed to suit the other.
    QTest::newRow("openpyxl CR LF as a reference") << lOpenpyxl << u"B2"_s << u"line1\r\nline2\ttab|s"_s;
    QTest::newRow("libreoffice LF") << lCalc << u"B2"_s << u"line1\nline2\ttab|s"_s;
    // The library stores a formula without computing it, so there is no value to show and the cell
    // reads as empty. The office program stores its result, which the next row expects in full
    // digits.
    QTest::newRow("openpyxl formula without its value") << lOpenpyxl << u"C4"_s << u"|s"_s;
    QTest::newRow("libreoffice formula with its value") << lCalc << u"C4"_s << u"1000000000001200|n"_s;
}

void tst_Xlsx::readOtherWriters()
{
    QFETCH(QString, file);
    QFETCH(QString, cell);
    QFETCH(QString, value);
    TXlsxReader r(QStringLiteral(ZDK_TEST_DATA "/platform/xlsx/") + file);
    QCOMPARE(r.sheetNames(), (QStringList{u"Checks"_s, u"GetMoreInfos"_s}));
    int c = 0, row = 0;
    QVERIFY(XlsxParseRef(cell, c, row));
    const QStringList lRows = ReadSheetTable(r, 0);
    // Indexing past the last row is not allowed and would end the program, so the row is checked
    // first. The column needs no check: value() gives an empty string beyond the end, which then
    // fails the comparison.
    QVERIFY(row < lRows.size());
    QCOMPARE(lRows[row].split(u';').value(c), value);
}

// After the extent, rows are read byte-wise; without it, through the XML reader.
// Both must give the same cells, or both fail.
void tst_Xlsx::bothPassesReadAlike_data()
{
    QTest::addColumn<QByteArray>("data");
    // When set, both ways of reading must raise an error; otherwise they must agree, and what they
    // agree on is not checked here.
    QTest::addColumn<bool>("fails");
    // In CDATA "&amp;" is five plain characters and not an ampersand. Comments are dropped and the
    // text on both sides is joined, so the second value is the number 12.
    QTest::newRow("CDATA and comments in a value")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[a<b&amp;]]><!-- x -->c</v></c>"
                      "<c r=\"B1\"><v>1<!-- y -->2</v></c></row>")
        << false;
    // XML turns CR LF and a lone CR into one LF, which a parser does unasked and byte-wise code
    // has to do itself. The last reference lies beyond 16 bits and becomes two units in a QString.
    QTest::newRow("references and line ends")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#x41;&#66;&amp;&lt;&gt;&quot;&apos;&#x1F600;"
                      "</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>a\r\nb\rc\nd</t></is></c></row>")
        << false;
    QTest::newRow("rich runs, phonetics, nested elements")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>x</t></r><rPh><t>P</t></rPh>"
                      "<r><t xml:space=\"preserve\"> y </t></r><phoneticPr fontId=\"1\"/></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is/></c><c r=\"C1\"><f>1+1</f></c>"
                      "<c r=\"D1\" t=\"str\"><f>A1</f><v>v<x>in</x>w</v><extLst><v>no</v></extLst></c></row>")
        << false;
    // The attributes decode to t="s" and s="1". Compared as raw bytes they would be an unknown
    // type and no style number.
    QTest::newRow("references in attributes")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"&#115;\"><v>0</v></c><c r=\"B1\" s=\"&#49;\"><v>7</v></c></row>")
        << false;
    QTest::newRow("value and inline string, the last kept")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>1</v><is><t>is</t></is></c>"
                      "<c r=\"B1\" t=\"n\"><is><t>x</t></is><v>2</v></c></row>")
        << false;
    // Mixes rows without cells, a cell outside any row and a row without a number, so both ways
    // must keep the same count of the current row.
    QTest::newRow("empty rows, cells outside rows") << QByteArray("<row r=\"2\"/><row r=\"3\"></row><c r=\"B4\"><v>4</v></c>"
                                                                   "<row><c><v>5</v></c></row>")
                                                     << false;
    // XML itself knows just five named entities, and this is none of them. The row after it closes
    // v with a different name. Byte-wise reading has to notice both, as a parser would.
    QTest::newRow("unknown entity") << QByteArray("<row r=\"1\"><c t=\"str\"><v>&nbsp;</v></c></row>") << true;
    QTest::newRow("end tag of another element") << QByteArray("<row r=\"1\"><c><v>1</w></c></row>") << true;
}

void tst_Xlsx::bothPassesReadAlike()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, fails);
    const QString lFile = Path(QStringLiteral("passes.xlsx"));
    // The shared string and the second format are there for the rows that refer to them by index.
    QVERIFY(WriteZip(lFile, MiniWorkbook({{QStringLiteral("S"), "<sheetData>" + data + "</sheetData>"}},
                                         "<si><t>shared</t></si>", "<cellXfs><xf/><xf numFmtId=\"1\"/></cellXfs>")));
    // Makes a new reader for each call, because asking one for its extent decides how its rows are
    // read afterwards.
    const auto lRead = [&](bool pExtentFirst) {
        TXlsxReader r(lFile);
        if (pExtentFirst)
            r.extent(0);
        QStringList lCells;
        r.readRows(0, [&](int pRow, const QVector<TXlsxCell> &pCells) {
            // Puts row, column, text, type and style into one string, so a difference in any of
            // them shows, and the failing comparison prints it.
            for (const TXlsxCell &c : pCells)
                lCells << u"%1,%2:%3|%4|%5"_s.arg(pRow).arg(c.Col).arg(c.Text).arg(int(c.Type)).arg(c.Style);
        });
        return lCells;
    };
    if (fails) {
        for (const bool lExtentFirst : {true, false})
            QVERIFY_THROWS_EXCEPTION(EFileError, lRead(lExtentFirst));
        return;
    }
    const QStringList lBytewise = lRead(true);
    // Two empty lists would compare equal, so at least one cell must have been read.
    QVERIFY(!lBytewise.isEmpty());
    QCOMPARE(lBytewise, lRead(false));
}

// Runs without a GUI application, so the tests need no display; this is also why the column widths
// are measured with functions of their own. The moc output is included below because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_Xlsx)
#include "tst_xlsx.moc"
