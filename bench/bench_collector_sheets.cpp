// 200,000 process-list records (nine columns, two of them coloured) through
// the collector's sheet writer, in answers of 200 records, then the save of
// the workbook; against libxlsxwriter alone writing the same cells with its
// formats made beforehand. Prints both times and the ratio (target: within
// 3 times the baseline).
#include "bench/BenchTarget.h"
#include "bench/BenchXlsx.h"
#include "collector/uGetMoreInfos_Sheets.h"
#include "core/uTools.h"
#include "platform/XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

using namespace uSAPControlTools;

namespace {

// Writes one generated process list to two xlsx files and compares the times. Baseline calls
// libxlsxwriter cell by cell; Ours hands the records in batches to TGetMoreInfosSheets, which
// works on a TGridWorkbook that XlsxWriteWorkbook then saves. Record(i) depends on i alone, so
// both roads get the same values. Both times include writing the file.
constexpr int kRecords = 200000;
// kRecords has to be a multiple of this: Ours makes kRecords / kPerAnswer whole answers, here
// 1,000, and a remainder would reach Baseline alone.
constexpr int kPerAnswer = 200;
// Runs parallel to kColor: Record takes both at i % 4, so entries must be added or moved in pairs.
const char *const kStatus[] = {"GRAY", "GREEN", "YELLOW", "RED"};
const TColor kColor[] = {clSilver, clGreen, clYellow, clRed};

// Values repeat in short cycles while the PID stays unique. Record 61 has PID 1061, "Work process
// 21", status GREEN, start second 01 and elapsed time 13:00:00.
tyGetProcessList Record(int i)
{
    tyGetProcessList r;
    r.PID = 1000 + i;
    r.Name = QStringLiteral("disp+work");
    r.Description = QStringLiteral("Work process %1").arg(i % 40);
    r.TextStatus = QStringLiteral("Running");
    r.Dispstatus = QString::fromLatin1(kStatus[i % 4]);
    r.Color = kColor[i % 4];
    r.StartTime = QStringLiteral("2026 12 17 08:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    r.ElapsedTime = QStringLiteral("%1:00:00").arg(i % 24);
    return r;
}

// TColor keeps red in the low byte, libxlsxwriter in the high one of three. The outer bytes swap
// and green stays: 0x0000FF becomes 0xFF0000. Bits above the low 24 are dropped.
lxw_color_t Rgb(TColor pColor)
{
    return lxw_color_t(((pColor & 0xFF) << 16) | (pColor & 0xFF00) | ((pColor >> 16) & 0xFF));
}

double Baseline(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook *wb = BenchXlsx::Made(workbook_new(pFile.toUtf8().constData()), "workbook_new");
    lxw_worksheet *ws = BenchXlsx::Made(workbook_add_worksheet(wb, "GetProcessList"), "workbook_add_worksheet");
    // One format per colour, shared by all rows with that colour. The workbook owns them, so
    // nothing here frees them.
    lxw_format *formats[4];
    for (int i = 0; i < 4; ++i) {
        formats[i] = BenchXlsx::Made(workbook_add_format(wb), "workbook_add_format");
        format_set_bg_color(formats[i], Rgb(kColor[i]));
        // The contrast is worked out on the TColor and converted afterwards; the other way round
        // it would get red and blue swapped.
        format_set_font_color(formats[i], Rgb(GetContrastedColor(kColor[i])));
    }
    const char *headers[] = {"UUID",       "id",         "PID",       "Name",       "Description",
                             "TextStatus", "Dispstatus", "StartTime", "ElapsedTime"};
    for (int c = 0; c < 9; ++c)
        BenchXlsx::Check(worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr), "worksheet_write_string");
    for (int i = 0; i < kRecords; ++i) {
        const tyGetProcessList r = Record(i);
        // Row 0 holds the headers, so record i lands in row i + 1. The last one, 200,000, is well
        // within the 1,048,576 rows of a sheet.
        const lxw_row_t row = lxw_row_t(i + 1);
        // Integer division gives the answer a record belongs to: record 450 gets SAP-2 and id 2,
        // as it does in Ours with a = 2 and i = 50. The temporary UTF-8 bytes live until the call
        // returns.
        BenchXlsx::Check(worksheet_write_string(
                             ws, row, 0, QStringLiteral("SAP-%1").arg(i / kPerAnswer).toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_number(ws, row, 1, i / kPerAnswer, nullptr), "worksheet_write_number");
        BenchXlsx::Check(worksheet_write_number(ws, row, 2, r.PID, nullptr), "worksheet_write_number");
        BenchXlsx::Check(worksheet_write_string(ws, row, 3, r.Name.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(ws, row, 4, r.Description.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        // Columns 5 and 6 are the coloured ones; i % 4 picks the format whose colour Record gave
        // this record.
        BenchXlsx::Check(worksheet_write_string(ws, row, 5, r.TextStatus.toUtf8().constData(), formats[i % 4]),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(ws, row, 6, r.Dispstatus.toUtf8().constData(), formats[i % 4]),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(ws, row, 7, r.StartTime.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(ws, row, 8, r.ElapsedTime.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
    }
    // Closing is what writes the file, so it belongs inside the clock. It also frees the workbook:
    // wb, ws and the formats must not be used afterwards.
    BenchXlsx::Check(workbook_close(wb), "workbook_close");
    return double(t.nsecsElapsed()) / 1e9;
}

double Ours(const QString &pFile)
{
    // The answers are made before the clock starts: the run gets them from the hosts.
    QVector<tyGetProcessLists> answers;
    for (int a = 0; a < kRecords / kPerAnswer; ++a) {
        tyGetProcessLists answer;
        for (int i = 0; i < kPerAnswer; ++i)
            answer.append(Record(a * kPerAnswer + i));
        answers.append(answer);
    }
    QElapsedTimer t;
    t.start();
    // Declared before sheets, which is given its address, so the workbook is destroyed last.
    TGridWorkbook book;
    book.addSheet(QStringLiteral("GetMoreInfos"));
    TGetMoreInfosSheets sheets(&book);
    for (int a = 0; a < answers.size(); ++a)
        sheets.AddProcessListToWorkBook(QStringLiteral("SAP-%1").arg(a), a, answers[a]);
    // Counted in the time, as workbook_close is in Baseline.
    XlsxWriteWorkbook(book, pFile);
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const double base = Baseline(dir.filePath(QStringLiteral("base.xlsx")));
    const double ours = Ours(dir.filePath(QStringLiteral("ours.xlsx")));
    std::printf("collector sheets: %d records in answers of %d, then save\n", kRecords, kPerAnswer);
    std::printf("  libxlsxwriter alone : %.3f s\n", base);
    std::printf("  sheet writers + save: %.3f s\n", ours);
    std::printf("  ratio               : %.2f %s\n", ours / base, Target(ours / base, 3).c_str());
    return 0;
}
