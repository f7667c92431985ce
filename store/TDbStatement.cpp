/*
 * Runs SQL text with named markers on the store's SQLite connection. SetSQL finds the marker names
 * and gives each distinct one a slot; binds only fill slots, and the engine sees the values when
 * Execute or Open starts a run. A run closes the old result set, calls the log hook, compiles the
 * text if needed, then binds and steps its statements one after another. Open leaves the last
 * statement unstepped for Next and the value readers. Compiled statements stay from run to run
 * until SetSQL, Detach or the destructor drops them, while the slots are emptied after each run.
 */
#include "store/TDbStatement.h"

#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "store/TDbStore.h"

#include <QDate>
#include <QDateTime>
#include <atomic>
#include <limits>
#include <sqlite3.h>

namespace {

// A marker ends at the first character refused here: ":id)" gives "id".
bool IsNameChar(QChar pChar)
{
    return pChar.isLetterOrNumber() || pChar == QLatin1Char('_') || pChar == QLatin1Char('$');
}

// The ":name" markers of pSQL in order of first appearance, skipping literals,
// quoted names and comments.
QStringList ParseMarkers(const QString &pSQL)
{
    QStringList lNames;
    const qsizetype lLen = pSQL.size();
    qsizetype i = 0;
    // Leaves i one past the closing character. An unclosed literal leaves it at lLen + 1, so
    // callers may only compare i with lLen, not expect equality.
    auto skipTo = [&](QChar pClose) {
        ++i;
        while (i < lLen && pSQL[i] != pClose)
            ++i;
        ++i;
    };
    while (i < lLen) {
        const QChar c = pSQL[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            skipTo(c); // a doubled quote is two literals back to back: same result
        } else if (c == QLatin1Char('[')) {
            skipTo(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < lLen && pSQL[i + 1] == QLatin1Char('-')) {
            // Stops on the newline itself, which the last branch then passes over.
            while (i < lLen && pSQL[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < lLen && pSQL[i + 1] == QLatin1Char('*')) {
            const qsizetype lEnd = pSQL.indexOf(QStringLiteral("*/"), i + 2);
            i = lEnd < 0 ? lLen : lEnd + 2;
        } else if (c == QLatin1Char(':') && i + 1 < lLen && IsNameChar(pSQL[i + 1])) {
            qsizetype j = i + 1;
            while (j < lLen && IsNameChar(pSQL[j]))
                ++j;
            const QString lName = pSQL.mid(i + 1, j - i - 1);
            // A marker used twice is listed once: "a = :id OR b = :id" gives a single name, and
            // one bind serves both places.
            if (!lNames.contains(lName))
                lNames.append(lName);
            i = j;
        } else {
            ++i;
        }
    }
    return lNames;
}

} // namespace

TDbStatement::TDbStatement(TDbStore *pStore, tyKind pKind, const QString &pName, tyBeforeRun pBeforeRun)
    : FStore(pStore), FKind(pKind), FName(pName), FBeforeRun(std::move(pBeforeRun))
{
    if (FStore) {
        // The store detaches its live statements when it closes or is destroyed; being known to it
        // keeps this statement from holding compiled forms of a dead connection.
        FStore->Register(this);
        FConnection = FStore->Connection();
    }
}

TDbStatement::~TDbStatement()
{
    Finalize();
    // Null when the store was destroyed first: Detach cleared the pointer, so nothing is called on
    // a store that is gone.
    if (FStore)
        FStore->Unregister(this);
}

void TDbStatement::SetSQL(const QString &pSQL)
{
    // Also ends an open result set. The new text is not compiled here, so an SQL error in it shows
    // only at Prepare, Execute or Open.
    Finalize();
    FSQL = pSQL;
    FParams = ParseMarkers(pSQL);
    FParamIndex.clear();
    for (int i = 0; i < FParams.size(); ++i)
        FParamIndex.insert(FParams[i], i);
    // A new slot is Null, so a marker that is never bound is sent as NULL.
    FSlots.assign(FParams.size(), tySlot());
    FNextGuess = 0;
    FRowsAffected = 0;
    // Markers found for the text before, or for another statement's, are refused.
    static std::atomic<quint64> sTexts{0};
    // Counts from 1, so the 0 of a default tyParam matches no text that was set. Setting the same
    // text again also takes a new number: markers must then be looked up again.
    FText = ++sTexts;
}

QStringList TDbStatement::ParamNames() const
{
    return FParams;
}

TDbStatement::tySlot &TDbStatement::SlotFor(const TDbName &pName)
{
    // With markers a, b, c bound in that order the guesses 0, 1, 2 all hit and the hash is not
    // touched. Binding c first misses at 0, finds 2 in the hash and leaves the guess at 3, past
    // the end, so the next bind goes to the hash again.
    int lIndex = FNextGuess;
    if (lIndex >= int(FParams.size()) || !pName.Matches(FParams[lIndex])) {
        const QString lName = pName.ToString();
        lIndex = FParamIndex.value(lName, -1);
        if (lIndex < 0)
            throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found in the statement\n%2").arg(lName, FSQL));
    }
    FNextGuess = lIndex + 1;
    return FSlots[lIndex];
}

TDbStatement::tyParam TDbStatement::Param(const TDbName &pName) const
{
    // Goes straight to the hash and leaves FNextGuess alone, so looking up markers does not upset
    // a series of binds by name.
    const QString lName = pName.ToString();
    const int lIndex = FParamIndex.value(lName, -1);
    if (lIndex < 0)
        throw EDatabaseError(QStringLiteral("Parameter \"%1\" not found in the statement\n%2").arg(lName, FSQL));
    return tyParam(lIndex, FText);
}

TDbStatement::tySlot &TDbStatement::SlotFor(tyParam pParam)
{
    // A marker found for an earlier text (SetSQL since) or for no text at all.
    if (pParam.FIndex < 0 || pParam.FText != FText || size_t(pParam.FIndex) >= FSlots.size())
        throw EDatabaseError(QStringLiteral("Parameter not found in the statement (found for another text)\n") + FSQL);
    return FSlots[size_t(pParam.FIndex)];
}

void TDbStatement::Bind(tyParam pParam, const QVariant &pValue)
{
    tySlot &lSlot = SlotFor(pParam);
    // SlotFor has checked the index by now, so FParams can be read with it; the name serves only
    // the error messages.
    SetSlot(lSlot, pValue, FParams[pParam.FIndex]);
}

void TDbStatement::BindText(tyParam pParam, const QString &pValue)
{
    SlotFor(pParam).SetText(pValue);
}

void TDbStatement::BindInteger(tyParam pParam, qint64 pValue)
{
    SlotFor(pParam).SetInteger(pValue);
}

void TDbStatement::BindNull(tyParam pParam)
{
    SlotFor(pParam).SetNull();
}

void TDbStatement::Bind(const TDbName &pName, const QVariant &pValue)
{
    SetSlot(SlotFor(pName), pValue, pName.ToString());
}

void TDbStatement::SetSlot(tySlot &pSlot, const QVariant &pValue, const QString &pName)
{
    // The refusing cases raise before they touch the slot, which then keeps the value it had.
    switch (pValue.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        pSlot.SetNull();
        return;
    case QMetaType::Bool:
        pSlot.SetInteger(pValue.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        pSlot.SetInteger(pValue.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // SQLite integers are signed 64-bit: 9223372036854775807 still fits, one more would turn
        // negative, so it is refused.
        if (pValue.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw EDatabaseError(QStringLiteral("Value of parameter \"%1\" is out of range").arg(pName));
        pSlot.SetInteger(pValue.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        pSlot.SetFloat(pValue.toDouble());
        return;
    case QMetaType::QString:
        pSlot.SetText(pValue.toString());
        return;
    case QMetaType::QDateTime: {
        const QDateTime lDt = pValue.toDateTime();
        if (!lDt.isValid())
            pSlot.SetNull();
        else
            pSlot.SetFloat(QDateTimeToDateTime(lDt));
        return;
    }
    case QMetaType::QDate: {
        const QDate lDate = pValue.toDate();
        if (!lDate.isValid())
            pSlot.SetNull();
        else
            pSlot.SetFloat(QDateTimeToDateTime(lDate.startOfDay(Qt::UTC)));
        return;
    }
    case QMetaType::QByteArray:
        pSlot.SetBlob(pValue.toByteArray());
        return;
    default:
        throw EDatabaseError(QStringLiteral("Parameter \"%1\": values of type %2 cannot be stored")
                                 .arg(pName, QString::fromLatin1(pValue.typeName())));
    }
}

void TDbStatement::BindText(const TDbName &pName, const QString &pValue)
{
    SlotFor(pName).SetText(pValue);
}

void TDbStatement::BindInteger(const TDbName &pName, qint64 pValue)
{
    SlotFor(pName).SetInteger(pValue);
}

void TDbStatement::BindBoolean(const TDbName &pName, bool pValue)
{
    BindInteger(pName, pValue ? 1 : 0);
}

void TDbStatement::BindFloat(const TDbName &pName, double pValue)
{
    // SQLite turns a NaN into NULL when it is bound.
    SlotFor(pName).SetFloat(pValue);
}

void TDbStatement::BindDateTime(const TDbName &pName, double pDayCount)
{
    BindFloat(pName, pDayCount);
}

void TDbStatement::BindNull(const TDbName &pName)
{
    SlotFor(pName).SetNull();
}

void TDbStatement::ClearSlots()
{
    // The next row's binds start again at the first marker.
    FNextGuess = 0;
    for (tySlot &lSlot : FSlots) {
        // Lets go of the text or bytes in use. Ascii is kept on purpose: its buffer serves the
        // next row without a new allocation.
        if (lSlot.Type == tySlot::Text)
            lSlot.Str.clear();
        else if (lSlot.Type == tySlot::Blob)
            lSlot.Bytes.clear();
        lSlot.Type = tySlot::Null;
    }
}

void TDbStatement::Fail(const QString &pWhat, int pCode) const
{
    QString lText = pWhat;
    // Handle raises when the database is closed, so it is asked only while open. The engine's
    // message then replaces pWhat, which is used only without a connection.
    if (FStore && FStore->IsOpen()) {
        lText = QString::fromUtf8(sqlite3_errmsg(FStore->Handle()));
        // "not an error" is SQLite's text for success: the connection recorded no failure, so the
        // text for pCode says more.
        if (lText.isEmpty() || lText == QLatin1String("not an error"))
            lText = QString::fromUtf8(sqlite3_errstr(pCode));
    } else if (pCode != SQLITE_OK) {
        lText += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(pCode));
    }
    throw EDatabaseError(lText + QStringLiteral("\n") + FSQL);
}

void TDbStatement::RequireStore() const
{
    // The log hook belongs to the module that made the statement: never call it once that is gone.
    if (!FStore)
        throw EDatabaseError(QStringLiteral("The store this statement was made for no longer exists\n") + FSQL);
}

void TDbStatement::Prepare()
{
    if (!FStmts.empty())
        return;
    RequireStore();
    const quint64 lNow = FStore->Connection();
    // Made while no connection was open: the statement adopts the first one it is prepared on and
    // is tied to it from then on.
    if (FConnection == 0)
        FConnection = lNow;
    else if (lNow != 0 && lNow != FConnection)
        throw EDatabaseError(QStringLiteral("The database was closed or opened again since this statement was made "
                                            "for it: it does not run on the new connection\n") +
                             FSQL);
    sqlite3 *lDb = FStore->Handle();
    const QByteArray lUtf8 = FSQL.toUtf8();
    const char *lPos = lUtf8.constData();
    const char *lEnd = lPos + lUtf8.size();
    // SQLite compiles one statement per call and points lTail at the rest, so "DELETE ...; INSERT
    // ..." takes two turns. All are compiled before the first runs: a later statement cannot rely
    // on a table that an earlier one in the same text would create.
    while (lPos < lEnd) {
        sqlite3_stmt *lStmt = nullptr;
        const char *lTail = nullptr;
        const int lRc = sqlite3_prepare_v3(lDb, lPos, int(lEnd - lPos), SQLITE_PREPARE_PERSISTENT, &lStmt, &lTail);
        if (lRc != SQLITE_OK) {
            // Read before the finalize calls below, which may replace the connection's message.
            const QString lMsg = QString::fromUtf8(sqlite3_errmsg(lDb));
            if (lStmt)
                sqlite3_finalize(lStmt);
            // Drops the statements compiled so far. FStmts must not stay half filled, since a
            // non-empty list counts as fully prepared.
            Finalize();
            throw EDatabaseError(lMsg + QStringLiteral("\n") + FSQL);
        }
        lPos = lTail ? lTail : lEnd;
        if (!lStmt)
            break; // only blanks or comments were left
        std::vector<int> lMap;
        const int lCount = sqlite3_bind_parameter_count(lStmt);
        // SQLite numbers parameters from 1 within each statement. Two statements that both use
        // ":id" each have their own number for it, and both maps lead to the same slot.
        for (int i = 1; i <= lCount; ++i) {
            const char *lName = sqlite3_bind_parameter_name(lStmt, i);
            // Stays -1 for a parameter that is no ":name" marker, such as "?" or "@x"; BindSlots
            // gives it NULL.
            int lSlot = -1;
            if (lName && lName[0] == ':')
                lSlot = FParamIndex.value(QString::fromUtf8(lName + 1), -1);
            lMap.push_back(lSlot);
        }
        FStmts.push_back(lStmt);
        FStmtSlots.push_back(std::move(lMap));
    }
    // Blanks or comments only. Raising here guarantees at least one statement after Prepare, which
    // Open needs for its size() - 1.
    if (FStmts.empty())
        throw EDatabaseError(QStringLiteral("The statement text is empty\n") + FSQL);
}

void TDbStatement::Finalize()
{
    // Text, markers and bound values stay, so the statement can be prepared again. Calling this
    // twice does no harm.
    FActive = false;
    FOnRow = false;
    FEof = false;
    FColumns.clear();
    // The result is ignored: it only repeats the error of the statement's last step, which was
    // reported then.
    for (sqlite3_stmt *lStmt : FStmts)
        sqlite3_finalize(lStmt);
    FStmts.clear();
    FStmtSlots.clear();
}

void TDbStatement::Detach(bool pStoreGone)
{
    // Must not unregister: the store calls this while walking its set of live statements, and
    // changing the set there would break the walk. With pStoreGone false the pointer stays and
    // FConnection keeps the statement off later connections.
    Finalize();
    if (pStoreGone)
        FStore = nullptr;
}

namespace {
// pText narrowed into pOut when it is ASCII only: the engine stores UTF-8, and
// its own conversion of UTF-16 costs more than the rest of binding a value.
bool NarrowAscii(const QString &pText, std::string &pOut)
{
    const ushort *p = pText.utf16();
    const qsizetype n = pText.size();
    ushort lAll = 0;
    // All units are merged by OR, so one test covers the text: a unit of 0x80 or more leaves a bit
    // that ASCII units cannot have. "A" (0x41) with "é" (0xE9) gives 0xE9, and the text is bound
    // as UTF-16.
    for (qsizetype i = 0; i < n; ++i)
        lAll |= p[i];
    if (lAll >= 0x80)
        return false;
    pOut.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        pOut[size_t(i)] = char(p[i]);
    return true;
}
} // namespace

void TDbStatement::BindSlots(size_t pStmt, bool pCopy)
{
    sqlite3_stmt *lStmt = FStmts[pStmt];
    const std::vector<int> &lMap = FStmtSlots[pStmt];
    // SQLITE_STATIC makes the engine read the slots' own memory, so with pCopy false the slots
    // must stay untouched until the statement has been stepped to its end. SQLITE_TRANSIENT has it
    // take a copy.
    const auto lLife = pCopy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    for (size_t i = 0; i < lMap.size(); ++i) {
        // The map counts from 0, the engine's parameters from 1.
        const int lIdx = int(i) + 1;
        int lRc = SQLITE_OK;
        if (lMap[i] < 0) {
            lRc = sqlite3_bind_null(lStmt, lIdx);
        } else {
            tySlot &lSlot = FSlots[lMap[i]]; // a text keeps its narrowed copy in it
            switch (lSlot.Type) {
            case tySlot::Null:
                lRc = sqlite3_bind_null(lStmt, lIdx);
                break;
            case tySlot::Integer:
                lRc = sqlite3_bind_int64(lStmt, lIdx, lSlot.Int);
                break;
            case tySlot::Float:
                lRc = sqlite3_bind_double(lStmt, lIdx, lSlot.Real);
                break;
            // Lengths are in bytes: a text of 3 UTF-16 units is passed as 6 to the text16 call,
            // while the narrowed copy has one byte per character.
            case tySlot::Text:
                // An empty text is stored as '' (a null pointer would store NULL).
                if (lSlot.Str.isEmpty())
                    lRc = sqlite3_bind_text(lStmt, lIdx, "", 0, SQLITE_STATIC);
                else if (NarrowAscii(lSlot.Str, lSlot.Ascii))
                    lRc = sqlite3_bind_text(lStmt, lIdx, lSlot.Ascii.data(), int(lSlot.Ascii.size()), lLife);
                else
                    lRc = sqlite3_bind_text16(lStmt, lIdx, lSlot.Str.constData(), int(lSlot.Str.size() * 2), lLife);
                break;
            case tySlot::Blob:
                // Stores a blob of length 0, distinct from NULL.
                if (lSlot.Bytes.isEmpty())
                    lRc = sqlite3_bind_zeroblob(lStmt, lIdx, 0);
                else
                    lRc = sqlite3_bind_blob(lStmt, lIdx, lSlot.Bytes.constData(), int(lSlot.Bytes.size()), lLife);
                break;
            }
        }
        if (lRc != SQLITE_OK)
            Fail(QStringLiteral("Binding failed"), lRc);
    }
}

void TDbStatement::StepToEnd(sqlite3_stmt *pStmt)
{
    int lRc;
    while ((lRc = sqlite3_step(pStmt)) == SQLITE_ROW) {
    }
    if (lRc != SQLITE_DONE) {
        // The message belongs to this failure: read it before the reset.
        const QString lMsg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(pStmt)));
        sqlite3_reset(pStmt);
        sqlite3_clear_bindings(pStmt);
        throw EDatabaseError(lMsg + QStringLiteral("\n") + FSQL);
    }
    // Each statement overwrites the number, so a text of several leaves the count read after its
    // last one. Rows changed by triggers are not counted.
    FRowsAffected = sqlite3_changes(sqlite3_db_handle(pStmt));
    // Every parameter is bound again before the next run: no clearing of the values.
    sqlite3_reset(pStmt);
}

// Values are spent by a run whatever happens, so the next run starts from NULL.
struct TDbStatement::tySpendValues
{
    TDbStatement *S;
    ~tySpendValues() { S->ClearSlots(); }
};

void TDbStatement::StartRun(bool pOpening)
{
    // Must precede binding: SQLite refuses to bind to a statement that is in the middle of its
    // rows.
    Close();
    RequireStore();
    // The log comes first: when it cannot be written the statement does not run.
    if (FBeforeRun)
        FBeforeRun(*this, pOpening);
    // Comes after the hook, so a text the engine refuses to compile has already been logged. The
    // slots still hold their values while the hook runs.
    Prepare();
}

void TDbStatement::Execute()
{
    // Declared before StartRun so that the values are dropped even when the log or the compiling
    // raises.
    tySpendValues lSpend{this};
    StartRun(false);
    // No transaction is opened here: when the second statement fails, the first one's changes stay
    // unless the caller's transaction undoes them.
    for (size_t i = 0; i < FStmts.size(); ++i) {
        BindSlots(i, false);
        StepToEnd(FStmts[i]);
    }
}

void TDbStatement::Open()
{
    tySpendValues lSpend{this};
    StartRun(true);
    // Every statement but the last runs to its end at once; only the last one yields rows to the
    // caller.
    const size_t lLast = FStmts.size() - 1;
    for (size_t i = 0; i < lLast; ++i) {
        BindSlots(i, false);
        StepToEnd(FStmts[i]);
    }
    // Copied values: the result set outlives the bound values.
    BindSlots(lLast, true);
    // Nothing of the last statement has been stepped yet, so its run-time errors come from the
    // first Next, not from Open.
    FActive = true;
    FOnRow = false;
    FEof = false;
    sqlite3_stmt *lStmt = FStmts[lLast];
    const int lCount = sqlite3_column_count(lStmt);
    FColumnCount = lCount;
    for (int i = 0; i < lCount; ++i) {
        const QString lName = QString::fromUtf8(sqlite3_column_name(lStmt, i)).toLower();
        // The first of several equal names wins: in "SELECT a.id, b.id" the name "id" may lead to
        // column 0, and the second is then reached by index.
        if (!FColumns.contains(lName))
            FColumns.insert(lName, i);
    }
}

bool TDbStatement::Next()
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("The query is not open\n") + FSQL);
    // Needed because stepping a finished statement again would restart it from its first row.
    if (FEof)
        return false;
    sqlite3_stmt *lStmt = FStmts.back();
    const int lRc = sqlite3_step(lStmt);
    if (lRc == SQLITE_ROW) {
        FOnRow = true;
        return true;
    }
    FOnRow = false;
    FEof = true;
    if (lRc != SQLITE_DONE) {
        // Read before Close resets the statement. After the failure the query counts as closed, so
        // another Next raises.
        const QString lMsg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(lStmt)));
        Close();
        throw EDatabaseError(lMsg + QStringLiteral("\n") + FSQL);
    }
    // Matters for a query that writes, such as INSERT ... RETURNING: its count is taken only once
    // Next has returned false.
    FRowsAffected = sqlite3_changes(sqlite3_db_handle(lStmt));
    return false;
}

void TDbStatement::Close()
{
    if (FActive && !FStmts.empty()) {
        // The reset ends the read the statement holds on the database, and clearing frees the
        // copied values. The compiled form stays, so the next Open need not compile.
        sqlite3_reset(FStmts.back());
        sqlite3_clear_bindings(FStmts.back());
    }
    FActive = false;
    FOnRow = false;
    FEof = false;
    FColumns.clear();
}

int TDbStatement::ColumnCount() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("The query is not open\n") + FSQL);
    // Needs an open query but no current row, so columns can be examined before the first Next.
    return sqlite3_column_count(FStmts.back());
}

QString TDbStatement::ColumnName(int pIndex) const
{
    // ColumnCount raises when the query is closed, so FStmts.back() below is reached only with a
    // statement present.
    if (pIndex < 0 || pIndex >= ColumnCount())
        throw EDatabaseError(QStringLiteral("Column %1 not found\n%2").arg(pIndex).arg(FSQL));
    return QString::fromUtf8(sqlite3_column_name(FStmts.back(), pIndex));
}

TDbStatement::tyColumnOrigin TDbStatement::ColumnOrigin(int pIndex) const
{
    if (pIndex < 0 || pIndex >= ColumnCount())
        throw EDatabaseError(QStringLiteral("Column %1 not found\n%2").arg(pIndex).arg(FSQL));
    sqlite3_stmt *lStmt = FStmts.back();
    // For "SELECT t.a AS b" the column here is "a", while ColumnName gives "b". For an expression
    // the engine returns null pointers, which fromUtf8 turns into empty strings.
    return {QString::fromUtf8(sqlite3_column_database_name(lStmt, pIndex)),
            QString::fromUtf8(sqlite3_column_table_name(lStmt, pIndex)),
            QString::fromUtf8(sqlite3_column_origin_name(lStmt, pIndex))};
}

void TDbStatement::RequireRow() const
{
    // Refuses reads between Open and the first Next, and after the last row, where SQLite leaves
    // column values undefined.
    if (!FActive || !FOnRow)
        throw EDatabaseError(QStringLiteral("The query stands on no row\n") + FSQL);
}

QVariant TDbStatement::Value(const TDbName &pColumn) const
{
    RequireRow();
    const QString lName = pColumn.ToString();
    const auto lIt = FColumns.constFind(lName.toLower());
    if (lIt == FColumns.constEnd())
        throw EDatabaseError(QStringLiteral("Column \"%1\" not found\n%2").arg(lName, FSQL));
    return Value(*lIt);
}

TDbStatement::tyValueKind TDbStatement::ValueKind(int pIndex) const
{
    sqlite3_stmt *lStmt = ColumnStatement(pIndex);
    // The kind of the value in this row, not the column's declared type: SQLite may hold an
    // integer in one row and a text in the next.
    switch (sqlite3_column_type(lStmt, pIndex)) {
    case SQLITE_INTEGER:
        return tyValueKind::Integer;
    case SQLITE_FLOAT:
        return tyValueKind::Float;
    case SQLITE_TEXT:
        return tyValueKind::Text;
    case SQLITE_BLOB:
        return tyValueKind::Blob;
    default:
        return tyValueKind::Null;
    }
}

qint64 TDbStatement::ValueInteger(int pIndex) const
{
    // The engine converts other kinds: NULL reads as 0 and the text "12" as 12. Ask ValueKind
    // first where that matters.
    return sqlite3_column_int64(ColumnStatement(pIndex), pIndex);
}

QByteArray TDbStatement::ValueBytes(int pIndex) const
{
    sqlite3_stmt *lStmt = ColumnStatement(pIndex);
    // The pointer is fetched before the length, since fetching may convert the value and so change
    // its size. It is null for NULL and for an empty blob; both come back as an empty array.
    const auto *lData = static_cast<const char *>(sqlite3_column_blob(lStmt, pIndex));
    const int lBytes = sqlite3_column_bytes(lStmt, pIndex);
    return lData ? QByteArray(lData, lBytes) : QByteArray("");
}

QByteArrayView TDbStatement::ValueView(int pIndex) const
{
    sqlite3_stmt *lStmt = ColumnStatement(pIndex);
    // The view points into the engine's memory. Reading the same text column through Value
    // converts it to UTF-16 and may move the bytes, so finish with the view first.
    const auto *lData = static_cast<const char *>(sqlite3_column_blob(lStmt, pIndex));
    const int lBytes = sqlite3_column_bytes(lStmt, pIndex);
    return lData ? QByteArrayView(lData, lBytes) : QByteArrayView("", 0);
}

TDbStatement::tyValueRef TDbStatement::ValueRef(int pIndex) const
{
    // One call for the value, then reads of it that need no lock: the store's
    // connection is used by one thread at a time (see TDbStore::Open).
    sqlite3_value *lValue = sqlite3_column_value(ColumnStatement(pIndex), pIndex);
    tyValueRef lRef;
    const int lType = sqlite3_value_type(lValue);
    switch (lType) {
    case SQLITE_INTEGER:
        lRef.Kind = tyValueKind::Integer;
        lRef.Integer = sqlite3_value_int64(lValue);
        break;
    case SQLITE_FLOAT:
        lRef.Kind = tyValueKind::Float;
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        lRef.Kind = lType == SQLITE_TEXT ? tyValueKind::Text : tyValueKind::Blob;
        const auto *lData = static_cast<const char *>(sqlite3_value_blob(lValue));
        const int lBytes = sqlite3_value_bytes(lValue);
        lRef.Bytes = lData ? QByteArrayView(lData, lBytes) : QByteArrayView("", 0);
        break;
    }
    // NULL needs no work: tyValueRef starts out as Null, with 0 and no bytes.
    default:
        break;
    }
    return lRef;
}

sqlite3_stmt *TDbStatement::ColumnStatement(int pIndex) const
{
    // Also makes FColumnCount usable: it belongs to the open result set, and standing on a row
    // proves there is one.
    RequireRow();
    sqlite3_stmt *lStmt = FStmts.back();
    // The count noted at Open: each call into the engine takes its lock, and rows read many values.
    if (pIndex < 0 || pIndex >= FColumnCount)
        throw EDatabaseError(QStringLiteral("Column %1 not found\n%2").arg(pIndex).arg(FSQL));
    return lStmt;
}

QVariant TDbStatement::Value(int pIndex) const
{
    sqlite3_stmt *lStmt = ColumnStatement(pIndex);
    // The type is asked before the value is fetched, because SQLite leaves it undefined once a
    // fetch has converted the value.
    switch (sqlite3_column_type(lStmt, pIndex)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(lStmt, pIndex)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(lStmt, pIndex));
    case SQLITE_TEXT: {
        const auto *lText = static_cast<const char16_t *>(sqlite3_column_text16(lStmt, pIndex));
        const int lBytes = sqlite3_column_bytes16(lStmt, pIndex);
        // The length comes in bytes, two per UTF-16 unit: 6 bytes make 3 units.
        return QVariant(lText ? QString::fromUtf16(lText, lBytes / 2) : QStringLiteral(""));
    }
    case SQLITE_BLOB: {
        const auto *lData = static_cast<const char *>(sqlite3_column_blob(lStmt, pIndex));
        const int lBytes = sqlite3_column_bytes(lStmt, pIndex);
        // An empty blob still gives a valid QVariant with an empty array, so callers can tell it
        // from NULL, which gives an invalid one.
        return QVariant(QByteArray(lData, lBytes));
    }
    default:
        return QVariant();
    }
}
