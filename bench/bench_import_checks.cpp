// A checks workbook of 100,000 rows (written untimed) through the workbook
// import, beside the baselines it is measured against:
//   inflate+scan  libzip inflating every part, one memchr pass over the bytes:
//                 the floor any reader of the file stands on
//   raw parse     the same inflating plus QXmlStreamReader tokenising the parts
//   reader        the xlsx reader's two passes, cells as texts
//   raw insert    the same rows through SQLite's C API in one transaction
//   import        the whole import: reading, converting, storing, normalising
// The timed routines are never inlined, so an instruction count
// (valgrind --tool=callgrind --toggle-collect='*ReaderAlone*' ... with a small
// row count as first argument) can name each apart on a loaded machine.
// Targets: reader within 3 times inflate+scan; import within 3 times reader +
// raw insert. A baseline whose call fails stops the run: a ratio to a baseline
// that did nothing would flatter.
#include "BenchRaw.h"
#include "BenchTarget.h"
#include "core/DbugIntf.h"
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
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <zip.h>

namespace {

// Rows of the workbook; a first argument sets another count (a smaller one for
// an instruction-counting run).
int kRows = 100000;
constexpr int kRounds = 3;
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

[[noreturn]] void Stop(const QString &pWhat)
{
    std::fprintf(stderr, "baseline failed: %s\n", qPrintable(pWhat));
    std::exit(1);
}

void CheckSqlite(sqlite3 *pDb, int pCode, int pWanted, const char *pWhat)
{
    if (pCode != pWanted)
        Stop(QStringLiteral("%1: %2").arg(QLatin1String(pWhat), QString::fromUtf8(sqlite3_errmsg(pDb))));
}

zip_t *OpenZip(const QString &pFile)
{
    int err = 0;
    zip_t *z = zip_open(pFile.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        Stop(QStringLiteral("zip_open %1: error %2").arg(pFile).arg(err));
    return z;
}

// Inflates every part of the archive in 64 KB pieces, each handed to pPiece.
template <typename Fn> void InflateParts(const QString &pFile, Fn pPiece)
{
    zip_t *z = OpenZip(pFile);
    const zip_int64_t lEntries = zip_get_num_entries(z, 0);
    if (lEntries <= 0)
        Stop(QStringLiteral("no parts in %1").arg(pFile));
    static char lBuf[65536];
    for (zip_int64_t i = 0; i < lEntries; ++i) {
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            Stop(QStringLiteral("zip_fopen_index %1: %2").arg(i).arg(QString::fromUtf8(zip_strerror(z))));
        zip_int64_t n;
        while ((n = zip_fread(f, lBuf, sizeof lBuf)) > 0)
            pPiece(i, lBuf, qsizetype(n));
        if (n < 0)
            Stop(QStringLiteral("zip_fread %1: %2").arg(i).arg(QString::fromUtf8(zip_file_strerror(f))));
        if (zip_fclose(f) != 0)
            Stop(QStringLiteral("zip_fclose %1").arg(i));
    }
    zip_discard(z); // opened read-only: nothing to write back
}

// Inflates every part and finds each "<" once, interpreting nothing.
[[gnu::noinline]] double InflateAndScan(const QString &pFile, qint64 &pBytes)
{
    QElapsedTimer t;
    t.start();
    qint64 lTags = 0;
    pBytes = 0;
    InflateParts(pFile, [&](zip_int64_t, const char *pData, qsizetype pSize) {
        pBytes += pSize;
        for (const char *p = pData, *e = pData + pSize; (p = static_cast<const char *>(std::memchr(p, '<', size_t(e - p))));
             ++p)
            ++lTags;
    });
    if (lTags == 0)
        Stop(QStringLiteral("no tags"));
    return Seconds(t);
}

// Inflates every part and tokenises the XML ones, interpreting nothing.
double RawParse(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    qint64 lTokens = 0;
    zip_int64_t lPart = -1;
    QByteArray lData;
    const auto lTokenise = [&] {
        QXmlStreamReader x(lData);
        while (!x.atEnd()) {
            x.readNext();
            ++lTokens;
        }
        lData.clear();
    };
    InflateParts(pFile, [&](zip_int64_t pPart, const char *pData, qsizetype pSize) {
        if (pPart != lPart && !lData.isEmpty())
            lTokenise();
        lPart = pPart;
        lData.append(pData, pSize);
    });
    lTokenise();
    if (lTokens == 0)
        Stop(QStringLiteral("no tokens"));
    return Seconds(t);
}

[[gnu::noinline]] double ReaderAlone(const QString &pFile)
{
    QElapsedTimer t;
    t.start();
    TXlsxReader r(pFile);
    const auto lExtent = r.extent(0);
    qint64 lCells = 0;
    r.readRows(0, [&](int, const QVector<TXlsxCell> &pCells) { lCells += pCells.size(); });
    const double s = Seconds(t);
    if (lCells != lExtent.Cells || lExtent.Rows != kRows + 1)
        Stop(QStringLiteral("the reader gave %1 cells in %2 rows").arg(lCells).arg(lExtent.Rows));
    return s;
}

// The texts the raw insert binds, made beforehand: it times the store, not QString.
[[gnu::noinline]] QVector<QByteArray> StoredTexts()
{
    QVector<QByteArray> lTexts(kRows * kCols);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            lTexts[(r - 1) * kCols + c] = Stored(r, c).toUtf8();
    return lTexts;
}

// A row number and the 31 cells, into a table of those 32 columns.
[[gnu::noinline]] double RawInsert(const QString &pDb, const QVector<QByteArray> &pTexts)
{
    sqlite3 *db = nullptr;
    CheckSqlite(db, sqlite3_open(pDb.toUtf8().constData(), &db), SQLITE_OK, "open");
    QStringList lDefs{QStringLiteral("r INTEGER")}, lMarks{QStringLiteral("?")};
    for (int c = 0; c < kCols; ++c) {
        lDefs << QStringLiteral("c%1 TEXT").arg(c);
        lMarks << QStringLiteral("?");
    }
    BenchRaw::Exec(db, QStringLiteral("CREATE TABLE T (%1)").arg(lDefs.join(u", ")).toUtf8().constData());
    QElapsedTimer t;
    t.start();
    BenchRaw::Exec(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    CheckSqlite(db,
                sqlite3_prepare_v2(db, QStringLiteral("INSERT INTO T VALUES (%1)").arg(lMarks.join(u", ")).toUtf8().constData(),
                                   -1, &st, nullptr),
                SQLITE_OK, "prepare");
    for (int r = 1; r <= kRows; ++r) {
        CheckSqlite(db, sqlite3_bind_int(st, 1, r), SQLITE_OK, "bind");
        for (int c = 0; c < kCols; ++c) {
            const QByteArray &b = pTexts[(r - 1) * kCols + c];
            CheckSqlite(db, sqlite3_bind_text(st, c + 2, b.constData(), int(b.size()), SQLITE_STATIC), SQLITE_OK, "bind");
        }
        CheckSqlite(db, sqlite3_step(st), SQLITE_DONE, "step");
        CheckSqlite(db, sqlite3_reset(st), SQLITE_OK, "reset");
    }
    CheckSqlite(db, sqlite3_finalize(st), SQLITE_OK, "finalize");
    BenchRaw::Exec(db, "COMMIT");
    const double s = Seconds(t);
    CheckSqlite(db, sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM T", -1, &st, nullptr), SQLITE_OK, "prepare");
    CheckSqlite(db, sqlite3_step(st), SQLITE_ROW, "count");
    const int lStored = sqlite3_column_int(st, 0);
    CheckSqlite(db, sqlite3_finalize(st), SQLITE_OK, "finalize");
    if (lStored != kRows)
        Stop(QStringLiteral("raw insert stored %1 rows").arg(lStored));
    CheckSqlite(db, sqlite3_close(db), SQLITE_OK, "close");
    return s;
}

// Where the import's time goes, from the trace's method entries and exits:
// each named method's time, the rows the time between entering the sheet's
// importer and its normalisation.
struct tySplit
{
    double Start = 0;    // the importer entered: the workbook opened, the sheet's extent read
    double Rows = -1;    // the importer's normalisation entered: every row read and stored
    double Clean = 0;    // Db_CleanTableChecks
    double Tables = 0;   // Db_CleanTables
    double Total = 0;
};

[[gnu::noinline]] double WholeImport(const QString &pDb, const QString &pFile, const QString &pTable, const QString &pImporter,
                   tySplit &pSplit)
{
    double s = 0;
    {
        TTessaroITSM dm;
        dm.Db_Open(pDb);
        QElapsedTimer t;
        double lCleanAt = 0, lTablesAt = 0;
        const QString lImporter = QStringLiteral("TTessaroITSM.") + pImporter;
        const auto lIs = [](const QString &pText, const char *pWhat, const QString &pMethod) {
            return pText.contains(QLatin1String(pWhat)) && pText.endsWith(pMethod);
        };
        DbugSetCaptureHook([&](const tyDebugMessage &m) {
            const double lAt = Seconds(t);
            if (lIs(m.Text, "Entering", lImporter))
                pSplit.Start = lAt;
            else if (lIs(m.Text, "Entering", QStringLiteral("Db_CleanTableChecks"))) {
                lCleanAt = lAt;
                if (pSplit.Rows < 0)
                    pSplit.Rows = lAt - pSplit.Start;
            } else if (lIs(m.Text, "Exiting", QStringLiteral("Db_CleanTableChecks")))
                pSplit.Clean += lAt - lCleanAt;
            else if (lIs(m.Text, "Entering", QStringLiteral("Db_CleanTables")))
                lTablesAt = lAt;
            else if (lIs(m.Text, "Exiting", QStringLiteral("Db_CleanTables")))
                pSplit.Tables += lAt - lTablesAt;
        });
        t.start();
        dm.Xls_ImportWorkbook(pFile);
        s = Seconds(t);
        DbugSetCaptureHook({});
    }
    pSplit.Total = s;
    if (pSplit.Rows < 0)
        Stop(QStringLiteral("the import's trace never entered the checks' normalisation"));
    sqlite3 *db = nullptr;
    CheckSqlite(db, sqlite3_open_v2(pDb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK, "open");
    sqlite3_stmt *st = nullptr;
    CheckSqlite(db,
                sqlite3_prepare_v2(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(pTable).toUtf8().constData(), -1,
                                   &st, nullptr),
                SQLITE_OK, "prepare");
    CheckSqlite(db, sqlite3_step(st), SQLITE_ROW, "count");
    const int lStored = sqlite3_column_int(st, 0);
    CheckSqlite(db, sqlite3_finalize(st), SQLITE_OK, "finalize");
    CheckSqlite(db, sqlite3_close(db), SQLITE_OK, "close");
    if (lStored != kRows)
        Stop(QStringLiteral("the import stored %1 rows").arg(lStored));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir lDir;
    // The layouts file of this run lives in its own settings folder.
    qputenv("XDG_CONFIG_HOME", lDir.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        kRows = std::atoi(argv[1]);
    const QString lImporter = QStringLiteral("XLS_Import_50_Checks_2025_9");
    const QStringList lHeader = LayoutHeader(lImporter, kCols);
    RegisterLayout(QStringLiteral("Monitoring checks"), lHeader, lImporter);
    const QString lFile = lDir.filePath(QStringLiteral("checks_bench.xlsx"));
    if (!WriteGeneratedFixture(lFile, QStringLiteral("Monitoring checks"), lHeader, kRows, GeneratedCheckCell, false))
        Stop(QStringLiteral("the workbook was not written"));

    // The best of a few rounds of each: one slow round on a shared machine says
    // little about the code. The raw parse, in no target, runs once.
    const double lParse = RawParse(lFile);
    const QVector<QByteArray> lTexts = StoredTexts();
    qint64 lBytes = 0;
    double lScan = 0, lReader = 0, lInsert = 0, lImport = 0;
    tySplit lSplit;
    for (int r = 0; r < kRounds; ++r) {
        lScan = BenchRaw::Best(lScan, InflateAndScan(lFile, lBytes));
        lReader = BenchRaw::Best(lReader, ReaderAlone(lFile));
        const QString lRaw = lDir.filePath(QStringLiteral("raw%1.sqlite").arg(r));
        lInsert = BenchRaw::Best(lInsert, RawInsert(lRaw, lTexts));
        const QString lStore = lDir.filePath(QStringLiteral("store%1.sqlite").arg(r));
        tySplit lRound;
        const double lTime = WholeImport(lStore, lFile, XlsImporterByName(lImporter)->Table, lImporter, lRound);
        if (lImport <= 0 || lTime < lImport) {
            lImport = lTime;
            lSplit = lRound;
        }
        for (const QString &f : {lRaw, lStore})
            for (const char *lSuffix : {"", "-wal", "-shm"})
                QFile::remove(f + QLatin1String(lSuffix));
    }
    std::printf("checks workbook, %d rows x %d columns, %.1f MB inflated; best of %d rounds\n", kRows, kCols,
                double(lBytes) / 1e6, kRounds);
    std::printf("inflate+scan %8.3f s\n", lScan);
    std::printf("raw parse    %8.3f s   ratio to inflate+scan %.2f\n", lParse, lParse / lScan);
    std::printf("reader       %8.3f s   ratio to inflate+scan %.2f %s, to raw parse %.2f\n", lReader,
                lReader / lScan, Target(lReader / lScan, 3).c_str(), lReader / lParse);
    std::printf("raw insert   %8.3f s\n", lInsert);
    std::printf("import       %8.3f s   ratio to reader + raw insert %.2f %s\n", lImport,
                lImport / (lReader + lInsert), Target(lImport / (lReader + lInsert), 3).c_str());
    std::printf("  open, extent %8.3f s\n", lSplit.Start);
    std::printf("  rows         %8.3f s   read, converted, stored; ratio to reader + raw insert %.2f\n", lSplit.Rows,
                lSplit.Rows / (lReader + lInsert));
    std::printf("  checks clean %8.3f s   Db_CleanTableChecks\n", lSplit.Clean);
    std::printf("  tables clean %8.3f s   Db_CleanTables\n", lSplit.Tables);
    std::printf("  other        %8.3f s   commit, ids\n",
                lSplit.Total - lSplit.Start - lSplit.Rows - lSplit.Clean - lSplit.Tables);
    return 0;
}
