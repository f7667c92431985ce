#pragma once
// The layout of an instance's store: its tables and views, as the data module creates them.
#include <QString>
#include <QStringList>
#include <vector>

struct tyDbTableDef
{
    const char *Name;
    const char *Columns; // column definitions and key, as inside CREATE TABLE (...)
};

struct tyDbViewDef
{
    QString Name;
    QString SQL; // CREATE VIEW ...
};

// In creation order. Existing tables are never altered: columns added by hand stay.
const std::vector<tyDbTableDef> &Db_SchemaTables();
const std::vector<tyDbViewDef> &Db_SchemaViews();

// Keys made wider since stores were first written (the first ones kept one
// row per object where the rows are one per object and name). A store whose
// table still has another key gets the table rebuilt with this one at open,
// its rows and columns kept.
struct tyDbKeyFix
{
    const char *Table;
    QStringList Key;
};
const std::vector<tyDbKeyFix> &Db_SchemaKeyFixes();

// Indexes where saves and lookups scan ("CREATE INDEX IF NOT EXISTS ..."). They
// change no result: the statements they serve keep the stored order.
const std::vector<QString> &Db_SchemaIndexes();
