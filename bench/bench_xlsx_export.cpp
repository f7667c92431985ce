// 100,000 rows of 10 cells (text, integer, date; three styles) through the
// sheet store's xlsx writer, against libxlsxwriter alone writing the same
// cells with its formats made beforehand. Prints both times and the ratio
// (target: within 1.5 times the baseline).
#include "bench/BenchTarget.h"
#include "bench/BenchXlsx.h"
#include "platform/GridSheet.h"
#include "platform/XlsxWriter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Writes the same grid of cells to two files: Baseline calls libxlsxwriter directly, while Ours
// fills a TGridSheet and hands it to XlsxWriteSheet. Both pick the cell type from c % 3, so ten
// columns give four of text, three of integers and three of dates. Ours reports its filling time
// apart through pFill, and main leaves that out of the ratio. Both files go to a temporary folder
// that is removed at the end.
constexpr int kRows = 100000;
constexpr int kCols = 10;

QString Text(int r, int c)
{
    return QStringLiteral("Row %1 column %2").arg(r).arg(c);
}

double Baseline(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook *wb = BenchXlsx::Made(workbook_new(pFile.toUtf8().constData()), "workbook_new");
    lxw_worksheet *ws = BenchXlsx::Made(workbook_add_worksheet(wb, nullptr), "workbook_add_worksheet");
    // Formats belong to the workbook, and each is made once and shared by its cells; making one
    // per cell would swamp the measurement.
    lxw_format *head = BenchXlsx::Made(workbook_add_format(wb), "workbook_add_format");
    format_set_bold(head);
    format_set_bg_color(head, LXW_COLOR_BLACK);
    format_set_font_color(head, LXW_COLOR_WHITE);
    lxw_format *red = BenchXlsx::Made(workbook_add_format(wb), "workbook_add_format");
    format_set_bg_color(red, 0xFF0000);
    lxw_format *date = BenchXlsx::Made(workbook_add_format(wb), "workbook_add_format");
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // A null format means the default one. Row 0 takes the header format in its text
            // columns only: its integer cells are red, since 0 % 7 is 0, and its date cells keep
            // the date format.
            if (c % 3 == 0)
                BenchXlsx::Check(worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), Text(r, c).toUtf8().constData(),
                                                        r == 0 ? head : nullptr),
                                 "worksheet_write_string");
            else if (c % 3 == 1)
                BenchXlsx::Check(
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 10 + c, r % 7 == 0 ? red : nullptr),
                    "worksheet_write_number");
            else
                BenchXlsx::Check(worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), 45000 + r / 1000.0, date),
                                 "worksheet_write_number");
        }
    // libxlsxwriter assembles and packs the file here, so the close belongs inside the timing. It
    // also frees the workbook with its sheet and formats; none of these pointers may be used
    // afterwards.
    BenchXlsx::Check(workbook_close(wb), "workbook_close");
    return double(t.nsecsElapsed()) / 1e9;
}

double Ours(const QString &pFile, double &pFill)
{
    QElapsedTimer t;
    t.start();
    TGridSheet s;
    // The whole fill, sizing included, is bracketed by one update, which is closed before the fill
    // time is taken.
    s.beginUpdate();
    s.setColCount(kCols);
    s.setRowCount(kRows);
    TGridStyle head;
    head.Bold = true;
    head.Background = GridBlack;
    head.FontColor = GridWhite;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (c % 3 == 0) {
                s.setText(c, r, Text(r, c));
                if (r == 0)
                    s.setStyle(c, r, head);
            } else if (c % 3 == 1) {
                s.setInteger(c, r, r * 10 + c);
                // The baseline's red, 0xFF0000, with the bytes in the opposite order: here red is
                // the lowest byte.
                if (r % 7 == 0)
                    s.setBackground(c, r, 0x0000FF);
            } else
                s.setDateTime(c, r, 45000 + r / 1000.0);
        }
    s.endUpdate();
    pFill = double(t.nsecsElapsed()) / 1e9;
    // Restarted so that the returned time covers only the writing of the file.
    t.restart();
    XlsxWriteSheet(s, pFile);
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const double base = Baseline(dir.filePath(QStringLiteral("base.xlsx")));
    double fill = 0;
    const double ours = Ours(dir.filePath(QStringLiteral("ours.xlsx")), fill);
    std::printf("bench_xlsx_export: %d x %d cells\n", kRows, kCols);
    std::printf("  libxlsxwriter alone      %.3f s\n", base);
    std::printf("  sheet store filled       %.3f s (not in the ratio)\n", fill);
    std::printf("  sheet store written      %.3f s\n", ours);
    std::printf("  ratio                    %.2f %s\n", ours / base, Target(ours / base, 1.5).c_str());
    return 0;
}
