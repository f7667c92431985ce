// The workbook import: fingerprints, the layouts file, the column maps and
// their traps, one transaction per file, bad files.
#include "StoreRows.h"
#include "WorkbookFixture.h"
#include "XlsxTestTools.h"
#include "core/dTessaroITSM.h"
#include "core/uSheetFingerprint.h"
#include "platform/Exceptions.h"
#include "store/dTessaroITSM_XlsLayouts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Most tests follow one path: Service() registers a layout and builds a sheet, Import() writes the
// workbook and imports it into a store on disk, and Rows() reads the tables back with SQL. The
// fingerprint and reader tests call the static helpers directly. Files are shared by name in one
// temporary folder, so init() removes the store, the layouts file and the listing before each
// test.
class TestXlsImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<TTessaroITSM> FDm;
    // Window titles reported during an import, in order. They show which importer handled a sheet.
    QStringList FTitles;
    // Files handed to the opener instead of being started on the desktop; the collector test
    // expects the fingerprint listing here.
    QStringList FOpened;

    QString Path(const QString &pName) const { return FDir.filePath(pName); }

    // A service sheet: its header from the map's store columns, registered in the layouts file.
    tyFixtureSheet Service(const QString &pName, const QString &pImporter, int pCols, const QList<QStringList> &pRows)
    {
        // The header comes from the importer's own column map, cut to pCols, so the tests need not
        // repeat the column captions. It is registered together with the sheet name because the
        // name is part of the fingerprint.
        const QStringList lHeader = LayoutHeader(pImporter, pCols);
        RegisterLayout(pName, lHeader, pImporter);
        // The header is row 1 of the sheet, so pRows[0] becomes row 2; the row numbers in error
        // messages count that way. The empty last member means no merged ranges.
        return {pName, QList<QStringList>{lHeader} + pRows, {}};
    }

    // Returns the names of sheets whose layout is not known, so an empty list means that each
    // sheet was recognised. Exceptions of the import pass through to the test. A fixture that
    // cannot be written ends the run with qFatal, because the QVERIFY macros return without a
    // value and do not fit a function with a result.
    QStringList Import(const QString &pName, const QList<tyFixtureSheet> &pSheets)
    {
        const QString f = Path(pName);
        if (!WriteFixture(f, pSheets))
            qFatal("fixture not written");
        return FDm->Xls_ImportWorkbook(f);
    }

    QVariant One(const QString &pSQL) { return Rows(*FDm, pSQL).value(0).value(0); }

    // A server row of 35 columns: uuid, organisation, environment, name and the given cells.
    static QStringList Server(const QString &pUuid, const QString &pName, const QMap<int, QString> &pCells = {})
    {
        // Indices are zero-based sheet columns, 0 to 34. Cells not set stay empty, so a test names
        // just the columns it is about.
        QStringList r(35, QString());
        r[0] = pUuid;
        r[1] = u"Org"_s;
        r[2] = u"Prod"_s;
        r[3] = pName;
        // Applied last, so a given cell also overrides one of the four fixed ones. A key must stay
        // below 35, the length of the list.
        for (auto it = pCells.cbegin(); it != pCells.cend(); ++it)
            r[it.key()] = it.value();
        return r;
    }

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        // Works because cleanup() has already destroyed the previous store object; on some
        // platforms an open database file cannot be deleted.
        QFile::remove(Path(u"store.sqlite"_s));
        QFile::remove(TTessaroITSM::Xls_LayoutsFile());
        // Xls_GetMD5 appends to this listing, and the tests read it by line index, so it must
        // start out absent.
        QFile::remove(TTessaroITSM::Md5FileName());
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(Path(u"store.sqlite"_s));
        FTitles.clear();
        FOpened.clear();
        // Both callbacks write into members of this object, which lives longer than the store
        // created here.
        FDm->SetLoadingTitle([this](const QString &t) { FTitles << t; });
        TTessaroITSM::SetFileOpener([this](const QString &f) { FOpened << f; });
    }
    // Destroying the object releases the store file before the next init() removes it.
    void cleanup() { FDm.reset(); }

    // ---- fingerprints ----------------------------------------------------

    void fingerprintRule_data()
    {
        QTest::addColumn<QStringList>("row0");
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks and controls trimmed")
            << QStringList{u" A\t"_s, u"\u0001B "_s} << QStringList{} << false << u"SAB"_s;
        // The trimming stops at the ordinary blank and the control characters below it.
        // QString::trimmed() would not do: it strips U+00A0 as well and leaves U+0001 in place.
        QTest::newRow("non-breaking space kept")
            << QStringList{u"\u00A0A"_s} << QStringList{} << false << u"S\u00A0A"_s;
        // The placeholder keeps the position of a gap visible: A, empty, B gives "SAúB" and not
        // "SAB", which would equal the header A, B.
        QTest::newRow("empty cell is u-acute")
            << QStringList{u"A"_s, u""_s, u"B"_s} << QStringList{} << false << u"SA\u00FAB"_s;
        // A trailing empty cell counts too, so a header of three cells with the last one empty
        // differs from one of two cells.
        QTest::newRow("empty last cell differs")
            << QStringList{u"A"_s, u"B"_s, u""_s} << QStringList{} << false << u"SAB\u00FA"_s;
        // The second row holds "x", but without a merged header it is taken as data and must not
        // influence the fingerprint.
        QTest::newRow("row 1 only when merged") << QStringList{u"A"_s} << QStringList{u"x"_s} << false << u"SA"_s;
        // Both rows are joined in full: S, then A and A, then A and y, giving "SAAAy".
        QTest::newRow("row 1 appended when merged")
            << QStringList{u"A"_s, u"A"_s} << QStringList{u"A"_s, u"y"_s} << true << u"SAAAy"_s;
    }
    void fingerprintRule()
    {
        QFETCH(QStringList, row0);
        QFETCH(QStringList, row1);
        QFETCH(bool, merged);
        QFETCH(QString, text);
        // The expected value is computed independently of the import: MD5 over the UTF-8 bytes,
        // written as lower-case hex. The accented placeholder therefore counts as two bytes.
        QCOMPARE(TTessaroITSM::Xls_Fingerprint(u"S"_s, row0, row1, merged),
                 QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
    }

    // The import streams a sheet; the collector loads it into a grid. Both must
    // fingerprint it alike, rows without an element and odd ranges included.
    void streamedAndGridFingerprintsAgree_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        // The common header row with UUID in A1 and Name in B1. Each case adds its own further
        // rows and merged ranges around it.
        const QByteArray lHead = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>UUID</t></is></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>Name</t></is></c></row>";
        // A1:A2 makes the header two rows high although the file has no row 2 and goes on with row
        // 3. The streaming reader must not take row 3 for the second header row.
        QTest::newRow("header merged over two rows, no element for the second")
            << QByteArray("<sheetData>" + lHead + "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row></sheetData>"
                          "<mergeCells><mergeCell ref=\"A1:A2\"/></mergeCells>");
        // The merged range reaches into row 2 while the data ends with row 1, so the second header
        // row exists through the range alone.
        QTest::newRow("range past the last row")
            << QByteArray("<sheetData>" + lHead + "</sheetData><mergeCells><mergeCell ref=\"A1:A2\"/></mergeCells>");
        // A1:B1 and B1:B2 both claim cell B1. The two ways of reading must settle the conflict
        // alike, or one sheet would get two fingerprints.
        QTest::newRow("overlapping ranges, the later kept")
            << QByteArray("<sheetData>" + lHead + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c>"
                          "</row></sheetData><mergeCells><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"B1:B2\"/>"
                          "</mergeCells>");
        // The range A2:B3 begins below the first row, so it touches row 2 without merging the
        // header row itself.
        QTest::newRow("range in the second row only")
            << QByteArray("<sheetData>" + lHead + "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row></sheetData>"
                          "<mergeCells><mergeCell ref=\"A2:B3\"/></mergeCells>");
    }
    void streamedAndGridFingerprintsAgree()
    {
        QFETCH(QByteArray, sheet);
        const QString f = Path(u"agree.xlsx"_s);
        // The workbook is zipped from raw XML because these cases need gaps and overlaps placed
        // exactly in the sheet part.
        QVERIFY(WriteZip(f, MiniWorkbook({{u"Sheet"_s, sheet}})));
        TGridWorkbook lBook;
        TXlsxReader(f).loadWorkbook(lBook);
        FDm->Xls_GetMD5(f);
        QCOMPARE(TTessaroITSM::Md5FileLines().value(1), u"Sheet\t"_s + SheetFingerprint(*lBook.sheet(0), u"Sheet"_s));
    }

    // Written files: merged header ranges repeat their text, a styled empty cell counts.
    void collectorFingerprintsRecomputeFromWrittenFiles()
    {
        // The first seven entries must keep their order, since the expected hashes below are
        // matched by index. A QRect holds column, row, width and height, so QRect(0, 0, 1, 2) is
        // A1:A2. In GetMoreInfos the ABAP and JAVA columns are left unmerged because they carry a
        // second caption in row 2. The "~" cell is the styled empty one.
        const QList<tyFixtureSheet> lSheets = {
            {u"GetMoreInfos"_s,
             {{u"UUID"_s, u"Description"_s, u"Hostname"_s, u"Inst#"_s, u"SIDADM"_s, u"ABAP"_s, u"JAVA"_s, u"Result"_s,
               u"Remarks"_s},
              {u""_s, u""_s, u""_s, u""_s, u""_s, u"SIDADM"_s, u"SIDADM"_s}},
             {QRect(0, 0, 1, 2), QRect(1, 0, 1, 2), QRect(2, 0, 1, 2), QRect(3, 0, 1, 2), QRect(4, 0, 1, 2),
              QRect(7, 0, 1, 2), QRect(8, 0, 1, 2)}},
            {u"GetInstanceProperties"_s, {{u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s}}, {}},
            {u"GetSystemInstanceList"_s,
             {{u"UUID"_s, u"id"_s, u"Hostname"_s, u"InstanceNr"_s, u"http Port"_s, u"https Port"_s, u"Start Priority"_s,
               u"Features"_s, u"Dispstatus"_s}},
             {}},
            {u"GetProcessList"_s,
             {{u"UUID"_s, u"id"_s, u"PID"_s, u"Name"_s, u"Description"_s, u"TextStatus"_s, u"Dispstatus"_s,
               u"StartTime"_s, u"ElapsedTime"_s}},
             {}},
            {u"GetVersionInfo"_s, {{u"UUID"_s, u"id"_s, u"Filename"_s, u"VersionInfo"_s, u"Time"_s}}, {}},
            {u"GetAccessPointList"_s,
             {{u"UUID"_s, u"id"_s, u"Address"_s, u"Port"_s, u"Protocol"_s, u"Processname"_s, u"Active"_s}},
             {}},
            {u"J2EEGetComponentList"_s,
             {{u"UUID"_s, u"id"_s, u"Type"_s, u"Name"_s, u"Startup Mode"_s, u"Status"_s, u"Color"_s,
               u"Expected Status"_s}},
             {}},
            // The same header with one styled empty column more: another layout.
            {u"GetVersionInfo2"_s, {{u"UUID"_s, u"id"_s, u"Filename"_s, u"VersionInfo"_s, u"Time"_s, u"~"_s}}, {}},
            // The collector's own sheets the import leaves unread: no warning for them.
            {u"ABAPGetSystemWPTable"_s,
             {{u"UUID"_s, u"id"_s, u"Instance"_s, u"No"_s, u"Type"_s, u"Pid"_s, u"Status"_s, u"Reason"_s, u"Start"_s,
               u"Err"_s, u"Sem"_s, u"Cpu"_s, u"Time"_s, u"Program"_s, u"Client"_s, u"User"_s, u"Action"_s,
               u"Table"_s}},
             {}},
            {u"J2E_Versions"_s, {{u"UUID"_s, u"id"_s, u"Version"_s}}, {}},
            {u"TessaroITSM"_s,
             {{u"Variable"_s, u"Value"_s}, {}, {u"Name"_s, u"x"_s}},
             {QRect(0, 0, 1, 2), QRect(1, 0, 1, 2)}},
            {u"ABAPGetSystemWPTable2"_s, {{u"UUID"_s, u"id"_s, u"Instance"_s}}, {}},
        };
        const QString f = Path(u"collector.xlsx"_s);
        QVERIFY(WriteFixture(f, lSheets));
        FDm->Xls_GetMD5(f);
        QStringList lLines = TTessaroITSM::Md5FileLines();
        QCOMPARE(lLines.value(0), u"collector.xlsx"_s);
        // Fixed values, not recomputed by the test: a change in the fingerprint rule shows up here
        // even if the import and the collector change together.
        const QStringList lExpected = {u"ad93b202e96ef5abe37db96163791db6"_s, u"1ed462b510a34c50136ab1c6757ac16c"_s,
                                       u"9776490dc57d93eec127a0897d72f98e"_s, u"02ca3bd127bfbf0091214483579ea65b"_s,
                                       u"68a8e3fb5e1e5d6f12d9ca6f05946f6a"_s, u"b1670c5091d7026a2c5f515d10bec111"_s,
                                       u"a4fdca4ab0045381a4707e9514f143b9"_s};
        for (int i = 0; i < lExpected.size(); ++i)
            QCOMPARE(lLines.value(i + 1), lSheets[i].Name + u'\t' + lExpected[i]);
        // One run opens the listing once.
        QCOMPARE(FOpened, QStringList{TTessaroITSM::Md5FileName()});
        // The debug listing appends: run twice, everything is there twice.
        FDm->Xls_GetMD5(f);
        lLines = TTessaroITSM::Md5FileLines();
        // Twelve sheets and the file name make 13 lines a run, so 26 after two. The second half
        // must repeat the first exactly.
        QCOMPARE(lLines.size(), 2 * (lSheets.size() + 1));
        QCOMPARE(lLines.mid(lSheets.size() + 1), lLines.mid(0, lSheets.size() + 1));
        // The import stores nothing for them and names the sheets it does not know.
        QCOMPARE(FDm->Xls_ImportWorkbook(f), (QStringList{u"GetVersionInfo2"_s, u"ABAPGetSystemWPTable2"_s}));
    }

    // Guards the built-in table as a whole. Each importer name must resolve, and a fingerprint may
    // occur once, because two entries for the same layout would leave the choice of importer open.
    void theBuiltInTableHoldsDistinctFingerprintsOfKnownImporters()
    {
        QSet<QString> lSeen;
        for (const tyXlsFingerprint &f : XlsFingerprints()) {
            // The importer's name is the failure message, so a mistyped entry can be found at
            // once.
            QVERIFY2(XlsImporterByName(QLatin1String(f.Importer)), f.Importer);
            QVERIFY(!lSeen.contains(QLatin1String(f.Md5)));
            lSeen.insert(QLatin1String(f.Md5));
        }
        // The number of entries is pinned: whoever adds or removes a built-in fingerprint has to
        // adjust it here.
        QCOMPARE(lSeen.size(), 71);
    }

    // The one usable line stands last, after each kind of bad line. It is reached only if bad
    // lines are skipped one by one instead of ending the reading.
    void layoutsFileSkipsBadLines()
    {
        const QStringList lHeader = {u"name"_s, u"remarks"_s};
        // Computed for the sheet name "T" used in the import below; the same header on a sheet of
        // another name would not match.
        const QString lGood = TTessaroITSM::Xls_Fingerprint(u"T"_s, lHeader, {}, false);
        QFile f(TTessaroITSM::Xls_LayoutsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("# teams\n"
                 "ABCDEF0123456789ABCDEF0123456789\tXLS_Import_44_Teams_2025_9\n" // upper case
                 "0123456789abcdef0123456789abcdef\tXLS_Import_99_Nothing\n"      // unknown importer
                 "b6e4ecc8d2db09ca89350be3a4d09240\tXLS_Import_44_Teams_2025_9\n" // built-in, taken
                 "only-one-field\n\n" +
                 lGood.toLatin1() + "\tXLS_Import_44_Teams_2025_9\n"));
        f.close();
        // The empty result shows that sheet T was recognised through the last line of the file.
        QCOMPARE(Import(u"teams.xlsx"_s, {{u"T"_s, {lHeader, {u"Team A"_s, u"r"_s}}, {}}}), QStringList());
        // The sheet has no id column; the team gets id 1 as the first data row.
        QCOMPARE(Rows(*FDm, u"SELECT id, name FROM Teams"_s), (QList<QVariantList>{{1, u"Team A"_s}}));
    }

    // ---- conversions -------------------------------------------------------

    void integerReader_data()
    {
        // Where raises is true, the value column is only a filler and is not compared.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("raises");
        QTest::newRow("plain") << u" 42 "_s << qint64(42) << false;
        QTest::newRow("empty") << u""_s << qint64(0) << false;
        // A lone dash is read as an empty cell and gives 0, while a dash before digits is a sign.
        QTest::newRow("dash") << u"-"_s << qint64(0) << false;
        QTest::newRow("negative") << u"-7"_s << qint64(-7) << false;
        // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Ordinary rounding up
        // would give 3 for the first.
        QTest::newRow("half to even down") << u"2.5"_s << qint64(2) << false;
        QTest::newRow("half to even up") << u"3.5"_s << qint64(4) << false;
        QTest::newRow("rounded") << u"2.6"_s << qint64(3) << false;
        // The comma groups thousands; it is not a decimal separator.
        QTest::newRow("thousands") << u"1,234"_s << qint64(1234) << false;
        QTest::newRow("word") << u"twelve"_s << qint64(0) << true;
        // The plain integer reader refuses a pair such as 3/24, although port cells in the node
        // sheets accept it, as the server test shows.
        QTest::newRow("slash") << u"3/24"_s << qint64(0) << true;
    }
    void integerReader()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, raises);
        if (raises) {
            // The check for EConvertError ends the case, since there is no value to compare.
            QVERIFY_THROWS_EXCEPTION(EConvertError, XlsReadInteger(text));
            return;
        }
        QCOMPARE(XlsReadInteger(text), value);
    }

    void decimalReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("raises");
        QTest::newRow("plain") << u"16.5"_s << 16.5 << false;
        // A unit after the number is dropped, so "32 GB" gives 32. A text without digits gives 0
        // rather than an error.
        QTest::newRow("leading number") << u"32 GB"_s << 32.0 << false;
        QTest::newRow("no digits") << u"GB"_s << 0.0 << false;
        QTest::newRow("empty") << u""_s << 0.0 << false;
        QTest::newRow("dash") << u"-"_s << 0.0 << false;
        // Digits with two points are refused instead of being cut to 1.2, in contrast to a
        // trailing unit.
        QTest::newRow("malformed") << u"1.2.3"_s << 0.0 << true;
    }
    void decimalReader()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, raises);
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, XlsReadDecimal(text));
            return;
        }
        // QCOMPARE compares doubles with a small relative tolerance; an expected 0 has to be met
        // exactly.
        QCOMPARE(XlsReadDecimal(text), value);
    }

    // ---- node sheets -------------------------------------------------------

    void serverMapWholeRowOfMarkers()
    {
        // Each cell holds its own column number as text, so a value stored in the wrong column is
        // recognised by its number. The lines below replace the cells that need a special form.
        QStringList lRow = MarkerRow(35);
        // The numeric id comes from the end of the uuid: SRV-17 gives 17.
        lRow[0] = u"SRV-17"_s;
        // The name is stored with its blanks as written, while cleanName becomes the first word in
        // upper case, SRV01.
        lRow[3] = u" srv01 backup "_s;
        lRow[8] = u""_s; // no tags
        // Four port cells in four forms. "3/24" is used and total, "12" a total alone, "5/" a used
        // count alone, and the empty cell gives neither.
        lRow[31] = u"3/24"_s;
        lRow[32] = u"12"_s;
        lRow[33] = u"5/"_s;
        lRow[34] = u""_s;
        Import(u"servers.xlsx"_s, {Service(u"Servers"_s, u"XLS_Import_00_Server_Servers_2025_9"_s, 35, {lRow})});
        const auto r = Rows(*FDm, u"SELECT uuid, id, organization_name, environment_name, name, cleanName, "
                                  "description, type_reference, subType, status_reference, externalReference, os, "
                                  "SystemEdition, SystemVersion, SystemType, ProcessorType, ProcessorSpeed, "
                                  "ProcessorCores, Memory, Storage, notes, supplier_name, brand, model, serialNumber, "
                                  "Warranty, AcquisitionDate, RenewalDate, RenewalNotification, technicalNotes, "
                                  "location_description, dataCenter_name, rack_description, Network_RJ45_Used, "
                                  "Network_RJ45_Total, Network_FiberPorts_Used, Network_FiberPorts_Total, "
                                  "Electricity_InputPorts_Used, Electricity_InputPorts_Total, "
                                  "Electricity_OutputPorts_Used, Electricity_OutputPorts_Total FROM Equipment"_s);
        QCOMPARE(r.size(), 1);
        const QVariantList v = r[0];
        // Organisation and environment are cells 1 and 2 of the marker row, hence the texts "1"
        // and "2".
        QCOMPARE(v.mid(0, 6), (QVariantList{u"SRV-17"_s, 17, u"1"_s, u"2"_s, u" srv01 backup "_s, u"SRV01"_s}));
        // Columns 4-7 and 9-14 in order; 15-18 numbers; 19-29 texts; the data centre twice.
        for (int c = 4; c <= 7; ++c)
            QCOMPARE(v[c + 2].toString(), QString::number(c));
        // Column 8 holds the tags, which are not in this query. From column 9 on, the offset
        // between sheet column and result index therefore drops from 2 to 1.
        for (int c = 9; c <= 14; ++c)
            QCOMPARE(v[c + 1].toString(), QString::number(c));
        // Result indices 16 to 19: the speed and the cores are read as integers, memory and
        // storage as decimals.
        QCOMPARE(v.mid(16, 4), (QVariantList{15, 16, 17.0, 18.0}));
        // Column 19 lands at index 20 and column 29 at index 30, which ends the plain texts with
        // the location.
        for (int c = 19; c <= 29; ++c)
            QCOMPARE(v[c + 1].toString(), QString::number(c));
        QCOMPARE(v.mid(31, 2), (QVariantList{u"30"_s, u"30"_s}));
        // Ports 3/24, 12, 5/ and empty; the cleaning turns -1 into NULL.
        QCOMPARE(v.mid(33), (QVariantList{3, 24, QVariant(), 12, 5, QVariant(), QVariant(), QVariant()}));
        // The title is built from the service's own export name and not from the file, which is
        // called servers.xlsx here.
        QCOMPARE(FTitles, QStringList{u"infrastructure_nodes_server - Servers"_s});
    }

    void networkNodesReadTheSystemBeforeTheStatus()
    {
        // Marker values again. Column 7 must arrive in os and column 8 in status_reference, while
        // in the server map column 7 is the status. Copying the server map's order would swap the
        // two.
        QStringList lRow = MarkerRow(27);
        lRow[0] = u"NET-5"_s;
        lRow[9] = u""_s;
        lRow[23] = lRow[24] = lRow[25] = lRow[26] = u""_s;
        Import(u"network.xlsx"_s, {Service(u"Network"_s, u"XLS_Import_11_Equipment_Nodes_2025_9"_s, 27, {lRow})});
        QCOMPARE(Rows(*FDm, u"SELECT id, subType, os, status_reference, externalReference, dataCenter_name, "
                            "rack_description FROM Equipment"_s),
                 (QList<QVariantList>{{5, u"6"_s, u"7"_s, u"8"_s, u"10"_s, u"22"_s, u"22"_s}}));
    }

    void tagsSplitAtCommaBlankOnlyAndAnEmptyCellKeepsThem_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("two") << u"Prod, SAP"_s << QStringList{u"Prod"_s, u"SAP"_s};
        QTest::newRow("no blank") << u"Prod,SAP"_s << QStringList{u"Prod,SAP"_s};
        QTest::newRow("empty keeps") << u""_s << QStringList{u"Old"_s};
    }
    void tagsSplitAtCommaBlankOnlyAndAnEmptyCellKeepsThem()
    {
        QFETCH(QString, cell);
        QFETCH(QStringList, tags);
        // The node has the tag Old before the import, which tells apart replacing the tags and
        // leaving them alone.
        FDm->Db_SaveTags(u"SRV-1"_s, {{0, u"Old"_s}}, true);
        Import(u"tags.xlsx"_s, {Service(u"Servers"_s, u"XLS_Import_00_Server_Servers_2025_9"_s, 35,
                                        {Server(u"SRV-1"_s, u"a"_s, {{8, cell}})})});
        QStringList lStored;
        // Sorted by name, so the comparison does not depend on the order in which the tags were
        // stored.
        for (const QVariantList &r : Rows(*FDm, u"SELECT name FROM Tags WHERE uuid = 'SRV-1' ORDER BY name"_s))
            lStored << r[0].toString();
        // "Prod, SAP" replaces Old with two tags. "Prod,SAP" replaces it with a single tag that
        // contains the comma, and an empty cell leaves Old in place.
        QCOMPARE(lStored, tags);
    }

    // ---- detail sheets -----------------------------------------------------

    void detailRowsFindTheirNodeOrAreSkipped()
    {
        // Detail rows carry no uuid; organisation, environment and name lead to the node. Here
        // they must resolve to SRV-1.
        const QStringList lDisk1 = {u"Org"_s, u"Prod"_s, u"db01"_s, u"/"_s, u"sda1"_s};
        // Has the right organisation and environment but a name no server bears, so the row must
        // be dropped without failing the import.
        const QStringList lLost = {u"Org"_s, u"Prod"_s, u"nowhere"_s, u"/"_s, u"sdb1"_s};
        QStringList lConfig(26, QString());
        lConfig[0] = u"Org"_s;
        lConfig[1] = u"Prod"_s;
        lConfig[2] = u"db01"_s;
        // Three spellings for the three switches: "Oui" is stored as 1, while "No" and also "yes"
        // give 0.
        lConfig[3] = u"Oui"_s;
        lConfig[4] = u"No"_s;
        lConfig[5] = u"yes"_s;
        lConfig[24] = u""_s; // check count empty: 0
        lConfig[25] = u"#4"_s;
        // The Servers sheet stands first in the workbook, so the node the two detail sheets refer
        // to comes from the same file.
        Import(u"server_details.xlsx"_s,
               {Service(u"Servers"_s, u"XLS_Import_00_Server_Servers_2025_9"_s, 35,
                        {Server(u"SRV-1"_s, u"db01"_s, {{17, u"#16"_s}})}),
                Service(u"Logical disks"_s, u"XLS_Import_08_Server_LogicalDisks_2025_9"_s, 11, {lDisk1, lLost}),
                Service(u"Configuration"_s, u"XLS_Import_10_Server_Configuration_2025_9"_s, 26, {lConfig})});
        QCOMPARE(Rows(*FDm, u"SELECT uuid, MountPoint, Device FROM Equipment_LogicalDisks"_s),
                 (QList<QVariantList>{{u"SRV-1"_s, u"/"_s, u"sda1"_s}}));
        QCOMPARE(Rows(*FDm, u"SELECT inventoryEnabled, metricsEnabled, monitoringEnabled FROM "
                            "Equipment_Configuration WHERE uuid = 'SRV-1'"_s),
                 (QList<QVariantList>{{1, 0, 0}}));
        // The check counts and the memory are stored on the equipment row, although the counts
        // come from the configuration sheet: empty gives 0, the other cell 4.
        QCOMPARE(Rows(*FDm, u"SELECT NbChecks, NbActiveChecks, Memory FROM Equipment"_s),
                 (QList<QVariantList>{{0, 4, 16.0}}));
    }

    // ---- databases, SAP, applications ----------------------------------------

    void instancesAreUpdatedInPlaceAndCompletedOnlyWhenUnset()
    {
        // The download stored this instance with its organisation.
        FDm->DB_ExecuteSQL(u"INSERT INTO DB_Instances (uuid, id, organization_name, environment_name, description, "
                           "equipment_description) VALUES ('DTB-1', 1, 'Org', 'Prod', 'HDB', 'srv1')"_s);
        // Two instances of 20 columns each: lOld meets the row stored above, lNew has no
        // counterpart in the table.
        QStringList lOld(20, QString()), lNew(20, QString());
        lOld[0] = u"DTB-1"_s;
        lOld[1] = u"HDB"_s;
        lOld[2] = u"HANA"_s;
        lOld[5] = u"srv1"_s;
        lOld[11] = u"30015"_s;
        // Copied after the common cells are set, so the driver HANA and the server srv1 hold for
        // both. Only uuid, description and port differ.
        lNew = lOld;
        lNew[0] = u"DTB-2"_s;
        lNew[1] = u"ORA"_s;
        // A text that is not a number in the port column must end up as NULL and not stop the
        // import.
        lNew[11] = u"port"_s;
        // Names another organisation and environment for HDB. DTB-1 already has both, so they must
        // stay Org and Prod.
        const QStringList lDb1 = {u"Other"_s, u"Test"_s, u"HDB"_s, u"SYSTEMDB"_s, u""_s, u"srv1"_s};
        // ORA is a new instance without these two fields, so Org2 and Dev are taken over from its
        // database row.
        const QStringList lDb2 = {u"Org2"_s, u"Dev"_s, u"ORA"_s, u"PDB"_s, u""_s, u"srv1"_s};
        const auto lImport = [&] {
            Import(u"infrastructure_databases.xlsx"_s,
                   {Service(u"Instances"_s, u"XLS_Import_20_Databases_Instances_2025_9"_s, 20, {lOld, lNew}),
                    Service(u"Databases"_s, u"XLS_Import_21_Databases_Databases_2025_9"_s, 6, {lDb1, lDb2})});
        };
        lImport();
        lImport(); // twice: no duplicate, no key violation
        // The stored instance keeps Org and Prod but gains driver and port from the sheet, so it
        // is updated and not just left alone.
        QCOMPARE(Rows(*FDm, u"SELECT uuid, organization_name, environment_name, dbDriver, port FROM DB_Instances "
                            "ORDER BY uuid"_s),
                 (QList<QVariantList>{{u"DTB-1"_s, u"Org"_s, u"Prod"_s, u"HANA"_s, 30015},
                                      {u"DTB-2"_s, u"Org2"_s, u"Dev"_s, u"HANA"_s, QVariant()}}));
        // dbServer_id is the number from the instance's uuid: PDB belongs to ORA, which is DTB-2,
        // and SYSTEMDB to HDB, which is DTB-1.
        QCOMPARE(Rows(*FDm, u"SELECT dbServer_id, dbServer_description, id, name FROM DB_Databases ORDER BY name"_s),
                 // id -1, which the cleaning after the file turns into NULL.
                 (QList<QVariantList>{{2, u"ORA"_s, QVariant(), u"PDB"_s}, {1, u"HDB"_s, QVariant(), u"SYSTEMDB"_s}}));
    }

    void sapInstancesKeepTheirNumberAndComponentsFindTheirSystem()
    {
        // Of the 50 columns a few are filled, including the last one, index 49, which shows that
        // the map reaches the end of the row.
        QStringList lSystem(50, QString());
        lSystem[0] = u"SAP-9"_s;
        lSystem[1] = u"Org"_s;
        lSystem[2] = u"Prod"_s;
        lSystem[3] = u"PRD"_s;
        lSystem[4] = u"ERP"_s;
        lSystem[18] = u"3600"_s;
        lSystem[49] = u"49"_s;
        // The instance refers to its system by uuid, so SAP-9 gives system_id 9. The system number
        // is the text "00" and must not shrink to 0.
        const QStringList lInstance = {u"SAP-9"_s,  u""_s, u""_s,   u""_s,  u"ERP"_s,
                                       u"sapprd"_s, u""_s, u"00"_s, u"x"_s, u"#50014"_s};
        // A component has no uuid; it names organisation, environment, description ERP and system
        // id PRD, and all four match the system above.
        const QStringList lComponent = {u"Org"_s,   u"Prod"_s, u"ERP"_s, u"PRD"_s, u"SAP_BASIS"_s,
                                        u"basis"_s, u"SP10"_s, u"750"_s, u"0010"_s};
        // Refers to a system BW that is not in the file. It stands before the good row on purpose,
        // so that skipping it could shift the numbering.
        const QStringList lOrphan = {u"Org"_s, u"Prod"_s, u"BW"_s, u"BWP"_s, u"SAP_BW"_s};
        Import(u"infrastructure_sap_systems.xlsx"_s,
               {Service(u"SAP solutions"_s, u"XLS_Import_30_SAP_Solutions_2025_9"_s, 50, {lSystem}),
                Service(u"SAP Instances"_s, u"XLS_Import_31_SAP_Instances_2025_9"_s, 10, {lInstance}),
                Service(u"Components"_s, u"XLS_Import_32_SAP_Components_2025_9"_s, 9, {lOrphan, lComponent})});
        QCOMPARE(Rows(*FDm, u"SELECT id, systemId, logonGroupPort, supportedSapVersions FROM SAP_Systems"_s),
                 (QList<QVariantList>{{9, u"PRD"_s, 3600, u"49"_s}}));
        QCOMPARE(Rows(*FDm, u"SELECT system_id, systemNumber, javaPort, javaCheckPort FROM SAP_Instances"_s),
                 (QList<QVariantList>{{9, u"00"_s, QVariant(), 50014}}));
        // The orphan (row 1) is skipped; the component keeps its row number.
        QCOMPARE(Rows(*FDm, u"SELECT sap_id, id, name, level FROM SAP_Components"_s),
                 (QList<QVariantList>{{9, 2, u"SAP_BASIS"_s, u"0010"_s}}));
    }

    // ---- relationships -------------------------------------------------------

    void relationshipsAreTranslatedCompletedAndReplaceTheTable()
    {
        // A leftover link that must be gone after the import, since the sheet replaces the table.
        FDm->DB_ExecuteSQL(u"INSERT INTO Relationships (UpstreamNode_Uuid, Relationship, DownstreamNode_Uuid) "
                           "VALUES ('X-1', 'Old', 'X-2')"_s);
        // Supplies what the sheet lacks: the uuid, type id 1 and subtype Linux are copied into the
        // relationship once the name is found.
        FDm->DB_ExecuteSQL(u"INSERT INTO Equipment (uuid, organization_name, environment_name, name, description, "
                           "type_id, subType) VALUES ('SRV-1', 'Org', 'Prod', 'srv1', 'd', 1, 'Linux')"_s);
        // Stored under the environment Other, while the sheet says Prod. The instance must still
        // be found, with its organization_id 7.
        FDm->DB_ExecuteSQL(u"INSERT INTO DB_Instances (uuid, organization_id, organization_name, environment_name, "
                           "description, dbDriver) VALUES ('DTB-3', 7, 'Org', 'Other', 'HDB', 'HANA')"_s);
        // Cells 0 to 5 describe the upstream node, cell 6 the relationship, and cells 10 to 14 the
        // downstream node.
        QStringList lRow(16, QString());
        lRow[0] = u"Org"_s;
        lRow[1] = u"Prod"_s;
        lRow[2] = u"srv1"_s;
        lRow[3] = u"d"_s;
        // French type names are translated before they are stored: Serveur becomes Server and Base
        // de données becomes Database.
        lRow[4] = u"Serveur"_s;
        // The subtype from the sheet is not kept; the result shows Linux, taken from the equipment
        // row.
        lRow[5] = u"ignored"_s;
        lRow[6] = u"Exécute"_s;
        lRow[10] = u"Org"_s;
        lRow[11] = u"Prod"_s; // the database's environment does not count
        lRow[13] = u"HDB"_s;
        lRow[14] = u"Base de données"_s;
        // Copied from the finished row, so it differs just in the two node names and in the
        // spelling of the relationship.
        QStringList lLost = lRow;
        lLost[2] = u"nowhere"_s;
        lLost[6] = u"exécute"_s; // case counts: kept as written
        lLost[13] = u"nothing"_s;
        Import(u"infrastructure_wiring_connections.xlsx"_s,
               {Service(u"Relationships"_s, u"XLS_Import_36_Relationships_2025_11"_s, 16, {lRow, lLost})});
        // "Runs" sorts before "exécute" because SQLite compares bytes and upper case comes first.
        // The second row is kept although neither node was found: its uuids stay NULL, but the
        // type names are translated. The downstream type id is 4 in both rows, so it does not
        // depend on finding the node.
        QCOMPARE(Rows(*FDm, u"SELECT UpstreamNode_Node_Type_Reference, UpstreamNode_Node_Type_Id, "
                            "UpstreamNode_Node_SubType, UpstreamNode_Uuid, Relationship, "
                            "DownstreamNode_Node_Type_Reference, DownstreamNode_Organization_Id, "
                            "DownstreamNode_Environment_Id, DownstreamNode_Node_Type_Id, DownstreamNode_Node_SubType, "
                            "DownstreamNode_Uuid FROM Relationships ORDER BY Relationship"_s),
                 (QList<QVariantList>{{u"Server"_s, 1, u"Linux"_s, u"SRV-1"_s, u"Runs"_s, u"Database"_s, 7, QVariant(),
                                       4, u"HANA"_s, u"DTB-3"_s},
                                      {u"Server"_s, QVariant(), QVariant(), QVariant(), u"exécute"_s, u"Database"_s,
                                       QVariant(), QVariant(), 4, QVariant(), QVariant()}}));
    }

    // ---- administration -------------------------------------------------------

    void administrationSheetsEmptyTheirTablesAndCompleteIdsByName()
    {
        // An operator with a high id; it must vanish, and the numbering of the imported ones must
        // start at 1 again.
        FDm->DB_ExecuteSQL(
            u"INSERT INTO Operators (id, description, firstName, lastName) VALUES (99, 'x', 'Old', 'Op')"_s);
        QStringList lOperator(33, QString());
        lOperator[1] = u"User"_s;
        lOperator[2] = u"-"_s;
        lOperator[3] = u"Ann"_s;
        lOperator[4] = u"Lee"_s;
        lOperator[18] = u"HH:mm"_s;
        // The second operator shares the last name Lee, so a link can be resolved correctly only
        // with the first name as well.
        QStringList lOther = lOperator;
        lOther[3] = u"Bob"_s;
        lOther[18] = u""_s;
        Import(u"administration_operators.xlsx"_s,
               {Service(u"Operators"_s, u"XLS_Import_42_Operators_2025_9"_s, 33, {lOperator, lOther}),
                Service(u"Teams of operators"_s, u"XLS_Import_43_OperatorsTeams_2025_9"_s, 3,
                        {{u"Ann"_s, u"Lee"_s, u"Ops"_s}})});
        QCOMPARE(Rows(*FDm, u"SELECT id, firstName, hourFormat FROM Operators ORDER BY id"_s),
                 (QList<QVariantList>{{1, u"Ann"_s, 12}, {2, u"Bob"_s, 24}}));
        // A second file, imported into the same store: its link sheet refers to Bob, who is known
        // from the first import alone.
        Import(
            u"administration_teams.xlsx"_s,
            {Service(u"Teams"_s, u"XLS_Import_44_Teams_2025_9"_s, 6, {{u"Ops"_s}, {u"Dev"_s}}),
             Service(u"Organizations"_s, u"XLS_Import_45_TeamsOrganizations_2025_9"_s, 2, {{u"New Org"_s, u"Dev"_s}}),
             Service(u"Operators of teams"_s, u"XLS_Import_46_TeamsOperators_2025_9"_s, 3,
                     {{u"Dev"_s, u"Bob"_s, u"Lee"_s}})});
        // The teams export's links replaced the operators export's ones, ids filled by name.
        QCOMPARE(Rows(*FDm, u"SELECT Team_name, Team_id, Operator_firstName, Operator_id FROM Operators_Teams"_s),
                 (QList<QVariantList>{{u"Dev"_s, 2, u"Bob"_s, 2}}));
        // New Org was inserted by nothing but the link sheet, so the row found by the join must
        // have been created by the import. The second column is 1 if the link holds the id of that
        // row.
        QCOMPARE(Rows(*FDm, u"SELECT o.name, ot.organization_id = o.id FROM Organizations_Teams ot "
                            "JOIN Organizations o ON o.name = ot.organization_name"_s),
                 (QList<QVariantList>{{u"New Org"_s, 1}}));
        // The sheet is called "Operators of teams" in the file, yet the title shows the importer's
        // own sheet name.
        QVERIFY(FTitles.contains(u"administration_teams - Operators"_s));
    }

    // ---- checks -----------------------------------------------------------------

    void checksReplaceTheWorkbookTableOnly()
    {
        // Checks_API is a separate table; its row must survive while the row in Checks is
        // replaced.
        FDm->DB_ExecuteSQL(u"INSERT INTO Checks_API (checkId, Subject) VALUES (500, 'api')"_s);
        FDm->DB_ExecuteSQL(u"INSERT INTO Checks (checkId, Subject) VALUES (600, 'old')"_s);
        // Builds a row of 31 cells from id, parent and schedule. The status is given in French, so
        // each row also tests the translation of Actif to ACTIVE.
        const auto lCheck = [](const QString &pId, const QString &pParent, const QString &pSchedule) {
            QStringList r(31, QString());
            r[0] = pId;
            r[1] = pParent;
            r[3] = u"Actif"_s;
            r[11] = u"s"_s + pId;
            r[13] = pSchedule;
            return r;
        };
        // The ids 30, 10, 20 are deliberately unsorted. The middle row has 30 as its parent, and
        // the last one uses 0, which has to count as no parent just like an empty cell.
        Import(u"checks.xlsx"_s,
               {Service(u"Monitoring checks"_s, u"XLS_Import_50_Checks_2025_9"_s, 31,
                        {lCheck(u"30"_s, u""_s, u"Every 5 min"_s),
                         lCheck(u"#10"_s, u"30"_s, u"Follow parent schedule"_s), lCheck(u"20"_s, u"0"_s, u""_s)})});
        // RowID follows the order of the sheet and not the check ids. The text "Follow parent
        // schedule" is stored as NULL, while a real schedule is kept as written.
        QCOMPARE(Rows(*FDm, u"SELECT RowID, checkId, parentId, status, schedule_description FROM Checks "
                            "ORDER BY RowID"_s),
                 (QList<QVariantList>{{1, 30, QVariant(), u"ACTIVE"_s, u"Every 5 min"_s},
                                      {2, 10, 30, u"ACTIVE"_s, QVariant()},
                                      {3, 20, QVariant(), u"ACTIVE"_s, QVariant()}}));
        QCOMPARE(Rows(*FDm, u"SELECT checkId FROM Checks_API"_s), (QList<QVariantList>{{500}}));
    }

    // ---- one transaction per file ---------------------------------------------

    void aFailingRowLeavesTheStoreAsItWasAndNamesThePlace()
    {
        // Rows for both tables that the import would empty; they must be back after the failure.
        FDm->DB_ExecuteSQL(u"INSERT INTO Teams (id, name) VALUES (1, 'Kept')"_s);
        FDm->DB_ExecuteSQL(u"INSERT INTO Checks (checkId, Subject) VALUES (600, 'old')"_s);
        QStringList lGood(31, QString()), lBad(31, QString());
        lGood[0] = u"1"_s;
        lBad[0] = u"2"_s;
        // Index 4 is column E. A word there cannot be read as an integer and raises EConvertError.
        lBad[4] = u"many"_s; // display count
        try {
            // The Teams sheet is good and comes first, so its rows are already replaced when the
            // check fails. Only undoing the whole file brings "Kept" back.
            Import(u"broken checks.xlsx"_s,
                   {Service(u"Teams"_s, u"XLS_Import_44_Teams_2025_9"_s, 6, {{u"New"_s}}),
                    Service(u"Checks"_s, u"XLS_Import_50_Checks_2025_9"_s, 31, {lGood, lBad})});
            QFAIL("no error");
        } catch (const EConvertError &e) {
            // The header is row 1 and lGood row 2, so the bad row is reported as row 3. The
            // message uses the real file and sheet names, so the user can find the cell.
            QCOMPARE(e.message(), u"Cell does not contain integer value (file \"broken checks.xlsx\", sheet "
                                  "\"Checks\", row 3, column E)"_s);
        }
        QCOMPARE(Rows(*FDm, u"SELECT name FROM Teams"_s), (QList<QVariantList>{{u"Kept"_s}}));
        QCOMPARE(Rows(*FDm, u"SELECT checkId FROM Checks"_s), (QList<QVariantList>{{600}}));
        // A transaction left open would make later writes part of the failed import.
        QVERIFY(!FDm->Db_Store().InTransaction());
    }

    // The progress window: the bar runs over each sheet's rows up to its last, and the
    // window is taken down also when a row fails.
    void progressRunsOverEachSheetAndTheWindowCloses_data()
    {
        QTest::addColumn<bool>("bad");
        QTest::addColumn<QStringList>("events");
        // Three checks give the range 0-3. The Notes sheet has two rows, a header and one below
        // it, so 0-1; a sheet with an unknown layout moves the bar as well.
        QTest::newRow("imported") << false << QStringList{u"show 1"_s,  u"bar 0-3"_s, u"full"_s,
                                                          u"bar 0-1"_s, u"full"_s,    u"hide"_s};
        // The third row fails before the bar reaches 3, so "full" is missing, yet the window is
        // still hidden.
        QTest::newRow("failing last row") << true << QStringList{u"show 1"_s, u"bar 0-3"_s, u"hide"_s};
    }
    void progressRunsOverEachSheetAndTheWindowCloses()
    {
        QFETCH(bool, bad);
        QFETCH(QStringList, events);
        // Stands in for the real bar and writes into the same list as the window callbacks, so the
        // order between window and bar can be compared.
        struct TBar : IProgressBar
        {
            QStringList &Events;
            int Max = 0;
            explicit TBar(QStringList &pEvents) : Events(pEvents) {}
            void setRange(int pMin, int pMax) override
            {
                Max = pMax;
                Events << u"bar %1-%2"_s.arg(pMin).arg(pMax);
            }
            void setPosition(int pPos) override
            {
                // Positions below the maximum are ignored, since how often the bar moves is no
                // part of the test. A repeated call at the maximum is recorded once. Reading
                // last() needs a filled list, which the preceding "show" and "bar" events provide.
                if (pPos == Max && Events.last() != u"full"_s)
                    Events << u"full"_s;
            }
            int minimum() const override { return 0; }
            void setVisible(bool) override {}
        };
        QStringList lEvents;
        TBar lBar(lEvents);
        bool lShown = false;
        // Three callbacks: show the window, hide it, and hand out the bar. The bar is given only
        // while the window is shown and is null otherwise, as with a window that does not exist
        // yet.
        FDm->SetLoadingWindow(
            [&](int a) {
                lShown = true;
                lEvents << u"show %1"_s.arg(a);
            },
            [&] {
                lShown = false;
                lEvents << u"hide"_s;
            },
            [&]() -> IProgressBar * { return lShown ? &lBar : nullptr; });
        QList<QStringList> lRows(3, QStringList(31, QString()));
        for (int r = 0; r < 3; ++r)
            lRows[r][0] = QString::number(r + 1);
        // The bad cell sits in the last row, so the first two rows have already been handled when
        // the import fails.
        if (bad)
            lRows[2][4] = u"many"_s;
        try {
            Import(u"progress.xlsx"_s, {Service(u"Checks"_s, u"XLS_Import_50_Checks_2025_9"_s, 31, lRows),
                                        {u"Notes"_s, {{u"a"_s}, {u"b"_s}}, {}}});
            // Reaching this point is right only without the bad cell; the catch block checks the
            // opposite, so neither case can pass unnoticed.
            QVERIFY(!bad);
        } catch (const EConvertError &) {
            QVERIFY(bad);
        }
        QCOMPARE(lEvents, events);
    }

    // ---- collector results ------------------------------------------------------

    void collectorResultsReplaceTheRowsOfTheObjectsTheyCover()
    {
        // SAP-1 is covered by the workbook, so its stale row must go. SAP-2 is not mentioned there
        // and must stay.
        FDm->DB_ExecuteSQL(u"INSERT INTO GetSystemInstanceList (uuid, id, Hostname, InstanceNr) "
                           "VALUES ('SAP-2', 2, 'other', 1), ('SAP-1', 1, 'stale', 9)"_s);
        // No layout is registered here: the collector's headers are matched by built-in
        // fingerprints, which include this one.
        const QStringList lHeader = {u"UUID"_s,           u"id"_s,        u"Hostname"_s,
                                     u"InstanceNr"_s,     u"http Port"_s, u"https Port"_s,
                                     u"Start Priority"_s, u"Features"_s,  u"Dispstatus"_s};
        // SAP-1 has two instances and, in the second sheet, three properties. Deleting the old
        // rows anew before each inserted row would leave just the last one of them.
        const QList<tyFixtureSheet> lBook = {
            {u"GetSystemInstanceList"_s,
             {lHeader,
              {u"SAP-1"_s, u"#1"_s, u"h1"_s, u"#0"_s, u"#50000"_s, u"#50001"_s, u"0.5"_s, u"ABAP"_s, u"GREEN"_s},
              {u"SAP-1"_s, u"#1"_s, u"h2"_s, u"#1"_s, u"#50100"_s, u"#50101"_s, u"#1"_s, u"ABAP"_s, u"GREEN"_s},
              {u"DTB-3"_s, u""_s, u"db"_s, u"#2"_s, u"#0"_s, u"#0"_s, u"#3"_s, u""_s, u""_s}},
             {}},
            {u"GetInstanceProperties"_s,
             {{u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s},
              {u"O'Brien-1"_s, u""_s, u"p"_s, u"t"_s, u"v"_s},
              {u"SAP-1"_s, u"#1"_s, u"CentralServices"_s, u"Attribute"_s, u"NO"_s},
              {u"SAP-1"_s, u"#1"_s, u"Webmethods"_s, u"Attribute"_s, u"ABAP"_s},
              {u"SAP-1"_s, u"#1"_s, u"Protected"_s, u"Attribute"_s, u"YES"_s}},
             {}}};
        // The same pair for the property table: one stale row to be replaced and one of another
        // system to be kept.
        FDm->DB_ExecuteSQL(u"INSERT INTO GetInstanceProperties (uuid, id, Property, Value) "
                           "VALUES ('SAP-1', 1, 'stale', 'x'), ('SAP-2', 2, 'other', 'y')"_s);
        // Imported twice on purpose: the second run has to replace the rows of the first, not add
        // to them.
        Import(u"result.xlsx"_s, lBook);
        Import(u"result.xlsx"_s, lBook);
        // StartPriority keeps its fraction, 0.5, whereas the ports are whole numbers. The SAP-2
        // row still has no port because the import did not touch it.
        QCOMPARE(Rows(*FDm, u"SELECT uuid, id, Hostname, InstanceNr, httpPort, StartPriority FROM "
                            "GetSystemInstanceList ORDER BY uuid, Hostname"_s),
                 // A database row's id -1 is made NULL by the cleaning after the file.
                 (QList<QVariantList>{{u"DTB-3"_s, QVariant(), u"db"_s, 2, 0, 3.0},
                                      {u"SAP-1"_s, 1, u"h1"_s, 0, 50000, 0.5},
                                      {u"SAP-1"_s, 1, u"h2"_s, 1, 50100, 1.0},
                                      {u"SAP-2"_s, 2, u"other"_s, 1, QVariant(), QVariant()}}));
        // Every property of an instance is kept, those of other instances too;
        // a quote in a uuid is a value, not SQL.
        QCOMPARE(Rows(*FDm, u"SELECT uuid, id, Property, Value FROM GetInstanceProperties ORDER BY uuid, Property"_s),
                 (QList<QVariantList>{{u"O'Brien-1"_s, QVariant(), u"p"_s, u"v"_s},
                                      {u"SAP-1"_s, 1, u"CentralServices"_s, u"NO"_s},
                                      {u"SAP-1"_s, 1, u"Protected"_s, u"YES"_s},
                                      {u"SAP-1"_s, 1, u"Webmethods"_s, u"ABAP"_s},
                                      {u"SAP-2"_s, 2, u"other"_s, u"y"_s}}));
    }

    // ---- bad files -----------------------------------------------------------

    void badFilesGiveOneErrorAndTouchNothing_data()
    {
        // The kind selects how the test damages the file; the message is a part of the error text,
        // since the full text is not compared.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << QByteArray("garbage") << u"cannot be read"_s;
        QTest::newRow("truncated") << QByteArray("truncated") << u"cannot be read"_s;
        QTest::newRow("no workbook part") << QByteArray("noworkbook") << u"cannot be read"_s;
        QTest::newRow("malformed xml") << QByteArray("malformed") << u"cannot be read"_s;
        QTest::newRow("bomb") << QByteArray("bomb") << u"cannot be read"_s;
        // Past a bound the whole file fails, the sheet read before it included.
        QTest::newRow("far cell in a later sheet") << QByteArray("farcell") << u"spans A1:CV1000000"_s;
        // 32767 characters is Excel's own limit for the text of a cell; the fixture writes 40000.
        QTest::newRow("long text in a later sheet") << QByteArray("longtext") << u"longer than 32767"_s;
    }
    void badFilesGiveOneErrorAndTouchNothing()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, message);
        // The row that must survive each kind of bad file.
        FDm->DB_ExecuteSQL(u"INSERT INTO Teams (id, name) VALUES (1, 'Kept')"_s);
        const QStringList lHeader = LayoutHeader(u"XLS_Import_44_Teams_2025_9"_s, 6);
        // The layout is registered, so sheet T would be imported if the file were sound. A refusal
        // cannot come from an unknown header.
        RegisterLayout(u"T"_s, lHeader, u"XLS_Import_44_Teams_2025_9"_s);
        QByteArray lHead = "<sheetData><row r=\"1\">";
        for (int c = 0; c < lHeader.size(); ++c)
            lHead += "<c t=\"inlineStr\"><is><t>" + lHeader[c].toUtf8() + "</t></is></c>";
        lHead += "</row>";
        const QString f = Path(u"bad.xlsx"_s);
        // A complete, valid sheet with one new team. It serves as the content to damage and as the
        // good first sheet before a bad one.
        const QByteArray lFirst =
            lHead + "<row r=\"2\"><c t=\"inlineStr\"><is><t>New</t></is></c></row></sheetData>";
        QMap<QString, QByteArray> lParts = MiniWorkbook({{u"T"_s, lFirst}});
        if (kind == "garbage") {
            QFile g(f);
            QVERIFY(g.open(QIODevice::WriteOnly));
            // Begins with the signature of a zip entry, so a look at the first bytes alone would
            // accept it.
            g.write("PK\x03\x04 this is no archive");
        } else if (kind == "truncated") {
            QVERIFY(WriteZip(f, lParts));
            QFile g(f);
            QVERIFY(g.open(QIODevice::ReadWrite));
            // A zip archive keeps its directory at the end, so cutting the file in half removes
            // it.
            QVERIFY(g.resize(g.size() / 2));
        } else if (kind == "noworkbook") {
            // The archive itself stays readable; the part that lists the sheets is what is
            // lacking.
            lParts.remove(u"xl/workbook.xml"_s);
            QVERIFY(WriteZip(f, lParts));
        } else if (kind == "malformed") {
            // The elements are never closed, so the XML ends in the middle of a cell.
            lParts[u"xl/worksheets/sheet1.xml"_s] = "<?xml version=\"1.0\"?><worksheet><sheetData><row><c>";
            QVERIFY(WriteZip(f, lParts));
        } else if (kind == "farcell" || kind == "longtext") {
            // CV1000000 is column 100 in row 1,000,000: a single small cell that would claim a
            // huge grid. The other variant is one cell with an overlong text.
            const QByteArray lHostile =
                kind == "farcell" ? QByteArray("<sheetData><row r=\"1000000\"><c r=\"CV1000000\"><v>1</v></c></row>"
                                               "</sheetData>")
                                  : "<sheetData><row><c t=\"inlineStr\"><is><t>" + QByteArray(40000, 'x') +
                                        "</t></is></c></row></sheetData>";
            // The bad sheet comes second, so the new team from sheet T may already have been read
            // when the error is found.
            QVERIFY(WriteZip(f, MiniWorkbook({{u"T"_s, lFirst}, {u"U"_s, lHostile}})));
        } else if (kind == "bomb") {
            QByteArray lRows;
            // The 1998 equal rows compress to very little but unpack to over 100,000 bytes.
            for (int r = 2; r < 2000; ++r)
                lRows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>Team</t></is></c></row>";
            lParts[u"xl/worksheets/sheet1.xml"_s] =
                "<?xml version=\"1.0\"?><worksheet "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                lHead + lRows + "</sheetData></worksheet>";
            QVERIFY(WriteZip(f, lParts));
            TXlsxLimits lLimits;
            // A small bound, far below the unpacked size of the sheet, triggers the limit without
            // needing a really large file.
            lLimits.MaxEntryBytes = 20000; // the sheet inflates to far more
            FDm->Xls_SetLimits(lLimits);
        }
        try {
            FDm->Xls_ImportWorkbook(f);
            QFAIL("no error");
        } catch (const EFileError &e) {
            // On a mismatch the actual message is printed, as the table row alone would not tell
            // what went wrong.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(Rows(*FDm, u"SELECT name FROM Teams"_s), (QList<QVariantList>{{u"Kept"_s}}));
        QVERIFY(!FDm->Db_Store().InTransaction());
    }

    // Hand-written sheets may leave out cell references: the cells follow one another.
    void cellsWithoutReferencesImport()
    {
        // The first two columns of the teams map, name and remarks.
        const QStringList lHeader = LayoutHeader(u"XLS_Import_44_Teams_2025_9"_s, 2);
        RegisterLayout(u"T"_s, lHeader, u"XLS_Import_44_Teams_2025_9"_s);
        QByteArray lSheet = "<sheetData><row>";
        for (const QString &h : lHeader)
            lSheet += "<c t=\"inlineStr\"><is><t>" + h.toUtf8() + "</t></is></c>";
        // Neither rows nor cells have an r attribute, so "Ops" must be taken as column A and
        // "night" as column B of row 2.
        lSheet += "</row><row><c t=\"inlineStr\"><is><t>Ops</t></is></c><c t=\"inlineStr\"><is><t>night</t></is></c>"
                  "</row></sheetData>";
        const QString f = Path(u"norefs.xlsx"_s);
        QVERIFY(WriteZip(f, MiniWorkbook({{u"T"_s, lSheet}})));
        QCOMPARE(FDm->Xls_ImportWorkbook(f), QStringList());
        QCOMPARE(Rows(*FDm, u"SELECT name, remarks FROM Teams"_s), (QList<QVariantList>{{u"Ops"_s, u"night"_s}}));
    }

    void onlyUnknownSheetsStillClean()
    {
        // The empty text stands in a table the workbook does not touch, so only the cleaning step
        // can change it.
        FDm->DB_ExecuteSQL(u"INSERT INTO Teams (id, name, remarks) VALUES (1, 'Ops', '')"_s);
        // The unknown sheet is reported by name and is no error, so the import runs through to its
        // end.
        QCOMPARE(Import(u"unknown.xlsx"_s, {{u"Sheet1"_s, {{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}, {}}}),
                 QStringList{u"Sheet1"_s});
        // The cleaning ran: the empty text became NULL.
        QCOMPARE(Rows(*FDm, u"SELECT remarks FROM Teams"_s), (QList<QVariantList>{{QVariant()}}));
    }
};

// These tests use no widgets, so an application object without a graphical interface is enough and
// no display is needed.
QTEST_GUILESS_MAIN(TestXlsImport)
#include "tst_xls_import.moc"
