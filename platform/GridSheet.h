#pragma once
// The headless sheet store behind every grid and workbook export: cells with a
// value and a kind, styles shared through a table, merges, hidden columns,
// fixed rows and columns and measured widths. Views show it through a model;
// the xlsx writer writes it; the xlsx reader loads into it. No widgets here.
//
// Cells are addressed (column, row), both from 0. Colours are Windows colour
// values (0x00BBGGRR); GridNoColor means "not set".
#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TGridColor = int32_t;
constexpr TGridColor GridNoColor = 0x1FFFFFFF;
constexpr TGridColor GridWhite = 0x00FFFFFF;
constexpr TGridColor GridBlack = 0x00000000;

enum class tyGridKind : uint8_t { Empty, Text, Integer, Float, DateTime };
enum class tyGridAlign : uint8_t { Default, Left, Center, Right };

struct TGridStyle
{
    TGridColor Background = GridNoColor;
    TGridColor FontColor = GridNoColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    tyGridAlign Align = tyGridAlign::Default;
    int Rotation = 0; // degrees, counter-clockwise
    bool operator==(const TGridStyle &) const = default;
    bool IsDefault() const { return *this == TGridStyle(); }
};
size_t qHash(const TGridStyle &pStyle, size_t pSeed = 0) noexcept;

// One run of a parsed markup text: a slice of the plain text with its look.
struct TGridRun
{
    int Start = 0;
    int Length = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TGridColor Color = GridNoColor;
    QString Href; // empty outside an anchor
};

// The markup subset the grids draw: <b> <i> <u> <br> <font color="#RRGGBB">
// <a href="..."> and the entities &lt; &gt; &amp; &quot; &nbsp;. Other tags are dropped.
struct TGridMarkup
{
    QString Plain; // the text the grid shows, '\n' for <br>
    QVector<TGridRun> Runs;
    static TGridMarkup Parse(const QString &pMarkup);
};
// A data value made safe to put inside markup: only the fillers' own tags stay tags.
QString GridMarkupEscape(const QString &pText);

struct TGridCell
{
    QString Text; // text value, or the markup source
    union {
        qint64 Int;
        double Real; // Float, and DateTime as a day count since 30 December 1899
    };
    tyGridKind Kind = tyGridKind::Empty;
    bool Markup = false;
    int Style = 0;   // index into the sheet's style table, 0 the default style
    int Parsed = -1; // index of the parsed markup
    TGridCell() : Int(0) {}
};

// Width of a text as a grid would draw it, in pixels.
using TGridTextWidth = std::function<int(const QString &pText, const TGridStyle &pStyle)>;
// Height of one line of text in a style, in pixels.
using TGridLineHeight = std::function<int(const TGridStyle &pStyle)>;

class TGridSheet : public QObject
{
    Q_OBJECT

public:
    explicit TGridSheet(QObject *pParent = nullptr);
    ~TGridSheet() override;

    // ---- size ------------------------------------------------------------
    int colCount() const { return FCols; }
    int rowCount() const { return FRows; }
    // Resizing keeps what lies inside the new bounds; merges and widths outside go.
    void setColCount(int pCols);
    void setRowCount(int pRows);
    void addRow() { setRowCount(FRows + 1); }
    // Room for pRows rows, so a fill that adds them one at a time never moves the cells.
    void reserveRows(int pRows) { FCells.reserve(size_t(std::max(pRows, 0)) * size_t(FCols)); }
    // Empties every cell, style, merge, hidden column, fixed row and column and width.
    void clear();
    // Keeps the values but drops styles, merges, hidden columns and widths.
    void resetFormats();

    // ---- values ----------------------------------------------------------
    void setText(int pCol, int pRow, const QString &pText);
    void setInteger(int pCol, int pRow, qint64 pValue);
    void setFloat(int pCol, int pRow, double pValue);
    void setDateTime(int pCol, int pRow, double pDayCount);
    // A text drawn formatted; parsed when first drawn or read.
    void setMarkup(int pCol, int pRow, const QString &pMarkup);
    void clearCell(int pCol, int pRow);

    const TGridCell &cell(int pCol, int pRow) const
    {
        check(pCol, pRow);
        return FCells[size_t(pRow) * size_t(FCols) + size_t(pCol)];
    }
    // The text the grid shows (markup drawn as its plain text; a merged
    // range reads the same from any of its cells).
    QString displayText(int pCol, int pRow) const;
    // The parsed markup of a markup cell, nullptr otherwise.
    const TGridMarkup *markup(int pCol, int pRow) const;
    // The value as the grid formats it, without the merge rule.
    static QString formatValue(const TGridCell &pCell, const TGridMarkup *pMarkup);
    static QString formatDateTime(double pDayCount);

    // ---- styles ----------------------------------------------------------
    const TGridStyle &style(int pCol, int pRow) const;
    void setStyle(int pCol, int pRow, const TGridStyle &pStyle);
    void setBackground(int pCol, int pRow, TGridColor pColor);
    // An unset background reads as white, the colour the grid paints it.
    TGridColor background(int pCol, int pRow) const;
    void setFontColor(int pCol, int pRow, TGridColor pColor);
    void setFontStyle(int pCol, int pRow, bool pBold, bool pItalic, bool pUnderline, bool pStrikeOut);
    void setAlignment(int pCol, int pRow, tyGridAlign pAlign);
    void setRotation(int pCol, int pRow, int pDegrees);
    // The style table: index 0 is the default style.
    const QVector<TGridStyle> &styles() const { return FStyles; }

    // ---- merges ----------------------------------------------------------
    void mergeCells(int pCol, int pRow, int pCols, int pRows);
    const QVector<QRect> &merges() const { return FMerges; }
    // The merged range holding the cell, or a 1x1 rectangle on the cell.
    QRect mergeAt(int pCol, int pRow) const;

    // ---- layout ----------------------------------------------------------
    void setColumnHidden(int pCol, bool pHidden);
    bool isColumnHidden(int pCol) const;
    int fixedRows() const { return FFixedRows; }
    int fixedCols() const { return FFixedCols; }
    void setFixedRows(int pRows);
    void setFixedCols(int pCols);
    int colWidth(int pCol) const;
    void setColWidth(int pCol, int pWidth);
    // Fits every column to its widest text (merged texts excluded) plus pMargin pixels.
    void autoSizeColumns(int pMargin);
    static constexpr int DefaultColWidth = 64;
    // The text-width seam; views install one that measures with their font.
    static void setTextWidth(TGridTextWidth pMeasure);
    static int textWidth(const QString &pText, const TGridStyle &pStyle);
    // Row heights: 0 (the default) lets the view use its own row height; a view
    // never draws a row lower than that.
    int rowHeight(int pRow) const;
    void setRowHeight(int pRow, int pHeight);
    // Fits every row to its tallest text (as many lines as it holds; a turned
    // text as tall as it is long) plus pMargin pixels; the fixed rows only when
    // pFixedIncluded. Cells of a range merged over several rows are left out.
    void autoSizeRows(bool pFixedIncluded, int pMargin);
    // The line-height seam; views install one that measures with their font.
    static void setLineHeight(TGridLineHeight pMeasure);
    static int lineHeight(const TGridStyle &pStyle);

    // ---- updates ---------------------------------------------------------
    // Between beginUpdate and endUpdate no change is announced; the last
    // endUpdate announces one.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return FUpdates > 0; }

signals:
    void changed();

private:
    // Inline: a fill calls them for every cell it sets.
    TGridCell &at(int pCol, int pRow)
    {
        check(pCol, pRow);
        return FCells[size_t(pRow) * size_t(FCols) + size_t(pCol)];
    }
    void check(int pCol, int pRow) const
    {
        if (unsigned(pCol) >= unsigned(FCols) || unsigned(pRow) >= unsigned(FRows))
            outOfRange(pCol, pRow);
    }
    [[noreturn]] void outOfRange(int pCol, int pRow) const;
    int intern(const TGridStyle &pStyle);
    const TGridMarkup *parsed(const TGridCell &pCell) const;
    void setValue(int pCol, int pRow, tyGridKind pKind);
    // pOp and pArg name the edit, so the style it leads to can be remembered.
    template <typename F> void editStyle(int pCol, int pRow, int pOp, quint32 pArg, F pEdit);
    void touched();

    int FCols = 0;
    int FRows = 0;
    std::vector<TGridCell> FCells; // row-major
    QVector<TGridStyle> FStyles;
    QHash<TGridStyle, int> FStyleIndex;
    // Fills give many cells the same few looks: the last edits, from style to style.
    struct tyStyleStep
    {
        int From = -1;
        int Op = 0;
        quint32 Arg = 0;
        int To = 0;
    };
    std::array<tyStyleStep, 64> FSteps;
    // By a markup cell's Parsed index; empty until the markup is first asked for.
    mutable std::vector<std::unique_ptr<TGridMarkup>> FParsed;
    QVector<QRect> FMerges;
    QHash<qint64, int> FMergeIndex; // cell key -> merge, for every covered cell
    QVector<bool> FHidden;
    QVector<int> FWidths;
    QVector<int> FHeights; // empty while no row has a height of its own
    int FFixedRows = 0;
    int FFixedCols = 0;
    int FUpdates = 0;
};

// Holds a sheet's update open for a scope: whatever ends the scope, the sheet
// comes back out of its update and announces the change.
class TGridUpdate
{
public:
    explicit TGridUpdate(TGridSheet *pSheet) : FSheet(pSheet) { FSheet->beginUpdate(); }
    ~TGridUpdate() { FSheet->endUpdate(); }
    TGridUpdate(const TGridUpdate &) = delete;
    TGridUpdate &operator=(const TGridUpdate &) = delete;

private:
    TGridSheet *FSheet;
};

// Named sheets, one of them active. Sheets belong to the workbook.
class TGridWorkbook : public QObject
{
    Q_OBJECT

public:
    explicit TGridWorkbook(QObject *pParent = nullptr);
    int sheetCount() const { return int(FSheets.size()); }
    TGridSheet *sheet(int pIndex) const;
    QString sheetName(int pIndex) const;
    TGridSheet *addSheet(const QString &pName);
    void removeSheet(int pIndex);
    void clear();
    int activeSheet() const { return FActive; }
    void setActiveSheet(int pIndex);
    // The grid of the active sheet (nullptr when there is none).
    TGridSheet *grid() const;

signals:
    void sheetsChanged();

private:
    QVector<TGridSheet *> FSheets;
    QStringList FNames;
    int FActive = -1;
};
