// Workbook exports of stored tables on a small seeded store, and the files
// they make read back with the xlsx reader.
#include "GridTestTools.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows 1 and on of one column, shown texts.
QStringList Column(const TGridSheet &pSheet, int pCol)
{
    // Row 0 holds the headers and is skipped, so index 0 of the result is grid row 1. A sheet with
    // headers alone gives an empty list.
    QStringList l;
    for (int r = 1; r < pSheet.rowCount(); ++r)
        l << pSheet.displayText(pCol, r);
    return l;
}

QStringList Headers(const TGridSheet &pSheet)
{
    QStringList l;
    for (int c = 0; c < pSheet.colCount(); ++c)
        l << pSheet.displayText(c, 0);
    return l;
}

// Each row is there for a case. 'Lab' is missing from Environment, SRV-4 and SRV-5 have no
// environment at all, and SRV-5 has no configuration row either. STR-1 shares id 1 with SRV-1 but
// is a Storage, so the server sheets must leave it out and hold five rows.
const char *const Servers = R"(
INSERT INTO Environment (Id, Name) VALUES (1, 'Production'), (2, 'Test');
INSERT INTO Equipment (uuid, id, organization_id, organization_name, environment_name, name, type_reference,
                       status_id, status_reference, Warranty) VALUES
  ('SRV-1', 1, 5, 'Acme', 'Test', 'b-srv', 'Server', 1, 'In production', 3),
  ('SRV-2', 2, 5, 'Acme', 'Production', 'z-srv', 'Server', 2, 'Stock', 0),
  ('SRV-3', 3, 5, 'Acme', 'Lab', 'm-srv', 'Server', NULL, NULL, -1),
  ('SRV-4', 4, 6, 'Beta', NULL, 'a', 'Server', NULL, NULL, NULL),
  ('SRV-5', 5, 6, 'Beta', NULL, 'b', 'Server', NULL, NULL, NULL),
  ('STR-1', 1, 5, 'Acme', 'Test', 'disk', 'Storage', NULL, NULL, NULL);
INSERT INTO Equipment_Accounting (uuid, assetReference, invoiceAmount) VALUES ('SRV-1', 'A-1', 1200);
INSERT INTO Equipment_Configuration (uuid, EngineName, engineId, monitoringEnabled, useSsl, snmpCommunity) VALUES
  ('SRV-1', 'Engine A', 12, 1, 1, 'secret'),
  ('SRV-2', NULL, 12, 0, 0, 'secret'),
  ('SRV-3', NULL, NULL, NULL, NULL, NULL),
  ('SRV-4', 'Engine A', NULL, 0, 0, NULL);
INSERT INTO Tags (uuid, id, name) VALUES ('SRV-1', 1, 'web'), ('SRV-1', 2, 'prod'), ('SRV-2', 3, 'db');
)";

// DTB-1 has no organisation name of its own but points at equipment 10, which has one. DTB-2 has a
// name and no equipment. Database db0 has id 0 and is inserted after db1, to try both the display
// of a zero id and the row order.
const char *const Databases = R"(
INSERT INTO Environment (Id, Name) VALUES (1, 'Production');
INSERT INTO Equipment (uuid, id, organization_id, organization_name, environment_name, name, description,
                       type_reference) VALUES ('SRV-10', 10, 5, 'Acme', 'Production', 'host', 'the host', 'Server');
INSERT INTO DB_Instances (id, uuid, organization_id, organization_name, equipment_id, description, dbDriver,
                          port, metricsEnabled, monitoringEnabled) VALUES
  (1, 'DTB-1', 5, NULL, 10, 'main', 'ORACLE', 1521, 1, 1),
  (2, 'DTB-2', 7, 'Solo', NULL, 'lonely', 'HANA', NULL, 0, 0);
INSERT INTO DB_Databases (dbServer_id, id, name, metricsEnabled) VALUES (1, 7, 'db1', 1), (1, 0, 'db0', 0);
)";

// System 99 doesn't exist, so 'orphan-host' and 'LOST' are rows whose parent is missing. They must
// still be exported, and must not be counted for either real system.
const char *const Sap = R"(
INSERT INTO SAP_Systems (id, uuid, organization_name, environment_name, systemId, description, logonGroupPort,
                         logonGroupEnabled, monitoringEnabled) VALUES
  (1, 'SAP-1', 'Acme', 'Production', 'PRD', 'ERP', NULL, 0, 1),
  (2, 'SAP-2', 'Acme', 'Production', 'QAS', 'ERP test', 3600, 1, 0);
INSERT INTO SAP_Instances (system_id, equipment_name, description, systemNumber, javaPort, useForInventory) VALUES
  (1, 'sap-host', 'PAS', '00', NULL, 1),
  (99, 'orphan-host', 'lost', '01', 50000, 0);
INSERT INTO SAP_Components (sap_id, id, name, supportPackage) VALUES (1, 1, 'SAP_BASIS', 'SP1'), (99, 2, 'LOST', 'SP2');
INSERT INTO Tags (uuid, id, name) VALUES ('SAP-1', 1, 'erp');
)";

} // namespace

class tst_GridExport : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // The module works on the workbook and grid through raw pointers set in init(), while this
    // fixture keeps ownership of all three.
    std::unique_ptr<TTessaroITSM> FDm;
    std::unique_ptr<TGridWorkbook> FBook;
    std::unique_ptr<TGridSheet> FGrid;

private slots:
    // Qt Test calls this before each test function and before each data row, so no test sees rows
    // or sheets left by another. The old store file has to go before Db_Open, otherwise the fixed
    // ids of the seeds would meet those already stored.
    void init()
    {
        QFile::remove(FDir.filePath(u"e.sqlite"_s));
        FDm = std::make_unique<TTessaroITSM>();
        FDm->Db_Open(FDir.filePath(u"e.sqlite"_s));
        FBook = std::make_unique<TGridWorkbook>();
        // The workbook starts with three sheets under other names, so an export has to rename what
        // it finds and drop what it doesn't need. The databases export, for one, must end with
        // two.
        for (const char *n : {"Sheet 1", "Sheet 2", "Sheet 3"})
            FBook->addSheet(QString::fromLatin1(n));
        FGrid = std::make_unique<TGridSheet>();
        FDm->Xls_SetWorkBook(FBook.get());
        FDm->Xls_SetGrid(FGrid.get());
    }
    void cleanup()
    {
        // The module goes first, while the workbook and grid it points to still exist.
        FDm.reset();
        FBook.reset();
        FGrid.reset();
    }

    void serversSheets();
    // Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills the
    // table, then the test runs once per row.
    void serversCells_data();
    void serversCells();
    void serversEmpty();
    void serversFileReadsBack();
    void databases();
    void sapSystems();
    void maintenanceWindows();
    void errorMidSheetNamesTheCell();

    // cross-tabs
    void crossTabs_data();
    void crossTabs();
    void crossTabInvertTransposes();
    void crossTabWithoutColumns();
};

// Fills the sheets twice with the same bar to show that a repeated export replaces the earlier
// sheets instead of adding to them.
void tst_GridExport::serversSheets()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Servers));
    TLogBar lBar;
    FDm->DB_Grid_Fill_Servers(&lBar);
    FDm->DB_Grid_Fill_Servers(&lBar); // a second call still gives three sheets
    QCOMPARE(FBook->sheetCount(), 3);
    QCOMPARE(FBook->sheetName(0), u"Servers"_s);
    QCOMPARE(FBook->sheetName(1), u"Accounting"_s);
    QCOMPARE(FBook->sheetName(2), u"Configuration"_s);
    QCOMPARE(FBook->activeSheet(), 0);
    QCOMPARE(FBook->sheet(0)->colCount(), 22);
    QCOMPARE(FBook->sheet(1)->colCount(), 20);
    QCOMPARE(FBook->sheet(2)->colCount(), 29);
    // Six rows are the header and the five servers.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(FBook->sheet(k)->rowCount(), 6);
        QCOMPARE(FBook->sheet(k)->fixedRows(), 1);
    }
    // Columns count from 0, so this slice covers 14 to 16. Warranty is column 16, the number that
    // the cell checks and the error message test rely on.
    QCOMPARE(Headers(*FBook->sheet(0)).mid(14, 3), (QStringList{u"Model"_s, u"Serial #"_s, u"Warranty (years)"_s}));
    QCOMPARE(Headers(*FBook->sheet(2)).at(23), u"SNMP - Community string/password"_s);
    // Per sheet: range, show, hide.
    QCOMPARE(lBar.Log.mid(0, 9), (QStringList{u"range 0..5"_s, u"show"_s, u"hide"_s, u"range 0..5"_s, u"show"_s,
                                              u"hide"_s, u"range 0..5"_s, u"show"_s, u"hide"_s}));
    // The log records ranges and visibility but not positions, so the final position is checked
    // apart: the bar must have reached the end of its 0..5 range.
    QCOMPARE(lBar.Position, 5);
}

// Expected cells follow the grid order SRV-3, SRV-2, SRV-1, SRV-4, SRV-5. Within Acme, 'Lab' is
// unlisted and comes first, then Production (id 1), then Test (id 2). Beta follows with its two
// servers by name. A change to the sort order therefore breaks every row of this table, not just
// "order".
void tst_GridExport::serversCells_data()
{
    // Rows by organisation, then environment position (unlisted first), then name.
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("col");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("order") << 0 << 3 << QStringList{u"m-srv"_s, u"z-srv"_s, u"b-srv"_s, u"a"_s, u"b"_s};
    // In grid order the stored values are -1, 0, 3, NULL, NULL, and only the positive one is
    // shown.
    QTest::newRow("warranty 0, -1, NULL and 3") << 0 << 16 << QStringList{u""_s, u""_s, u"3"_s, u""_s, u""_s};
    // SRV-1 has 'web' stored before 'prod', so "prod, web" shows that the names are sorted and not
    // taken in id order.
    QTest::newRow("tags by name") << 0 << 8 << QStringList{u""_s, u"db"_s, u"prod, web"_s, u""_s, u""_s};
    QTest::newRow("status text") << 0 << 7 << QStringList{u""_s, u"Stock"_s, u"In production"_s, u""_s, u""_s};
    QTest::newRow("no accounting row") << 1 << 8 << QStringList{u""_s, u""_s, u"A-1"_s, u""_s, u""_s};
    QTest::newRow("amount as integer") << 1 << 16 << QStringList{u""_s, u""_s, u"1200"_s, u""_s, u""_s};
    // Name and id are stored as NULL/NULL, NULL/12, 'Engine A'/12 and 'Engine A'/NULL. A name
    // without an id keeps its empty brackets, and an id without a name stands alone. The last
    // server has no configuration row and stays blank.
    QTest::newRow("the four engine cases")
        << 2 << 10 << QStringList{u""_s, u"12"_s, u"Engine A (12)"_s, u"Engine A ()"_s, u""_s};
    // Only a stored 1 gives Active. A 0, a NULL and a missing configuration row all give Inactive.
    QTest::newRow("monitoring") << 2 << 9
                                << QStringList{u"Inactive"_s, u"Inactive"_s, u"Active"_s, u"Inactive"_s, u"Inactive"_s};
    QTest::newRow("yes/no, no configuration row")
        << 2 << 17 << QStringList{u"No"_s, u"No"_s, u"Yes"_s, u"No"_s, u"No"_s};
    // SRV-1 and SRV-2 both have a community stored, yet the column is blank under its header. This
    // guards against the secret reaching an exported file.
    QTest::newRow("community never written") << 2 << 23 << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s};
}

void tst_GridExport::serversCells()
{
    QFETCH(int, sheet);
    QFETCH(int, col);
    QFETCH(QStringList, cells);
    FDm->DB_ExecuteSQL(QString::fromUtf8(Servers));
    // The export also has to work without a progress bar.
    FDm->DB_Grid_Fill_Servers(nullptr);
    QCOMPARE(Column(*FBook->sheet(sheet), col), cells);
}

// With no servers the three sheets still appear with their headers. The header row is not fixed
// when no data row follows it, and the bar is hidden again even though its range is 0..0.
void tst_GridExport::serversEmpty()
{
    TLogBar lBar;
    FDm->DB_Grid_Fill_Servers(&lBar);
    QCOMPARE(FBook->sheetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(FBook->sheet(k)->rowCount(), 1);
        QCOMPARE(FBook->sheet(k)->fixedRows(), 0);
    }
    QCOMPARE(lBar.Log.first(), u"range 0..0"_s);
    QVERIFY(!lBar.Visible);
}

// Sends the sheets through a real file and compares shown texts for every cell, then colours for
// two cells of the monitoring column.
void tst_GridExport::serversFileReadsBack()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Servers));
    FDm->DB_Grid_Fill_Servers(nullptr);
    const tyStyles lStyles = FDm->Styles_Get();
    const QString lFile = FDir.filePath(u"Servers.xlsx"_s);
    XlsxWriteWorkbook(*FBook, lFile);
    TXlsxReader r(lFile);
    QCOMPARE(r.sheetNames(), (QStringList{u"Servers"_s, u"Accounting"_s, u"Configuration"_s}));
    TGridWorkbook lBack;
    r.loadWorkbook(lBack);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(SheetRows(*lBack.sheet(k)), SheetRows(*FBook->sheet(k)));
    // Colours survive: an inactive cell on statusNo, the active one on statusYes.
    QCOMPARE(lBack.sheet(2)->style(9, 1).Background, ColorToRGB(lStyles.statusNo));
    // Row 3 is b-srv, the only server with monitoring on. Row 1, checked before it, is m-srv,
    // whose setting is NULL.
    QCOMPARE(lBack.sheet(2)->style(9, 3).Background, ColorToRGB(lStyles.statusYes));
    QCOMPARE(lBack.sheet(2)->style(9, 3).FontColor, GetContrastedColor(lStyles.statusYes));
}

// Covers a server with two databases and one with none, across an instances sheet and a databases
// sheet.
void tst_GridExport::databases()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Databases));
    TLogBar lBar;
    FDm->DB_Grid_Fill_Databases(&lBar);
    QCOMPARE(FBook->sheetCount(), 2);
    const TGridSheet &i = *FBook->sheet(0);
    const TGridSheet &d = *FBook->sheet(1);
    QCOMPARE(FBook->sheetName(1), u"Databases"_s);
    QCOMPARE(i.colCount(), 21);
    QCOMPARE(d.colCount(), 10);
    // The user and date headers use no-break spaces around the hyphen, so the same text typed with
    // plain spaces would not compare equal.
    QCOMPARE(Headers(i).mid(16),
             (QStringList{u"Metrics - Last update (Europe/Paris)"_s, u"Last update\u00A0-\u00A0User"_s,
                          u"Last update\u00A0-\u00A0Date (Europe/Paris)"_s, u"Creation\u00A0-\u00A0User"_s,
                          u"Creation\u00A0-\u00A0Date (Europe/Paris)"_s}));
    // Server without its node in Equipment sorts first; names taken from Equipment when missing.
    QCOMPARE(Column(i, 1), (QStringList{u"Solo"_s, u"Acme"_s}));
    // The node name comes from Equipment through equipment_id, so DTB-2, which has none, is blank
    // here.
    QCOMPARE(Column(i, 6), (QStringList{u""_s, u"host"_s}));
    QCOMPARE(Column(i, 12), (QStringList{u""_s, u"1521"_s}));
    // One row per database, and one for the server without any.
    QCOMPARE(Column(d, 5), (QStringList{u"lonely"_s, u"main"_s, u"main"_s}));
    // The blank in the first row means no database, while the second is db0, whose id 0 is shown
    // as empty. Only 7 is printed.
    QCOMPARE(Column(d, 6), (QStringList{u""_s, u""_s, u"7"_s}));
    QCOMPARE(Column(d, 8), (QStringList{u""_s, u"db0"_s, u"db1"_s}));
    // The row without a database reads Inactive too, not blank.
    QCOMPARE(Column(d, 9), (QStringList{u"Inactive"_s, u"Inactive"_s, u"Active"_s}));
    // The bar of the databases sheet counts databases.
    QVERIFY(lBar.Log.contains(u"range 0..2"_s));
}

// Checks parents, orphans and the system number, first in the sheets and then in the written file.
void tst_GridExport::sapSystems()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Sap));
    FDm->DB_Grid_Fill_SapSystems(nullptr);
    QCOMPARE(FBook->sheetCount(), 3);
    const TGridSheet &s = *FBook->sheet(0);
    const TGridSheet &in = *FBook->sheet(1);
    const TGridSheet &c = *FBook->sheet(2);
    QCOMPARE(s.colCount(), 53);
    QCOMPARE(in.colCount(), 13);
    QCOMPARE(c.colCount(), 10);
    QCOMPARE(Column(s, 4), (QStringList{u"ERP"_s, u"ERP test"_s}));
    QCOMPARE(Column(s, 19), (QStringList{u""_s, u"3600"_s})); // logon group port
    // PRD has one instance and QAS none. The orphan pointing at system 99 adds to neither.
    QCOMPARE(Column(s, 12), (QStringList{u"1"_s, u"0"_s}));   // number of instances
    QCOMPARE(Column(s, 8), (QStringList{u"erp"_s, u""_s}));   // tags
    QCOMPARE(Column(s, 18), (QStringList{u"No"_s, u"Yes"_s}));
    // An orphan instance comes first with empty system columns; the system number stays text.
    QCOMPARE(Column(in, 3), (QStringList{u""_s, u"PRD"_s}));
    QCOMPARE(Column(in, 8), (QStringList{u"\u00A001"_s, u"\u00A000"_s}));
    // The cell holds markup rather than a bare 00: the no-break space in front keeps the value
    // from being taken for the number 0, which would lose the leading zero.
    QCOMPARE(in.cell(8, 2).Text, u"<b></b>&nbsp;00"_s);
    QCOMPARE(Column(c, 5), (QStringList{u"LOST"_s, u"SAP_BASIS"_s}));

    const QString lFile = FDir.filePath(u"SapSolutions.xlsx"_s);
    XlsxWriteWorkbook(*FBook, lFile);
    TXlsxReader r(lFile);
    // QCOMPARE inside the lambda returns from the lambda only, not from the test. The flag is set
    // after both comparisons, so a failed comparison and a cell that never arrives both stop the
    // test at the QVERIFY below.
    bool lSeen = false;
    r.readRows(1, [&](int pRow, const QVector<TXlsxCell> &pCells) {
        for (const TXlsxCell &x : pCells)
            if (pRow == 2 && x.Col == 8) {
                QCOMPARE(x.Text, u"\u00A000"_s);
                QCOMPARE(x.Type, tyXlsxType::String);
                lSeen = true;
            }
    });
    QVERIFY(lSeen);
}

// This export writes to the single grid set by Xls_SetGrid and not to the workbook.
void tst_GridExport::maintenanceWindows()
{
    FDm->DB_ExecuteSQL(uR"(
INSERT INTO ExceptionalMaintenanceWindow (id, organization_id, organization_name, description, startDate) VALUES
  (9, 1, 'Acme', 'late', '2025-01-01T00:00:00.000Z'), (4, 2, 'Beta', 'early', NULL);
INSERT INTO ExceptionalMaintenanceWindow_Objects (id, uuid) VALUES
  (4, 'CHK-1'), (4, 'CHK-2'), (4, 'CHK-3'), (9, 'SRV-1'), (9, 'SRV-2'), (9, 'HCI-1');
)"_s);
    TLogBar lBar;
    FDm->DB_Grid_Fill_ExceptionalMaintenanceWindow(&lBar);
    // Objects are counted by the prefix of their uuid: the three CHK- entries of window 4 give 0
    // nodes and 3 checks, while the SRV- and HCI- entries of window 9 give 3 nodes and 0 checks.
    // Window 4 comes first although it was inserted second.
    QCOMPARE(SheetRows(*FGrid),
             (QStringList{u"id|Organization|Description|disengagementMode|Notes|Start (UTC)|End (UTC)|Time zone|Nodes|"
                          u"Checks|Last update date - Date|Last update date - User|Creation - Date|Creation - User"_s,
                          u"4|Beta|early||||||0|3||||"_s, u"9|Acme|late|||2025-01-01T00:00:00.000Z|||3|0||||"_s}));
    QCOMPARE(FGrid->fixedRows(), 1);
    QCOMPARE(lBar.Log.first(), u"range 0..2"_s);
}

// A bad value in the middle of a sheet must raise an error that tells the user where it is, and
// must not leave a sheet locked in its update state.
void tst_GridExport::errorMidSheetNamesTheCell()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Servers));
    // SQLite accepts text in a numeric column when it can't be converted, so the bad value only
    // comes to light when the export reads it as an integer.
    FDm->DB_ExecuteSQL(u"UPDATE Equipment SET Warranty = 'many' WHERE uuid = 'SRV-1'"_s);
    try {
        FDm->DB_Grid_Fill_Servers(nullptr);
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        // SRV-1 is b-srv, the third data row, and Warranty is column 16. Both numbers count from 0
        // with the header as row 0.
        QCOMPARE(e.message(), u"Sheet \"Servers\", column 16, row 3: 'many' is not a valid integer value"_s);
    }
    // The exception leaves the fill halfway, so every begun update has to be ended on that path as
    // well.
    for (int k = 0; k < FBook->sheetCount(); ++k)
        QVERIFY(!FBook->sheet(k)->updating());
}

namespace {
// The seed aims at the labels and links of the cross-tabs. Team 99 is linked but missing from
// Teams, so it must get no column. Operators 102 and 103 have NULL or blank names and fall back to
// their description. Cole has no first name, and Gamma has NULL for enabled.
const char *const Admin = R"(
INSERT INTO Organizations (id, name, enabled) VALUES (1, 'acme', 1), (2, 'Beta', 0), (3, 'Gamma', NULL);
INSERT INTO Teams (id, name) VALUES (10, 'Ops'), (11, 'dev');
INSERT INTO Organizations_Teams (organization_id, organization_name, id, name) VALUES
  (1, 'acme', 10, 'Ops'), (2, 'Beta', 11, 'dev'), (2, 'Beta', 99, 'Deleted team');
INSERT INTO Operators (id, lastName, firstName, description, status) VALUES
  (100, 'Berg', 'Ana', '-', 'ACTIVE'),
  (101, 'Cole', NULL, '-', 'INACTIVE'),
  (102, NULL, NULL, 'Robot', 'inactive'),
  (103, ' ', ' ', 'Blank', 'ACTIVE');
INSERT INTO Operators_Teams (Operator_id, Operator_firstName, Operator_lastName, Team_id, Team_name) VALUES
  (100, 'Ana', 'Berg', 10, 'Ops'), (101, '', 'Cole', 11, 'dev'), (100, 'Ana', 'Berg', 11, 'dev');
)";

// The grid as rows of cells joined by '|'.
QStringList Grid(const TGridSheet &pSheet)
{
    return SheetRows(pSheet);
}
} // namespace

// The number picks the fill routine in crossTabs(). 'dev' comes before 'Ops' because the order
// ignores case; by character code the capital would come first. Gamma's NULL counts as disabled,
// just like Beta's 0.
void tst_GridExport::crossTabs_data()
{
    QTest::addColumn<int>("routine");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QStringList>("grid");
    QTest::newRow("organisations / teams") << 0 << false
                                           << QStringList{u"Organization\\Teams|dev|Ops"_s, u"acme||X"_s,
                                                          u"Beta (disabled)|X|"_s, u"Gamma (disabled)||"_s};
    // Rows follow the stored last name and not the label: NULL (Robot), a blank (Blank), Berg,
    // Cole. Cole's missing first name leaves the separating space, hence two spaces before
    // "(disabled)".
    QTest::newRow("operators / teams") << 1 << false
                                       << QStringList{u"Operators\\Teams|dev|Ops"_s, u"Robot||"_s, u"Blank||"_s,
                                                      u"Berg Ana|X|X"_s, u"Cole  (disabled)|X|"_s};
    // An X means that the two share a team. acme has Ops, which only Berg is in; Beta has dev,
    // with Berg and Cole. Organisations carry no "(disabled)" here, unlike in the first table.
    QTest::newRow("organisations / operators")
        << 2 << true
        << QStringList{u"Organizations\\Operators|Robot|Blank|Berg Ana|Cole  (disabled)"_s, u"acme|||X|"_s,
                       u"Beta|||X|X"_s, u"Gamma||||"_s};
}

void tst_GridExport::crossTabs()
{
    QFETCH(int, routine);
    QFETCH(bool, invert);
    QFETCH(QStringList, grid);
    FDm->DB_ExecuteSQL(QString::fromUtf8(Admin));
    if (routine == 0)
        FDm->DB_Grid_Fill_OrganizationTeams(invert);
    else if (routine == 1)
        FDm->DB_Grid_Fill_OperatorsTeams(invert);
    else
        FDm->DB_Grid_Fill_OperatorsOrganizations(invert);
    QCOMPARE(Grid(*FGrid), grid);
    QCOMPARE(FGrid->fixedRows(), 1);
    QCOMPARE(FGrid->fixedCols(), 1);
    // Only the column headers are turned. The row header checked below stays level.
    QCOMPARE(FGrid->style(1, 0).Rotation, 90);
    QCOMPARE(FGrid->style(1, 0).Align, tyGridAlign::Center);
    QCOMPARE(FGrid->style(0, 1).Rotation, 0);
    // Rows fit their texts, the fixed one included: the turned headers make row 0 as
    // tall as the longest of them; the other rows hold one line.
    int lLongest = 0;
    // Starts at column 1 because the corner cell is not turned and so adds its line height, not
    // its width.
    for (int c = 1; c < FGrid->colCount(); ++c)
        lLongest = std::max(lLongest, TGridSheet::textWidth(FGrid->displayText(c, 0), FGrid->style(c, 0)));
    // A turned text needs its width as height. The corner still needs one line plus 2, which wins
    // when all the headers are short.
    QCOMPARE(FGrid->rowHeight(0), std::max(lLongest, TGridSheet::lineHeight(FGrid->style(0, 0)) + 2));
    for (int r = 1; r < FGrid->rowCount(); ++r)
        QCOMPARE(FGrid->rowHeight(r), TGridSheet::lineHeight(FGrid->style(0, r)) + 2);
}

// Fills the grid both ways and turns the inverted one back by reading it column by column. The
// result must equal the straight grid, so no mark or label may differ between the two.
void tst_GridExport::crossTabInvertTransposes()
{
    FDm->DB_ExecuteSQL(QString::fromUtf8(Admin));
    FDm->DB_Grid_Fill_OperatorsTeams(false);
    QStringList lStraight = Grid(*FGrid);
    FDm->DB_Grid_Fill_OperatorsTeams(true);
    QCOMPARE(FGrid->displayText(0, 0), u"Teams\\Operators"_s);
    QCOMPARE(FGrid->style(1, 0).Rotation, 90);
    QStringList lTransposed;
    for (int c = 0; c < FGrid->colCount(); ++c) {
        QStringList lCells;
        // The corner names both axes and so reads differently when inverted. It was checked above
        // and is replaced here by the straight text to let the rest compare.
        for (int r = 0; r < FGrid->rowCount(); ++r)
            lCells << (r == 0 && c == 0 ? u"Operators\\Teams"_s : FGrid->displayText(c, r));
        lTransposed << lCells.join(u'|');
    }
    QCOMPARE(lTransposed, lStraight);
}

// Without teams only the row headers remain, and that sole column is not fixed. Once the
// organisation is deleted too, the second fill must shrink the same grid to its header row and
// release the fixed row.
void tst_GridExport::crossTabWithoutColumns()
{
    FDm->DB_ExecuteSQL(u"INSERT INTO Organizations (id, name, enabled) VALUES (1, 'acme', 1)"_s);
    FDm->DB_Grid_Fill_OrganizationTeams(false);
    QCOMPARE(Grid(*FGrid), (QStringList{u"Organization\\Teams"_s, u"acme"_s}));
    QCOMPARE(FGrid->fixedCols(), 0);
    QCOMPARE(FGrid->fixedRows(), 1);
    FDm->DB_ExecuteSQL(u"DELETE FROM Organizations"_s);
    FDm->DB_Grid_Fill_OrganizationTeams(false);
    QCOMPARE(Grid(*FGrid), QStringList{u"Organization\\Teams"_s});
    QCOMPARE(FGrid->fixedRows(), 0);
}

// Runs under a QCoreApplication, so the tests need no display. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_GridExport)
#include "tst_grid_export.moc"
