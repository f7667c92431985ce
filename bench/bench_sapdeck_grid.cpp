// A 100,000-process GetProcessList answer through the console: the call routine
// fills the window's grid over loopback HTTP, then the grid is saved as a
// workbook. Baseline: reading the same answer XML alone plus writing the same
// cells with libxlsxwriter alone. Prints both times and their ratio (target:
// within 3 times the baseline).
#include "bench/BenchTarget.h"
#include "FakeSapControl.h"
#include "bench/BenchXlsx.h"
#include "platform/GridSheet.h"
#include "sapcontrol/SAPControl.h"
#include "sapdeck/uMain_SapDeck.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>
#include <zlib.h>

namespace {

constexpr int kProcesses = 100000;

// Builds the response without its SOAP envelope; Console and Baseline each add it. Process 98 is
// named disp+work_98, has the description Dispatcher 1, the status SAPControl-RED and the pid
// 4098.
QByteArray ProcessList()
{
    // Used in turn by i % 4, so each status covers a quarter of the processes.
    static const char *const colours[] = {"SAPControl-GREEN", "SAPControl-YELLOW", "SAPControl-RED", "SAPControl-GRAY"};
    QByteArray xml = "<SAPControl:GetProcessListResponse xmlns:SAPControl=\"urn:SAPControl\"><process>";
    for (int i = 0; i < kProcesses; ++i)
        xml += "<item><name>disp+work_" + QByteArray::number(i) + "</name><description>Dispatcher " +
               QByteArray::number(i % 97) + "</description><dispstatus>" + colours[i % 4] +
               "</dispstatus><textstatus>Running</textstatus><starttime>2026 12 01 08:00:03</starttime>"
               "<elapsedtime>392:11:20</elapsedtime><pid>" +
               QByteArray::number(4000 + i) + "</pid></item>";
    return xml + "</process></SAPControl:GetProcessListResponse>";
}

const QByteArray EnvelopeHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                                "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>";
const QByteArray EnvelopeTail = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// The answer as a host sends it compressed (the fake would otherwise spend its
// time compressing 20 MB, which is no cost of the console).
QByteArray Gzip(const QByteArray &pData)
{
    // The zeroed structure leaves the allocator fields null, which makes zlib use its own.
    z_stream z{};
    // 15 asks for the largest window, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own format.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. The buffer holds the worst case, so a single
    // deflate call with Z_FINISH can take the whole input.
    QByteArray out(int(deflateBound(&z, uLong(pData.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(pData.constData()));
    z.avail_in = uInt(pData.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer down to the bytes written; the unused rest is uninitialised.
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// Times the path through the window: the call, filling the grid and saving it to pFile. The fake
// server, the compressed answer and the window are set up before the clock starts.
double Console(const QByteArray &pAnswer, const QString &pFile)
{
    int number = 0;
    // Also sets number to the instance it runs on, which the window needs below to reach this
    // server.
    auto server = TFakeSapControlServer::onFreeInstance(false, number);
    if (!server) {
        std::fprintf(stderr, "no free instance port\n");
        std::exit(1);
    }
    server->setGzipAnswer(QStringLiteral("GetProcessList"), Gzip(EnvelopeHead + pAnswer + EnvelopeTail));
    TfrmSapDeck deck;
    // The fields are found by object name and used without a check, so renaming them in the window
    // breaks this code. Instance 7 is entered as 07.
    deck.findChild<QLineEdit *>(QStringLiteral("ledtNr"))
        ->setText(QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    deck.findChild<QLineEdit *>(QStringLiteral("aseWebMethod"))->setText(QStringLiteral("GetProcessList"));
    // Answers the file question without a dialog. The function refers to pFile, so it may be
    // called only while Console runs.
    TfrmSapDeck::SetSaveDialog([&pFile](const QString &) { return pFile; });
    QElapsedTimer clock;
    clock.start();
    // The save follows directly, so the grid has to be filled by the time this click returns.
    deck.bbtExecuteClick();
    deck.mnuSaveClick(1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The header takes one row of the grid, hence the minus 1. Without a grid the count is 0.
    std::printf("console: %d rows in the grid\n", deck.Grid() ? deck.Grid()->rowCount() - 1 : 0);
    return seconds;
}

// Does the same reading and writing without HTTP, compression or a grid. The envelope is put
// together before the clock starts.
double Baseline(const QByteArray &pAnswer, const QString &pFile)
{
    const QByteArray envelope = EnvelopeHead + pAnswer + EnvelopeTail;
    QElapsedTimer clock;
    clock.start();
    auto answer = SAPControl::ReadSoapResponse(envelope, SAPControl::GetProcessListResponse::ClassInfo());
    if (!answer) {
        std::fprintf(stderr, "baseline: the answer could not be read\n");
        std::exit(1);
    }
    // The cast relies on the class info passed above. The list belongs to answer, which therefore
    // has to stay alive until the rows are written.
    const auto &list = static_cast<SAPControl::GetProcessListResponse &>(*answer).process;
    lxw_workbook *book = BenchXlsx::Made(workbook_new(pFile.toLocal8Bit().constData()), "workbook_new");
    lxw_worksheet *sheet = BenchXlsx::Made(workbook_add_worksheet(book, "Sheet1"), "workbook_add_worksheet");
    lxw_format *colours[4];
    // The position in this array is the numeric status value, so the order has to follow that of
    // the status type.
    const lxw_color_t backgrounds[4] = {0x808080, 0x008000, 0xFFFF00, 0xFF0000};
    // The formats are made once per colour and shared by the rows, instead of one per cell.
    for (int i = 0; i < 4; ++i) {
        colours[i] = BenchXlsx::Made(workbook_add_format(book), "workbook_add_format");
        format_set_bg_color(colours[i], backgrounds[i]);
    }
    // The status has no column of its own; it shows as the background of the Textstatus cell.
    const char *const headers[] = {"Name", "Description", "Textstatus", "Start time", "Elapsed time", "PID"};
    for (int c = 0; c < 6; ++c)
        BenchXlsx::Check(worksheet_write_string(sheet, 0, c, headers[c], nullptr), "worksheet_write_string");
    // Row 0 holds the headers, so the processes fill rows 1 to 100,000.
    lxw_row_t row = 1;
    for (const auto &p : list) {
        BenchXlsx::Check(worksheet_write_string(sheet, row, 0, p->name_.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(sheet, row, 1, p->description.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        // The mask keeps the index within 0 to 3, the bounds of the colour array.
        BenchXlsx::Check(
            worksheet_write_string(sheet, row, 2, p->textstatus.toUtf8().constData(), colours[int(p->dispstatus) & 3]),
            "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(sheet, row, 3, p->starttime.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_string(sheet, row, 4, p->elapsedtime.toUtf8().constData(), nullptr),
                         "worksheet_write_string");
        BenchXlsx::Check(worksheet_write_number(sheet, row, 5, p->pid, nullptr), "worksheet_write_number");
        ++row;
    }
    // libxlsxwriter writes the file here and frees the workbook with its sheet and formats, so
    // this step belongs inside the clock and none of them may be used afterwards.
    BenchXlsx::Check(workbook_close(book), "workbook_close");
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the window run without a display unless the caller has chosen a platform. It must come
    // before QApplication, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Both sides get this same answer, so they handle the same processes.
    const QByteArray answer = ProcessList();
    const double console = Console(answer, dir.filePath(QStringLiteral("console.xlsx")));
    const double baseline = Baseline(answer, dir.filePath(QStringLiteral("baseline.xlsx")));
    std::printf("console (call, grid, workbook): %.3f s\n", console);
    std::printf("baseline (XML read, libxlsxwriter): %.3f s\n", baseline);
    // A baseline of zero gives the ratio 0 instead of a division by zero.
    const double ratio = baseline > 0 ? console / baseline : 0.0;
    std::printf("ratio: %.2f %s\n", ratio, Target(ratio, 3).c_str());
    return 0;
}
