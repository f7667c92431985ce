#pragma once
// The workbook layouts the import knows: each sheet importer is a column map
// (store column, sheet column, conversion) and a few flags, run by one runner
// (dTessaroITSM_XlsImport.cpp). The fingerprint table names an importer per
// sheet fingerprint; WorkbookLayouts.txt in the settings folder adds more.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVector>
#include <functional>

class TTessaroITSM;
class TXlsRow;

enum class tyXlsConv : unsigned char {
    Text,        // the cell text as read
    Integer,     // the integer reader: raises on a text that is no number
    Decimal,     // the decimal reader: the number at the start of the text
    IntOrMinus1, // never raises
    IdOrMinus1,  // an integer when the cell holds something, -1 when empty
    YesWord,     // Str2Bool
    Used,        // "used/total": the part before "/"
    Total,       // the part after "/"
    IdOfUuid,    // the number after the first "-"
    CleanName,   // GetCleanServerName
    RowNumber,   // the data row, from 1
    HourFormat,  // 12 for exactly "HH:mm", else 24
    FoundUuid,   // the key lookup's answer
    FoundId,     // the number of the key lookup's answer
    MinusOne,    // the constant -1
    Computed,    // set by the importer's own row routine
};

struct tyXlsColumn
{
    const char *Store; // the column, and the statement's marker
    int Sheet;         // sheet column, -1 when the value comes from no cell
    tyXlsConv Conv = tyXlsConv::Text;
};
using tyXlsColumns = QVector<tyXlsColumn>;

// The key lookups that find a row's parent among stored rows; a row whose
// parent is not found is skipped.
enum class tyXlsLookup : unsigned char {
    None,
    NodeByEnvironment, // Equipment by organisation 0, environment 1, name 2
    AccountingServers, // by organisation 0, name 1, type 2, status 3
    AccountingOther,   // by organisation 0, name 1, type 2, sub-type 3, status 4
    DatabaseInstance,  // DB_Instances by server description 5 and instance description 2
    SapSystem,         // SAP_Systems by organisation 0, environment 1, description 2, system id 3
};

struct tyXlsImporter
{
    QString Name;  // "XLS_Import_00_Server_Servers_2025_9"
    QString Title; // the progress window's title; empty for sheets that store nothing
    QString Table; // "INSERT OR REPLACE" target; empty when nothing is stored
    tyXlsColumns Columns;
    tyXlsLookup Lookup = tyXlsLookup::None;
    int TagsColumn = -1; // tags of the uuid in sheet column 0, replace mode
    QStringList Emptied; // "DELETE FROM" each before the first row
    // A second statement run after the insert with its own bindings.
    QString AfterSQL;
    tyXlsColumns AfterColumns;
    // An existing row with the row's uuid is updated in place (keeping the
    // columns the sheet lacks) instead of adding one beside it.
    bool UpdateByUuid = false;
    // The rows of each uuid (sheet column 0) are deleted when the sheet first names it.
    QString DeletePerUuid;
    // A row that needs more than a map (relationships): it sets the Computed columns.
    std::function<void(TTessaroITSM &pDm, const TXlsRow &pRow, QVariantHash &pValues)> CustomRow;
    // Rows are cleaned as the checks' normalisation (After) cleans them, before
    // they are stored: it then rewrites none.
    bool CheckRows = false;
    // Run after the last row (the checks' normalisation).
    std::function<void(TTessaroITSM &pDm)> After;
};

// One data row of the sheet being imported, its cells as texts.
class TXlsRow
{
public:
    TXlsRow(const QVector<QString> &pCells, int pRow) : FCells(pCells), FRow(pRow) {}
    // Column pCol's text; empty beyond the sheet's columns.
    const QString &Cell(int pCol) const;
    int Row() const { return FRow; }

private:
    const QVector<QString> &FCells;
    int FRow;
};

// The importers, in the order their fingerprints are tested.
const QVector<tyXlsImporter> &XlsImporters();
const tyXlsImporter *XlsImporterByName(const QString &pName);

struct tyXlsFingerprint
{
    const char *Md5;
    const char *Importer;
};
// The built-in fingerprint table, in the order it is searched.
const QVector<tyXlsFingerprint> &XlsFingerprints();
// The sheets of the collector's workbook that the import leaves unread by
// design (its settings sheet and two result sheets): traced as unknown but
// not reported to the user as sheets it could not import.
const QSet<QString> &XlsUnreadFingerprints();

// A header for a layout of our own making (tests, demo, new templates): the
// store column the importer reads from each sheet column, "c<n>" where it
// reads none; pCount columns.
QStringList XlsLayoutHeader(const QString &pImporter, int pCount);

// The readers of the conversions; the integer and decimal readers raise
// EConvertError with the grid's texts.
qint64 XlsReadInteger(const QString &pText);
double XlsReadDecimal(const QString &pText);
int XlsReadIntOrMinus1(const QString &pText);
