// A checks sheet of more than 100 MB of XML imports streamed: every row reaches
// the store, and the import's memory stays far below the size of the sheet.
#include "StoreRows.h"
#include "WorkbookFixture.h"
#include "core/dTessaroITSM.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace Qt::StringLiterals;

#if defined(__SANITIZE_ADDRESS__)
#define ZDK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZDK_ASAN 1
#endif
#endif

#ifdef ZDK_ASAN
// Freed blocks wait in a 256 MB quarantine by default (and a 16 MB one still comes near
// the bound): the figure would measure the quarantine, not the import. Other tests keep it whole.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=2";
}
#endif

namespace {

constexpr int kRows = 20000;
constexpr qint64 kSheetBytes = qint64(100) << 20;
// Far below the sheet: holding its XML or its rows would pass it.
constexpr qint64 kMemoryBound = qint64(48) << 20;

const QString kDetails = u"Disk latency above the agreed figure on the data volume; "_s.repeated(40);
const QString kNotes =
    u"Escalate to the storage team after the second alert of the night. "_s.repeated(30) + u"Call the owner."_s;

// The generated checks with an organisation, a subject and long details and notes.
QString Cell(int r, int c)
{
    switch (c) {
    case 5:
        return u"Org"_s;
    case 11:
        return u"Check %1"_s.arg(r);
    case 12:
        return kDetails + QString::number(r);
    case 15:
        return kNotes;
    default:
        return GeneratedCheckCell(r, c);
    }
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 StatusBytes(const QByteArray &pField)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(pField + ':'))
            return l.mid(pField.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

qint64 InflatedSize(const QString &pFile, const char *pEntry)
{
    int lErr = 0;
    zip_t *z = zip_open(QFile::encodeName(pFile).constData(), ZIP_RDONLY, &lErr);
    if (!z)
        return -1;
    zip_stat_t st;
    const qint64 n = zip_stat(z, pEntry, 0, &st) == 0 ? qint64(st.size) : -1;
    zip_discard(z);
    return n;
}

} // namespace

class TestXlsImportLarge : public QObject
{
    Q_OBJECT

private slots:
    void hundredMegabyteSheetImportsStreamed()
    {
        QTemporaryDir lDir;
        const QString lImporter = u"XLS_Import_50_Checks_2025_9"_s;
        const QStringList lHeader = LayoutHeader(lImporter, 31);
        RegisterLayout(u"Monitoring checks"_s, lHeader, lImporter);
        const QString lFile = lDir.filePath(u"checks_large.xlsx"_s);
        QVERIFY(WriteGeneratedFixture(lFile, u"Monitoring checks"_s, lHeader, kRows, Cell, true));
        const qint64 lSheet = InflatedSize(lFile, "xl/worksheets/sheet1.xml");
        QVERIFY2(lSheet >= kSheetBytes, qPrintable(QString::number(lSheet)));

        TTessaroITSM lDm;
        lDm.Db_Open(lDir.filePath(u"store.sqlite"_s));
        const qint64 lBefore = StatusBytes("VmRSS");
        // The peak starts again from here (where the system allows it; the writer kept little anyway).
        if (QFile lPeak(u"/proc/self/clear_refs"_s); lPeak.open(QIODevice::WriteOnly))
            lPeak.write("5");
        QCOMPARE(lDm.Xls_ImportWorkbook(lFile), QStringList());
        const qint64 lGrowth = StatusBytes("VmHWM") - lBefore;

        QCOMPARE(Rows(lDm, u"SELECT COUNT(*), MIN(checkId), MAX(checkId) FROM Checks"_s),
                 (QList<QVariantList>{{kRows, 1, kRows}}));
        QCOMPARE(Rows(lDm, u"SELECT parentId, subject, Details, Notes FROM Checks WHERE checkId = %1"_s.arg(kRows)),
                 (QList<QVariantList>{{100, u"Check %1"_s.arg(kRows), kDetails + QString::number(kRows), kNotes}}));
        qInfo("sheet %lld MB, memory grew by %lld MB", lSheet >> 20, lGrowth >> 20);
        QVERIFY2(lBefore > 0 && lGrowth < kMemoryBound,
                 qPrintable(u"sheet %1 MB, memory grew by %2 MB"_s.arg(lSheet >> 20).arg(lGrowth >> 20)));
    }
};

QTEST_GUILESS_MAIN(TestXlsImportLarge)
#include "tst_xls_import_large.moc"
