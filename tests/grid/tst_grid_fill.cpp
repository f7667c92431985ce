// Grid fillers into the headless sheet store: the stored-table grid, the
// targets' bindings and the frame every filler shares.
#include "ChecksFixture.h"
#include "GridTestTools.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/GridFill.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the module's grid fillers against a real database file and reads the result back from the
// sheet, without a window. init builds a fresh module, database and sheet before each test
// function and each data row, so nothing a fill leaves behind reaches the next one. Tests then
// create their tables or records, call a filler, and check values, styles, merges and the progress
// log. Sheet accessors take the column first and the row second.
class tst_GridFill : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Gets a plain pointer to FGrid in init; the sheet stays owned by this class.
    // freedOrUnboundTargetRaises relies on being able to free the sheet while the module lives on.
    std::unique_ptr<TGridTestModule> FDm;
    std::unique_ptr<TGridSheet> FGrid;

private slots:
    void init()
    {
        // Deleting the old file is what lets typeMapping run CREATE TABLE T once per data row; a
        // surviving T would make the second row fail. It has to come before Db_Open, and cleanup
        // has already destroyed the module that used the file.
        QFile::remove(FDir.filePath(u"grid.sqlite"_s));
        FDm = std::make_unique<TGridTestModule>();
        FDm->Db_Open(FDir.filePath(u"grid.sqlite"_s));
        FGrid = std::make_unique<TGridSheet>();
        FDm->Xls_SetGrid(FGrid.get());
    }
    // The module goes first, so it does not outlive the sheet it is bound to. Relying on member
    // destruction would give the opposite order, because FGrid is declared after FDm.
    void cleanup()
    {
        FDm.reset();
        FGrid.reset();
    }

    void typeMapping_data();
    void typeMapping();
    void columnsInDeclarationOrder();
    void emptyTableHeaderOnly();
    void unknownTableLeavesGridAlone_data();
    void unknownTableLeavesGridAlone();
    void quotedNameIsAccepted();
    void conversionErrorNamesTheCell();
    void freedOrUnboundTargetRaises();

    // checks hierarchy grid
    void checksLinks_data();
    void checksLinks();
    void checksLayout();
    void checksColours();
    void checksRowStyleComesLast();
    void checksEmpty();

    // service records
    void organizations_data();
    void organizations();
    void organizationHeaders();
    void ticketsAfterLargerGrid();
    void objects();
    void operatorsBands();
    void endUsers();
};

// Pairs a declared column type and a stored value with the expected cell. The type text goes into
// CREATE TABLE as written, so blanks and letter case are part of each case: "TEXT (1)" is a flag,
// while "TEXT(1)" and "Text (1)" leave the cell empty.
void tst_GridFill::typeMapping_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value"); // SQL literal
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    // The data column is declared as int, so the enum values are cast here and the cell's kind is
    // cast the same way when compared.
    const int Empty = int(tyGridKind::Empty), Int = int(tyGridKind::Integer), Text = int(tyGridKind::Text),
              Float = int(tyGridKind::Float);
    QTest::newRow("integer") << u"INTEGER"_s << u"42"_s << Int << u"42"_s;
    // A column declared INTEGER has integer affinity in SQLite, so the quoted '7' is stored as the
    // number 7 and the filler sees the same thing as for an unquoted one.
    QTest::newRow("integer as text") << u"INTEGER"_s << u"'7'"_s << Int << u"7"_s;
    QTest::newRow("null integer") << u"INTEGER"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("text") << u"TEXT"_s << u"'abc'"_s << Text << u"abc"_s;
    QTest::newRow("null text") << u"TEXT"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("flag 1") << u"TEXT (1)"_s << u"'1'"_s << Text << u"True"_s;
    // Text affinity turns the number 1 into '1' on insert, so this has to give the same True as
    // the row above.
    QTest::newRow("flag integer 1") << u"TEXT (1)"_s << u"1"_s << Text << u"True"_s;
    QTest::newRow("flag 0") << u"TEXT (1)"_s << u"'0'"_s << Text << u"False"_s;
    // Only '1' counts as set. Other non-null content, including 'true', 'yes' and an empty string,
    // shows False, whereas NULL gives an empty cell and not False.
    QTest::newRow("flag true") << u"TEXT (1)"_s << u"'true'"_s << Text << u"False"_s;
    QTest::newRow("flag yes") << u"TEXT (1)"_s << u"'yes'"_s << Text << u"False"_s;
    QTest::newRow("flag empty") << u"TEXT (1)"_s << u"''"_s << Text << u"False"_s;
    QTest::newRow("flag null") << u"TEXT (1)"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("flag without blank") << u"TEXT(1)"_s << u"'1'"_s << Empty << QString();
    QTest::newRow("real") << u"REAL"_s << u"1.5"_s << Float << u"1.5"_s;
    // A type the filler does not map leaves the cell empty even though a value is stored; it is
    // neither shown as text nor raised as an error.
    QTest::newRow("datetime stays empty") << u"DATETIME"_s << u"45000.5"_s << Empty << QString();
    QTest::newRow("no type stays empty") << QString() << u"'x'"_s << Empty << QString();
    QTest::newRow("flag type in other case stays empty") << u"Text (1)"_s << u"'1'"_s << Empty << QString();
}

// The k column only moves v to column 1. Row 0 is the header and row 1 the single record, hence
// two rows and the value at (1, 1).
void tst_GridFill::typeMapping()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    // An empty type leaves just the name v in the declaration, which SQLite accepts as a column
    // without a declared type.
    FDm->DB_ExecuteSQL(u"CREATE TABLE T (k INTEGER, v %1)"_s.arg(type));
    FDm->DB_ExecuteSQL(u"INSERT INTO T VALUES (1, %1)"_s.arg(value));
    FDm->Db_Grid_Fill(u"T"_s, nullptr);
    QCOMPARE(FGrid->rowCount(), 2);
    QCOMPARE(int(FGrid->cell(1, 1).Kind), kind);
    QCOMPARE(FGrid->displayText(1, 1), shown);
}

// Checks a whole fill with a progress bar: column order from the table declaration, NULL shown as
// empty text (record 2 ends in four blank cells) and the header row kept fixed.
void tst_GridFill::columnsInDeclarationOrder()
{
    FDm->DB_ExecuteSQL(u"INSERT INTO ConfigurationParameter VALUES (1, 'Instance', 'acme', 'x', 't', 'u')"_s);
    FDm->DB_ExecuteSQL(u"INSERT INTO ConfigurationParameter VALUES (2, 'Other', NULL, NULL, NULL, NULL)"_s);
    TLogBar lBar;
    FDm->Db_Grid_Fill(u"ConfigurationParameter"_s, &lBar);
    QCOMPARE(SheetRows(*FGrid), (QStringList{u"id|description|value|data|lastUpdateTimestamp|lastUpdateUser"_s,
                                             u"1|Instance|acme|x|t|u"_s, u"2|Other||||"_s}));
    QCOMPARE(FGrid->fixedRows(), 1);
    QCOMPARE(FGrid->fixedCols(), 0);
    // The upper bound here is the record count: two records give 0..2, and an empty table gives
    // 0..0 in emptyTableHeaderOnly. Some of the list fillers below use the last index instead, so
    // the expected logs differ between tests.
    QCOMPARE(lBar.Log, (QStringList{u"range 0..2"_s, u"show"_s, u"hide"_s}));
    QCOMPARE(lBar.Position, 2);
    QVERIFY(!FGrid->updating());
    QVERIFY(FGrid->colWidth(1) > 5);
}

// With no records the sheet shrinks to the header alone, and that header is not fixed: fixedRows
// is 0 whenever a filler has produced nothing but headers. The same holds for checksEmpty and
// organizationHeaders.
void tst_GridFill::emptyTableHeaderOnly()
{
    FDm->DB_ExecuteSQL(u"CREATE TABLE E (a INTEGER, b TEXT)"_s);
    // What an earlier fill left is gone, formats included.
    FGrid->setColCount(5);
    // Nine rows and five columns exceed the 2 by 1 result, and the merge at (0, 3) lies wholly
    // outside it, so a fill that only overwrote its own cells would leave traces that the checks
    // below catch.
    FGrid->setRowCount(9);
    FGrid->setBackground(0, 0, 0xFF);
    FGrid->mergeCells(0, 3, 2, 2);
    TLogBar lBar;
    FDm->Db_Grid_Fill(u"E"_s, &lBar);
    QCOMPARE(SheetRows(*FGrid), QStringList{u"a|b"_s});
    QCOMPARE(FGrid->fixedRows(), 0);
    QVERIFY(FGrid->style(0, 0).IsDefault());
    QVERIFY(FGrid->merges().isEmpty());
    QCOMPARE(lBar.Log, (QStringList{u"range 0..0"_s, u"show"_s, u"hide"_s}));
}

// Taken as one identifier, none of these strings names a table. The last two contain SQL
// punctuation, so they would do something else if the name were put into the statement unquoted.
void tst_GridFill::unknownTableLeavesGridAlone_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("missing") << u"Nothing"_s;
    QTest::newRow("statement smuggled in") << u"T; DROP TABLE T"_s;
    QTest::newRow("quote smuggled in") << u"T\" WHERE 1=0 --"_s;
}

void tst_GridFill::unknownTableLeavesGridAlone()
{
    QFETCH(QString, table);
    FDm->DB_ExecuteSQL(u"CREATE TABLE T (a INTEGER)"_s);
    FGrid->setColCount(1);
    FGrid->setRowCount(1);
    // A marker value: the lookup must fail before the sheet is resized or emptied, otherwise this
    // text would be gone.
    FGrid->setText(0, 0, u"before"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_Grid_Fill(table, nullptr));
    QCOMPARE(SheetRows(*FGrid), QStringList{u"before"_s});
    QVERIFY(!FGrid->updating());
    // Filling from T also proves that a failed call leaves the module usable. The empty T replaces
    // the marker with its header "a".
    FDm->Db_Grid_Fill(u"T"_s, nullptr); // the table is still there
    QCOMPARE(SheetRows(*FGrid), QStringList{u"a"_s});
}

// SQL writes a quote inside a quoted identifier twice, so this table is really called we"ird. The
// caller passes that plain name, and doubling the quote is the filler's job.
void tst_GridFill::quotedNameIsAccepted()
{
    FDm->DB_ExecuteSQL(u"CREATE TABLE \"we\"\"ird\" (a TEXT)"_s);
    FDm->DB_ExecuteSQL(u"INSERT INTO \"we\"\"ird\" VALUES ('x')"_s);
    FDm->Db_Grid_Fill(u"we\"ird"_s, nullptr);
    QCOMPARE(SheetRows(*FGrid), (QStringList{u"a"_s, u"x"_s}));
}

void tst_GridFill::conversionErrorNamesTheCell()
{
    FDm->DB_ExecuteSQL(u"CREATE TABLE T (k INTEGER, n INTEGER)"_s);
    // SQLite keeps 'abc' as text in an INTEGER column because it cannot be converted, so the
    // insert succeeds and the error arises only while the grid is being filled.
    FDm->DB_ExecuteSQL(u"INSERT INTO T VALUES (1, 1), (2, 'abc')"_s);
    TLogBar lBar;
    try {
        FDm->Db_Grid_Fill(u"T"_s, &lBar);
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test as well.
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        // Both positions count from zero on the sheet: n is column 1 after k, and the second
        // record is row 2 because the header takes row 0.
        QCOMPARE(e.message(), u"Sheet \"T\", column 1, row 2: 'abc' is not a valid integer value"_s);
    }
    // The exception leaves the filler halfway, so the update lock and the progress bar must be
    // released on that path too. A lock left open would keep a grid view from seeing later
    // changes.
    QVERIFY(!FGrid->updating());
    QVERIFY(!lBar.Visible);
}

// Covers the ways a target can be absent: a sheet freed after binding, no grid bound at all, and
// no workbook bound when a sheet is selected. Each must raise EZdkError.
void tst_GridFill::freedOrUnboundTargetRaises()
{
    FDm->DB_ExecuteSQL(u"CREATE TABLE T (a INTEGER)"_s);
    FGrid.reset(); // the window and its grid are gone
    QVERIFY_THROWS_EXCEPTION(EZdkError, FDm->Db_Grid_Fill(u"T"_s, nullptr));
    TTessaroITSM lFresh;
    QVERIFY_THROWS_EXCEPTION(EZdkError, lFresh.Grid());
    QVERIFY_THROWS_EXCEPTION(EZdkError, lFresh.Xls_SetWorkBookSheet(0));
    TGridWorkbook lBook;
    lBook.addSheet(u"A"_s);
    lBook.addSheet(u"B"_s);
    lFresh.Xls_SetWorkBook(&lBook);
    // Sheet numbers start at zero, so 1 selects "B", and the workbook's own grid must follow that
    // selection.
    lFresh.Xls_SetWorkBookSheet(1);
    QCOMPARE(lFresh.WorkBook()->grid(), lBook.sheet(1));
}

namespace {
// Common start of the expected links. The checks pass only if the module builds its addresses from
// the same base.
const QString B = u"https://acme.example"_s;
// Expected text of a linked check id in the form CellWithLink returns, shown text then @ then
// target. The first arg call fills both %1 markers, so Check(10) begins with 10@ and ends in
// /check/10.
QString Check(int pId)
{
    return u"%1@%2/operators/monitoring/supervisor-settings/check/%1"_s.arg(pId).arg(B);
}
// Sets the depth M that Grid_Fill works with. The hierarchy takes M + 1 columns, so a depth of 3
// gives columns 1 to 4 and 36 in total, against 33 with nothing stored. Older rows are deleted so
// that only pDepth counts. Call it before the fill, since the columns behind the hierarchy move
// with M.
void StoreDepth(TTessaroITSM &pDm, int pDepth)
{
    pDm.DB_ExecuteSQL(u"DELETE FROM Checks"_s);
    pDm.DB_ExecuteSQL(u"INSERT INTO Checks (checkId, Indentation) VALUES (1, %1)"_s.arg(pDepth));
}
} // namespace

// Each expected string joins the four cells of one row with a bar, so an empty cell still leaves
// its separator. Mode 1 links to operator pages and mode 2 to self-service pages; modes 0 and 7
// produce no links.
void tst_GridFill::checksLinks_data()
{
    // Columns 0 (id), 5 (GroupCheck), 13 (node) and 29 (action document) of rows 1 to 5, with M = 3.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    const QString lNoLinks4 = u"13|-1|sapsys|"_s;
    QTest::newRow("no links") << 0
                              << QStringList{u"10||srv<1>|Doc & co"_s, u"11|10|st0|none"_s, u"12|10, 11|srv0|"_s,
                                             lNoLinks4, u"14||x|"_s};
    // The fourth check's group cell shows its text here, but -1 in the other modes. In the link
    // the blanks, slash and question mark are percent-encoded so they stay within one path
    // segment. The third check has two group checks and therefore stays unlinked.
    QTest::newRow("operators") << 1
                               << QStringList{
                                      Check(10) + u"||srv<1>@"_s + B +
                                          u"/operators/infrastructure/inventory/server/5/properties|Doc & co@"_s + B +
                                          u"/operators/document/7"_s,
                                      Check(11) + u"|"_s + Check(10) + u"|st0|none"_s, Check(12) + u"|10, 11|srv0|"_s,
                                      Check(13) + u"| a/b?c @"_s + B +
                                          u"/operators/monitoring/supervisor-settings/check/%20a%2Fb%3Fc%20|sapsys@"_s +
                                          B + u"/operators/infrastructure/inventory/sap-solution/9/properties|"_s,
                                      Check(14) + u"||x|"_s};
    // Only the node and the document are linked in this mode; the check id and the group check
    // remain plain text.
    QTest::newRow("self-service")
        << 2
        << QStringList{
               u"10||srv<1>@"_s + B + u"/ssp/infrastructure/server/5/properties|Doc & co@"_s + B + u"/ssp/document/7"_s,
               u"11|10|st0|none"_s, u"12|10, 11|srv0|"_s,
               u"13|-1|sapsys@"_s + B + u"/ssp/infrastructure/software/sap-solution/9/properties|"_s, u"14||x|"_s};
    QTest::newRow("other mode is no links")
        << 7
        << QStringList{u"10||srv<1>|Doc & co"_s, u"11|10|st0|none"_s, u"12|10, 11|srv0|"_s, lNoLinks4, u"14||x|"_s};
}

void tst_GridFill::checksLinks()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    StoreDepth(*FDm, 3);
    FDm->Grid_Fill(ChecksForest(), nullptr, mode, false);
    QStringList lRows;
    // Starts at 1 to skip the header. The column numbers below hold only for M = 3, where the
    // group check sits right after hierarchy columns 1 to 4.
    for (int r = 1; r < FGrid->rowCount(); ++r) {
        QStringList lCells;
        for (int c : {0, 5, 13, 29})
            lCells << CellWithLink(*FGrid, c, r);
        lRows << lCells.join(u'|');
    }
    QCOMPARE(lRows, rows);
}

void tst_GridFill::checksLayout()
{
    StoreDepth(*FDm, 3);
    FDm->Grid_Fill(ChecksForest(), nullptr, 0, false);
    QCOMPARE(FGrid->colCount(), 36);
    QCOMPARE(FGrid->rowCount(), 6);
    QCOMPARE(FGrid->fixedRows(), 1);
    QCOMPARE(FGrid->fixedCols(), 0);
    QCOMPARE(FGrid->displayText(0, 0), u"Check ID"_s);
    // Any cell inside a merge reports the whole rectangle, here left 1, top 0, width 4, height 1.
    // The next check depends on the same rule for text: column 4 is covered, yet displayText gives
    // the text of the merge's first cell.
    QCOMPARE(FGrid->mergeAt(2, 0), QRect(1, 0, 4, 1));
    QCOMPARE(FGrid->displayText(4, 0), u"Checks hierarchy"_s);
    QCOMPARE(FGrid->displayText(5, 0), u"GroupCheck"_s);
    QCOMPARE(FGrid->displayText(35, 0), u"Date (Europe/Paris)"_s);
    for (int c = 0; c < 36; ++c) {
        const TGridStyle &h = FGrid->style(c, 0);
        QVERIFY(h.Background == GridBlack && h.FontColor == GridWhite && h.Bold && h.Align == tyGridAlign::Center);
    }
    // The outline: each id in column 1 + depth; a depth beyond M shows nowhere.
    QStringList lOutline;
    // Reads the four hierarchy columns of each check. Depth 0 puts id 10 into column 1, depth 3
    // puts id 13 into column 4, and the fifth check lies deeper than 3, so its row stays blank
    // here while column 0 still has its id.
    for (int r = 1; r < 6; ++r)
        lOutline << QStringList{FGrid->displayText(1, r), FGrid->displayText(2, r), FGrid->displayText(3, r),
                                FGrid->displayText(4, r)}
                        .join(u',');
    QCOMPARE(lOutline, (QStringList{u"10,,,"_s, u",11,,"_s, u",,12,"_s, u",,,13"_s, u",,,"_s}));
    // Subject: the brackets are text, not markup.
    QCOMPARE(FGrid->displayText(16, 1), u"<tag> up"_s);
    QCOMPARE(FGrid->displayText(19, 1), u"Billing, Web"_s); // applications
    QCOMPARE(FGrid->displayText(6, 2), u"10"_s);            // parent id
    QCOMPARE(FGrid->displayText(6, 1), QString());          // parent 0 is empty
    QCOMPARE(FGrid->cell(5, 4).Kind, tyGridKind::Integer);
}

void tst_GridFill::checksColours()
{
    StoreDepth(*FDm, 3);
    // The expected colours come from the module's own styles, so the test follows the configured
    // values and has no fixed copy of them.
    const tyStyles lStyles = FDm->Styles_Get();
    FDm->Grid_Fill(ChecksForest(), nullptr, 0, false);
    // Dependency colours on the id in the hierarchy, text in the contrasting colour.
    QCOMPARE(FGrid->style(2, 2).Background, lStyles.dependencyTypeSuccess);
    QCOMPARE(FGrid->style(3, 3).Background, lStyles.dependencyTypeFailure);
    QCOMPARE(FGrid->style(3, 3).FontColor, GetContrastedColor(lStyles.dependencyTypeFailure));
    // No rule: the reported background (white) decides the text colour.
    QCOMPARE(FGrid->style(1, 1).Background, GridNoColor);
    QCOMPARE(FGrid->style(1, 1).FontColor, GridBlack);
    QCOMPARE(FGrid->style(22, 1).Background, lStyles.severityVeryHigh); // first threshold severity
    QCOMPARE(FGrid->style(22, 1).FontColor, GetContrastedColor(lStyles.severityVeryHigh));
    // Several group checks: red bold text, never a link.
    QCOMPARE(FGrid->style(5, 3).FontColor, 255);
    QVERIFY(FGrid->style(5, 3).Bold);
}

// The status style has to be applied after the cell colours and link formats, because it overrides
// the font in every column, linked ones included. Applied earlier, it would be overwritten by the
// link or contrast colour.
void tst_GridFill::checksRowStyleComesLast()
{
    StoreDepth(*FDm, 3);
    const tyStyles lStyles = FDm->Styles_Get();
    FDm->Grid_Fill(ChecksForest(), nullptr, 1, false);
    // Compares font colour and font flags only. The background is left out because the row style
    // must not touch it, which is checked separately below.
    const auto lSame = [](const TGridStyle &s, TColor pColor, const tyFontStyles &f) {
        return s.FontColor == ColorToRGB(pColor) && s.Bold == f.Bold && s.Italic == f.Italic &&
               s.Underline == f.Underline && s.StrikeOut == f.StrikeOut;
    };
    for (int c = 0; c < 36; ++c) {
        QVERIFY2(lSame(FGrid->style(c, 2), lStyles.statusTestColor, lStyles.statusTestStyle),
                 qPrintable(u"TEST col %1"_s.arg(c)));
        QVERIFY2(lSame(FGrid->style(c, 4), lStyles.statusInactiveColor, lStyles.statusInactiveStyle),
                 qPrintable(u"INACTIVE col %1"_s.arg(c)));
    }
    // Backgrounds stay; links are still links; "inactive" in lower case is no status style.
    QCOMPARE(FGrid->style(2, 2).Background, lStyles.dependencyTypeSuccess);
    QVERIFY(CellWithLink(*FGrid, 0, 2).contains(u'@'));
    // Row 5 carries the lower-case status, so its id keeps the underline of an ordinary link and
    // its plain node cell gets no bold.
    QVERIFY(FGrid->style(0, 5).Underline);
    QVERIFY(!FGrid->style(13, 5).Bold);
}

// No depth has been stored yet, so the hierarchy has a single column and the sheet has 33.
void tst_GridFill::checksEmpty()
{
    TLogBar lBar;
    FDm->Grid_Fill(tyChecks(), &lBar, 1, false);
    QCOMPARE(FGrid->colCount(), 33);
    QCOMPARE(FGrid->rowCount(), 1);
    QCOMPARE(FGrid->fixedRows(), 0);
    QCOMPARE(FGrid->displayText(1, 0), u"Checks hierarchy"_s);
    // This filler uses the last index as upper bound, so zero checks give -1. The bar must still
    // be shown and hidden in pairs. With the five checks below, the final position is 4.
    QCOMPARE(lBar.Log, (QStringList{u"range 0..-1"_s, u"show"_s, u"hide"_s}));
    StoreDepth(*FDm, 3);
    FDm->Grid_Fill(ChecksForest(), &lBar, 0, false);
    QCOMPARE(lBar.Position, 4);
}

// The catalog name is set in every case but appears only when incidents are enabled. An engine id
// of 0 or -1 leaves the cell empty. Known upper-case ratings become sentences, while an unknown
// spelling passes through unchanged.
void tst_GridFill::organizations_data()
{
    QTest::addColumn<bool>("incidents");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("expected"); // columns 2, 9, 14, 17
    QTest::newRow("incidents on") << true << u"MANDATORY"_s << 4
                                  << u"Active|Yes (Cat)|Enforce ticket evaluation by end-users on ticket archiving|4"_s;
    QTest::newRow("incidents off") << false << u"OPTIONAL"_s << 0
                                   << u"Active|No|Activate ticket evaluation by end-users on ticket archiving|"_s;
    QTest::newRow("rating in lower case unchanged") << false << u"disabled"_s << -1 << u"Active|No|disabled|"_s;
}

void tst_GridFill::organizations()
{
    QFETCH(bool, incidents);
    QFETCH(QString, rating);
    QFETCH(int, engine);
    QFETCH(QString, expected);
    tyOrganization o;
    o.id = 3;
    o.name = u"Acme"_s;
    o.enabled = true;
    o.incidentsEnabled = incidents;
    o.incidentCatalog.name = u"Cat"_s;
    o.ticketRating = rating;
    o.engineId = engine;
    o.autoAckHighAlerts = true;
    FDm->Grid_Fill(tyOrganizations{o}, nullptr);
    QCOMPARE(FGrid->colCount(), 27);
    QCOMPARE(FGrid->rowCount(), 5);
    // Four header rows, so the first organization is on row 4.
    QCOMPARE(FGrid->fixedRows(), 4);
    QCOMPARE((QStringList{FGrid->displayText(2, 4), FGrid->displayText(9, 4), FGrid->displayText(14, 4),
                          FGrid->displayText(17, 4)}
                  .join(u'|')),
             expected);
    // Only autoAckHighAlerts was switched on, so the Yes here next to the No in column 22 shows
    // that neighbouring severities are not mixed up.
    QCOMPARE(FGrid->displayText(21, 4), u"Yes"_s);
    QCOMPARE(FGrid->displayText(22, 4), u"No"_s);
    QCOMPARE(FGrid->cell(0, 4).Kind, tyGridKind::Integer);
}

void tst_GridFill::organizationHeaders()
{
    TLogBar lBar;
    FDm->Grid_Fill(tyOrganizations(), &lBar);
    QCOMPARE(FGrid->rowCount(), 4);
    QCOMPARE(FGrid->fixedRows(), 0);
    QCOMPARE(lBar.Log, (QStringList{u"range 0..-1"_s, u"show"_s, u"hide"_s}));
    // Each case probes one header cell, often not the first of its merge: (2, 0) lies inside
    // Details, which spans columns 0 to 3, so the text comes from column 0. An unmerged cell such
    // as (15, 2) reports a rectangle of one by one.
    struct
    {
        int c, r;
        const char16_t *Text;
        QRect Merge;
    } lCases[] = {
        {2, 0, u"Details", QRect(0, 0, 4, 1)},
        {26, 0, u"Module Parameter", QRect(6, 0, 21, 1)},
        {10, 1, u"Ticketing", QRect(7, 1, 9, 1)},
        {0, 3, u"Id", QRect(0, 2, 1, 2)},
        {15, 2, u"Automatic archiving", QRect(15, 2, 1, 1)},
        {15, 3, u"Delay (in days) to re-open a ticket", QRect(15, 3, 1, 1)},
        {20, 2, u"Auto-acknowledgement", QRect(18, 2, 5, 1)},
        {22, 3, u"Very High", QRect(22, 3, 1, 1)},
        {14, 2, u"Ticket's rating", QRect(14, 2, 1, 2)},
    };
    for (const auto &k : lCases) {
        QCOMPARE(FGrid->displayText(k.c, k.r), QString::fromUtf16(k.Text));
        QCOMPARE(FGrid->mergeAt(k.c, k.r), k.Merge);
    }
    for (int r = 0; r < 4; ++r)
        QCOMPARE(FGrid->style(26, r).Background, GridBlack);
}

// Runs two other fillers first and enlarges the sheet to nine rows, so the ticket fill has to
// remove surplus rows, columns, styles and merges before writing its own ten columns.
void tst_GridFill::ticketsAfterLargerGrid()
{
    tyArticles lTasks(6);
    lTasks[0].deadlineDate = u"2025-01-02T03:04:05.000Z"_s;
    FDm->Grid_Fill(lTasks, nullptr);
    FDm->Grid_Fill(tyOrganizations(3), nullptr); // wider, with styled headers and merges
    FGrid->setRowCount(9);
    tyTicket t;
    t._type = u"INCIDENT"_s;
    t.id = 42;
    // Looks like markup on purpose; the title must reach the cell as literal text.
    t.title = u"<b>not bold</b>"_s;
    t.lastUpdate = u"2025-01-02T03:04:05.000Z"_s;
    TLogBar lBar;
    FDm->Grid_Fill(tyTickets{t, tyTicket()}, &lBar);
    QCOMPARE(FGrid->colCount(), 10);
    QCOMPARE(FGrid->rowCount(), 3);
    QCOMPARE(FGrid->fixedRows(), 1);
    QCOMPARE(FGrid->styles().size(), 1); // no format of the earlier fills is left
    QVERIFY(FGrid->merges().isEmpty());
    QCOMPARE(SheetRows(*FGrid).at(0),
             u"Type|Id|Organization|Priority|Title|CreationDate|Status|Assigned Team|Assigned User|Last Update"_s);
    // The first ticket has no creation date, and an absent date becomes the zero value, which
    // displays as 1899-12-30. The ISO stamp loses its T, fraction and Z, and its hour is not
    // shifted.
    QCOMPARE(SheetRows(*FGrid).at(1), u"INCIDENT|42|||<b>not bold</b>|1899-12-30 00:00:00||||2025-01-02 03:04:05"_s);
    // The second ticket is entirely default, yet its date cell is a real date holding 0.0 and not
    // an empty cell.
    QCOMPARE(FGrid->cell(5, 2).Kind, tyGridKind::DateTime);
    QCOMPARE(FGrid->cell(5, 2).Real, 0.0);
    QCOMPARE(lBar.Log, (QStringList{u"range 0..2"_s, u"show"_s, u"hide"_s}));
}

void tst_GridFill::objects()
{
    tyObject o;
    o.id = 5;
    o.module = u"INFRASTRUCTURE"_s;
    o._type = u"EQUIPMENT_STATUS"_s;
    o._reference = u"In production"_s;
    o.organization = {2, u"Acme"_s};
    FDm->Grid_Fill(tyObjects{o}, nullptr);
    // The nested organization is flattened into two columns, and the unset subtype leaves an empty
    // cell between its neighbours.
    QCOMPARE(SheetRows(*FGrid), (QStringList{u"id|module|type|subType|reference|organization.id|organization.name"_s,
                                             u"5|INFRASTRUCTURE|EQUIPMENT_STATUS||In production|2|Acme"_s}));
}

// An operator takes one row per team, and one row when there is no team. Three operators with 0, 2
// and 1 teams therefore give four data rows, and the background band follows the operator, not the
// row.
void tst_GridFill::operatorsBands()
{
    tyOperators l(3);
    l[0].id = 1;
    l[0].lastName = u"A"_s;
    l[1].id = 2;
    l[1].lastName = u"B"_s;
    l[1].twoFactorAuthActive = true;
    l[1].teams = {{1, u"T1"_s}, {2, u"T2"_s}};
    l[2].id = 3;
    l[2].lastName = u"C"_s;
    l[2].teams = {{3, u"T3"_s}};
    TLogBar lBar;
    FDm->Grid_Fill(l, &lBar);
    QCOMPARE(FGrid->colCount(), 36);
    QCOMPARE(FGrid->displayText(17, 0), u"authenticationService.description;"_s);
    QCOMPARE(FGrid->displayText(30, 0), u"teams"_s);
    QStringList lRows;
    for (int r = 1; r < FGrid->rowCount(); ++r)
        lRows << FGrid->displayText(2, r) + u'/' + FGrid->displayText(30, r) + u'/' + FGrid->displayText(14, r);
    // B is repeated for each of its teams. The last part shows the two-factor flag as a number, -1
    // for true and 0 for false.
    QCOMPARE(lRows, (QStringList{u"A//0"_s, u"B/T1/-1"_s, u"B/T2/-1"_s, u"C/T3/0"_s}));
    // The sheet holds resolved colours, so the expected one has to pass through ColorToRGB before
    // it can be compared.
    const TColor lTip = ColorToRGB(TColor(0xFF000018));
    for (int c = 0; c < 36; ++c) {
        QCOMPARE(FGrid->style(c, 2).Background, lTip);
        QCOMPARE(FGrid->style(c, 3).Background, lTip);
        QCOMPARE(FGrid->style(c, 1).Background, GridNoColor);
        QCOMPARE(FGrid->style(c, 4).Background, GridNoColor);
    }
    QCOMPARE(FGrid->cell(0, 2).Kind, tyGridKind::Integer);
    // Progress counts operators, not rows: three operators end at 2 although four rows are
    // written.
    QCOMPARE(lBar.Log.first(), u"range 0..2"_s);
}

void tst_GridFill::endUsers()
{
    tyEndUser e;
    e.id = 8;
    e.lastName = u"Doe"_s;
    e.password = u"never shown"_s;
    FDm->Grid_Fill(tyEndUsers{e}, nullptr);
    QCOMPARE(FGrid->colCount(), 27);
    QCOMPARE(FGrid->displayText(26, 0), u"lastUpdateTimestamp"_s);
    // Searches the joined text of the whole sheet, so the password would be noticed in whichever
    // column it turned up.
    QVERIFY(!SheetRows(*FGrid).join(u'|').contains(u"never shown"_s));
    QCOMPARE(FGrid->displayText(6, 1), u"Doe"_s);
}

// Creates only a core application, so code tested here must not need widgets or a display.
QTEST_GUILESS_MAIN(tst_GridFill)
#include "tst_grid_fill.moc"
