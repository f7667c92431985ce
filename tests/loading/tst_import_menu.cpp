// The main window's checks view, import menu and database-tool menu,
// offscreen; dialogs are answered through their seams.
#include "StoreRows.h"
#include "WorkbookFixture.h"
#include "app/TGridView.h"
#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/XlsxReader.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Texts the exception box would have shown, gathered by BoxHook. The tests compare it with an
// empty list right after an action, so an unexpected exception fails there with its own message.
QStringList gBoxes;
void BoxHook(const QString &pMessage)
{
    gBoxes << pMessage;
}
} // namespace

// Each test builds a real TfrmMain on a fresh store. Answers are queued before the click or
// trigger because the handler asks for them while that call is still running; afterwards the
// texts, proposals and filters are taken and compared.
class TestImportMenu : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Owns the store object; the global TessaroITSM only borrows it between init() and cleanup().
    std::unique_ptr<TTessaroITSM> FDm;
    QStringList FOpened;

    QString Path(const QString &pName) const { return FDir.filePath(pName); }

    QString ChecksFile(const QString &pName)
    {
        const QString f = Path(pName);
        WriteChecksFixture(f);
        return f;
    }

    // Looks the action up by its object name. An unknown name gives a null pointer, so the strings
    // in the tests must match the names set in the main window.
    static QAction *Action(QMenu *pMenu, const QString &pName) { return pMenu->findChild<QAction *>(pName); }

private slots:
    // The hooks are process-wide, so they are set once. Two of them capture this, which works
    // because the test object outlives its test functions.
    void initTestCase()
    {
        TZdkApplication::SetExceptionBoxHook(BoxHook);
        OpenDocumentSetHandler([this](const QString &f) {
            FOpened << f;
            return true;
        });
        TTessaroITSM::SetFileOpener([this](const QString &f) { FOpened << f; });
    }
    void init()
    {
        gBoxes.clear();
        FOpened.clear();
        // Taking empties the recorded lists, so texts left by one test cannot show up in the
        // comparisons of the next.
        MessageDlgTakeTexts();
        SaveDialogTakeProposals();
        OpenFilesDialogTakeFilters();
        // The layouts file lies outside the per-test store; without this, a layout registered by
        // one test would still be known in the next.
        QFile::remove(TTessaroITSM::Xls_LayoutsFile());
        QFile::remove(Path(u"m.sqlite"_s));
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(Path(u"m.sqlite"_s));
        TessaroITSM = FDm.get();
    }
    void cleanup()
    {
        // The global is cleared before the object is destroyed, so it never points to a deleted
        // store.
        TessaroITSM = nullptr;
        FDm.reset();
    }

    void openShowsTheTreeAndSaveWritesItBeside()
    {
        TfrmMain w;
        auto *lOpen = w.findChild<QPushButton *>(u"bbtChecks_Open"_s);
        auto *lSave = w.findChild<QPushButton *>(u"bbtChecks_Save"_s);
        auto *lGrid = w.findChild<TGridView *>(u"asgMain"_s);
        auto *lLinks = w.findChild<QComboBox *>(u"cbHyperlinks"_s);
        QVERIFY(lOpen && lSave && lGrid && lLinks);

        // The hyperlink box does nothing before a workbook was opened.
        lLinks->setCurrentIndex(0);
        QCOMPARE(lGrid->Sheet()->rowCount(), 0);

        const QString lFile = ChecksFile(u"Q3 checks.xlsx"_s);
        OpenFilesDialogSetNextAnswer({lFile});
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        lOpen->click();
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(OpenFilesDialogTakeFilters(), QStringList{u"Excel file (*checks*.xls*)|*checks*.xls*"_s});
        QVERIFY(lSave->isEnabled());
        // The unknown sheet is named; both checks are loaded for the grid.
        QCOMPARE(MessageDlgTakeTexts(),
                 QStringList{u"These sheets have a layout the import does not know and were not imported:\n"
                             "Q3 checks.xlsx - Notes"_s});
        QCOMPARE(w.FChecks.size(), 2);
        // Ids 1 and 2 add up to 3 in either order, so the check does not depend on how the list is
        // sorted.
        QCOMPARE(w.FChecks[0].checkId + w.FChecks[1].checkId, 3);
        const int lRows = lGrid->Sheet()->rowCount();
        QVERIFY(lRows > 2);

        // Save proposes the sorted name beside the file and replaces an older one.
        const QString lSorted = Path(u"Q3 checks_Sorted.xlsx"_s);
        // The older file holds three bytes that are no workbook. The reader below can open the
        // path only if saving really replaced the content.
        QFile lOld(lSorted);
        QVERIFY(lOld.open(QIODevice::WriteOnly));
        lOld.write("old");
        lOld.close();
        SaveDialogSetNextAnswer(lSorted);
        // Answers the question whether to open the saved file.
        MessageDlgSetNextAnswer(QMessageBox::No);
        lSave->click();
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(SaveDialogTakeProposals(), QStringList{u"Q3 checks_Sorted.xlsx"_s});
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        TXlsxReader lWritten(lSorted);
        QCOMPARE(lWritten.extent(0).Rows, lRows);

        // A target that cannot be replaced (here a folder of that name) gets the "in use" text;
        // nothing is left behind.
        const QString lBusy = Path(u"busy.xlsx"_s);
        QVERIFY(QDir().mkpath(lBusy));
        SaveDialogSetNextAnswer(lBusy);
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        lSave->click();
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(MessageDlgTakeTexts(),
                 QStringList{u"The \"%1\" file is in use and cannot be replaced by the new version"_s.arg(lBusy)});
        QVERIFY(QFileInfo(lBusy).isDir());
        // Looks for leftover temporary files by the ".~" in their names. Hidden entries are
        // included because a leading dot hides a file on Unix.
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Hidden | QDir::Files).filter(u".~"_s), QStringList());

        // Cancelling the open dialog disables "Save"; the grid keeps what it showed.
        OpenFilesDialogSetNextAnswer({});
        lOpen->click();
        QVERIFY(!lSave->isEnabled());
        QCOMPARE(lGrid->Sheet()->rowCount(), lRows);
    }

    void importMenuTakesFilesInOrderAndStopsAtAFailingOne()
    {
        TfrmMain w;
        // The header is cut to the first two columns of the map and then registered, so the
        // written Teams sheets are recognised by their fingerprint.
        const QStringList lHeader = LayoutHeader(u"XLS_Import_44_Teams_2025_9"_s, 2);
        RegisterLayout(u"Teams"_s, lHeader, u"XLS_Import_44_Teams_2025_9"_s);
        const QString a = Path(u"a.xlsx"_s), b = Path(u"b.xlsx"_s), broken = Path(u"broken.xlsx"_s);
        QVERIFY(WriteFixture(a, {{u"Teams"_s, {lHeader, {u"First"_s}}, {}}}));
        QVERIFY(WriteFixture(b, {{u"Teams"_s, {lHeader, {u"Second"_s}}, {}}}));
        QFile g(broken);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("not a workbook");
        g.close();

        // The order is deliberately not alphabetical: b stores "Second", then a empties the table
        // and stores "First". Sorted files would leave "Second".
        OpenFilesDialogSetNextAnswer({b, a});
        Action(w.pmImport, u"mnuImportExcel_Files"_s)->trigger();
        QCOMPARE(gBoxes, QStringList());
        // Fields 0 to 3 are the first two pairs of name and pattern; the rest of the long filter
        // is not compared.
        QCOMPARE(OpenFilesDialogTakeFilters().value(0).section(u'|', 0, 3),
                 u"Excel files (*.xlsx)|*.xlsx|Machines|infrastructure_nodes_server*.xlsx"_s);
        // The teams table is emptied by each file: the last one in the dialog's order stays.
        QCOMPARE(Rows(*FDm, u"SELECT name FROM Teams"_s), (QList<QVariantList>{{u"First"_s}}));

        // The broken file comes first. Had the import gone on to b, "Second" would have replaced
        // "First", so the unchanged row proves the stop.
        OpenFilesDialogSetNextAnswer({broken, b});
        Action(w.pmImport, u"mnuImportExcel_Files"_s)->trigger();
        QCOMPARE(gBoxes.size(), 1);
        QVERIFY(gBoxes[0].contains(u"broken.xlsx"_s));
        QCOMPARE(Rows(*FDm, u"SELECT name FROM Teams"_s), (QList<QVariantList>{{u"First"_s}}));
    }

    // A %1 in the text stands for the store's path, filled in by the test; a text without the
    // marker passes through arg() unchanged.
    void databaseToolsShowTheirLinesOneEach_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("analyze") << u"mnuDbToolsAnalyze"_s << u"Analyzing \"%1\"\nStatistics gathered."_s;
        QTest::newRow("md5") << u"mnuDbToolsMD5"_s << u"File updated"_s;
    }
    void databaseToolsShowTheirLinesOneEach()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        TfrmMain w;
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        Action(w.pmDbTools, entry)->trigger();
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(MessageDlgTakeTexts(), QStringList{text.arg(Path(u"m.sqlite"_s))});
    }

    void md5EntryListsTheChosenWorkbook()
    {
        TfrmMain w;
        // The listing is appended to, so an older one would shift the lines compared below.
        QFile::remove(TTessaroITSM::Md5FileName());
        const QString f = Path(u"any.xlsx"_s);
        QVERIFY(WriteFixture(f, {{u"S"_s, {{u"A"_s}}, {}}}));
        OpenFilesDialogSetNextAnswer({f});
        Action(w.pmImport, u"mnuImportExcel_MD5"_s)->trigger();
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(OpenFilesDialogTakeFilters(), QStringList{u"All (*.xlsx)|*.xlsx"_s});
        // One line names the file, then each sheet gives its name, a tab and its fingerprint. Here
        // that is the single header cell "A" without a merged second row.
        QCOMPARE(TTessaroITSM::Md5FileLines(),
                 (QStringList{u"any.xlsx"_s, u"S\t"_s + TTessaroITSM::Xls_Fingerprint(u"S"_s, {u"A"_s}, {}, false)}));
    }

    // A file may hold thousands of unknown sheets: the box names the first ones and counts the rest.
    void manyUnknownSheetsFitInTheBox()
    {
        TfrmMain w;
        QList<tyFixtureSheet> lSheets;
        for (int i = 1; i <= 25; ++i)
            lSheets.append({u"Notes%1"_s.arg(i), {{u"x"_s}}, {}});
        const QString f = Path(u"many.xlsx"_s);
        QVERIFY(WriteFixture(f, lSheets));
        MessageDlgSetNextAnswer(QMessageBox::Ok);
        // Called directly, so no file dialog has to be answered; only the box about unknown sheets
        // needs its queued answer.
        w.ImportWorkbooks({f});
        const QStringList lTexts = MessageDlgTakeTexts();
        QCOMPARE(lTexts.size(), 1);
        const QStringList lLines = lTexts.first().split(u'\n');
        // One heading, 20 names and the closing count make 22 lines. Index 20 is therefore the
        // twentieth name, and 25 - 20 leaves the 5 in the last line.
        QCOMPARE(lLines.size(), 22);
        QCOMPARE(lLines.value(20), u"many.xlsx - Notes20"_s);
        QCOMPARE(lLines.last(), u"... and 5 more"_s);
    }
};

// The tests create widgets, so a full application object is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImportMenu)
#include "tst_import_menu.moc"
