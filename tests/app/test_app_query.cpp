// The SQL console on a real store: lists, names inserted, execution, the
// lazily read result and its export, editing by rowid, .sql files, settings.
#include "AppTestTools.h"
#include "WindowsTestKit.h"
#include "app/uAppSeams.h"
#include "app/uFileDialogs.h"
#include "app/uQuery.h"
#include "platform/Exceptions.h"
#include "platform/XlsxReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Drives the SQL console window against a store in which Sample holds three rows at the start of
// each test row, and checks both what the window shows and what the store then contains. A typical
// test puts a statement in the editor, calls the execute handler and reads the result model, while
// separate queries through the fixture confirm any write. Answers to message and file dialogs are
// queued before the call that opens the dialog, and the recorded texts are taken afterwards. The
// two functions that judge and look up SQL names, EditableSelect and FillListFields, are also
// tested directly.
class TestAppQuery : public QObject
{
    Q_OBJECT

    TWindowsFixture F;

private slots:
    void initTestCase() { TWindowsFixture::FailOnExceptionBox(); }
    void init()
    {
        // Qt Test calls init and cleanup around each data row, not just around each test function,
        // so one row's edits never reach the next. The plain CREATE TABLE below also fails if
        // Sample is already there.
        F.Start();
        F.Exec(u"CREATE TABLE Sample (Name TEXT, Qty INTEGER)"_s);
        F.Exec(u"INSERT INTO Sample VALUES ('one', 1), ('two', 2), ('three', 3)"_s);
    }
    void cleanup() { F.Stop(); }

    void tableList()
    {
        TfrmQuery q;
        QStringList names;
        for (int i = 0; i < q.Tables()->count(); ++i)
            names << q.Tables()->item(i)->text();
        QVERIFY(names.contains(u"Sample"_s));
        // every name beginning with a capital comes before every other one
        int lastCapital = -1, firstOther = int(names.size());
        // With the names Sample, Users, vList this gives lastCapital 1 and firstOther 2. A
        // lower-case name placed before Users would make firstOther smaller than lastCapital and
        // fail the test.
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].at(0).isUpper())
                lastCapital = i;
            else
                firstOther = qMin(firstOther, i);
        }
        // firstOther still equals the list size when no name starts with anything but a capital.
        // Without this check the order test below would then pass without having compared two
        // groups.
        QVERIFY(firstOther < names.size()); // the views
        QVERIFY2(lastCapital < firstOther, qPrintable(names.join(u',')));
    }

    void insertNames_data()
    {
        QTest::addColumn<bool>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a field gets a comma") << true << " Name,";
        QTest::newRow("a table does not") << false << " Sample";
    }
    void insertNames()
    {
        QFETCH(bool, field);
        QFETCH(QString, text);
        TfrmQuery q;
        // Selecting the item from code is followed by a direct call of the click handler, which
        // fills the field list from the selected table. Sample has the columns Name and Qty, hence
        // the count of 2.
        q.Tables()->setCurrentItem(q.Tables()->findItems(u"Sample"_s, Qt::MatchExactly).first());
        q.lbxTablesClick();
        QCOMPARE(q.Fields()->count(), 2);
        QListWidget *list = field ? q.Fields() : q.Tables();
        if (field)
            q.Fields()->setCurrentRow(0);
        // The editor starts empty, so its whole text is the inserted piece with its leading space.
        // The handler tells a field from a table by the list it is given, and puts the same piece
        // on the clipboard.
        q.lbxDblClick(list);
        QCOMPARE(q.Editor()->text(), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void fieldsOfAnOddName()
    {
        F.Exec(u"CREATE TABLE \"odd)name\" (a TEXT, b TEXT, c TEXT)"_s);
        TfrmQuery q;
        QStringList fields;
        q.FillListFields(u"odd)name"_s, fields);
        QCOMPARE(fields, QStringList({u"a"_s, u"b"_s, u"c"_s}));
    }

    void execute_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows"); // -1: an error
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("message");
        QTest::newRow("select") << "SELECT Name, Qty FROM Sample ORDER BY Qty" << 3 << 2 << "";
        QTest::newRow("no row: the header alone") << "SELECT * FROM Sample WHERE Qty > 9" << 0 << 2 << "";
        QTest::newRow("an unknown table") << "SELECT * FROM Nope" << -1 << 0 << "";
        QTest::newRow("an empty editor") << "  \n" << -1 << 0 << "";
        // Quantities 1 and 2 become 11 and 12 while 3 stays, so two rows change. The count of rows
        // above 10 at the end of the test finds the same two.
        QTest::newRow("an update is carried out and said") << "UPDATE Sample SET Qty = Qty + 10 WHERE Qty < 3" << 0 << 0
                                                           << "The statement returned no rows; 2 row(s) changed.";
    }
    void execute()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, message);
        TfrmQuery q;
        // A good SELECT first puts three rows in the model. The error rows can then show that a
        // failing statement empties the model, rather than leaving the old result under the new
        // text.
        q.Editor()->setText(u"SELECT * FROM Sample"_s);
        q.bbtExecuteClick();
        QCOMPARE(q.Model()->rowCount(), 3);
        q.Editor()->setText(sql);
        if (rows < 0) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.bbtExecuteClick());
            QCOMPARE(q.Model()->rowCount(), 0);
            QCOMPARE(q.Model()->columnCount(), 0);
            return;
        }
        // The answer is queued before the call because a statement without a result set opens a
        // message box, which would otherwise wait for a user.
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        q.bbtExecuteClick();
        QCOMPARE(q.Model()->rowCount(), rows);
        QCOMPARE(q.Model()->columnCount(), cols);
        // For the rows that expect no message, the joined text is empty only if no box with a text
        // was shown, so this also checks that a SELECT stays silent.
        QCOMPARE(MessageDlgTakeTexts().join(u'|'), message);
        if (!message.isEmpty())
            QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample WHERE Qty > 10"_s), 2);
    }

    void exportReadsEveryRow()
    {
        // The recursion yields 1 to 600, which with the three rows from init makes 603. The total
        // has to exceed FetchBatch, or the row count check below could not tell a partial read
        // from a full one.
        F.Exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
               "INSERT INTO Sample SELECT 'bulk', i FROM n"_s);
        // The proposed file name carries the current time, so the clock is fixed: 1 January 2027
        // at 00:00:01 becomes 20270101_000001.
        AppClockSet([] { return QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)); });
        // A failing QCOMPARE returns from the function at once. The guard puts the clock back on
        // that path too, so later tests do not run with the fixed time.
        const auto restore = qScopeGuard([] { AppClockSet({}); });
        TfrmQuery q;
        q.Editor()->setText(u"SELECT Qty, Name FROM Sample"_s);
        q.bbtExecuteClick();
        QCOMPARE(q.Model()->rowCount(), TQueryModel::FetchBatch); // read as the view needs them
        QTemporaryDir dir;
        SaveDialogSetNextAnswer(dir.filePath(u"q.xlsx"_s));
        // No declines the offer to open the saved file, so no outside program is started.
        MessageDlgSetNextAnswer(QMessageBox::No);
        q.bbtSaveXls0Click();
        QCOMPARE(SaveDialogTakeProposals(), QStringList{u"Query_20270101_000001.xlsx"_s});
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        TXlsxReader r(dir.filePath(u"q.xlsx"_s));
        int last = -1;
        QString header, lastQty;
        // The reader passes row numbers counted from 0, and row 0 is the header. The last call
        // leaves its row number and first cell in last and lastQty.
        r.readRows(0, [&](int pRow, const QVector<TXlsxCell> &pCells) {
            last = pRow;
            if (pRow == 0)
                header = pCells.value(0).Text + u',' + pCells.value(1).Text;
            lastQty = pCells.value(0).Text;
        });
        QCOMPARE(header, u"Qty,Name"_s);
        // The 603 data rows follow the header at index 0, so the last index is 603 and not 602.
        // Reaching it proves that the export fetched the rows the model had not read yet.
        QCOMPARE(last, 603);
        QCOMPARE(lastQty, u"600"_s);
    }

    // Values SQLite gives as infinities leave the console as text other readers accept.
    void exportNonFinite()
    {
        TfrmQuery q;
        // Both literals lie beyond the range of a double, so SQLite evaluates them to plus and
        // minus infinity.
        q.Editor()->setText(u"SELECT 1e999 AS Big, -1e999 AS Small"_s);
        q.bbtExecuteClick();
        QTemporaryDir dir;
        SaveDialogSetNextAnswer(dir.filePath(u"inf.xlsx"_s));
        MessageDlgSetNextAnswer(QMessageBox::No);
        q.bbtSaveXls0Click();
        SaveDialogTakeProposals();
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        TXlsxReader r(dir.filePath(u"inf.xlsx"_s));
        QStringList texts;
        // Cells are collected across both rows in reading order, so the two header names come
        // first and the two values after them.
        r.readRows(0, [&](int, const QVector<TXlsxCell> &pCells) {
            for (const TXlsxCell &c : pCells)
                texts << c.Text;
        });
        QCOMPARE(texts, (QStringList{u"Big"_s, u"Small"_s, u"INF"_s, u"-INF"_s}));
    }

    void editableSelect_data()
    {
        QTest::addColumn<QString>("sql");
        // The table name expected from the parser; an empty one means the result must be shown
        // read only.
        QTest::addColumn<QString>("table");
        QTest::newRow("star") << "SELECT * FROM Sample"
                              << "Sample";
        // Lower-case keywords, filters, sorting and one trailing semicolon do not change which
        // table row a shown row stands for, so the statement stays editable.
        QTest::newRow("columns, where, order") << "select Name, Qty from Sample where Qty > 1 order by Name;"
                                               << "Sample";
        // Inside a quoted SQL name a doubled quote stands for a single one, so the parser has to
        // return odd "x without the outer quotes.
        QTest::newRow("quoted name") << "SELECT * FROM \"odd \"\"x\""
                                     << "odd \"x";
        QTest::newRow("join") << "SELECT * FROM Sample JOIN Other ON 1"
                              << "";
        QTest::newRow("two tables") << "SELECT * FROM Sample, Other"
                                    << "";
        QTest::newRow("aggregate") << "SELECT count(*) FROM Sample"
                                   << "";
        QTest::newRow("alias") << "SELECT Name AS Qty FROM Sample"
                               << "";
        // With grouping, as with DISTINCT and UNION below, one shown row may stand for several
        // table rows, so there is no single rowid to write to.
        QTest::newRow("grouping") << "SELECT Name FROM Sample GROUP BY Name"
                                  << "";
        QTest::newRow("compound") << "SELECT Name FROM Sample UNION SELECT Name FROM Sample"
                                  << "";
        // A semicolon followed by another statement disqualifies the text, unlike the lone
        // trailing one above.
        QTest::newRow("two statements") << "SELECT * FROM Sample; DELETE FROM Sample"
                                        << "";
        QTest::newRow("distinct") << "SELECT DISTINCT Name FROM Sample"
                                  << "";
        QTest::newRow("an update") << "UPDATE Sample SET Qty = 1"
                                   << "";
    }
    void editableSelect()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        // Only the text is examined here: nothing is executed, and the table Other named in some
        // rows is not created by this test.
        QCOMPARE(EditableSelect(sql).Table, table);
    }

    // Which shown column takes an edit, and where the edit goes: only a column
    // of the one table read, shown under its own name, and written there.
    void editableColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<bool>>("editable"); // per shown column
        QTest::newRow("bare columns") << "SELECT Qty, Name FROM Sample" << QList<bool>{true, true};
        QTest::newRow("star") << "SELECT * FROM Sample" << QList<bool>{true, true};
        QTest::newRow("other case, qualified") << "select sample.name, QTY from Sample" << QList<bool>{true, true};
        // The first column is headed Qty but holds Name. Writing it by its heading would change
        // the wrong column, so it is refused, while the real Qty beside it stays editable.
        QTest::newRow("alias without AS") << "SELECT Name Qty, Qty FROM Sample" << QList<bool>{false, true};
        QTest::newRow("aliases swapped") << "SELECT Name Qty, Qty Name FROM Sample" << QList<bool>{false, false};
        // An alias written with AS makes the whole statement read only, even its plain Qty column.
        // This agrees with the alias row of editableSelect, which expects no table.
        QTest::newRow("alias with AS") << "SELECT Name AS Qty, Qty FROM Sample" << QList<bool>{false, false};
        QTest::newRow("expression") << "SELECT Qty + 1, Name FROM Sample" << QList<bool>{false, true};
        QTest::newRow("literal named as a column") << "SELECT 'x' Name, Qty FROM Sample" << QList<bool>{false, true};
        QTest::newRow("rowid") << "SELECT rowid, Name FROM Sample" << QList<bool>{false, true};
        QTest::newRow("two tables") << "SELECT Sample.Name, Other.Name FROM Sample, Other"
                                    << QList<bool>{false, false};
        QTest::newRow("join") << "SELECT Sample.Name, Other.Name FROM Sample JOIN Other ON 1"
                              << QList<bool>{false, false};
        QTest::newRow("view") << "SELECT Name, Qty FROM vSample" << QList<bool>{false, false};
    }
    void editableColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QList<bool>, editable);
        F.Exec(u"CREATE TABLE Other (Name TEXT)"_s);
        F.Exec(u"INSERT INTO Other VALUES ('o')"_s);
        F.Exec(u"CREATE VIEW vSample AS SELECT Name, Qty FROM Sample"_s);
        // Joins the table into one string in rowid order, at first one/1,two/2,three/3. Comparing
        // it before and after a refused edit reveals a change in any cell, not just in the one
        // addressed.
        const QString lDump = u"SELECT group_concat(Name || '/' || Qty, ',') FROM (SELECT * FROM Sample ORDER BY "
                              "rowid)"_s;
        const QString lBefore = F.Text(lDump);
        TfrmQuery q;
        q.Editor()->setText(sql);
        q.bbtExecuteClick();
        QCOMPARE(q.Model()->columnCount(), editable.size());
        // The loop below addresses row 0, so an empty result would have nothing to edit.
        QVERIFY(q.Model()->rowCount() > 0);
        for (int c = 0; c < editable.size(); ++c) {
            const QModelIndex i = q.Model()->index(0, c);
            QCOMPARE(bool(q.Model()->flags(i) & Qt::ItemIsEditable), editable.at(c));
            // The flag and the write must agree: a cell not offered for editing also has to refuse
            // a direct setData.
            QCOMPARE(q.Model()->setData(i, u"77"_s), editable.at(c));
            if (!editable.at(c)) {
                QCOMPARE(F.Text(lDump), lBefore);
                continue;
            }
            // The column the header names took the value, nothing else did.
            const QString lHeader = q.Model()->headerData(c, Qt::Horizontal).toString();
            // The heading can be put into the query because an editable column is shown under its
            // own name, and SQLite ignores case in column names. Comparing with '77' also works
            // for Qty, whose INTEGER affinity turns the text into a number.
            QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample WHERE %1 = '77'"_s.arg(lHeader)), 1);
            // Refilling removes the 77 before the next column is tried. In an emptied table of
            // this kind SQLite numbers rows from 1 again, so the rowids the open model holds still
            // point to the same three rows.
            F.Exec(u"DELETE FROM Sample"_s);
            F.Exec(u"INSERT INTO Sample VALUES ('one', 1), ('two', 2), ('three', 3)"_s);
        }
    }

    // Editing a column that is the rowid moves the row: later edits follow it.
    void editingTheRowidColumn()
    {
        // A single INTEGER column named in a table-level PRIMARY KEY clause is an alias of the
        // rowid, just as if the key were declared on the column itself.
        F.Exec(u"CREATE TABLE Keyed (id INTEGER, v TEXT, PRIMARY KEY (id))"_s);
        F.Exec(u"INSERT INTO Keyed VALUES (1, 'a')"_s);
        TfrmQuery q;
        q.Editor()->setText(u"SELECT id, v FROM Keyed"_s);
        q.bbtExecuteClick();
        QVERIFY(q.Model()->setData(q.Model()->index(0, 0), u"40"_s));
        // The first edit turned rowid 1 into 40. If the model still wrote to rowid 1, this update
        // would find no row and v would stay a, giving 40a below.
        QVERIFY(q.Model()->setData(q.Model()->index(0, 1), u"b"_s));
        QCOMPARE(F.Text(u"SELECT id || v FROM Keyed"_s), u"40b"_s);
    }

    // The console never leaves a transaction open behind the saves' back.
    void transactionControlIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("begin") << "BEGIN";
        QTest::newRow("begin, other case, comment") << "/* x */ begin immediate transaction;";
        QTest::newRow("savepoint") << "SAVEPOINT s";
        QTest::newRow("release") << "RELEASE s";
        QTest::newRow("commit") << "COMMIT";
        QTest::newRow("end") << "END";
        QTest::newRow("rollback") << "ROLLBACK";
        // The refusal has to cover the whole text: the row count of 3 checked below shows that the
        // INSERT in front of BEGIN left nothing behind.
        QTest::newRow("after an insert") << "INSERT INTO Sample VALUES ('four', 4); BEGIN";
        QTest::newRow("before a select") << "BEGIN; SELECT * FROM Sample";
    }
    void transactionControlIsRefused()
    {
        QFETCH(QString, sql);
        TfrmQuery q;
        q.Editor()->setText(sql);
        MessageDlgSetNextAnswer(QMessageBox::Ok); // should the statement run and say so
        try {
            q.bbtExecuteClick();
            QFAIL("the statement ran");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(u"cannot be run in the query window"_s), qPrintable(e.message()));
        }
        // The answer was not used: take it back, so that it answers no later question.
        MessageDlg(QString(), mtInformation, QMessageBox::Ok);
        // Exactly one empty text means that the only box was the one opened just above, so the
        // refused statement itself showed no message.
        QCOMPARE(MessageDlgTakeTexts(), QStringList{QString()});
        QVERIFY(!TessaroITSM->Db_Store().InTransaction());
        QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample"_s), 3);
        // The console still runs what follows.
        q.Editor()->setText(u"SELECT * FROM Sample"_s);
        q.bbtExecuteClick();
        QCOMPARE(q.Model()->rowCount(), 3);
    }

    // A copy of the store made from the console is the owner's only.
    void copyOfTheStoreIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString lCopy = dir.filePath(u"copy.sqlite"_s);
        // A mask of 022 takes away only write access for group and others, so a new file would
        // normally stay readable to them. The 0600 found below must therefore come from the
        // console.
        const mode_t lOld = ::umask(022);
        TfrmQuery q;
        q.Editor()->setText(u"VACUUM INTO '%1'"_s.arg(lCopy));
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        q.bbtExecuteClick();
        const QStringList lTexts = MessageDlgTakeTexts();
        QCOMPARE(lTexts.size(), 1);
        QVERIFY2(lTexts.at(0).startsWith(u"The statement returned no rows"_s), qPrintable(lTexts.at(0)));
        // The mask can only be read by setting it, so this one call checks the current value and
        // restores the one from before the test.
        QCOMPARE(::umask(lOld), mode_t(022)); // the program's own mask is back
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(lCopy).constData(), &st), 0);
        // st_mode also holds the file type; the 0777 mask leaves just the permission bits for the
        // comparison.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(F.Text(u"SELECT COUNT(*) FROM Sample"_s), u"3"_s);
    }

    void editingWritesByRowid()
    {
        TfrmQuery q;
        // The filter leaves (2, two) and (3, three) in model rows 0 and 1, so a shown row number
        // is not the table's rowid and an edit aimed by position would miss.
        q.Editor()->setText(u"SELECT Qty, Name FROM Sample WHERE Qty >= 2 ORDER BY Qty"_s);
        q.bbtExecuteClick();
        QVERIFY(q.Model()->Editable());
        QCOMPARE(q.Model()->columnCount(), 2); // the rowid stays hidden
        // Row 1, column 1 is the Name of the row with Qty 3, which the query below looks for by
        // both values.
        QVERIFY(q.Model()->setData(q.Model()->index(1, 1), u"drei"_s));
        QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample WHERE Name = 'drei' AND Qty = 3"_s), 1);
        // Delete acts on the grid's current row, here the one with Qty 2. The queued Ok confirms
        // it, and both the store and the model must then be one row shorter.
        q.Grid()->setCurrentIndex(q.Model()->index(0, 0));
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        q.NavigatorClick(u"Delete"_s);
        QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample"_s), 2);
        QCOMPARE(F.Count(u"SELECT COUNT(*) FROM Sample WHERE Qty = 2"_s), 0);
        QCOMPARE(q.Model()->rowCount(), 1);
        MessageDlgTakeTexts();

        // a join is shown read only
        q.Editor()->setText(u"SELECT a.Name FROM Sample a JOIN Sample b ON a.rowid = b.rowid"_s);
        q.bbtExecuteClick();
        QVERIFY(!q.Model()->Editable());
        QVERIFY(!(q.Model()->flags(q.Model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!q.findChild<QToolButton *>(u"navDelete"_s)->isEnabled());
    }

    void sqlFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << QByteArray("SELECT 'd\xC3\xA9j\xC3\xA0' -- \xE2\x82\xAC");
        // The byte E9 followed by the letter j is not a valid UTF-8 sequence, so the reader has to
        // fall back to Windows-1252, where 80 is the euro sign. Both rows end as the same text.
        QTest::newRow("Windows-1252") << QByteArray("SELECT 'd\xE9j\xE0' -- \x80");
    }
    void sqlFiles()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString in = dir.filePath(u"in.sql"_s);
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TfrmQuery q;
        OpenDialogSetNextAnswer(in);
        q.bbtOpenSQLClick();
        QCOMPARE(q.Editor()->text(), u"SELECT 'd\u00E9j\u00E0' -- \u20AC"_s);
        // The name has no extension, and the test expects the file under exactly this name, with
        // no .sql added.
        const QString out = dir.filePath(u"noext"_s);
        SaveDialogSetNextAnswer(out);
        q.bbtSaveSQLClick();
        QFile g(out);
        QVERIFY(g.open(QIODevice::ReadOnly));
        // Saving writes UTF-8 without a byte order mark whichever encoding was read, so the
        // Windows-1252 row comes out converted.
        QCOMPARE(g.readAll(), QByteArray("SELECT 'd\xC3\xA9j\xC3\xA0' -- \xE2\x82\xAC"));
        QVERIFY(!QFileInfo::exists(out + u".sql"_s));
        // a file that cannot be read leaves the text alone
        OpenDialogSetNextAnswer(dir.filePath(u"missing.sql"_s));
        QVERIFY_THROWS_EXCEPTION(EFileError, q.bbtOpenSQLClick());
        QCOMPARE(q.Editor()->text(), u"SELECT 'd\u00E9j\u00E0' -- \u20AC"_s);
    }

    // The size the editor really draws with, for the text, the keywords and the line numbers.
    void editorFontReadable()
    {
        TfrmQuery q;
        q.Editor()->setText(u"SELECT name FROM sample"_s);
        for (const long style : {long(QsciLexerSQL::Default), long(QsciLexerSQL::Identifier),
                                 long(QsciLexerSQL::KeywordSet5), long(QsciScintillaBase::STYLE_LINENUMBER)}) {
            // The size is asked of the Scintilla control itself, because a font set on the lexer
            // says nothing about what the control ended up using.
            const long size = q.Editor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, style);
            QVERIFY2(size >= 8 && size <= 14, qPrintable(u"style %1: size %2"_s.arg(style).arg(size)));
        }
    }

    void editorSettingsKept()
    {
        const QColor teal(0, 0x80, 0x80);
        {
            // The inner block destroys the first window before the second is created, so the
            // colour and the tab width can only arrive through the stored settings.
            TfrmQuery q;
            QCOMPARE(q.Lexer()->color(QsciLexerSQL::Comment), QColor(0xC0, 0xC0, 0xC0));
            QCOMPARE(q.Lexer()->color(QsciLexerSQL::KeywordSet5), QColor(0, 0, 0x80));
            QVERIFY(q.Lexer()->font(QsciLexerSQL::KeywordSet5).bold());
            q.Lexer()->setColor(teal, QsciLexerSQL::Comment);
            q.Editor()->setTabWidth(7);
        }
        TfrmQuery again;
        QCOMPARE(again.Lexer()->color(QsciLexerSQL::Comment), teal);
        QCOMPARE(again.Editor()->tabWidth(), 7);
        QVERIFY(again.Editor()->text().isEmpty());
        // the table names are the highlighter's own keyword set
        QVERIFY(QByteArray(again.Lexer()->keywords(5)).split(' ').contains("sample"));
    }
};

QTEST_MAIN(TestAppQuery)
#include "test_app_query.moc"
