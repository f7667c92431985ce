// Database check tools and table fingerprints.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/KnownFolders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <sqlite3.h>

namespace {

// Holds the one opener of the program. It is returned by reference so that SetFileOpener can
// assign to it.
std::function<void(const QString &)> &FileOpener()
{
    // xdg-open with an argument list: the file name is never read by a shell.
    static std::function<void(const QString &)> cOpener = [](const QString &pFile) {
        // The program is started on its own, so the caller does not wait for the viewer to close.
        QProcess::startDetached(QStringLiteral("xdg-open"), {pFile});
    };
    return cOpener;
}

// A second connection to the store's file while the store is closed.
class TValidateConnection
{
public:
    explicit TValidateConnection(const QString &pFile)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
        const int lRc = sqlite3_open_v2(pFile.toUtf8().constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
        if (lRc != SQLITE_OK)
            Fail(QStringLiteral("Cannot open the database \"%1\"").arg(pFile));
        // A lock held by another connection is waited for up to ten seconds before a statement
        // fails as busy.
        sqlite3_busy_timeout(FDb, 10000);
        // The wait lets the progress window repaint.
        sqlite3_progress_handler(
            FDb, 20000,
            [](void *) {
                // Called about every 20000 virtual machine steps of a running statement. Returning
                // 0 lets it go on; any other value would interrupt it.
                PumpEvents();
                return 0;
            },
            nullptr);
    }
    ~TValidateConnection() { sqlite3_close_v2(FDb); }
    // The object owns the handle, and a copy would close it a second time.
    TValidateConnection(const TValidateConnection &) = delete;
    TValidateConnection &operator=(const TValidateConnection &) = delete;

    // Runs pSQL; the texts of its result rows (first column).
    QStringList Run(const QString &pSQL)
    {
        sqlite3_stmt *lStmt = nullptr;
        // Only the first statement of pSQL is compiled, so each call must pass a single one.
        if (sqlite3_prepare_v2(FDb, pSQL.toUtf8().constData(), -1, &lStmt, nullptr) != SQLITE_OK)
            Fail(pSQL);
        QStringList lRows;
        int lRc;
        // ANALYZE and VACUUM give no rows and end the loop at once. A NULL in the first column
        // becomes an empty text.
        while ((lRc = sqlite3_step(lStmt)) == SQLITE_ROW)
            lRows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(lStmt, 0)));
        // Finalized before the result is checked, so a failing statement is released too.
        sqlite3_finalize(lStmt);
        if (lRc != SQLITE_DONE)
            Fail(pSQL);
        return lRows;
    }

private:
    [[noreturn]] void Fail(const QString &pWhat)
    {
        // SQLite leaves the handle null when it could not allocate it, and then there is no
        // connection to ask for a message.
        const QString lMsg = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QStringLiteral("out of memory");
        throw EDatabaseError(lMsg + QLatin1Char('\n') + pWhat);
    }
    sqlite3 *FDb = nullptr;
};

} // namespace

// An empty function is accepted and switches opening off, as OpenFile tests for it.
void TTessaroITSM::SetFileOpener(std::function<void(const QString &)> pOpener)
{
    FileOpener() = std::move(pOpener);
}

void TTessaroITSM::OpenFile(const QString &pFile)
{
    if (FileOpener())
        FileOpener()(pFile);
}

void TTessaroITSM::SetLoadingWindow(std::function<void(int)> pShow, std::function<void()> pHide,
                                    std::function<IProgressBar *()> pBar)
{
    FLoadingShow = std::move(pShow);
    FLoadingHide = std::move(pHide);
    FLoadingBar = std::move(pBar);
}

// The returned object hides the window when it is destroyed. The caller must keep it in a
// variable, or the window closes again at the end of the statement.
TTessaroITSM::TLoadingShown TTessaroITSM::LoadingShown(int pAnimation)
{
    if (FLoadingShow)
        FLoadingShow(pAnimation);
    return TLoadingShown(*this);
}

TTessaroITSM::TLoadingShown::~TLoadingShown()
{
    if (FDm.FLoadingHide)
        FDm.FLoadingHide();
}

QString TTessaroITSM::Md5FileName()
{
    return KnownFolders::fingerprintFile();
}

namespace {

// Closes the store, runs pWork on a second connection to the file, and opens
// the store again however pWork ends.
void RunOnClosedStore(TTessaroITSM &pDm, TDbStore &pStore, const QString &pFile,
                      const std::function<void(TValidateConnection &)> &pWork)
{
    // Tested before the store is closed, so this error leaves an open store as it was.
    if (pFile.isEmpty())
        throw EDatabaseError(QStringLiteral("No database file: no instance is open."));
    pStore.Close();
    try {
        // Lives only inside the try block, so the second connection is closed before either
        // Db_Open below.
        TValidateConnection lConnection(pFile);
        pWork(lConnection);
    } catch (...) {
        try {
            // A failure to open again is swallowed here, so that the caller gets the error that
            // stopped the work.
            pDm.Db_Open(pFile);
        } catch (...) {
        }
        throw;
    }
    // After successful work a failure to open again does reach the caller.
    pDm.Db_Open(pFile);
}

} // namespace

// Refreshes the statistics SQLite's query planner uses. pResult is filled only after the store is
// open again, so after an error it is empty.
void TTessaroITSM::Db_Analyze(QStringList &pResult)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_Analyze"));
    FFDSQLiteValidate_Ended = false;
    pResult.clear();
    FFDSQLiteValidate_Strings.clear();
    // The file name is read into a local while the store is still open.
    const QString lFile = FFichDb.isEmpty() ? FStore.FileName() : FFichDb;
    RunOnClosedStore(*this, FStore, lFile, [this, &lFile](TValidateConnection &c) {
        FFDSQLiteValidate_Strings << QStringLiteral("Analyzing \"%1\"").arg(lFile);
        c.Run(QStringLiteral("ANALYZE"));
        FFDSQLiteValidate_Strings << QStringLiteral("Statistics gathered.");
        // Set as the last step, so it stays false when ANALYZE fails.
        FFDSQLiteValidate_Ended = true;
    });
    pResult = FFDSQLiteValidate_Strings;
    lTrace.exit();
}

// Rebuilds the file with VACUUM to give back unused space, and reports its size before and after.
void TTessaroITSM::Db_Sweep(QStringList &pResult)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_Sweep"));
    FFDSQLiteValidate_Ended = false;
    pResult.clear();
    FFDSQLiteValidate_Strings.clear();
    const QString lFile = FFichDb.isEmpty() ? FStore.FileName() : FFichDb;
    RunOnClosedStore(*this, FStore, lFile, [this, &lFile](TValidateConnection &c) {
        const qint64 lBefore = QFileInfo(lFile).size();
        FFDSQLiteValidate_Strings << QStringLiteral("Sweeping \"%1\"").arg(lFile);
        c.Run(QStringLiteral("VACUUM"));
        // In WAL mode the rebuilt pages may still be in the log. Writing them back first makes the
        // size read below that of the finished file.
        c.Run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        FFDSQLiteValidate_Strings << QStringLiteral("File rebuilt: %1 bytes before, %2 bytes after.")
                                         .arg(lBefore)
                                         .arg(QFileInfo(lFile).size());
        FFDSQLiteValidate_Ended = true;
    });
    pResult = FFDSQLiteValidate_Strings;
    lTrace.exit();
}

// Unlike Db_Analyze and Db_Sweep this adds its line to pResult and keeps what the caller had in
// it.
void TTessaroITSM::Db_CheckOnly(QStringList &pResult)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_CheckOnly"));
    FFDSQLiteValidate_Ended = false;
    FFDSQLiteValidate_Strings.clear();
    const QString lFile = FFichDb.isEmpty() ? FStore.FileName() : FFichDb;
    bool lValid = false;
    RunOnClosedStore(*this, FStore, lFile, [&lValid](TValidateConnection &c) {
        const QStringList lRows = c.Run(QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers a sound file with the single row ok; any other answer counts as a
        // problem.
        lValid = lRows == QStringList{QStringLiteral("ok")};
    });
    pResult << (lValid ? QStringLiteral("The database is valid.") : QStringLiteral("The database has problems!"));
    lTrace.exit();
}

// Hashes the CREATE TABLE text, not the rows, so it changes with a table's definition and not with
// its data. An unknown table hashes an empty text and raises nothing.
QString TTessaroITSM::Db_GetMd5Table(const QString &pTable)
{
    auto lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND tbl_name = :tbl_name"));
    lQuery->BindText("tbl_name", pTable);
    lQuery->Open();
    const QString lSql = lQuery->Next() ? lQuery->Value(0).toString() : QString();
    lQuery->Close();
    return QString::fromLatin1(QCryptographicHash::hash(lSql.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A file that does not exist gives an empty list, while one that cannot be read raises.
QStringList TTessaroITSM::Md5FileLines()
{
    const QString lTarget = Md5FileName();
    QStringList lLines;
    QFile lFile(lTarget);
    if (!lFile.exists())
        return lLines;
    if (!lFile.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(lTarget, lFile.errorString()));
    const QByteArray lBytes = lFile.readAll();
    lFile.close();
    // The file's own byte-order mark says how it is written; none means UTF-8.
    auto lEncoding = QStringConverter::encodingForData(lBytes);
    QStringDecoder lDecoder(lEncoding.value_or(QStringConverter::Utf8));
    QString lText = lDecoder(lBytes);
    if (lText.startsWith(QChar(0xFEFF)))
        lText.remove(0, 1);
    // Pairs are replaced first; the other way round each CR LF would become two line ends.
    lText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lLines = lText.split(QLatin1Char('\n'));
    // A closing line end leaves one empty piece: two lines ending in a newline split into three.
    // Only that one is dropped.
    if (!lLines.isEmpty() && lLines.last().isEmpty())
        lLines.removeLast();
    return lLines;
}

// Replaces the whole file, so callers that want to add lines read the old ones with Md5FileLines
// first.
void TTessaroITSM::Md5FileWrite(const QStringList &pLines)
{
    const QString lTarget = Md5FileName();
    QFile lFile(lTarget);
    // The UTF-16 little-endian mark is written by hand, as the encoder adds none by default.
    // Md5FileLines recognises the encoding by it.
    QByteArray lOut("\xFF\xFE", 2);
    QStringEncoder lEncoder(QStringConverter::Utf16LE);
    for (const QString &lLine : pLines)
        lOut += lEncoder(lLine + QStringLiteral("\r\n"));
    // A short write and a failed flush raise as well as a failed open.
    if (!lFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || lFile.write(lOut) != lOut.size() || !lFile.flush())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(lTarget, lFile.errorString()));
    lFile.close();
    KnownFolders::makePrivate(lTarget);
}

// Adds a TABLES section to the fingerprint file, one line per table with name and hash, and opens
// the file.
void TTessaroITSM::Db_GetMD5Tables()
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_GetMD5Tables"));
    const TLoadingShown lLoading = LoadingShown(4);
    QStringList lLines = Md5FileLines();
    lLines << QStringLiteral("TABLES");
    PumpEvents();
    QStringList lTables;
    {
        // The names are read in full and the query is gone before Db_GetMd5Table runs its own
        // queries.
        auto lQuery = DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'table' ORDER BY tbl_name"));
        lQuery->Open();
        while (lQuery->Next())
            lTables << lQuery->Value(0).toString();
    }
    for (const QString &lTable : std::as_const(lTables))
        lLines << lTable + QLatin1Char('\t') + Db_GetMd5Table(lTable);
    Md5FileWrite(lLines);
    OpenFile(Md5FileName());
    lTrace.exit();
}
