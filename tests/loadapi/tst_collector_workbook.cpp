// The collector workbook: layout, fingerprints, ciphered settings, rows, and
// the checks the collector makes before it changes anything.
#include "core/uCollectorWorkbook.h"
#include "core/uSheetFingerprint.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPass = "collector test passphrase";

// The texts all differ, so two fields swapped on writing or reading would show in the comparisons,
// and each can be searched for in a file.
tyTessaroItsmInstance Instance(bool pSaaS)
{
    tyTessaroItsmInstance i;
    i.Guid = QStringLiteral("3f2c9a10-guid");
    i.DisplayName = QStringLiteral("Demo instance");
    i.SaaS = pSaaS;
    i.Instance = QStringLiteral("demo-host:8443");
    i.ClientID = QStringLiteral("client-id-42");
    i.ClientSecret = QStringLiteral("s3cr3t-client");
    i.Username = QStringLiteral("api.user");
    i.Password = QStringLiteral("Pa55word!");
    return i;
}

// Every part of the archive, inflated.
QByteArray AllParts(const QString &pFile)
{
    // The parts are compressed inside the file, so a search in its raw bytes would miss a text
    // that is there. A file that cannot be opened gives an empty result, which a caller has to
    // rule out before it concludes that something is absent.
    int lErr = 0;
    zip_t *z = zip_open(pFile.toUtf8().constData(), ZIP_RDONLY, &lErr);
    if (!z)
        return {};
    QByteArray lAll;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        char lBuf[4096];
        zip_int64_t lRead;
        // A part is read in pieces until nothing or an error comes back. If it could not be
        // opened, f is null and the loop is skipped.
        while (f && (lRead = zip_fread(f, lBuf, sizeof lBuf)) > 0)
            lAll.append(lBuf, qsizetype(lRead));
        if (f)
            zip_fclose(f);
    }
    // The archive was only read, so it is closed without writing anything back.
    zip_discard(z);
    return lAll;
}

// A one-sheet grid from header rows; "|" in a text merges it with the cell below.
void FillHeader(TGridSheet &pSheet, const QStringList &pRow0, const QStringList &pRow1)
{
    // The first row sets the number of columns. Without a second row the sheet has a single one.
    pSheet.setColCount(int(pRow0.size()));
    pSheet.setRowCount(pRow1.isEmpty() ? 1 : 2);
    for (int c = 0; c < pRow0.size(); ++c) {
        QString t = pRow0[c];
        // "UUID|" becomes the text "UUID" in a cell one column wide and two rows high. The entry
        // below it in the second row is then not used.
        const bool lMerge = t.endsWith(QLatin1Char('|'));
        if (lMerge)
            t.chop(1);
        pSheet.setText(c, 0, t);
        if (lMerge)
            pSheet.mergeCells(c, 0, 1, 2);
        else if (c < pRow1.size())
            pSheet.setText(c, 1, pRow1[c]);
    }
}

// 0 and -1 are both "no account" and read back as -1.
int NoAccount(int pId)
{
    // So 7 stays 7, while 0 and -1 both give -1. The round trip applies this to what it wrote
    // before comparing.
    return pId >= 1 ? pId : -1;
}

} // namespace

Q_DECLARE_METATYPE(tyCollectorRow)

class TestCollectorWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void fingerprint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("row0");
        QTest::addColumn<QStringList>("row1");
        QTest::addColumn<QString>("expected");
        const QStringList lNone;
        // The expected value is written out, so a change of the algorithm shows here even if
        // writing and checking still agree with each other.
        QTest::newRow("result sheet, one header row")
            << QStringLiteral("GetInstanceProperties")
            << QStringList{u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s} << lNone
            << u"1ed462b510a34c50136ab1c6757ac16c"_s;
        QTest::newRow("blanks and tabs trimmed")
            << QStringLiteral("GetInstanceProperties")
            << QStringList{u" UUID\t"_s, u"id "_s, u"\nProperty"_s, u"Type"_s, u"Value"_s} << lNone
            << u"1ed462b510a34c50136ab1c6757ac16c"_s;
        // Here the expected value comes from SheetFingerprintOf with the header untouched, so the
        // row also ties the two functions together.
        QTest::newRow("a no-break space is not trimmed")
            << QStringLiteral("GetInstanceProperties")
            << QStringList{u"UUID\u00A0"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s} << lNone
            << SheetFingerprintOf(u"GetInstanceProperties"_s,
                                  {u"UUID\u00A0"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s});
        // The expected input is spelled out: the sheet name, the five headers with nothing between
        // them and one U+00FA character, as UTF-8 bytes. The sixth header is empty and still
        // changes the result.
        QTest::newRow("an empty trailing column counts")
            << QStringLiteral("GetInstanceProperties")
            << QStringList{u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s, u""_s} << lNone
            << QString::fromLatin1(
                   QCryptographicHash::hash(u"GetInstancePropertiesUUIDidPropertyTypeValue\u00FA"_s.toUtf8(),
                                            QCryptographicHash::Md5)
                       .toHex());
        // The second row holds texts, but no header is merged down into it, so the result is the
        // same as for the first case.
        QTest::newRow("second row ignored without a merge")
            << QStringLiteral("GetInstanceProperties")
            << QStringList{u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s}
            << QStringList{u"x"_s, u"y"_s, u"z"_s, u""_s, u""_s} << u"1ed462b510a34c50136ab1c6757ac16c"_s;
        // Seven headers span both rows, while ABAP and JAVA have a "SIDADM" of their own below.
        // The result must equal the constant for the request sheet.
        QTest::newRow("request sheet, merged headers")
            << QStringLiteral("GetMoreInfos")
            << QStringList{u"UUID|"_s, u"Description|"_s, u"Hostname|"_s, u"Inst#|"_s,  u"SIDADM|"_s,
                           u"ABAP"_s,  u"JAVA"_s,         u"Result|"_s,   u"Remarks|"_s}
            << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u"SIDADM"_s, u"SIDADM"_s, u""_s, u""_s}
            << kCollectorRequestFingerprint;
    }
    void fingerprint()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, row0);
        QFETCH(QStringList, row1);
        QFETCH(QString, expected);
        TGridSheet lSheet;
        FillHeader(lSheet, row0, row1);
        QCOMPARE(SheetFingerprint(lSheet, name), expected);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << u"Big Corp Ltd"_s << u"GetMoreInfos_Big_Corp_Ltd.xlsx"_s;
        // Two blanks in a row give two underscores, so blanks are replaced one by one and not
        // joined.
        QTest::newRow("other characters kept") << u"R&D  (Lyon)"_s << u"GetMoreInfos_R&D__(Lyon).xlsx"_s;
    }
    void fileName()
    {
        QFETCH(QString, organization);
        QFETCH(QString, expected);
        QCOMPARE(CollectorWorkbook_FileName(organization), expected);
    }

    // Written to a file and read back: both fingerprints, the instance, the rows.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("saas");
        QTest::addColumn<tyCollectorRows>("databases");
        QTest::addColumn<tyCollectorRows>("saps");
        QTest::newRow("nothing selected, self-hosted") << false << tyCollectorRows() << tyCollectorRows();
        // The rows mix real account ids with both ways of saying that there is none, -1 and 0.
        QTest::newRow("hosted, both kinds")
            << true << tyCollectorRows{tyCollectorRow::Database(12, 7), tyCollectorRow::Database(13, -1)}
            << tyCollectorRows{tyCollectorRow::Sap(u"SAP-5"_s, 8, -1), tyCollectorRow::Sap(u"SAP-6"_s, 0, 9)};
    }
    void roundTrip()
    {
        QFETCH(bool, saas);
        QFETCH(tyCollectorRows, databases);
        QFETCH(tyCollectorRows, saps);
        QTemporaryDir lDir;
        const QString lFile = lDir.filePath(u"GetMoreInfos_Demo.xlsx"_s);
        CollectorWorkbook_Write(lFile, Instance(saas), databases, saps, kPass);

        std::unique_ptr<TGridWorkbook> lBook = CollectorWorkbook_Load(lFile);
        // The settings sheet comes first and the request sheet second; the checks below and the
        // other tests rely on these positions.
        QCOMPARE(lBook->sheetCount(), 2);
        QCOMPARE(lBook->sheetName(0), kCollectorSettingsSheet);
        QCOMPARE(lBook->sheetName(1), kCollectorRequestSheet);
        QCOMPARE(lBook->sheet(0)->colCount(), 2);
        QCOMPARE(lBook->sheet(0)->rowCount(), 10);
        QCOMPARE(lBook->sheet(1)->colCount(), 9);
        // Two header rows come before the data, so the second case has 2 + 2 + 2 = 6 rows and the
        // first one just the 2.
        QCOMPARE(lBook->sheet(1)->rowCount(), 2 + databases.size() + saps.size());

        // B5 holds "-1" or "0" before enciphering.
        QCOMPARE(Cipher::decrypt(lBook->sheet(0)->displayText(1, 4), kPass),
                 saas ? QStringLiteral("-1") : QStringLiteral("0"));
        // Reading needs the passphrase used for writing, as the settings are enciphered cell by
        // cell.
        const tyTessaroItsmInstance lRead = CollectorWorkbook_Instance(*lBook->sheet(0), kPass);
        const tyTessaroItsmInstance lWant = Instance(saas);
        QCOMPARE(lRead.Guid, lWant.Guid);
        QCOMPARE(lRead.DisplayName, lWant.DisplayName);
        QCOMPARE(lRead.SaaS, saas);
        QCOMPARE(lRead.Instance, lWant.Instance);
        QCOMPARE(lRead.ClientID, lWant.ClientID);
        QCOMPARE(lRead.ClientSecret, lWant.ClientSecret);
        QCOMPARE(lRead.Username, lWant.Username);
        QCOMPARE(lRead.Password, lWant.Password);

        const tyCollectorRows lRows = CollectorWorkbook_Rows(*lBook->sheet(1));
        // Databases are written before SAP systems, so the joined list is in the order of the
        // sheet.
        const tyCollectorRows lAll = databases + saps;
        QCOMPARE(lRows.size(), lAll.size());
        for (int i = 0; i < lRows.size(); ++i) {
            QCOMPARE(lRows[i].Kind, lAll[i].Kind);
            QCOMPARE(lRows[i].Uuid, lAll[i].Uuid);
            // Row is the zero-based row in the sheet, headers included: the first record has 2.
            QCOMPARE(lRows[i].Row, 2 + i);
            // An account of 0 was written as an empty cell and comes back as -1, so the wanted
            // value is brought to the same form.
            QCOMPARE(lRows[i].SidAdm, NoAccount(lAll[i].SidAdm));
            QCOMPARE(lRows[i].AbapSidAdm, NoAccount(lAll[i].AbapSidAdm));
            QCOMPARE(lRows[i].JavaSidAdm, NoAccount(lAll[i].JavaSidAdm));
        }
        // No account chosen: the cell is empty, never "0" or "-1".
        for (int r = 2; r < lBook->sheet(1)->rowCount(); ++r)
            for (int c = 4; c <= 6; ++c) {
                // Columns 4 to 6 are the three account columns: SIDADM and the ones under ABAP and
                // JAVA.
                const QString t = lBook->sheet(1)->displayText(c, r);
                QVERIFY2(t != u"0"_s && t != u"-1"_s, qPrintable(t));
            }
    }

    void noClearValueInFile()
    {
        QTemporaryDir lDir;
        const QString lFile = lDir.filePath(u"w.xlsx"_s);
        const tyTessaroItsmInstance lInst = Instance(false);
        CollectorWorkbook_Write(lFile, lInst, {tyCollectorRow::Database(1, 2)}, {}, kPass);
        const QByteArray lAll = AllParts(lFile);
        // The sheet name must be found first. Otherwise an archive that could not be read would
        // pass the search below, as an empty text contains no value at all.
        QVERIFY(lAll.contains("GetMoreInfos"));
        for (const QString &v : {lInst.Guid, lInst.DisplayName, lInst.Instance, lInst.ClientID, lInst.ClientSecret,
                                 lInst.Username, lInst.Password})
            QVERIFY2(!lAll.contains(v.toUtf8()), qPrintable(v));
    }

    void rowsByPrefix_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        // The kind and the id are tested apart, because they come from different parts of the
        // text. "dtb-1" has an unknown kind but the id 1, and "SAP7" has a known kind but no id,
        // since the number is looked for after the hyphen.
        QTest::newRow("database") << u"DTB-12"_s << int(tyCollectorKind::Database) << 12;
        QTest::newRow("sap") << u"SAP-7"_s << int(tyCollectorKind::Sap) << 7;
        QTest::newRow("lower case is not a database") << u"dtb-1"_s << int(tyCollectorKind::Other) << 1;
        QTest::newRow("id not a number") << u"DTB-abc"_s << int(tyCollectorKind::Database) << -1;
        QTest::newRow("no hyphen") << u"SAP7"_s << int(tyCollectorKind::Sap) << -1;
        QTest::newRow("other") << u"SRV-3"_s << int(tyCollectorKind::Other) << 3;
    }
    void rowsByPrefix()
    {
        QFETCH(QString, uuid);
        QFETCH(int, kind);
        QFETCH(int, id);
        TGridWorkbook lBook;
        // The workbook is built with one database so that there is a data row, whose identifier is
        // then overwritten with the one under test.
        CollectorWorkbook_Build(lBook, Instance(true), {tyCollectorRow::Database(1, 2)}, {}, kPass);
        lBook.sheet(1)->setText(0, 2, uuid);
        const tyCollectorRows lRows = CollectorWorkbook_Rows(*lBook.sheet(1));
        QCOMPARE(lRows.size(), 1);
        QCOMPARE(int(lRows[0].Kind), kind);
        QCOMPARE(CollectorWorkbook_IdOf(lRows[0].Uuid), id);
    }

    // Any change to a sheet's name or header makes the collector refuse the file.
    void refusedLayouts_data()
    {
        // The number picks one alteration in the test below: 0 and 1 rename a sheet, 2 and 4
        // change a header text, 3 adds a column, 5 swaps the sheets and 6 leaves out the second
        // one.
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("expected");
        QTest::newRow("settings sheet renamed") << 0 << int(tyCollectorCheck::SettingsLayout);
        QTest::newRow("request sheet renamed") << 1 << int(tyCollectorCheck::RequestLayout);
        QTest::newRow("request header changed") << 2 << int(tyCollectorCheck::RequestLayout);
        QTest::newRow("request sheet one column more") << 3 << int(tyCollectorCheck::RequestLayout);
        QTest::newRow("settings header changed") << 4 << int(tyCollectorCheck::SettingsLayout);
        // Both sheets are wrong when swapped, and the settings sheet is the one reported.
        QTest::newRow("sheets swapped") << 5 << int(tyCollectorCheck::SettingsLayout);
        QTest::newRow("one sheet only") << 6 << int(tyCollectorCheck::MissingSheet);
    }
    void refusedLayouts()
    {
        QFETCH(int, change);
        QFETCH(int, expected);
        TGridWorkbook lBook;
        CollectorWorkbook_Build(lBook, Instance(true), {}, {}, kPass);
        // The untouched workbook passes, so a refusal further down comes from the change and not
        // from the way it was built.
        QCOMPARE(CollectorWorkbook_Check(lBook), tyCollectorCheck::Ok);

        // Rebuild the workbook as the change says, then write and read it.
        TGridWorkbook lOut;
        const bool lSwap = change == 5;
        for (int i = 0; i < (change == 6 ? 1 : 2); ++i) {
            // i is the position in the new workbook and src the sheet it is copied from. When
            // swapping, 0 takes sheet 1 and 1 takes sheet 0.
            const int src = lSwap ? 1 - i : i;
            QString lName = lBook.sheetName(src);
            if ((change == 0 && src == 0) || (change == 1 && src == 1))
                lName += u"2"_s;
            TGridSheet *s = lOut.addSheet(lName);
            const TGridSheet &from = *lBook.sheet(src);
            // The extra column has to be made before its header is set: the request sheet has 9
            // columns, so the new one has index 9.
            s->setColCount(from.colCount() + (change == 3 && src == 1 ? 1 : 0));
            s->setRowCount(from.rowCount());
            for (int r = 0; r < from.rowCount(); ++r)
                for (int c = 0; c < from.colCount(); ++c)
                    if (from.mergeAt(c, r).topLeft() == QPoint(c, r) && !from.displayText(c, r).isEmpty())
                        s->setText(c, r, from.displayText(c, r));
            // The merges are copied too, because they decide whether the second header row counts
            // in the fingerprint. Without them the request sheet would be refused whatever the
            // change.
            for (const QRect &m : from.merges())
                s->mergeCells(m.x(), m.y(), m.width(), m.height());
            if (change == 3 && src == 1)
                s->setText(9, 0, u"Notes"_s);
            // The header was "Inst#", so a single missing character has to be enough for a
            // refusal.
            if (change == 2 && src == 1)
                s->setText(3, 0, u"Inst"_s);
            if (change == 4 && src == 0)
                s->setText(1, 0, u"Values"_s);
        }
        QTemporaryDir lDir;
        const QString lFile = lDir.filePath(u"w.xlsx"_s);
        XlsxWriteWorkbook(lOut, lFile);
        TGridWorkbook lRead;
        TXlsxReader(lFile).loadWorkbook(lRead);
        // The file is read without CollectorWorkbook_Load here, as that throws and would hide
        // which check failed. The same file is then given to it to show that it refuses.
        QCOMPARE(int(CollectorWorkbook_Check(lRead)), expected);
        QVERIFY_THROWS_EXCEPTION(EFileError, CollectorWorkbook_Load(lFile));
    }

    // The wizard's preview is rebuilt from scratch: earlier rows and typed changes go.
    void rebuildDiscardsEdits()
    {
        TGridWorkbook lBook;
        CollectorWorkbook_Build(lBook, Instance(true), {tyCollectorRow::Database(1, 2), tyCollectorRow::Database(3, 4)},
                                {}, kPass);
        lBook.sheet(1)->setText(8, 2, u"typed"_s);
        // The same workbook object is built again with one of its two databases.
        CollectorWorkbook_Build(lBook, Instance(true), {tyCollectorRow::Database(3, 4)}, {}, kPass);
        // Two header rows and one record remain. The record for database 3 has moved up into the
        // row where the text was typed, and its last column must be empty again.
        QCOMPARE(lBook.sheet(1)->rowCount(), 3);
        QCOMPARE(lBook.sheet(1)->displayText(0, 2), u"DTB-3"_s);
        QCOMPARE(lBook.sheet(1)->displayText(8, 2), QString());
        // After building, the request sheet is the one in front.
        QCOMPARE(lBook.activeSheet(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCollectorWorkbook)
#include "tst_collector_workbook.moc"
