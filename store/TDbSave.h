#pragma once
// The one way records are saved into the store. A save routine describes its
// tables (name, columns, how a record fills a row or its child rows) and hands
// its list to Db_SaveRecords, which does the rest in one transaction:
// entry trace, one INSERT OR REPLACE command per table (":column" parameters),
// truncation, progress bar, binding and executing per record (every parameter
// not bound for a row is NULL), event pump per record, clean-up statements,
// exit trace. On an error the rows written so far are committed and the error
// goes on to the caller; the bar is hidden and no exit trace is sent.
//
//   tySavePlan<tyDepartment> lPlan;
//   lPlan.Method = QStringLiteral("TTessaroITSM.DB_SaveDepartments");
//   lPlan.TruncateTables = {QStringLiteral("Department")};
//   lPlan.Tables.push_back({QStringLiteral("Department"), lColumns,
//       [](TDbStatement &c, const tyDepartment &d) { c.BindInteger("id", d.id); ... }, {}});
//   Db_SaveRecords(*this, lPlan, pDepartments, pProgressBar, pTruncate);
#include "core/uRecordFields.h"
#include "platform/Exceptions.h"
#include "platform/Progress.h"
#include "store/TDbSession.h"

#include <functional>
#include <memory>
#include <vector>

template <class R> struct tySaveTable
{
    QString Table;
    QStringList Columns;
    // One row per record: bind its columns; the helper executes.
    std::function<void(TDbStatement &, const R &)> Row;
    // Or any number of rows per record (child rows): bind, then Execute() each row.
    std::function<void(TDbStatement &, const R &)> Rows;
};

// A column whose value the save computes instead of taking a field.
template <class R> struct tyComputedColumn
{
    QString Column;
    std::function<void(TDbStatement &, const QString &pColumn, const R &)> Bind;
};

// Binds one field part under the column's own name.
void BindFieldValue(TDbStatement &pCommand, const QString &pColumn, const tyFieldValue &pValue);

// The row of a table described by its columns alone: each column takes the
// field the record description gives it (or a computed value). A column that
// takes nothing is a fault of the program and raises when the plan is built.
template <class R>
std::function<void(TDbStatement &, const R &)> ColumnsRow(const TRecordDescription<R> &pRecord,
                                                          const QStringList &pColumns,
                                                          const std::vector<tyComputedColumn<R>> &pComputed = {})
{
    struct tyBinding
    {
        QString Column;
        const TRecordField<R> *Field = nullptr;
        int Part = 0;
        std::function<void(TDbStatement &, const QString &, const R &)> Computed;
    };
    std::vector<tyBinding> lBindings;
    for (const QString &lColumn : pColumns) {
        tyBinding b;
        b.Column = lColumn;
        for (const auto &c : pComputed)
            if (c.Column == lColumn)
                b.Computed = c.Bind;
        if (!b.Computed) {
            b.Field = pRecord.Column(lColumn, &b.Part);
            if (!b.Field)
                throw EDatabaseError(QStringLiteral("Column \"%1\" takes no field of the record").arg(lColumn));
        }
        lBindings.push_back(std::move(b));
    }
    return [lBindings = std::move(lBindings)](TDbStatement &pCommand, const R &pRec) {
        for (const tyBinding &b : lBindings) {
            if (b.Computed)
                b.Computed(pCommand, b.Column, pRec);
            else
                BindFieldValue(pCommand, b.Column, b.Field->Value(pRec, b.Part));
        }
    };
}

template <class R> struct tySavePlan
{
    QString Method;                              // trace name, "TTessaroITSM.Db_Save..."
    std::vector<tySaveTable<R>> Tables;          // written for each record in this order
    QStringList TruncateTables;                  // emptied in this order when truncating
    std::function<void()> Truncate;              // replaces the whole-table deletes when set
    std::function<bool(const R &)> Skip;         // records left out whole: no row, no pump
    std::function<void(const R &)> BeforeRecord; // runs before the record's rows
    QStringList AfterSQL;                        // clean-up statements after the loop
    bool AdvanceProgress = true;                 // bar position follows the record index
    bool PumpPerRecord = true;                   // PumpEvents() after each record's rows
    bool Replace = true;                         // false: plain INSERT, a stored key raises
    bool BarToCount = false;                     // bar maximum = count instead of count - 1
};

// A column named once beside the value it takes from a record.
template <class R> struct tySaveColumn
{
    QString Name;
    std::function<QVariant(const R &)> Value;
};

// A table of one row per record from its column list.
template <class R> tySaveTable<R> SaveTable(const QString &pTable, std::vector<tySaveColumn<R>> pColumns)
{
    QStringList lNames;
    for (const tySaveColumn<R> &c : pColumns)
        lNames << c.Name;
    return {pTable,
            lNames,
            [lColumns = std::move(pColumns)](TDbStatement &pCmd, const R &pRec) {
                for (const tySaveColumn<R> &c : lColumns)
                    pCmd.Bind(c.Name, c.Value(pRec));
            },
            {}};
}

// The fixed steps of a save, shared by every plan.
class TDbSaveRun
{
public:
    // Traces the entry (none for an empty method) and begins the transaction (or joins a running one).
    TDbSaveRun(IDbSession &pDm, const QString &pMethod, IProgressBar *pProgressBar);
    TDbSaveRun(const TDbSaveRun &) = delete;
    TDbSaveRun &operator=(const TDbSaveRun &) = delete;
    ~TDbSaveRun();

    // "INSERT OR REPLACE INTO table (columns) VALUES (:columns)" (plain INSERT
    // without pReplace); owned by the run.
    TDbStatement &Command(const QString &pTable, const QStringList &pColumns, bool pReplace = true);
    // DELETE FROM each table, in order.
    void Truncate(const QStringList &pTables);
    // Range 0..count-1 (0..count with pToCount), position 0, visible.
    void Start(qsizetype pCount, bool pToCount = false);
    void Position(qsizetype pIndex);
    // Clean-up statements, bar hidden, commit, exit trace.
    void Finish(const QStringList &pAfterSQL);

    static QString InsertSQL(const QString &pTable, const QStringList &pColumns, bool pReplace = true);

private:
    // The key of a table written by INSERT OR REPLACE, when it is not the row id.
    struct tyKey
    {
        QString Table;
        QStringList Columns;
        qint64 MaxRowId = 0; // rows up to it were stored before this save
    };
    void NoteKey(const QString &pTable);
    void ReplaceCleanedTwins();
    std::vector<tyKey> FKeys;

    IDbSession &FDm;
    QString FMethod;
    IProgressBar *FProgressBar;
    bool FFinished = false;
    TDbTransaction FTransaction;
    std::vector<std::unique_ptr<TDbStatement>> FCommands;
};

template <class C, class R = typename C::value_type>
void Db_SaveRecords(IDbSession &pDm, const tySavePlan<R> &pPlan, const C &pRecords, IProgressBar *pProgressBar,
                    bool pTruncate)
{
    TDbSaveRun lRun(pDm, pPlan.Method, pProgressBar);
    std::vector<TDbStatement *> lCommands;
    lCommands.reserve(pPlan.Tables.size());
    for (const tySaveTable<R> &lTable : pPlan.Tables)
        lCommands.push_back(&lRun.Command(lTable.Table, lTable.Columns, pPlan.Replace));
    if (pTruncate) {
        if (pPlan.Truncate)
            pPlan.Truncate();
        else
            lRun.Truncate(pPlan.TruncateTables);
    }
    lRun.Start(qsizetype(std::size(pRecords)), pPlan.BarToCount);
    qsizetype lIndex = 0;
    for (const R &lRecord : pRecords) {
        if (pPlan.AdvanceProgress)
            lRun.Position(lIndex);
        ++lIndex;
        if (pPlan.Skip && pPlan.Skip(lRecord))
            continue;
        if (pPlan.BeforeRecord)
            pPlan.BeforeRecord(lRecord);
        for (size_t t = 0; t < pPlan.Tables.size(); ++t) {
            const tySaveTable<R> &lTable = pPlan.Tables[t];
            if (lTable.Row) {
                lTable.Row(*lCommands[t], lRecord);
                lCommands[t]->Execute();
            } else if (lTable.Rows) {
                lTable.Rows(*lCommands[t], lRecord);
            }
        }
        if (pPlan.PumpPerRecord)
            PumpEvents();
    }
    lRun.Finish(pPlan.AfterSQL);
}
