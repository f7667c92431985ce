// The collector's result sheets, row messages and the saving of the workbook.
#include "app/uFileDialogs.h"
#include "collector/uGetMoreInfos_Sheets.h"
#include "collector/uMain_GetMoreInfos.h"
#include "core/dTessaroITSM.h"
#include "core/uSheetFingerprint.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"
#include "store/dTessaroITSM_XlsLayouts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace uSAPControlTools;
using namespace Qt::StringLiterals;

// Each test writes through FSheets into a workbook held in memory and then reads the cells back
// with Sheet. The fingerprint test also goes through a file on disk.
class TestCollectorSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<TGridWorkbook> FBook;
    // Built on the raw pointer of FBook and declared after it, so it is destroyed first. Whoever
    // replaces FBook must replace this too.
    std::unique_ptr<TGetMoreInfosSheets> FSheets;

    // Gives nullptr when no sheet has the name. Most callers use the result directly, so they must
    // have written that sheet before.
    TGridSheet *Sheet(const QString &pName) const
    {
        // Searching from the end finds the last sheet if two had the same name.
        for (int i = FBook->sheetCount() - 1; i >= 0; --i)
            if (FBook->sheetName(i) == pName)
                return FBook->sheet(i);
        return nullptr;
    }

    // One record of every operation, under one key and id.
    void WriteEveryKind(const QString &pUUID, int pId)
    {
        tyInstanceProperties props;
        props.append({u"CentralServices"_s, u"Attribute"_s, u"NO"_s});
        FSheets->AddInstancePropertiesToWorkBook(pUUID, pId, props);
        tyGetSystemInstanceList list;
        // The colour at the end gets no column of its own. Seven values plus the two key columns
        // UUID and id make the nine columns the fingerprint test expects.
        list.append({u"sapapp1"_s, 0, 50000, 50001, u"3"_s, u"ABAP|GATEWAY"_s, u"GREEN"_s, clGreen});
        FSheets->AddSystemInstanceListToWorkBook(pUUID, pId, list);
        tyGetProcessLists processes;
        processes.append({42, u"disp+work"_s, u"Dispatcher"_s, u"Running"_s, u"YELLOW"_s, clYellow, u"s"_s, u"e"_s});
        FSheets->AddProcessListToWorkBook(pUUID, pId, processes);
        tyGetVersionInfo versions;
        versions.append({u"disp+work"_s, u"753"_s, u"2024"_s});
        FSheets->AddVersionInfoToWorkBook(pUUID, pId, versions);
        tyGetAccessPointList points;
        points.append({u"10.0.0.1"_s, 3200, u"SAPDP"_s, u"disp+work"_s, u"Yes"_s});
        FSheets->AddAccessPointListToWorkBook(pUUID, pId, points);
        tyABAPGetSystemWPTable table;
        tySystemWorkProcess wp;
        // Three fields are enough: Pid and Table are read back in integersAsNumbersTextsAsText,
        // and the rest keep their defaults.
        wp.No = 3;
        wp.Pid = 77;
        wp.Table = u"T000"_s;
        table.append(wp);
        FSheets->AddABAPGetSystemWPTableToWorkBook(pUUID, pId, table);
        tyJ2EEGetComponentList components;
        tyJ2EEComponentInfo c;
        c.name_ = u"sap.com/tc"_s;
        c.status = u"started"_s;
        c.dispstatus = u"GRAY"_s;
        c.Color = clSilver;
        // Filled on purpose, so that a column for the details would show up as a ninth one where
        // the tests expect eight.
        c.details = u"not written"_s;
        components.append(c);
        FSheets->AddJ2EEGetComponentListToWorkBook(pUUID, pId, components);
        // Both lines become rows, so this sheet grows by two per call while the others grow by
        // one. The row counts in the tests allow for that.
        FSheets->AddJAVACompVersionToWorkBook(pUUID, pId, {u"line 1"_s, u"line 2"_s});
    }

private slots:
    // QtTest calls this before each test function and each data row, so no row or colour carries
    // over. The workbook comes first because FSheets needs its pointer.
    void init()
    {
        FBook = std::make_unique<TGridWorkbook>();
        // These two sheets exist before any result sheet, which is why later counts start at 2.
        FBook->addSheet(u"TessaroITSM"_s);
        // Nine columns, 0 to 8: the error level goes into column 7 and its message into column 8.
        FBook->addSheet(u"GetMoreInfos"_s)->setColCount(9);
        FBook->sheet(1)->setRowCount(4);
        // Makes a sheet other than the first active, so that appendsBelowOneHeader can tell
        // whether adding result sheets moves the selection.
        FBook->setActiveSheet(1);
        FSheets = std::make_unique<TGetMoreInfosSheets>(FBook.get());
    }

    // The import recognises the sheets by these, so they are part of the file format.
    void fingerprintsSurviveSaveAndReopen_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("md5");
        // Counts the two key columns as well: J2E_Versions has UUID, id and one column for the
        // text line, so 3.
        QTest::addColumn<int>("cols");
        QTest::newRow("properties") << u"GetInstanceProperties"_s << u"1ed462b510a34c50136ab1c6757ac16c"_s << 5;
        QTest::newRow("instances") << u"GetSystemInstanceList"_s << u"9776490dc57d93eec127a0897d72f98e"_s << 9;
        QTest::newRow("processes") << u"GetProcessList"_s << u"02ca3bd127bfbf0091214483579ea65b"_s << 9;
        QTest::newRow("versions") << u"GetVersionInfo"_s << u"68a8e3fb5e1e5d6f12d9ca6f05946f6a"_s << 5;
        QTest::newRow("access points") << u"GetAccessPointList"_s << u"b1670c5091d7026a2c5f515d10bec111"_s << 7;
        QTest::newRow("components") << u"J2EEGetComponentList"_s << u"a4fdca4ab0045381a4707e9514f143b9"_s << 8;
        // Not imported, but known to the import: it does not report them as unknown.
        QTest::newRow("work processes") << u"ABAPGetSystemWPTable"_s << u"a7e3940cd2076a7a948012ffa680e60b"_s << 18;
        QTest::newRow("java versions") << u"J2E_Versions"_s << u"8e1f71dc2edbb8b30aaf6edec10c5e9f"_s << 3;
    }
    // Compares what comes back from the file, not what is in memory: the workbook is saved, read
    // into a second one and fingerprinted there. A change to a sheet's fingerprint fails here
    // before the import stops recognising it.
    void fingerprintsSurviveSaveAndReopen()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, md5);
        QFETCH(int, cols);
        WriteEveryKind(u"SAP-7"_s, 12);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"out.xlsx"_s);
        XlsxWriteWorkbook(*FBook, file);
        TGridWorkbook back;
        TXlsxReader(file).loadWorkbook(back);
        // Collects the sheet names in order, so the position of the name is the sheet's index. A
        // missing sheet gives -1 and must stop the test before the index is used.
        const int index = int(QStringList([&] {
                                  QStringList names;
                                  for (int i = 0; i < back.sheetCount(); ++i)
                                      names << back.sheetName(i);
                                  return names;
                              }())
                                  .indexOf(sheet));
        QVERIFY(index >= 0);
        QCOMPARE(back.sheet(index)->colCount(), cols);
        // The header plus one record make 2 rows; J2E_Versions has the header plus two lines.
        QCOMPARE(back.sheet(index)->rowCount(), sheet == u"J2E_Versions"_s ? 3 : 2);
        QCOMPARE(SheetFingerprint(*back.sheet(index), sheet), md5);
        const bool lImported = std::any_of(XlsFingerprints().begin(), XlsFingerprints().end(),
                                           [&](const tyXlsFingerprint &f) { return md5 == QLatin1String(f.Md5); });
        // The two lists must not overlap: a fingerprint has to be in exactly one of them. In both
        // or in neither, the two sides are equal and the check fails.
        QVERIFY(lImported != XlsUnreadFingerprints().contains(md5));
    }

    // Two rounds with different keys must end up below each other on the same sheets, with a
    // single header row.
    void appendsBelowOneHeader()
    {
        // The id -1 goes with a database key here, and 12 below with an SAP key.
        WriteEveryKind(u"DTB-3"_s, -1);
        WriteEveryKind(u"SAP-7"_s, 12);
        // Going through the layouts themselves means that a layout added later fails at the null
        // check until WriteEveryKind writes its sheet too.
        for (const tyResultSheetLayout &layout : ResultSheetLayouts()) {
            const TGridSheet *s = Sheet(layout.Name);
            QVERIFY2(s, qPrintable(layout.Name));
            const int perCall = layout.Name == u"J2E_Versions"_s ? 2 : 1;
            // One header and two rounds: 1 + 2 * 1 = 3 rows, or 1 + 2 * 2 = 5 for J2E_Versions.
            QCOMPARE(s->rowCount(), 1 + 2 * perCall);
            QCOMPARE(s->displayText(0, 0), u"UUID"_s);
            QCOMPARE(s->displayText(1, 0), u"id"_s);
            QCOMPARE(s->fixedRows(), 1);
            QCOMPARE(s->fixedCols(), 2);
            QCOMPARE(s->displayText(0, 1), u"DTB-3"_s);
            // The second round starts right after the first: row 2 on most sheets, row 3 on
            // J2E_Versions.
            QCOMPARE(s->displayText(0, 1 + perCall), u"SAP-7"_s);
            // A database row's id stays empty, except where only SAP instances ever come.
            QCOMPARE(s->cell(1, 1).Kind, layout.IdAlways ? tyGridKind::Integer : tyGridKind::Empty);
            QCOMPARE(s->cell(1, 1 + perCall).Kind, tyGridKind::Integer);
            QCOMPARE(s->cell(1, 1 + perCall).Int, 12);
        }
        // The run's sheet stays the active one.
        QCOMPARE(FBook->activeSheet(), 1);
        // The second round must reuse the sheets of the first; a duplicate would raise the count.
        QCOMPARE(FBook->sheetCount(), 2 + int(ResultSheetLayouts().size()));
    }

    // The kind of a cell follows the type of the value, not its look, so that numbers can be
    // sorted and calculated with in the saved sheet.
    void integersAsNumbersTextsAsText()
    {
        WriteEveryKind(u"SAP-7"_s, 12);
        const TGridSheet *wp = Sheet(u"ABAPGetSystemWPTable"_s);
        QCOMPARE(wp->cell(3, 1).Kind, tyGridKind::Integer);
        QCOMPARE(wp->cell(5, 1).Int, 77);
        QCOMPARE(wp->displayText(17, 1), u"T000"_s);
        QCOMPARE(Sheet(u"GetSystemInstanceList"_s)->cell(4, 1).Int, 50000);
        // This is the "3" that was passed as a string. It reads like a number but must stay text.
        QCOMPARE(Sheet(u"GetSystemInstanceList"_s)->cell(6, 1).Kind, tyGridKind::Text);
        QCOMPARE(Sheet(u"GetAccessPointList"_s)->cell(3, 1).Int, 3200);
        QCOMPARE(Sheet(u"J2EEGetComponentList"_s)->colCount(), 8); // details are not part of it
    }

    void colouredColumns_data()
    {
        QTest::addColumn<QString>("sheet");
        // The columns that take the status colour; the check expects no background in the others.
        QTest::addColumn<QList<int>>("cols");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("font");
        QTest::newRow("instances green") << u"GetSystemInstanceList"_s << QList<int>{7, 8} << int(clGreen)
                                         << int(GridWhite);
        QTest::newRow("processes yellow") << u"GetProcessList"_s << QList<int>{5, 6} << int(clYellow) << int(GridBlack);
        QTest::newRow("components silver")
            << u"J2EEGetComponentList"_s << QList<int>{5, 6} << int(clSilver) << int(GridBlack);
    }
    // Looks at all columns of the first data row, so a colour that spreads to a neighbour or to
    // the key columns fails as well as a missing one.
    void colouredColumns()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<int>, cols);
        QFETCH(int, background);
        QFETCH(int, font);
        WriteEveryKind(u"SAP-7"_s, 12);
        const TGridSheet *s = Sheet(sheet);
        for (int c = 0; c < s->colCount(); ++c) {
            const bool coloured = cols.contains(c);
            QCOMPARE(s->style(c, 1).Background, coloured ? background : GridNoColor);
            // The font colour matters only where there is a background: white on green, black on
            // yellow and silver.
            if (coloured)
                QCOMPARE(s->style(c, 1).FontColor, font);
        }
    }

    // A host name that is empty or just blanks gives no row, but the sheet and its header are made
    // all the same.
    void blankHostsSkippedSheetStillMade()
    {
        tyGetSystemInstanceList list;
        list.append({u"  "_s, 0, 0, 0, QString(), QString(), u"GRAY"_s, clSilver});
        list.append({QString(), 1, 0, 0, QString(), QString(), u"GRAY"_s, clSilver});
        FSheets->AddSystemInstanceListToWorkBook(u"SAP-1"_s, 3, list);
        QVERIFY(Sheet(u"GetSystemInstanceList"_s));
        // Just the header: both entries of the list were skipped.
        QCOMPARE(Sheet(u"GetSystemInstanceList"_s)->rowCount(), 1);
        // The two blank entries are still in the list, so the second call gets three entries and
        // must add one row.
        list.append({u"sapapp9"_s, 9, 0, 0, QString(), QString(), u"RED"_s, clRed});
        FSheets->AddSystemInstanceListToWorkBook(u"SAP-1"_s, 3, list);
        QCOMPARE(Sheet(u"GetSystemInstanceList"_s)->rowCount(), 2);
        QCOMPARE(Sheet(u"GetSystemInstanceList"_s)->displayText(2, 1), u"sapapp9"_s);
        // The two sheets from init plus one: the second call found the sheet that the first had
        // made.
        QCOMPARE(FBook->sheetCount(), 3);
    }

    void errorLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("font");
        QTest::newRow("1") << 1 << u"Very high"_s << 0x000000 << int(GridWhite);
        QTest::newRow("2") << 2 << u"High"_s << 0x0000FF << int(GridWhite);
        QTest::newRow("3") << 3 << u"Medium"_s << 0x00FFFF << int(GridBlack);
        QTest::newRow("4") << 4 << u"Low"_s << 0x008000 << int(GridWhite);
        QTest::newRow("5") << 5 << u"Information"_s << 0xFF0000 << int(GridWhite);
    }
    // Calls the writer for the same row several times and checks that label, message and colours
    // follow the last valid level.
    void errorLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, label);
        QFETCH(int, background);
        QFETCH(int, font);
        // Fills the row first, so that the next call has to replace an older message and, except
        // for level 3, an older label and colour.
        FSheets->AddErrorMessageInWorkBook(2, 3, u"first"_s);
        FSheets->AddErrorMessageInWorkBook(2, level, u"last"_s);
        const TGridSheet *s = FBook->sheet(1);
        QCOMPARE(s->displayText(7, 2), label);
        QCOMPARE(s->displayText(8, 2), u"last"_s);
        QCOMPARE(s->style(7, 2).Background, background);
        QCOMPARE(s->style(7, 2).FontColor, font);
        QCOMPARE(s->style(7, 2).Align, tyGridAlign::Center);
        // A level out of range changes the message only.
        FSheets->AddErrorMessageInWorkBook(2, 9, u"other"_s);
        // The label still belongs to the earlier valid level, while the message is already the new
        // one.
        QCOMPARE(s->displayText(7, 2), label);
        QCOMPARE(s->displayText(8, 2), u"other"_s);
    }

    // Clearing must empty the result sheets down to their headers and remove results from the
    // input sheet, but keep what the user entered there.
    void secondRunStartsClean()
    {
        WriteEveryKind(u"SAP-7"_s, 12);
        TGridSheet *input = FBook->sheet(1);
        // Columns 0 and 4 stand for input and must survive. Column 2, filled next, must be emptied
        // like the level in column 7.
        input->setText(0, 2, u"SAP-7"_s);
        input->setText(2, 2, u"\nhost"_s);
        input->setText(4, 2, u"55"_s);
        // Gives the row a level with a background colour, so that clearing has a text and a style
        // to remove.
        FSheets->AddErrorMessageInWorkBook(2, 1, u"x"_s);
        FSheets->ClearResults(1);
        for (const tyResultSheetLayout &layout : ResultSheetLayouts())
            QCOMPARE(Sheet(layout.Name)->rowCount(), 1);
        QCOMPARE(input->displayText(0, 2), u"SAP-7"_s);
        QCOMPARE(input->displayText(4, 2), u"55"_s);
        QVERIFY(input->displayText(2, 2).isEmpty());
        QVERIFY(input->displayText(7, 2).isEmpty());
        // Emptying the text is not enough: a colour left behind would still look like an error of
        // the new run.
        QCOMPARE(input->style(7, 2).Background, GridNoColor);
    }
};

// Saving through the window: the proposed name, the file's mode, a failed save.
class TestCollectorSave : public QObject
{
    Q_OBJECT

private slots:
    void proposal_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("proposed");
        // The proposal puts "_Result" before the first ".xlsx", whatever its case, and leaves the
        // rest of the name as it is.
        QTest::newRow("organisation") << u"GetMoreInfos_Big_Corp.xlsx"_s << u"GetMoreInfos_Big_Corp_Result.xlsx"_s;
        // An earlier "_Result" is not recognised, so saving a result again adds a second one.
        QTest::newRow("again") << u"GetMoreInfos_Big_Corp_Result.xlsx"_s
                               << u"GetMoreInfos_Big_Corp_Result_Result.xlsx"_s;
        QTest::newRow("capitals kept") << u"Big.XLSX"_s << u"Big_Result.XLSX"_s;
        QTest::newRow("first occurrence") << u"a.xlsx.b.xlsx"_s << u"a_Result.xlsx.b.xlsx"_s;
    }
    // Opens a real file, because the name proposed for saving comes from the file loaded last.
    void proposal()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, proposed);
        QTemporaryDir dir;
        const QString file = dir.filePath(loaded);
        TGridWorkbook book;
        book.addSheet(u"TessaroITSM"_s);
        XlsxWriteWorkbook(book, file);
        TfrmGetMoreInfos w;
        // The answer has to be set before the click, since it takes the place of the user's choice
        // in the dialog.
        OpenDialogSetNextAnswer(file);
        w.bbtOpenClick();
        QCOMPARE(w.ExcelFilename(), file);
        // Drops proposals recorded by earlier saves, so that the list below holds just this one.
        SaveDialogTakeProposals();
        // An empty answer means the dialog was cancelled. The proposal is recorded even so, and no
        // file is written.
        SaveDialogSetNextAnswer(QString());
        w.bbtSaveClick();
        QCOMPARE(SaveDialogTakeProposals(), QStringList{proposed});
    }

    // The trace log goes beside the program, owner-only; a file of its name in
    // the folder the program was started from is left alone.
    void traceLogBesideTheProgram()
    {
        QTemporaryDir startedIn;
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        const QString name = exe.completeBaseName() + u".log"_s;
        const QString beside = exe.absolutePath() + u'/' + name;
        // Removes a log from an earlier run, so that the mode checked below is that of a file made
        // now.
        QFile::remove(beside);
        QFile other(startedIn.filePath(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a log");
        other.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedIn.path()));
        { TfrmGetMoreInfos w; }
        // The window is already destroyed here. Later tests get their working folder back, and the
        // temporary one is no longer in use when it is deleted.
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("not a log"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(beside).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also holds. 0600 is read and write for
        // the owner and nothing for group and others.
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QFile::remove(beside);
    }

    void savedPrivateAndBecomesTheFile()
    {
        QTemporaryDir dir;
        TfrmGetMoreInfos w;
        const QString target = dir.filePath(u"out_Result.xlsx"_s);
        SaveDialogSetNextAnswer(target);
        w.bbtSaveClick();
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(QFileInfo(target).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(w.ExcelFilename(), target);
        // The window is never shown, so isVisible would be false in any case. isVisibleTo asks
        // whether the grid would appear if the window did.
        QVERIFY(w.AdvGridWorkbookView()->isVisibleTo(&w));
        // Hidden files are listed too, so that a temporary file left beside the target would be
        // noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out_Result.xlsx"_s});
    }

    void failedSaveLeavesOldFile()
    {
        // Root ignores the permission bits, so the save would succeed and there would be no
        // failure to check.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString target = dir.filePath(u"old.xlsx"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        // Without write permission on the folder no file can be created or renamed in it. The old
        // file itself stays writable, so the test also notices a save that overwrites it in place.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        TfrmGetMoreInfos w;
        SaveDialogSetNextAnswer(target);
        QVERIFY_THROWS_EXCEPTION(EFileError, w.bbtSaveClick());
        // Given back before the checks, because a failing check leaves the function at once and
        // the temporary folder could then not be deleted.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.xlsx"_s});
        // The grid must be back in view after a failed save too, so the user can go on working.
        QVERIFY(w.AdvGridWorkbookView()->isVisibleTo(&w));
    }

    // The first Open starts in the folder the workbench's wizard saves the collector workbook into
    // (the settings' working folder), a later one beside the file opened last.
    void openStartsWhereTheWizardSaves_data()
    {
        QTest::addColumn<QString>("docsPath"); // key DocsPath of the settings; empty: no key
        QTest::newRow("default folder") << QString();
        QTest::newRow("folder set") << u"/srv/shared/collector/"_s;
    }
    void openStartsWhereTheWizardSaves()
    {
        QFETCH(QString, docsPath);
        const QString ini = TTessaroITSM::GlobalIniFile();
        // The settings folder may not exist yet, and the file is written straight into it below.
        QDir().mkpath(QFileInfo(ini).absolutePath());
        QFile::remove(ini);
        if (!docsPath.isEmpty())
            IniFile(ini).writeString(u"Rendal"_s, u"DocsPath"_s, docsPath);
        const QString expected =
            docsPath.isEmpty() ? KnownFolders::documentsFolder() + u"Zendrak/zdkTessaroITSM/"_s : docsPath;
        QTemporaryDir dir;
        // Lies in a folder other than the expected one, so the two Opens must report different
        // start folders.
        const QString file = dir.filePath(u"GetMoreInfos_Org.xlsx"_s);
        TGridWorkbook book;
        book.addSheet(u"TessaroITSM"_s);
        XlsxWriteWorkbook(book, file);

        TfrmGetMoreInfos w;
        // Empties the record of start folders left by earlier tests.
        OpenDialogTakeFolders();
        OpenDialogSetNextAnswer(file);
        w.bbtOpenClick();
        // The second Open is cancelled; the folder it starts in is recorded all the same.
        OpenDialogSetNextAnswer(QString());
        w.bbtOpenClick();
        // Removed before the comparison, which would leave the function on failure and pass the
        // setting on to later tests.
        QFile::remove(ini);
        QCOMPARE(OpenDialogTakeFolders(), (QStringList{expected, dir.path()}));
    }

    void unreadableFileKeepsWorkbook()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(u"bad.xlsx"_s);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        TfrmGetMoreInfos w;
        // Marks the window's own workbook with one known cell, so that replacing or clearing it
        // would be seen.
        w.AdvGridWorkbook()->sheet(0)->setColCount(1);
        w.AdvGridWorkbook()->sheet(0)->setRowCount(1);
        w.AdvGridWorkbook()->sheet(0)->setText(0, 0, u"kept"_s);
        OpenDialogSetNextAnswer(bad);
        QVERIFY_THROWS_EXCEPTION(EFileError, w.bbtOpenClick());
        QCOMPARE(w.AdvGridWorkbook()->sheet(0)->displayText(0, 0), u"kept"_s);
        // A file that could not be read must not become the current one, or the next save would
        // propose its name.
        QVERIFY(w.ExcelFilename().isEmpty());
        // A cancelled Open keeps it as well.
        OpenDialogSetNextAnswer(QString());
        w.bbtOpenClick();
        QCOMPARE(w.AdvGridWorkbook()->sheetCount(), 3);
        QCOMPARE(w.AdvGridWorkbook()->sheet(0)->displayText(0, 0), u"kept"_s);
    }

    void uuid2id_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        QTest::newRow("plain") << u"DTB-12"_s << 12;
        QTest::newRow("blanks") << u"SAP-  12 "_s << 12;
        QTest::newRow("leading zeros") << u"SAP-0012"_s << 12;
        // No digits after the four characters of the prefix gives -1, as do letters and numbers
        // out of range.
        QTest::newRow("nothing") << u"DTB-"_s << -1;
        QTest::newRow("letters") << u"DTB-12a"_s << -1;
        // The first hyphen belongs to the prefix and the second is the sign, so negative results
        // other than -1 are possible.
        QTest::newRow("negative") << u"DTB--5"_s << -5;
        // "SAP-", 99 zeros and "7" make 104 characters. The "9" is the 105th and is cut off, so
        // the result is 7 and not 79.
        QTest::newRow("beyond 104") << u"SAP-"_s + QString(99, u'0') + u"7"_s + u"9"_s << 7;
        // 99999999999 does not fit into a 32-bit int, whose largest value is 2147483647.
        QTest::newRow("too large") << u"SAP-99999999999"_s << -1;
    }
    void uuid2id()
    {
        QFETCH(QString, key);
        QFETCH(int, id);
        QCOMPARE(UUID2ID(key), id);
    }
};

// Written by hand because the QtTest main macros run a single test class and this program has two.
int main(int argc, char **argv)
{
    // The second class creates windows, so a full QApplication must exist before them and outlive
    // them.
    QApplication app(argc, argv);
    // Results are combined with OR, so a success of the second class cannot hide a failure of the
    // first. The value tells failure from success and is not a count.
    int status = 0;
    {
        TestCollectorSheets t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestCollectorSave t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_collector_sheets.moc"
