// The workbook import: each sheet of a file is recognised by its fingerprint
// (name and header rows) and handed to the column map written for its
// layout; one runner binds, converts and stores the rows of every map.
//
// Sheets are streamed from the file row by row rather than held whole in a
// grid: a 100 MB export imports in the memory of a few rows.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uSheetFingerprint.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/KnownFolders.h"
#include "platform/Progress.h"
#include "store/dTessaroITSM_Tags.h"
#include "store/dTessaroITSM_XlsLayouts.h"
#include "store/uCheckTables.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Lets the window repaint now and then, the bar showing how far the sheet
// has come: pumping after every row would cost more than the rows themselves.
class TPump
{
public:
    explicit TPump(IProgressBar *pBar) : FBar(pBar) { FTimer.start(); }
    // A sheet of pRows rows starts: the bar runs over its rows.
    void Sheet(int pRows)
    {
        // Rows count from 0, so a sheet of 10 rows runs the bar from 0 to 9. The lower limit keeps
        // an empty sheet from giving -1.
        FLast = std::max(0, pRows - 1);
        if (FBar) {
            FBar->setRange(0, FLast);
            FBar->setPosition(0);
        }
    }
    // Sets the bar to its end, since the last rows usually pass within the 50 ms in which no
    // update happens.
    void SheetDone()
    {
        if (FBar)
            FBar->setPosition(FLast);
    }
    // Row pRow is done.
    void operator()(int pRow)
    {
        // At most one update every 50 ms, however many rows pass. The timer restarts after the
        // events are handled, so a slow repaint does not bring on the next one at once.
        if (FTimer.elapsed() >= 50) {
            if (FBar)
                FBar->setPosition(pRow);
            PumpEvents();
            FTimer.restart();
        }
    }

private:
    IProgressBar *FBar;
    QElapsedTimer FTimer;
    int FLast = 0;
};

// Where in the file a failure happened, for the error text.
QString Where(const QString &pFile, const QString &pSheet, int pRow, int pCol)
{
    // Rows count from 0 in the code and from 1 in the text: pRow 4 reads as row 5, as a
    // spreadsheet shows it.
    QString lWhere =
        QStringLiteral("file \"%1\", sheet \"%2\", row %3").arg(QFileInfo(pFile).fileName(), pSheet).arg(pRow + 1);
    // A negative column means that no cell was being read, and the text then stops at the row.
    if (pCol >= 0)
        lWhere += QStringLiteral(", column %1").arg(XlsxColumnName(pCol));
    return lWhere;
}

// Raises the same kind of error with the place added.
[[noreturn]] void Rethrow(const QString &pWhere)
{
    try {
        // Throws the error being handled again to find its type, so Rethrow may be called only
        // inside a catch block. An error of a type not listed leaves unchanged.
        throw;
    } catch (const EConvertError &e) {
        throw EConvertError(QStringLiteral("%1 (%2)").arg(e.message(), pWhere));
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(QStringLiteral("%1 (%2)").arg(e.message(), pWhere));
    } catch (const EFileError &e) {
        throw EFileError(QStringLiteral("%1 (%2)").arg(e.message(), pWhere));
    } catch (const EZdkError &e) {
        throw EZdkError(QStringLiteral("%1 (%2)").arg(e.message(), pWhere));
    }
}

// The merged ranges of a sheet by their first column, each column's ranges by
// first row: the ranges over a row are found in logarithmic time per column.
class TMergeIndex
{
public:
    // Keeps a reference to pMerges, which must outlive the index and stay unchanged, as the lists
    // hold positions in it.
    explicit TMergeIndex(const QVector<QRect> &pMerges) : FMerges(pMerges)
    {
        for (qsizetype m = 0; m < pMerges.size(); ++m)
            FByCol[pMerges[m].left()].append(int(m));
        // The binary search in Over relies on this order by first row.
        for (QVector<int> &lList : FByCol)
            std::sort(lList.begin(), lList.end(), [&](int a, int b) { return pMerges[a].top() < pMerges[b].top(); });
    }
    // Calls pFn with the index of each range over row pRow. The ranges do not
    // overlap, so in one column at most one starts at or above the row and reaches it.
    template <typename Fn> void Over(int pRow, Fn pFn) const
    {
        for (const QVector<int> &lList : FByCol) {
            // Finds the first range that starts below the row; the one before it is the only
            // candidate. With ranges over rows 0-1 and 4-6, row 5 leads to 4-6, which reaches it.
            // Row 3 leads to 0-1, which ends too early, so pFn is not called.
            auto lIt = std::upper_bound(lList.begin(), lList.end(), pRow,
                                        [&](int pR, int m) { return pR < FMerges[m].top(); });
            if (lIt != lList.begin() && FMerges[*(lIt - 1)].bottom() >= pRow)
                pFn(*(lIt - 1));
        }
    }

private:
    const QVector<QRect> &FMerges;
    QHash<int, QVector<int>> FByCol;
};

// The rows of one sheet as a grid would hold them: every column, merged
// ranges reading their first cell's text, rows without cells empty (but
// for the ranges over them).
void WalkSheet(TXlsxReader &pReader, int pSheet, const TXlsxReader::tyExtent &pExtent,
               const std::function<void(int pRow, const QVector<QString> &pCells)> &pRow)
{
    QVector<QString> lCells(pExtent.Cols);
    // One remembered text per merged range, needed because the cells of its first row are gone
    // when its later rows are emitted.
    QVector<QString> lMergeText(pExtent.Merges.size());
    const TMergeIndex lIndex(pExtent.Merges);
    // Spreads the merged texts over the row and hands it on. Rows must come in ascending order,
    // since a range's text is picked up at its top row and reused below. A range over A1:B2
    // holding X thus gives X in both columns of rows 0 and 1.
    const auto lEmit = [&](int pR) {
        lIndex.Over(pR, [&](int m) {
            const QRect &r = pExtent.Merges[m];
            if (pR == r.top())
                lMergeText[m] = lCells[r.left()];
            for (int c = r.left(); c <= r.right(); ++c)
                lCells[c] = lMergeText[m];
        });
        pRow(pR, lCells);
    };
    // The first row not yet emitted.
    int lNext = 0;
    pReader.readRows(pSheet, [&](int pR, const QVector<TXlsxCell> &pCells) {
        // Rows the file leaves out are emitted empty, so that pRow counts without gaps. If row 2
        // is followed by row 5, rows 3 and 4 come first. Nothing is added after the last row the
        // reader delivers.
        for (; lNext < pR; ++lNext) {
            // Cleared for each row, because lEmit writes merged texts into the same buffer.
            lCells.fill(QString());
            lEmit(lNext);
        }
        lCells.fill(QString());
        // Cells to the right of the sheet's extent are dropped, as the buffer has no place for
        // them.
        for (const TXlsxCell &c : pCells)
            if (c.Col < lCells.size())
                lCells[c.Col] = c.Text;
        lEmit(pR);
        lNext = std::max(lNext, pR + 1);
    });
}

// Runs one importer over the rows of its sheet.
class TSheetRunner
{
public:
    // Prepares every statement the importer needs once, so that Row only has to bind and execute.
    // The importer is kept by reference and must outlive the runner.
    TSheetRunner(TTessaroITSM &pDm, const tyXlsImporter &pImp) : FDm(pDm), FImp(pImp)
    {
        // An importer without a table gets no statements. Row then does nothing, but End still
        // calls its After function.
        if (FImp.Table.isEmpty())
            return;
        // Tables are emptied as soon as the runner exists, even if no data row follows.
        // Xls_ImportWorkbook creates it inside its transaction, so a later failure brings the rows
        // back.
        for (const QString &t : FImp.Emptied)
            FDm.DB_ExecuteSQL(QStringLiteral("DELETE FROM ") + SqlName(t));
        QStringList lNames, lMarkers, lSets;
        for (const tyXlsColumn &c : FImp.Columns) {
            const QString n = QLatin1String(c.Store);
            lNames << SqlName(n);
            lMarkers << u':' + n;
            // The uuid is the key in the WHERE clause, so it is not set as well. With columns uuid
            // and name the UPDATE reads SET name = :name WHERE uuid = :uuid, while the INSERT
            // names both.
            if (n != u"uuid")
                lSets << SqlName(n) + QStringLiteral(" = :") + n;
        }
        FInsert = FDm.DB_CreateCommand();
        // On a key conflict SQLite deletes the old row before inserting. Columns the importer does
        // not name then fall back to their defaults, which is what the UPDATE path avoids.
        FInsert->SetSQL(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(SqlName(FImp.Table), lNames.join(u", "), lMarkers.join(u", ")));
        FInsertHas = Markers(*FInsert, FImp.Columns);
        // For layouts that must keep the other columns of a stored row: Row tries this UPDATE
        // first.
        if (FImp.UpdateByUuid) {
            FUpdate = FDm.DB_CreateCommand();
            FUpdate->SetSQL(
                QStringLiteral("UPDATE %1 SET %2 WHERE uuid = :uuid").arg(SqlName(FImp.Table), lSets.join(u", ")));
            FUpdateHas = Markers(*FUpdate, FImp.Columns);
        }
        if (!FImp.AfterSQL.isEmpty()) {
            FAfter = FDm.DB_CreateCommand();
            FAfter->SetSQL(FImp.AfterSQL);
            FAfterHas = Markers(*FAfter, FImp.AfterColumns);
        }
        if (!FImp.DeletePerUuid.isEmpty()) {
            FDelete = FDm.DB_CreateCommand();
            FDelete->SetSQL(QStringLiteral("DELETE FROM %1 WHERE uuid = :uuid").arg(SqlName(FImp.DeletePerUuid)));
        }
        if (FImp.TagsColumn >= 0)
            FTags = std::make_unique<TTagWriter>(FDm);
        if (FImp.CheckRows) {
            QStringList lColumns;
            for (const tyXlsColumn &c : FImp.Columns)
                lColumns << QLatin1String(c.Store);
            // The column names are given in the order of FImp.Columns, which is also the order of
            // the values Apply gets later.
            FCleaner = std::make_unique<TCheckRowCleaner>(FDm, FImp.Table, lColumns);
        }
    }

    // The sheet column being read when a conversion fails, -1 outside one.
    int Column() const { return FColumn; }

    // Takes one sheet row through lookup, conversion, cleaning and storing, in that order. FColumn
    // follows the cell being read, so the caller can name it if a conversion raises.
    void Row(int pRow, const QVector<QString> &pCells)
    {
        if (!FInsert)
            return;
        const TXlsRow lRow(pCells, pRow);
        // Reset first, so that a failing lookup is not blamed on the last column of the row
        // before.
        FColumn = -1;
        QString lFound;
        // The parent is found from cells at fixed positions, so each lookup kind fits only the
        // layouts with that column order.
        switch (FImp.Lookup) {
        case tyXlsLookup::None:
            break;
        case tyXlsLookup::NodeByEnvironment:
            lFound = FDm.Db_GetEquipmentUUID(lRow.Cell(0), lRow.Cell(1), lRow.Cell(2), {}, {}, {});
            break;
        case tyXlsLookup::AccountingServers:
            lFound = FDm.Db_GetEquipmentUUID(lRow.Cell(0), {}, lRow.Cell(1), lRow.Cell(2), {}, lRow.Cell(3));
            break;
        case tyXlsLookup::AccountingOther:
            lFound = FDm.Db_GetEquipmentUUID(lRow.Cell(0), {}, lRow.Cell(1), lRow.Cell(2), lRow.Cell(3), lRow.Cell(4));
            break;
        case tyXlsLookup::DatabaseInstance:
            lFound = FDm.DB_GetDatabaseUUID(lRow.Cell(5), lRow.Cell(2));
            break;
        case tyXlsLookup::SapSystem:
            lFound = FDm.Db_GetSapUUID(lRow.Cell(0), lRow.Cell(1), lRow.Cell(2), lRow.Cell(3));
            break;
        }
        // A row whose parent is not stored is skipped without a word.
        if (FImp.Lookup != tyXlsLookup::None && lFound.isEmpty())
            return;
        // Old rows of a uuid are deleted at its first row in the sheet only. For the uuids A, A, B
        // there are two deletes, and the second A row joins the first where a further delete would
        // remove it.
        if (FDelete) {
            const QString &lUuid = lRow.Cell(0);
            if (!FDeleted.contains(lUuid)) {
                FDelete->BindText("uuid", lUuid);
                FDelete->Execute();
                FDeleted.insert(lUuid);
            }
        }
        // Cleared so that a value computed for the row before cannot slip into this one. CustomRow
        // must fill it before Convert reads it.
        FComputed.clear();
        if (FImp.CustomRow)
            FImp.CustomRow(FDm, lRow, FComputed);
        // Every value is converted before anything runs: a bad cell stores nothing of its row.
        Convert(FImp.Columns, lRow, lFound, FValues);
        // Works on the converted values before they are bound, so both UPDATE and INSERT store
        // what it leaves.
        if (FCleaner)
            FCleaner->Apply(FValues);
        if (FAfter)
            Convert(FImp.AfterColumns, lRow, lFound, FAfterValues);
        // From here on an error comes from a statement and not from one cell, so no column is
        // named.
        FColumn = -1;
        bool lDone = false;
        if (FUpdate) {
            Bind(*FUpdate, FImp.Columns, FUpdateHas, FValues);
            FUpdate->Execute();
            // SQLite counts the rows the WHERE clause matched, even if their values were already
            // the same. The count is 0 only for a uuid not yet stored, and the INSERT then
            // follows.
            lDone = FUpdate->RowsAffected() > 0;
        }
        if (!lDone) {
            Bind(*FInsert, FImp.Columns, FInsertHas, FValues);
            FInsert->Execute();
        }
        // Runs after the main row is stored, so its SQL can build on that row.
        if (FAfter) {
            Bind(*FAfter, FImp.AfterColumns, FAfterHas, FAfterValues);
            FAfter->Execute();
        }
        // The first cell is the uuid here. A row with tags replaces the stored ones; a row without
        // tags leaves them alone, as Save returns early on an empty list.
        if (FTags)
            FTags->Save(lRow.Cell(0), TTessaroITSM::String2Tags(lRow.Cell(FImp.TagsColumn)), true);
    }

    // Called once after the last row, also for a sheet without data rows.
    void End()
    {
        if (FImp.After)
            FImp.After(FDm);
    }

private:
    // Turns one row into values, one for each column and in the same order, which Bind and the
    // cleaner rely on. pOut is reused from row to row to save allocations.
    void Convert(const tyXlsColumns &pColumns, const TXlsRow &pRow, const QString &pFound, QVector<QVariant> &pOut)
    {
        pOut.resize(pColumns.size());
        for (qsizetype i = 0; i < pColumns.size(); ++i) {
            const tyXlsColumn &c = pColumns[i];
            // Set before the cell is read, so a conversion that raises leaves the right column
            // behind.
            FColumn = c.Sheet;
            const QString &t = pRow.Cell(c.Sheet);
            QVariant &v = pOut[i];
            switch (c.Conv) {
            case tyXlsConv::Text:
                v = t;
                break;
            case tyXlsConv::Integer:
                v = XlsReadInteger(t);
                break;
            case tyXlsConv::Decimal:
                v = XlsReadDecimal(t);
                break;
            case tyXlsConv::IntOrMinus1:
                v = XlsReadIntOrMinus1(t);
                break;
            case tyXlsConv::IdOrMinus1:
                // An empty cell means no id and becomes -1; any other text must read as an
                // integer.
                v = t.isEmpty() ? qint64(-1) : XlsReadInteger(t);
                break;
            case tyXlsConv::YesWord:
                v = Str2Bool(t);
                break;
            case tyXlsConv::Used:
                v = GetValue(t, true);
                break;
            case tyXlsConv::Total:
                v = GetValue(t, false);
                break;
            case tyXlsConv::IdOfUuid:
                v = TTessaroITSM::GetIdFromUuid(t);
                break;
            case tyXlsConv::CleanName:
                v = TTessaroITSM::GetCleanServerName(t);
                break;
            case tyXlsConv::RowNumber:
                v = pRow.Row();
                break;
            case tyXlsConv::HourFormat:
                v = t == u"HH:mm" ? 12 : 24;
                break;
            case tyXlsConv::FoundUuid:
                v = pFound;
                break;
            case tyXlsConv::FoundId:
                v = TTessaroITSM::GetIdFromUuid(pFound);
                break;
            case tyXlsConv::MinusOne:
                v = -1;
                break;
            case tyXlsConv::Computed:
                // A name CustomRow did not fill gives an invalid QVariant and raises no error.
                v = FComputed.value(QLatin1String(c.Store));
                break;
            }
        }
    }

    // Which columns the statement has a marker for: asked once, not per row.
    static std::vector<bool> Markers(const TDbStatement &pStatement, const tyXlsColumns &pColumns)
    {
        std::vector<bool> lHas;
        for (const tyXlsColumn &c : pColumns)
            lHas.push_back(pStatement.HasParam(c.Store));
        return lHas;
    }

    // Skips a column the statement has no marker for. This lets AfterSQL use just some of its
    // columns. The three lists are read by the same index.
    static void Bind(TDbStatement &pStatement, const tyXlsColumns &pColumns, const std::vector<bool> &pHas,
                     const QVector<QVariant> &pValues)
    {
        for (qsizetype i = 0; i < pColumns.size(); ++i)
            if (pHas[size_t(i)])
                pStatement.Bind(pColumns[i].Store, pValues[i]);
    }

    TTessaroITSM &FDm;
    const tyXlsImporter &FImp;
    std::unique_ptr<TDbStatement> FInsert, FUpdate, FAfter, FDelete;
    std::unique_ptr<TTagWriter> FTags;
    std::unique_ptr<TCheckRowCleaner> FCleaner;
    // Belongs to the runner, so it starts empty for each sheet.
    QSet<QString> FDeleted;
    QVariantHash FComputed;
    QVector<QVariant> FValues, FAfterValues;
    std::vector<bool> FInsertHas, FUpdateHas, FAfterHas;
    int FColumn = -1;
};

// Accepts 32 lower-case hexadecimal digits; upper-case letters are refused.
bool IsFingerprint(const QString &pText)
{
    static const QRegularExpression kMd5(QStringLiteral("^[0-9a-f]{32}$"));
    return kMd5.match(pText).hasMatch();
}

// The built-in table and the layouts file, fingerprint -> importer.
QHash<QString, const tyXlsImporter *> Layouts()
{
    // Built-in entries go in first. A line in the layouts file can therefore add a fingerprint but
    // not redirect one that is already there.
    QHash<QString, const tyXlsImporter *> lLayouts;
    for (const tyXlsFingerprint &f : XlsFingerprints())
        lLayouts.insert(QLatin1String(f.Md5), XlsImporterByName(QLatin1String(f.Importer)));
    QFile lFile(TTessaroITSM::Xls_LayoutsFile());
    if (!lFile.exists())
        return lLayouts;
    // An unreadable file is only logged, and the import goes on with the built-in layouts.
    if (!lFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SendDebugError(QStringLiteral("Cannot read \"%1\": %2").arg(lFile.fileName(), lFile.errorString()));
        return lLayouts;
    }
    const QStringList lLines = QString::fromUtf8(lFile.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lLines.size(); ++i) {
        // Trimming also takes off a carriage return left at the end of the line.
        const QString lLine = lLines[i].trimmed();
        if (lLine.isEmpty() || lLine.startsWith(u'#'))
            continue;
        // Empty parts are skipped, so several tabs may stand between the two fields to line them
        // up.
        const QStringList lParts = lLine.split(u'\t', Qt::SkipEmptyParts);
        // The first reason that applies is kept. The count must be tested first, because the later
        // tests read both fields.
        const QString lWhy = lParts.size() != 2                        ? QStringLiteral("not two fields")
                             : !IsFingerprint(lParts[0].trimmed())     ? QStringLiteral("not a fingerprint")
                             : !XlsImporterByName(lParts[1].trimmed()) ? QStringLiteral("unknown importer")
                             : lLayouts.contains(lParts[0].trimmed())  ? QStringLiteral("fingerprint taken")
                                                                       : QString();
        if (!lWhy.isEmpty()) {
            SendDebugError(QStringLiteral("WorkbookLayouts.txt line %1 skipped (%2): %3").arg(i + 1).arg(lWhy, lLine));
            continue;
        }
        lLayouts.insert(lParts[0].trimmed(), XlsImporterByName(lParts[1].trimmed()));
    }
    return lLayouts;
}

// Reads the sheet's first rows and computes its fingerprint, streaming the sheet once.
struct tySheetHead
{
    QStringList Row0, Row1;
    bool Merged = false;
};

// Notes whether a merged range starts in the top row and sets both header rows to blank texts, one
// per column. The callers fill in the real texts while walking the sheet, so a sheet without rows
// still gets a fingerprint.
tySheetHead SheetHead(const TXlsxReader::tyExtent &pExtent)
{
    tySheetHead h;
    for (const QRect &m : pExtent.Merges)
        if (m.top() == 0 && (m.width() > 1 || m.height() > 1))
            h.Merged = true;
    h.Row0 = QStringList(pExtent.Cols, QString());
    h.Row1 = h.Row0;
    return h;
}

} // namespace

QString TTessaroITSM::Xls_LayoutsFile()
{
    return KnownFolders::settingsFolder() + QStringLiteral("WorkbookLayouts.txt");
}

QString TTessaroITSM::Xls_Fingerprint(const QString &pSheet, const QStringList &pRow0, const QStringList &pRow1,
                                      bool pMerged)
{
    // A merged top row means a heading of two rows, so both count: with three columns six texts go
    // into the fingerprint, otherwise three.
    return SheetFingerprintOf(pSheet, pMerged ? pRow0 + pRow1 : pRow0);
}

QString TTessaroITSM::XLS_GetMD5CurrentSheet() const
{
    TGridWorkbook *lBook = WorkBook();
    TGridSheet *lSheet = lBook->grid();
    if (!lSheet)
        throw EZdkError(QStringLiteral("The workbook has no active sheet."));
    QStringList lRow0, lRow1;
    bool lMerged = false;
    for (int c = 0; c < lSheet->colCount(); ++c) {
        lRow0 << (lSheet->rowCount() > 0 ? lSheet->displayText(c, 0) : QString());
        lRow1 << (lSheet->rowCount() > 1 ? lSheet->displayText(c, 1) : QString());
        // The same rule as in SheetHead. Both must agree, or a sheet shown in the grid would get
        // another fingerprint than the same sheet read from its file.
        if (!lMerged && lSheet->rowCount() > 0 && lSheet->mergeAt(c, 0).size() != QSize(1, 1))
            lMerged = true;
    }
    return Xls_Fingerprint(lBook->sheetName(lBook->activeSheet()), lRow0, lRow1, lMerged);
}

// Imports every recognised sheet in one transaction, so an error in the last sheet also undoes the
// first. Returns the names of sheets whose fingerprint is neither known nor listed as deliberately
// unread; such sheets do not stop the import.
QStringList TTessaroITSM::Xls_ImportWorkbook(const QString &pFile)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Xls_ImportWorkbook"));
    SendDebug(QStringLiteral("pFile = ") + pFile);
    const TLoadingShown lLoading = LoadingShown(1);
    PumpEvents();
    // A lookup must not answer from another file's rows, nor from rows rolled back.
    Db_ClearLookupCaches();
    const QHash<QString, const tyXlsImporter *> lLayouts = Layouts();
    TXlsxReader lReader(pFile, FXlsxLimits);
    QStringList lUnknown;
    TPump lPump(LoadingBar());
    TDbTransaction lTransaction(FStore, TDbTransaction::tyOnException::Rollback);
    try {
        for (int s = 0; s < lReader.sheetCount(); ++s) {
            const QString lName = lReader.sheetNames().at(s);
            int lRowAt = 0;
            std::unique_ptr<TSheetRunner> lRunner;
            QString lMethod;
            try {
                const TXlsxReader::tyExtent lExtent = lReader.extent(s);
                lPump.Sheet(lExtent.Rows);
                tySheetHead lHead = SheetHead(lExtent);
                bool lDecided = false;
                // Picks the importer from the header rows and creates the runner. It has to wait
                // until row 1 has been seen, since a merged heading takes in both rows, and it
                // runs once per sheet.
                const auto lDecide = [&] {
                    lDecided = true;
                    const QString lMd5 = Xls_Fingerprint(lName, lHead.Row0, lHead.Row1, lHead.Merged);
                    SendDebugInformation(QStringLiteral("MD5 = ") + lMd5);
                    const tyXlsImporter *lImp = lLayouts.value(lMd5);
                    if (!lImp) {
                        SendDebugError(QStringLiteral("MD5 inconnu"));
                        if (!XlsUnreadFingerprints().contains(lMd5))
                            lUnknown << lName;
                        // Without a runner the rest of the sheet is still walked, with its rows
                        // passed over.
                        return;
                    }
                    lMethod = QStringLiteral("TTessaroITSM.") + lImp->Name;
                    SendMethodEnter(lMethod);
                    if (!lImp->Title.isEmpty() && FLoadingTitle)
                        FLoadingTitle(lImp->Title);
                    lRunner = std::make_unique<TSheetRunner>(*this, *lImp);
                };
                WalkSheet(lReader, s, lExtent, [&](int pRow, const QVector<QString> &pCells) {
                    lRowAt = pRow;
                    // Row 0 is only remembered as heading and never reaches the runner.
                    if (pRow == 0) {
                        lHead.Row0 = QStringList(pCells.begin(), pCells.end());
                        return;
                    }
                    if (pRow == 1)
                        lHead.Row1 = QStringList(pCells.begin(), pCells.end());
                    if (!lDecided)
                        lDecide();
                    // Row 1 is used for the fingerprint and is also the first row the runner gets.
                    if (lRunner)
                        lRunner->Row(pRow, pCells);
                    lPump(pRow);
                });
                // A sheet of one row or none never reaches the decision inside the walk, so it is
                // made here. Such a sheet can still empty its tables and run its After function.
                if (!lDecided)
                    lDecide();
                // Marks that the rows are finished: an error from End is then reported with file
                // and sheet but without a row.
                lRowAt = -1;
                if (lRunner) {
                    lRunner->End();
                    SendMethodExit(lMethod);
                }
                lPump.SheetDone();
            } catch (const EZdkError &) {
                if (lRowAt < 0)
                    Rethrow(QStringLiteral("file \"%1\", sheet \"%2\"").arg(QFileInfo(pFile).fileName(), lName));
                // The runner may not exist yet when reading or recognising the sheet fails, and
                // then no column is named.
                Rethrow(Where(pFile, lName, lRowAt, lRunner ? lRunner->Column() : -1));
            }
            PumpEvents();
        }
        // Both steps run before the commit, so they are undone together with the rows if one of
        // them raises.
        Db_SetXlsId();
        Db_CleanTables();
        // A checks workbook is sorted right after, which rewrites its rows: the
        // pages are copied back into the database once, by the next commit.
        TDbCheckpointScope lNoCheckpoint(FStore, 0);
        lTransaction.Commit();
    } catch (...) {
        lTransaction.Rollback();
        // Lookups made during the import may have remembered rows that the rollback has just
        // removed.
        Db_ClearLookupCaches();
        throw;
    }
    lTrace.exit();
    return lUnknown;
}

// Adds the fingerprints of a workbook's sheets to the fingerprint file and opens it. It calls none
// of the importers and stores no rows.
void TTessaroITSM::Xls_GetMD5(const QString &pFile)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Xls_GetMD5"));
    SendDebug(QStringLiteral("pFile = ") + pFile);
    const TLoadingShown lLoading = LoadingShown(4);
    QStringList lLines = Md5FileLines();
    PumpEvents();
    TXlsxReader lReader(pFile, FXlsxLimits);
    lLines << QFileInfo(pFile).fileName();
    TPump lPump(LoadingBar());
    for (int s = 0; s < lReader.sheetCount(); ++s) {
        const QString lName = lReader.sheetNames().at(s);
        const TXlsxReader::tyExtent lExtent = lReader.extent(s);
        lPump.Sheet(lExtent.Rows);
        tySheetHead lHead = SheetHead(lExtent);
        WalkSheet(lReader, s, lExtent, [&](int pRow, const QVector<QString> &pCells) {
            if (pRow == 0)
                lHead.Row0 = QStringList(pCells.begin(), pCells.end());
            else if (pRow == 1)
                lHead.Row1 = QStringList(pCells.begin(), pCells.end());
            // Only the first two rows matter here, but the walk goes through the whole sheet, so
            // the window is kept alive.
            lPump(pRow);
        });
        lPump.SheetDone();
        const QString lMd5 = Xls_Fingerprint(lName, lHead.Row0, lHead.Row1, lHead.Merged);
        SendDebugInformation(lName + QStringLiteral(" => ") + lMd5);
        // The name comes first and the fingerprint second, the reverse of a line in the layouts
        // file, where the importer's name follows the fingerprint.
        lLines << lName + u'\t' + lMd5;
    }
    Md5FileWrite(lLines);
    OpenFile(Md5FileName());
    lTrace.exit();
}
