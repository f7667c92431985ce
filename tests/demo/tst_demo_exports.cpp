// Every workbook export of the main window, run on a store filled from the demo
// data through the calls and saves: each file reads back with one row per stored
// record, and the servers' status cells carry the colours of the service's statuses.
#include "DemoKit.h"
#include "StoreRows.h"
#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "platform/XlsxReader.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fills one store from the demo service, then runs the main window's export actions against it and
// reads the written workbooks back. The store is filled once before the cases, and the expected
// row counts and status ids are queried from that same store, so a sheet is compared with what was
// really saved. Exception messages collect in gBoxes, which is emptied before each case. The
// answers to the save dialog and to the closing question have to be set before an export action is
// triggered.
QStringList gBoxes;

// The rows of one sheet, each as its cells.
QList<QVector<TXlsxCell>> SheetRows(TXlsxReader &pReader, int pSheet)
{
    QList<QVector<TXlsxCell>> lRows;
    // The row number given to the callback is dropped, so an index into the result is the order of
    // delivery and not a sheet row number.
    pReader.readRows(pSheet, [&](int, const QVector<TXlsxCell> &pCells) { lRows << pCells; });
    return lRows;
}

} // namespace

class TestDemoExports : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Declared after FDir, so that even without the explicit reset the service and its open store
    // would be destroyed before the directory is removed.
    std::unique_ptr<TDemoService> FDemo;

    // Finds an export by the number in the action's data, which does not depend on the menu's
    // wording. The search is recursive, so it also reaches actions owned by submenus. It returns
    // null when no action matches; data that is no number reads as 0, so 0 is no usable tag.
    QAction *Entry(TfrmMain &w, int pTag)
    {
        for (QAction *a : w.pmExport->findChildren<QAction *>())
            if (a->data().toInt() == pTag)
                return a;
        return nullptr;
    }
    // A query without rows gives 0, because value(0) on an empty list yields a default. A caller
    // that needs real data therefore has to check for more than 0.
    int Count(const QString &pSql) { return Rows(FDemo->dm(), pSql).value(0).value(0).toInt(); }

private slots:
    void initTestCase()
    {
        TZdkApplication::SetExceptionBoxHook([](const QString &pMessage) { gBoxes << pMessage; });
        OpenDocumentSetHandler([](const QString &) { return true; });
        FDemo = std::make_unique<TDemoService>();
        TTessaroITSM &dm = FDemo->dm();
        dm.Db_Open(FDir.filePath(u"demo.sqlite"_s));
        // Listed once and kept, because saving the operators and saving the teams both take this
        // list.
        const tyOperators lOperators = dm.ListOperators(1);
        dm.Db_SaveOrganizations(dm.ListOrganizations(), nullptr, true);
        dm.Db_SaveOperators(lOperators, nullptr, true);
        dm.Db_SaveTeams(dm.ListTeams(0, true), lOperators, nullptr, true);
        tyDemoInventory::List(dm).Save(dm);
        QVERIFY(Count(u"SELECT COUNT(*) FROM Equipment WHERE type_reference = 'Server'"_s) > 450);
        // TfrmMain is built without a module argument, so this global has to point at the filled
        // module before a case creates the window.
        TessaroITSM = &dm;
    }
    void cleanupTestCase()
    {
        // Cleared before the reset below destroys the module it points to.
        TessaroITSM = nullptr;
        FDemo.reset();
    }
    void init()
    {
        gBoxes.clear();
        // The returned texts are thrown away, so that everyExport, which expects exactly one
        // question, sees only those of its own run.
        MessageDlgTakeTexts();
        SaveDialogTakeProposals();
    }

    // Each row gives an action's tag, its sheet names in workbook order, one counting query per
    // sheet and the number of header rows. The two lists must have the same length, since
    // everyExport uses one index for both.
    void everyExport_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("counts"); // data rows of each sheet, as a store count
        QTest::addColumn<int>("headerRows");
        const QString lServers = u"SELECT COUNT(*) FROM Equipment WHERE type_reference = 'Server'"_s;
        QTest::newRow("organisations") << 1 << QStringList{u"Sheet1"_s}
                                       << QStringList{u"SELECT COUNT(*) FROM Organizations"_s} << 4;
        // A cross-tab has one row for each record of its row kind, linked or not.
        const QString lOrgs = u"SELECT COUNT(*) FROM Organizations"_s;
        const QString lTeams = u"SELECT COUNT(*) FROM Teams"_s;
        const QString lOperators = u"SELECT COUNT(*) FROM Operators"_s;
        QTest::newRow("organisations / teams") << 2 << QStringList{u"Sheet1"_s} << QStringList{lOrgs} << 1;
        QTest::newRow("teams / organisations") << 3 << QStringList{u"Sheet1"_s} << QStringList{lTeams} << 1;
        QTest::newRow("operators / teams") << 4 << QStringList{u"Sheet1"_s} << QStringList{lOperators} << 1;
        QTest::newRow("teams / operators") << 5 << QStringList{u"Sheet1"_s} << QStringList{lTeams} << 1;
        QTest::newRow("organisations / operators") << 7 << QStringList{u"Sheet1"_s} << QStringList{lOrgs} << 1;
        QTest::newRow("operators / organisations") << 8 << QStringList{u"Sheet1"_s} << QStringList{lOperators} << 1;
        QTest::newRow("servers") << 21 << QStringList{u"Servers"_s, u"Accounting"_s, u"Configuration"_s}
                                 << QStringList{lServers, lServers, lServers} << 1;
        // The second count follows the join: an instance with three databases gives three rows and
        // one with none still gives one, so these two expect four data rows.
        QTest::newRow("databases") << 24 << QStringList{u"Instances"_s, u"Databases"_s}
                                   << QStringList{u"SELECT COUNT(*) FROM DB_Instances"_s,
                                                  // a server without databases has a row of its own
                                                  u"SELECT COUNT(*) FROM DB_Instances I LEFT JOIN DB_Databases D "
                                                  u"ON D.dbServer_id = I.id"_s}
                                   << 1;
        QTest::newRow("SAP solutions") << 25 << QStringList{u"SAP solutions"_s, u"SAP Instances"_s, u"Components"_s}
                                       << QStringList{u"SELECT COUNT(*) FROM SAP_Systems"_s,
                                                      u"SELECT COUNT(*) FROM SAP_Instances"_s,
                                                      u"SELECT COUNT(*) FROM SAP_Components"_s}
                                       << 1;
    }
    void everyExport()
    {
        QFETCH(int, tag);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, counts);
        QFETCH(int, headerRows);
        TfrmMain w;
        // The tag is part of the name, so each data row writes and reads a workbook of its own.
        const QString lFile = FDir.filePath(u"export-%1.xlsx"_s.arg(tag));
        // Both answers are set before trigger(), because the export asks for the file and puts its
        // question while that call runs.
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::No);
        QAction *a = Entry(w, tag);
        QVERIFY(a);
        a->trigger();
        // Compared before the file is read, so a failed export is reported with its own message.
        QCOMPARE(gBoxes, QStringList());
        QCOMPARE(MessageDlgTakeTexts(), QStringList{u"Open the file in Excel ?"_s});
        TXlsxReader r(lFile);
        QCOMPARE(r.sheetNames(), sheets);
        for (int s = 0; s < sheets.size(); ++s) {
            const int lExpected = Count(counts[s]);
            // Without this check an empty table and an empty sheet would agree and prove nothing.
            QVERIFY2(lExpected > 0, qPrintable(counts[s]));
            // The match is exact: with 10 organisations and 4 header rows the sheet must hold 14
            // rows, so a total line or a lost record fails.
            QCOMPARE(SheetRows(r, s).size(), headerRows + lExpected);
        }
    }

    // A status cell is painted with its status's colour from the styles, whose statuses come from the service.
    void serverStatusColours()
    {
        TTessaroITSM &dm = FDemo->dm();
        const tyStyles lStyles = dm.Styles_Get();
        QVERIFY(lStyles.INFRASTRUCTURE_EQUIPMENT_STATUS.size() >= 4);
        QHash<QString, int> lStatusOf; // uuid -> status id
        // The uuid links a sheet row to its stored status, so the check does not depend on the
        // order in which the export writes the servers.
        for (const QVariantList &row : Rows(dm, u"SELECT uuid, status_id FROM Equipment"_s))
            lStatusOf.insert(row[0].toString(), row[1].toInt());
        TfrmMain w;
        const QString lFile = FDir.filePath(u"status.xlsx"_s);
        SaveDialogSetNextAnswer(lFile);
        MessageDlgSetNextAnswer(QMessageBox::No);
        Entry(w, 21)->trigger();
        TXlsxReader r(lFile);
        const QList<QVector<TXlsxCell>> lRows = SheetRows(r, 0);
        // Pins the heading of column 7, so a moved column fails here rather than as a puzzling
        // colour difference below.
        QCOMPARE(lRows.first().value(7).Text, u"Status"_s);
        QSet<TGridColor> lSeen;
        for (qsizetype i = 1; i < lRows.size(); ++i) {
            const TXlsxCell lUuid = lRows[i].value(0);
            const TXlsxCell lStatus = lRows[i].value(7);
            // The vector is indexed by position; the cell's own column number confirms that
            // position 7 really is column 7.
            QCOMPARE(lStatus.Col, 7);
            const TGridColor lColour = r.styles().value(lStatus.Style).Grid.Background;
            QCOMPARE(lColour,
                     TTessaroITSM::Get_Color(lStyles.INFRASTRUCTURE_EQUIPMENT_STATUS, lStatusOf.value(lUuid.Text)));
            lSeen << lColour;
        }
        // If every status fell back to one colour, the comparison in the loop would still hold; at
        // least three different colours rule that out.
        QVERIFY(lSeen.size() >= 3); // the demo's statuses do not all look alike
    }
};

QTEST_MAIN(TestDemoExports)
#include "tst_demo_exports.moc"
