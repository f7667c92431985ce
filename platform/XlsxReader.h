#pragma once
// Reads xlsx workbooks: sheet names, cell values as the texts a user sees,
// cell styles and merged ranges. A sheet is streamed twice (extent and merges
// first, from its tags alone, then rows), so a large sheet never sits in
// memory as XML. A thread inflates the sheet a few chunks ahead of each pass.
//
// Values: shared and inline strings (rich runs joined), formula results,
// whole numbers without ".0", other numbers in their shortest round-trip
// form, dates "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", times without a date
// "HH:mm:ss", booleans "TRUE"/"FALSE";
// a number whose format is only zeros ("00") is padded to that width.
#include "platform/GridSheet.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

// Everything a hostile file could make us spend, in one place. Inflated bytes
// are counted while inflating, not taken from the archive's own claims.
struct TXlsxLimits
{
    qint64 MaxEntries = 10000;
    qint64 MaxEntryBytes = qint64(1) << 30;          // one part, inflated
    qint64 MaxTotalBytes = qint64(4) << 30;          // every part read, inflated
    qint64 MaxCells = 20'000'000;                    // cells of one sheet
    qint64 MaxSharedStringBytes = qint64(256) << 20; // shared strings kept in memory
    // A sheet's grid (rows x columns up to its farthest cell) may span this
    // many cells, or GridSpread times the cells present when that is more,
    // and never more than MaxGridCells: one far cell must not size a grid.
    qint64 MinGridCells = qint64(1) << 20;
    qint64 GridSpread = 16;
    qint64 MaxGridCells = 32'000'000;
    qint64 MaxStyles = 65536;     // cell formats, fonts, fills and number formats, each
    qint64 MaxMerges = 100000;    // merged ranges of one sheet
    qint64 MaxCellChars = 32767;  // text of one cell, as spreadsheet programs allow
    qint64 MaxSheets = 4096;
    qint64 MaxRelationships = 10000; // in one relationships part
};

enum class tyXlsxType : uint8_t { String, Number, Boolean, Date, Error };

struct TXlsxCell
{
    int Col = 0;
    QString Text;
    tyXlsxType Type = tyXlsxType::String;
    int Style = 0; // index into styles()
};

// One cell format of the workbook, as far as the grids can show it.
struct TXlsxStyle
{
    TGridStyle Grid;
    int NumFmtId = 0;
    QString NumFmt;
    bool IsDate = false;
    bool IsTime = false; // a time of day without a date: read "HH:mm:ss"
    int ZeroPad = 0; // width of an all-zeros format, 0 when none
};

class TXlsxReader
{
public:
    // Opens the file and reads its sheet list, shared strings and styles.
    // Raises EFileError naming the file and what is wrong with it.
    explicit TXlsxReader(const QString &pFile, const TXlsxLimits &pLimits = TXlsxLimits());
    ~TXlsxReader();
    TXlsxReader(const TXlsxReader &) = delete;
    TXlsxReader &operator=(const TXlsxReader &) = delete;

    QStringList sheetNames() const;
    int sheetCount() const;

    struct tyExtent
    {
        int Rows = 0; // 1 + highest row holding a cell
        int Cols = 0; // 1 + highest column of any cell
        qint64 Cells = 0;
        // (column, row, width, height): the ranges a grid of the extent keeps,
        // inside it and not overlapping (a later range replaces the earlier
        // ones it overlaps, as the grid does), none of a single cell.
        QVector<QRect> Merges;
    };
    // First pass over a sheet: tags only, cell contents stepped over. Raises
    // EFileError past a limit (cells, grid, merged ranges).
    tyExtent extent(int pSheet);
    // Second pass: each row holding cells, in file order; missing cells are
    // simply absent from the list. The sheet is inflated on another thread
    // meanwhile: pRow must not call this reader.
    using tyRowFn = std::function<void(int pRow, const QVector<TXlsxCell> &pCells)>;
    void readRows(int pSheet, const tyRowFn &pRow);

    // The workbook's cell formats (cellXfs), index 0 first.
    const QVector<TXlsxStyle> &styles() const;

    // Sheet pSheet as texts, with styles and merges, into pGrid (resized to the extent).
    void loadSheet(int pSheet, TGridSheet &pGrid);
    // Every sheet, named as in the file, replacing what pBook held; sheet 0 active.
    void loadWorkbook(TGridWorkbook &pBook);

private:
    struct tyImpl;
    std::unique_ptr<tyImpl> d;
};

// Cell reference helpers ("AB12" <-> column 27, row 11, both from 0).
bool XlsxParseRef(QStringView pRef, int &pCol, int &pRow);
QString XlsxColumnName(int pCol);
