// Grid fillers into the headless sheet store: the stored-table grid, the
// targets' bindings and the frame every filler shares.
#include "GridTestTools.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/GridFill.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_GridFill : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    std::unique_ptr<TGridSheet> FGrid;

private slots:
    void init()
    {
        QFile::remove(FDir.filePath(u"grid.sqlite"_s));
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(FDir.filePath(u"grid.sqlite"_s));
        FGrid = std::make_unique<TGridSheet>();
        FDm->Xls_SetGrid(FGrid.get());
    }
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
};

void tst_GridFill::typeMapping_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value"); // SQL literal
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");

    const int Empty = int(tyGridKind::Empty), Int = int(tyGridKind::Integer), Text = int(tyGridKind::Text),
              Float = int(tyGridKind::Float);
    QTest::newRow("integer") << u"INTEGER"_s << u"42"_s << Int << u"42"_s;
    QTest::newRow("integer as text") << u"INTEGER"_s << u"'7'"_s << Int << u"7"_s;
    QTest::newRow("null integer") << u"INTEGER"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("text") << u"TEXT"_s << u"'abc'"_s << Text << u"abc"_s;
    QTest::newRow("null text") << u"TEXT"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("flag 1") << u"TEXT (1)"_s << u"'1'"_s << Text << u"True"_s;
    QTest::newRow("flag integer 1") << u"TEXT (1)"_s << u"1"_s << Text << u"True"_s;
    QTest::newRow("flag 0") << u"TEXT (1)"_s << u"'0'"_s << Text << u"False"_s;
    QTest::newRow("flag true") << u"TEXT (1)"_s << u"'true'"_s << Text << u"False"_s;
    QTest::newRow("flag yes") << u"TEXT (1)"_s << u"'yes'"_s << Text << u"False"_s;
    QTest::newRow("flag empty") << u"TEXT (1)"_s << u"''"_s << Text << u"False"_s;
    QTest::newRow("flag null") << u"TEXT (1)"_s << u"NULL"_s << Empty << QString();
    QTest::newRow("flag without blank") << u"TEXT(1)"_s << u"'1'"_s << Empty << QString();
    QTest::newRow("real") << u"REAL"_s << u"1.5"_s << Float << u"1.5"_s;
    QTest::newRow("datetime stays empty") << u"DATETIME"_s << u"45000.5"_s << Empty << QString();
    QTest::newRow("no type stays empty") << QString() << u"'x'"_s << Empty << QString();
    QTest::newRow("flag type in other case stays empty") << u"Text (1)"_s << u"'1'"_s << Empty << QString();
}

void tst_GridFill::typeMapping()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    FDm->DB_ExecuteSQL(u"CREATE TABLE T (k INTEGER, v %1)"_s.arg(type));
    FDm->DB_ExecuteSQL(u"INSERT INTO T VALUES (1, %1)"_s.arg(value));
    FDm->Db_Grid_Fill(u"T"_s, nullptr);
    QCOMPARE(FGrid->rowCount(), 2);
    QCOMPARE(int(FGrid->cell(1, 1).Kind), kind);
    QCOMPARE(FGrid->displayText(1, 1), shown);
}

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
    QCOMPARE(lBar.Log, (QStringList{u"range 0..2"_s, u"show"_s, u"hide"_s}));
    QCOMPARE(lBar.Position, 2);
    QVERIFY(!FGrid->updating());
    QVERIFY(FGrid->colWidth(1) > 5);
}

void tst_GridFill::emptyTableHeaderOnly()
{
    FDm->DB_ExecuteSQL(u"CREATE TABLE E (a INTEGER, b TEXT)"_s);
    // What an earlier fill left is gone, formats included.
    FGrid->setColCount(5);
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
    FGrid->setText(0, 0, u"before"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDm->Db_Grid_Fill(table, nullptr));
    QCOMPARE(SheetRows(*FGrid), QStringList{u"before"_s});
    QVERIFY(!FGrid->updating());
    FDm->Db_Grid_Fill(u"T"_s, nullptr); // the table is still there
    QCOMPARE(SheetRows(*FGrid), QStringList{u"a"_s});
}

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
    FDm->DB_ExecuteSQL(u"INSERT INTO T VALUES (1, 1), (2, 'abc')"_s);
    TLogBar lBar;
    try {
        FDm->Db_Grid_Fill(u"T"_s, &lBar);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), u"Sheet \"T\", column 1, row 2: 'abc' is not a valid integer value"_s);
    }
    QVERIFY(!FGrid->updating());
    QVERIFY(!lBar.Visible);
}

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
    lFresh.Xls_SetWorkBookSheet(1);
    QCOMPARE(lFresh.WorkBook()->grid(), lBook.sheet(1));
}

QTEST_GUILESS_MAIN(tst_GridFill)
#include "tst_grid_fill.moc"
