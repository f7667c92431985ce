/*
 * Turns grid sheets into an xlsx file through libxlsxwriter. Both entry functions run the same
 * sequence on one TWriter: the constructor picks a temporary file in the target's folder and opens
 * the workbook, AddSheet copies a sheet's column widths, cells and then merges, and Finish closes
 * the workbook and renames the file. FBook tells whether the workbook is still open, so the
 * destructor can discard an unfinished one. Errors leave as EFileError. Cell formats are shared
 * between sheets through a cache keyed by the look itself, because style indexes belong to one
 * sheet.
 */
#include "platform/XlsxWriter.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Excel's own limit on the text of one cell.
constexpr int MaxCellText = 32767;

lxw_color_t ToRgb(TGridColor pBgr)
{
    // Swaps the first and third byte and keeps the middle one: 0x112233 becomes 0x332211.
    const uint32_t v = uint32_t(pBgr);
    const lxw_color_t lRgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    // The library reads 0 as "no colour"; black has its own value.
    return lRgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lRgb;
}

// Holds back the no-colour marker and values outside 24 bits, whose extra bits ToRgb would mask
// away.
bool IsRgb(TGridColor pColor)
{
    return pColor != GridNoColor && pColor >= 0 && pColor <= 0xFFFFFF;
}

// Date is part of the key because one style may need two formats, with and without the date number
// format.
struct tyFormatKey
{
    TGridStyle Style;
    bool Date = false;
    bool operator==(const tyFormatKey &) const = default;
};
// Must not hash a field that operator== ignores, since QHash expects equal keys to have equal
// hashes.
size_t qHash(const tyFormatKey &k, size_t pSeed = 0) noexcept
{
    return qHashMulti(pSeed, k.Style, k.Date);
}

class TWriter
{
public:
    TWriter(const QString &pFile, const TXlsxWriteOptions &pOptions) : FFile(pFile), FOptions(pOptions)
    {
        const QFileInfo lInfo(pFile);
        const QDir lDir = lInfo.absoluteDir();
        if (!lDir.exists())
            Fail(QStringLiteral("the folder \"%1\" does not exist").arg(lDir.path()));
        // Draws random names until one is free; report.xlsx gives something like
        // .report.xlsx.0012ab9f.tmp. The file sits in the target's own folder because rename
        // cannot cross file systems.
        for (;;) {
            FTemp = lDir.filePath(QStringLiteral(".%1.%2.tmp")
                                      .arg(lInfo.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            if (!FOptions.OwnerOnly) {
                if (!QFileInfo::exists(FTemp))
                    break;
                continue;
            }
            // Made owner-only before the writer opens it (it keeps the mode): never readable by others.
            const int lFd = ::open(QFile::encodeName(FTemp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                   S_IRUSR | S_IWUSR);
            if (lFd >= 0) {
                ::close(lFd);
                break;
            }
            // A name already taken is worth another draw; other errors end the loop.
            if (errno != EEXIST)
                Fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        lxw_workbook_options lOpt = {};
        // Cells stay in memory until the close. The mode that flushes rows as it goes could not
        // take the merges, which return to earlier rows after the cells are written.
        lOpt.constant_memory = LXW_FALSE;
        lOpt.use_zip64 = LXW_TRUE;
        FBook = workbook_new_opt(QFile::encodeName(FTemp).constData(), &lOpt);
        if (!FBook) {
            // The destructor does not run when the constructor throws, so the temporary file is
            // removed here.
            QFile::remove(FTemp);
            Fail(QStringLiteral("the workbook cannot be created"));
        }
    }
    ~TWriter()
    {
        if (FBook) { // an error left it open: drop what was written
            // Closing also writes the file and frees the workbook, so the removal has to follow
            // it.
            workbook_close(FBook);
            QFile::remove(FTemp);
        }
    }

    void AddSheet(const TGridSheet &pSheet, const QString &pName)
    {
        const QByteArray lName = pName.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(FBook, pName.isEmpty() ? nullptr : lName.constData());
        if (!ws)
            Fail(QStringLiteral("the sheet name \"%1\" is refused").arg(pName));

        // Visible columns and where each lands.
        std::vector<int> lTo(size_t(pSheet.colCount()), -1);
        // Visible columns close up over hidden ones: with StartCol 2 and column 1 of four hidden,
        // lTo becomes 2, -1, 3, 4.
        int lOut = FOptions.StartCol;
        for (int c = 0; c < pSheet.colCount(); ++c)
            if (!pSheet.isColumnHidden(c))
                lTo[size_t(c)] = lOut++;

        // Formats per style of this sheet, made on first use.
        const QVector<TGridStyle> &lStyles = pSheet.styles();
        // Two slots per style, plain then date: style 3 uses 6 and 7. lMade is kept apart because
        // a null format is a valid result, not the sign of an unused slot.
        std::vector<lxw_format *> lFormats(size_t(lStyles.size()) * 2, nullptr);
        std::vector<bool> lMade(lFormats.size(), false);
        auto lFormat = [&](int pStyle, bool pDate) -> lxw_format * {
            const size_t i = size_t(pStyle) * 2 + (pDate ? 1 : 0);
            if (!lMade[i]) {
                lFormats[i] = Format(lStyles[pStyle], pDate);
                lMade[i] = true;
            }
            return lFormats[i];
        };

        // Widths are divided by 7, so 140 gives 20.0; anything under 7 is raised to 1.0.
        for (int c = 0; c < pSheet.colCount(); ++c)
            if (lTo[size_t(c)] >= 0)
                worksheet_set_column(ws, lxw_col_t(lTo[size_t(c)]), lxw_col_t(lTo[size_t(c)]),
                                     std::max(1.0, pSheet.colWidth(c) / 7.0), nullptr);

        QByteArray lUtf8;
        for (int r = 0; r < pSheet.rowCount(); ++r) {
            const lxw_row_t lRow = lxw_row_t(FOptions.StartRow + r);
            for (int c = 0; c < pSheet.colCount(); ++c) {
                const int lCol = lTo[size_t(c)];
                if (lCol < 0)
                    continue;
                if (!pSheet.merges().isEmpty() && pSheet.mergeAt(c, r).topLeft() != QPoint(c, r))
                    continue; // the merged range is written from its first cell
                const TGridCell &lCell = pSheet.cell(c, r);
                // A date-time is written as its plain number, and only the date format makes it
                // read as a date. Written as text it needs no such format.
                const bool lDate = lCell.Kind == tyGridKind::DateTime && !FOptions.AllAsText;
                lxw_format *f = lCell.Style == 0 && !lDate ? nullptr : lFormat(lCell.Style, lDate);
                lxw_error e = LXW_NO_ERROR;
                if (FOptions.AllAsText || lCell.Kind == tyGridKind::Text) {
                    QString lText = TGridSheet::formatValue(lCell, pSheet.markup(c, r));
                    // The library answers longer text with an error, which would fail the whole
                    // workbook.
                    if (lText.size() > MaxCellText)
                        lText.truncate(MaxCellText);
                    // Empty text needs a cell only when there is a format to show.
                    if (lText.isEmpty())
                        e = f ? worksheet_write_blank(ws, lRow, lxw_col_t(lCol), f) : LXW_NO_ERROR;
                    else {
                        lUtf8 = lText.toUtf8();
                        e = worksheet_write_string(ws, lRow, lxw_col_t(lCol), lUtf8.constData(), f);
                    }
                } else if (lCell.Kind == tyGridKind::Integer)
                    e = worksheet_write_number(ws, lRow, lxw_col_t(lCol), double(lCell.Int), f);
                else if (lCell.Kind == tyGridKind::Float || lCell.Kind == tyGridKind::DateTime)
                    e = worksheet_write_number(ws, lRow, lxw_col_t(lCol), lCell.Real, f);
                else if (f)
                    e = worksheet_write_blank(ws, lRow, lxw_col_t(lCol), f);
                // The column and row in the message are those of the grid, counted from 0, without
                // StartRow and StartCol.
                if (e != LXW_NO_ERROR)
                    Fail(QStringLiteral("sheet \"%1\", column %2, row %3: %4")
                             .arg(pName)
                             .arg(c)
                             .arg(r)
                             .arg(QString::fromUtf8(lxw_strerror(e))));
            }
        }

        // Merges come after the cells because worksheet_merge_range writes the cells of the range
        // itself, the first with the text and the rest blank.
        for (const QRect &m : pSheet.merges()) {
            // With lTo = 2, -1, 3 a range over columns 0 to 2 lands on 2 to 3. Visible columns are
            // numbered without gaps, so the first and last are enough.
            int lFirst = -1, lLast = -1;
            for (int c = m.left(); c <= m.right(); ++c)
                if (lTo[size_t(c)] >= 0) {
                    if (lFirst < 0)
                        lFirst = lTo[size_t(c)];
                    lLast = lTo[size_t(c)];
                }
            if (lFirst < 0 || (lFirst == lLast && m.height() == 1))
                continue;
            // The range takes the look and value of its first visible cell.
            int c0 = m.left();
            // Stops inside the range, since a visible column was found above.
            while (lTo[size_t(c0)] < 0)
                ++c0;
            const TGridCell &lCell = pSheet.cell(c0, m.top());
            const bool lDate = lCell.Kind == tyGridKind::DateTime && !FOptions.AllAsText;
            lxw_format *f = lFormat(lCell.Style, lDate);
            const lxw_row_t r1 = lxw_row_t(FOptions.StartRow + m.top()), r2 = lxw_row_t(FOptions.StartRow + m.bottom());
            // Empty counts as text here, or the range would get a number written into it.
            const bool lText = FOptions.AllAsText || lCell.Kind == tyGridKind::Text || lCell.Kind == tyGridKind::Empty;
            const QByteArray lValue =
                lText ? TGridSheet::formatValue(lCell, pSheet.markup(c0, m.top())).left(MaxCellText).toUtf8()
                      : QByteArray();
            lxw_error e = worksheet_merge_range(ws, r1, lxw_col_t(lFirst), r2, lxw_col_t(lLast), lValue.constData(), f);
            // worksheet_merge_range takes only text, so a number replaces the blank first cell
            // afterwards, with the same format to keep the look.
            if (e == LXW_NO_ERROR && !lText)
                e = worksheet_write_number(ws, r1, lxw_col_t(lFirst),
                                           lCell.Kind == tyGridKind::Integer ? double(lCell.Int) : lCell.Real, f);
            if (e != LXW_NO_ERROR)
                Fail(QStringLiteral("sheet \"%1\", merged range at column %2, row %3: %4")
                         .arg(pName)
                         .arg(m.left())
                         .arg(m.top())
                         .arg(QString::fromUtf8(lxw_strerror(e))));
        }
    }

    // Call once, after the last AddSheet. Once the workbook is closed the destructor does nothing,
    // so each failure path below removes the temporary file itself.
    void Finish()
    {
        const lxw_error e = workbook_close(FBook);
        // The library frees the workbook even when the close fails; clearing the pointer keeps the
        // destructor from closing it twice.
        FBook = nullptr;
        if (e != LXW_NO_ERROR) {
            QFile::remove(FTemp);
            Fail(QString::fromUtf8(lxw_strerror(e)));
        }
        struct stat lStat = {};
        // A failed stat counts as too wide, so the chmod is still tried. Mode 0644 leaves 0044
        // under the mask and is narrowed, 0600 leaves 0.
        const bool lWider = ::stat(QFile::encodeName(FTemp).constData(), &lStat) != 0 ||
                            (lStat.st_mode & (S_IRWXG | S_IRWXO)) != 0;
        if (FOptions.OwnerOnly && lWider && ::chmod(QFile::encodeName(FTemp).constData(), S_IRUSR | S_IWUSR) != 0) {
            const QString lWhy = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(FTemp);
            Fail(lWhy);
        }
        if (std::rename(QFile::encodeName(FTemp).constData(), QFile::encodeName(FFile).constData()) != 0) {
            // Read before the removal, which may overwrite errno.
            const QString lWhy = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(FTemp);
            Fail(lWhy);
        }
    }

private:
    // Returns null when the library's default look will do. The workbook owns the formats, so the
    // cached pointers are good only until workbook_close.
    lxw_format *Format(const TGridStyle &pStyle, bool pDate)
    {
        if (pStyle.IsDefault() && !pDate)
            return nullptr;
        const tyFormatKey lKey{pStyle, pDate};
        const auto lIt = FCache.constFind(lKey);
        if (lIt != FCache.constEnd())
            return *lIt;
        lxw_format *f = workbook_add_format(FBook);
        if (IsRgb(pStyle.Background)) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, ToRgb(pStyle.Background));
        }
        if (IsRgb(pStyle.FontColor))
            format_set_font_color(f, ToRgb(pStyle.FontColor));
        if (pStyle.Bold)
            format_set_bold(f);
        if (pStyle.Italic)
            format_set_italic(f);
        if (pStyle.Underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (pStyle.StrikeOut)
            format_set_font_strikeout(f);
        switch (pStyle.Align) {
        case tyGridAlign::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case tyGridAlign::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case tyGridAlign::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        // Nothing is set, so general alignment applies: text to the left, numbers to the right.
        case tyGridAlign::Default:
            break;
        }
        if (pStyle.Rotation != 0)
            format_set_rotation(f, int16_t(pStyle.Rotation));
        if (pDate)
            format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
        FCache.insert(lKey, f);
        return f;
    }

    [[noreturn]] void Fail(const QString &pWhy) const
    {
        throw EFileError(QStringLiteral("The workbook \"%1\" cannot be written (%2)").arg(FFile, pWhy));
    }

    QString FFile;
    QString FTemp;
    TXlsxWriteOptions FOptions;
    lxw_workbook *FBook = nullptr;
    QHash<tyFormatKey, lxw_format *> FCache;
};

} // namespace

// When AddSheet throws, w is destroyed on the way out and the target file stays untouched, as only
// Finish renames.
void XlsxWriteSheet(const TGridSheet &pSheet, const QString &pFile, const QString &pSheetName,
                    const TXlsxWriteOptions &pOptions)
{
    TWriter w(pFile, pOptions);
    w.AddSheet(pSheet, pSheetName);
    w.Finish();
}

void XlsxWriteWorkbook(const TGridWorkbook &pBook, const QString &pFile, const TXlsxWriteOptions &pOptions)
{
    TWriter w(pFile, pOptions);
    for (int i = 0; i < pBook.sheetCount(); ++i)
        w.AddSheet(*pBook.sheet(i), pBook.sheetName(i));
    if (pBook.sheetCount() == 0) // a workbook needs one sheet
        w.AddSheet(TGridSheet(), QString());
    w.Finish();
}
