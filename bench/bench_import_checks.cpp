// A checks workbook of 100,000 rows (written untimed) through the workbook
// import, beside the baselines it is measured against:
//   raw parse    libzip inflating the parts and QXmlStreamReader tokenising them
//   reader       the xlsx reader's two passes, cells as texts
//   raw insert   the same rows through SQLite's C API in one transaction
//   import       the whole import: reading, converting, storing, normalising
// Targets: reader within 2 times the raw parse; import within 3 times reader + raw insert.
#include "core/dTessaroITSM.h"
#include "platform/XlsxReader.h"
#include "store/dTessaroITSM_XlsLayouts.h"
#include "tests/loading/WorkbookFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <sqlite3.h>
#include <zip.h>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 31;

// The text the store gets for a cell.
QString Stored(int r, int c)
{
    const QString t = GeneratedCheckCell(r, c);
    return t.startsWith(u'#') ? t.mid(1) : t;
}

double Seconds(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Inflates every part and tokenises the XML ones, interpreting nothing.
double RawParse(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    int err = 0;
    zip_t *z = zip_open(pFile.toUtf8().constData(), ZIP_RDONLY, &err);
    qint64 lTokens = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray lData;
        char lBuf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, lBuf, sizeof lBuf)) > 0)
            lData.append(lBuf, qsizetype(n));
        zip_fclose(f);
        QXmlStreamReader x(lData);
        while (!x.atEnd()) {
            x.readNext();
            ++lTokens;
        }
    }
    zip_close(z);
    if (lTokens == 0)
        std::puts("no tokens");
    return Seconds(t);
}

double ReaderAlone(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    TXlsxReader r(pFile);
    const auto lExtent = r.extent(0);
    qint64 lCells = 0;
    r.readRows(0, [&](int, const QVector<TXlsxCell> &pCells) { lCells += pCells.size(); });
    if (lCells < lExtent.Rows)
        std::puts("cells missing");
    return Seconds(t);
}

double RawInsert(const QString &pDb, const QStringList &pColumns)
{
    sqlite3 *db = nullptr;
    sqlite3_open(pDb.toUtf8().constData(), &db);
    QStringList lDefs, lMarks;
    for (const QString &c : pColumns) {
        lDefs << c;
        lMarks << QStringLiteral("?");
    }
    sqlite3_exec(db, QStringLiteral("CREATE TABLE T (%1)").arg(lDefs.join(u", ")).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    // The texts are made beforehand: the baseline times the store, not QString.
    QVector<QByteArray> lTexts(kRows * kCols);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            lTexts[(r - 1) * kCols + c] = Stored(r, c).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("INSERT INTO T VALUES (?, %1)").arg(lMarks.join(u", ")).toUtf8().constData(),
                       -1, &st, nullptr);
    for (int r = 1; r <= kRows; ++r) {
        sqlite3_bind_int(st, 1, r);
        for (int c = 0; c < kCols; ++c) {
            const QByteArray &b = lTexts[(r - 1) * kCols + c];
            sqlite3_bind_text(st, c + 2, b.constData(), int(b.size()), SQLITE_STATIC);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = Seconds(t);
    sqlite3_close(db);
    return s;
}

double WholeImport(const QString &pDb, const QString &pFile)
{
    TTessaroITSM dm;
    dm.Db_Open(pDb);
    QElapsedTimer t;
    t.start();
    dm.Xls_ImportWorkbook(pFile);
    return Seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir lDir;
    // The layouts file of this run lives in its own settings folder.
    qputenv("XDG_CONFIG_HOME", lDir.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    const QString lImporter = QStringLiteral("XLS_Import_50_Checks_2025_9");
    const QStringList lHeader = LayoutHeader(lImporter, kCols);
    RegisterLayout(QStringLiteral("Monitoring checks"), lHeader, lImporter);
    const QString lFile = lDir.filePath(QStringLiteral("checks_bench.xlsx"));
    WriteGeneratedFixture(lFile, QStringLiteral("Monitoring checks"), lHeader, kRows, GeneratedCheckCell, false);

    const double lParse = RawParse(lFile);
    const double lReader = ReaderAlone(lFile);
    const double lInsert = RawInsert(lDir.filePath(QStringLiteral("raw.sqlite")), lHeader);
    const double lImport = WholeImport(lDir.filePath(QStringLiteral("store.sqlite")), lFile);
    std::printf("checks workbook, %d rows x %d columns\n", kRows, kCols);
    std::printf("raw parse   %8.3f s\n", lParse);
    std::printf("reader      %8.3f s   ratio to raw parse %.2f (target <= 2)\n", lReader, lReader / lParse);
    std::printf("raw insert  %8.3f s\n", lInsert);
    std::printf("import      %8.3f s   ratio to reader + raw insert %.2f (target <= 3)\n", lImport,
                lImport / (lReader + lInsert));
    return 0;
}
