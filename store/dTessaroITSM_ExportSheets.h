#pragma once
// Workbook sheets described as data: a name, a count statement, a query
// (texts as the exports have always run them) and the columns, each a header,
// the fields it reads and the kind of cell it makes.
#include <QString>
#include <QStringList>
#include <QVector>

enum class tyExportKind {
    Text,         // the field's text; NULL empty
    Int,          // NULL empty, else an integer cell
    IntPositive,  // 0 or less (NULL too) empty, else an integer cell
    Integer,      // an integer cell
    Status,       // status text on the equipment status's colour (fields: text, id)
    Active,       // "Active" on statusYes or "Inactive" on statusNo
    YesNo,        // "Yes" or "No"
    Tags,         // the node's tag names joined by ", " (field: uuid)
    Engine,       // "name (id)", or the id alone when no name (fields: name, id)
    SystemNumber, // the two-digit number behind markup, so it stays text
    Empty,        // a header over empty cells
};

struct tyExportColumn
{
    QString Header;
    tyExportKind Kind;
    QStringList Fields;
};

struct tyExportSheet
{
    QString Name;
    QString CountSQL;
    QString QuerySQL;
    QVector<tyExportColumn> Columns;
};
using tyExportSheets = QVector<tyExportSheet>;
