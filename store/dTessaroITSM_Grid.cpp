// Grid and workbook targets, and the stored-table grid.
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/GridFill.h"
#include "platform/Progress.h"

namespace {

// Wraps the name in double quotes and doubles those inside it, so SQL reads it as one identifier:
// a"b becomes "a""b". Table names need this because a bound parameter can stand for a value but
// not for an identifier.
QString Db_QuoteName(const QString &pName)
{
    // replace() edits in place, hence the copy of the const argument.
    QString lName = pName;
    return u'"' + lName.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

TGridSheet *TTessaroITSM::Grid() const
{
    if (!FGrid)
        throw EZdkError(QStringLiteral("No grid to fill: none was bound, or its window has been closed"));
    return FGrid;
}

TGridWorkbook *TTessaroITSM::WorkBook() const
{
    if (!FWorkBook)
        throw EZdkError(QStringLiteral("No workbook to fill: none was bound, or its window has been closed"));
    return FWorkBook;
}

// Goes through WorkBook(), so with no workbook bound this throws instead of doing nothing.
void TTessaroITSM::Xls_SetWorkBookSheet(int pSheet)
{
    WorkBook()->setActiveSheet(pSheet);
}

void TTessaroITSM::Db_Grid_Fill(const QString &pTable, IProgressBar *pProgressBar)
{
    // Fetched first: without a grid this throws before any query runs.
    TGridSheet *lGrid = Grid();

    // The name must be one of the store's tables or views; it then enters the
    // statements quoted, so no name can change what they do.
    {
        auto lQuery = DB_CreateQuery();
        // The comparison is exact, case included: a table stored as Tickets is not found under
        // tickets.
        lQuery->SetSQL(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = :name"));
        lQuery->BindText("name", pTable);
        lQuery->Open();
        if (!lQuery->Next())
            throw EDatabaseError(QStringLiteral("no such table: %1").arg(pTable));
    }
    const QString lTable = Db_QuoteName(pTable);

    struct tyColumn
    {
        QString Name;
        QString Type;
    };
    // Cells are later read by position, so column i here must be column i of the SELECT * below.
    QVector<tyColumn> lColumns;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("pragma table_info(") + lTable + u')');
        lQuery->Open();
        while (lQuery->Next())
            lColumns.append({lQuery->Value("name").toString(), lQuery->Value("type").toString()});
    }
    // Serves as the progress maximum only; the rows written come from the SELECT itself. Like the
    // other lookups it runs before the grid is cleared, so an error here leaves the old content.
    qint64 lCount = 0;
    {
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT COUNT(*) AS Nb FROM ") + lTable);
        lQuery->Open();
        if (lQuery->Next())
            lCount = lQuery->Value("Nb").toLongLong();
    }

    TGridFillScope lScope(lGrid, pTable, pProgressBar);
    lScope.Run([&] {
        lGrid->clear();
        lGrid->setColCount(int(lColumns.size()));
        lGrid->setFixedCols(0);
        lGrid->setRowCount(1);
        for (int i = 0; i < lColumns.size(); ++i)
            lGrid->setText(i, 0, lColumns[i].Name);
        lScope.Start(int(lCount));

        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT * FROM ") + lTable);
        lQuery->Open();
        int lRow = 0;
        while (lQuery->Next()) {
            lScope.Step();
            ++lRow;
            lGrid->addRow();
            for (int i = 0; i < lColumns.size(); ++i) {
                lScope.At(i, lRow);
                const QVariant v = lQuery->Value(i);
                // Skipping is enough for an empty cell, since the grid was cleared and the row is
                // new.
                if (!v.isValid())
                    continue;
                // Declared types are matched letter for letter: a column declared integer in lower
                // case falls through and stays empty.
                const QString &lType = lColumns[i].Type;
                if (lType == u"INTEGER")
                    lGrid->setInteger(i, lRow, GridInteger(v));
                else if (lType == u"TEXT")
                    lGrid->setText(i, lRow, v.toString());
                else if (lType == u"TEXT (1)")
                    lGrid->setText(i, lRow, v.toString() == u"1" ? QStringLiteral("True") : QStringLiteral("False"));
                else if (lType == u"REAL")
                    lGrid->setFloat(i, lRow, GridFloat(v));
                // any other declared type (DATETIME, none) stays empty
            }
        }
        lScope.At(-1, -1);
        // Row 0 becomes a fixed header only when at least one data row lies under it.
        if (lGrid->rowCount() > 1)
            lGrid->setFixedRows(1);
        lGrid->autoSizeColumns(5);
    });
}
