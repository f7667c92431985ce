#pragma once
// A statement on the store connection: a command or a query with named
// parameters (":name" markers). Made by TTessaroITSM::DB_CreateCommand and
// DB_CreateQuery; the caller owns it.
//
// Binding rules, the same for every caller:
// - a value bound before an execution is used by that execution only; every
//   marker that was not bound again is NULL at the next one;
// - a name must match a marker of the text exactly (case included), otherwise
//   EDatabaseError: a misspelt name never leaves a column silently NULL;
// - texts are bound as texts, a null QString included ('' not NULL);
// - date-times are bound as REAL day counts since 30 December 1899.
// Every failure of the engine raises EDatabaseError with its text and the SQL.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_stmt;

// A table or column name as SQL text: double-quoted, inner quotes doubled.
inline QString SqlName(const QString &pName)
{
    QString lName = pName;
    return QLatin1Char('"') + lName.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
class TDbStore;

// A parameter or column name: a QString or a plain literal ("id"), so callers
// need no QStringLiteral around every name.
class TDbName
{
public:
    TDbName(const QString &pName) : FString(&pName) {}
    TDbName(const char *pName) : FLatin(pName) {}
    TDbName(QLatin1StringView pName) : FLatin(pName) {}
    bool Matches(const QString &pName) const { return FString ? *FString == pName : FLatin == pName; }
    QString ToString() const { return FString ? *FString : QString(FLatin); }

private:
    const QString *FString = nullptr;
    QLatin1StringView FLatin;
};

class TDbStatement
{
public:
    // A marker found once by its name, for statements run for many rows: a
    // bind through it skips the name lookup.
    class tyParam
    {
    public:
        tyParam() = default;

    private:
        friend class TDbStatement;
        tyParam(int pIndex, quint64 pText) : FIndex(pIndex), FText(pText) {}
        int FIndex = -1;
        quint64 FText = 0;
    };

    enum class tyKind { Command, Query };
    // Called before each execution or opening (the SQL log); pOpening tells which.
    using tyBeforeRun = std::function<void(TDbStatement &pSender, bool pOpening)>;

    TDbStatement(TDbStore *pStore, tyKind pKind, const QString &pName, tyBeforeRun pBeforeRun = {});
    ~TDbStatement();
    TDbStatement(const TDbStatement &) = delete;
    TDbStatement &operator=(const TDbStatement &) = delete;

    // "Command_..." or "Query_..." followed by 32 hexadecimal digits.
    const QString &Name() const { return FName; }
    tyKind Kind() const { return FKind; }

    // Sets the text and finds its markers; forgets any earlier preparation and bound values.
    void SetSQL(const QString &pSQL);
    const QString &SQL() const { return FSQL; }
    // The marker names of the text without the colon, in order of first appearance.
    QStringList ParamNames() const;
    bool HasParam(const TDbName &pName) const { return FParamIndex.contains(pName.ToString()); }

    // Values for the next execution or opening. pName is without the colon.
    // A QVariant is bound by its type: invalid -> NULL, bool -> 0/1, integers,
    // floating point, QString (null -> ''), QDateTime/QDate -> REAL day count,
    // QByteArray -> blob; any other type raises EDatabaseError.
    void Bind(const TDbName &pName, const QVariant &pValue);
    void BindText(const TDbName &pName, const QString &pValue);
    void BindInteger(const TDbName &pName, qint64 pValue);
    void BindBoolean(const TDbName &pName, bool pValue);
    void BindFloat(const TDbName &pName, double pValue);
    void BindDateTime(const TDbName &pName, double pDayCount);
    void BindNull(const TDbName &pName);
    // The marker pName (raises as a bind would when there is none), and the
    // same binds through it.
    tyParam Param(const TDbName &pName) const;
    void Bind(tyParam pParam, const QVariant &pValue);
    void BindText(tyParam pParam, const QString &pValue);
    void BindInteger(tyParam pParam, qint64 pValue);
    void BindNull(tyParam pParam);

    // Compiles the text now (Execute and Open do it when needed): a text the
    // engine refuses fails here, before any statement of it has run.
    void Prepare();
    // Runs the text (every statement of it, rows read and dropped), then
    // forgets the bound values.
    void Execute();
    // Number of rows the last statement executed changed.
    int RowsAffected() const { return FRowsAffected; }

    // Query side: Open runs the text up to its last statement and stands before
    // that statement's first row; Next moves to the next row and says whether there is one.
    void Open();
    bool Next();
    bool Active() const { return FActive; }
    int ColumnCount() const;
    QString ColumnName(int pIndex) const;
    // Where a result column comes from: the schema ("main"), table and column
    // it is a bare copy of; all empty for an expression or a subquery.
    struct tyColumnOrigin
    {
        QString Database, Table, Column;
    };
    tyColumnOrigin ColumnOrigin(int pIndex) const;
    // Values of the current row: NULL -> invalid QVariant, INTEGER -> qlonglong,
    // REAL -> double, TEXT -> QString, BLOB -> QByteArray. Column names are
    // compared without regard to case; an unknown name or index raises.
    QVariant Value(const TDbName &pColumn) const;
    QVariant Value(int pIndex) const;
    // The same value without a QVariant, for reads of many rows: its kind,
    // its integer, and a text (or blob) as the bytes the engine holds.
    enum class tyValueKind : unsigned char { Null, Integer, Float, Text, Blob };
    tyValueKind ValueKind(int pIndex) const;
    qint64 ValueInteger(int pIndex) const;
    QByteArray ValueBytes(int pIndex) const;
    // The same bytes without a copy: valid until the next Next or Close.
    QByteArrayView ValueView(int pIndex) const;
    // Kind, integer and bytes of one value in one call (a row read column by
    // column asks the engine once per column, not two or three times):
    // Integer holds an integer's value, Bytes a text's or blob's bytes (valid
    // until the next Next or Close); a float holds neither (read it by Value).
    struct tyValueRef
    {
        tyValueKind Kind = tyValueKind::Null;
        qint64 Integer = 0;
        QByteArrayView Bytes;
        bool IsNull() const { return Kind == tyValueKind::Null; }
    };
    tyValueRef ValueRef(int pIndex) const;
    // Ends the result set (Open again runs the statement again). Safe when closed.
    void Close();

    // Called by the store when its connection closes under a living statement:
    // the prepared form is dropped; the statement can no longer run (not on a
    // connection opened later either).
    void Detach(bool pStoreGone);

private:
    struct tySlot
    {
        enum tyType : unsigned char { Null, Integer, Float, Text, Blob } Type = Null;
        qint64 Int = 0;
        double Real = 0;
        QString Str;
        QByteArray Bytes;
        std::string Ascii; // Str narrowed for the engine, kept from run to run
        void SetNull()
        {
            Type = Null;
            Str.clear();
            Bytes.clear();
        }
        void SetInteger(qint64 pValue)
        {
            Type = Integer;
            Int = pValue;
        }
        void SetFloat(double pValue)
        {
            Type = Float;
            Real = pValue;
        }
        void SetText(const QString &pValue)
        {
            Type = Text;
            Str = pValue;
        }
        void SetBlob(const QByteArray &pValue)
        {
            Type = Blob;
            Bytes = pValue;
        }
    };

    struct tySpendValues;

    tySlot &SlotFor(const TDbName &pName);
    tySlot &SlotFor(tyParam pParam);
    // pValue into pSlot by its type (the rules above); pName for the messages.
    static void SetSlot(tySlot &pSlot, const QVariant &pValue, const QString &pName);
    // Closes, calls the log and prepares: the common start of Execute and Open.
    void StartRun(bool pOpening);
    void Finalize();
    void BindSlots(size_t pStmt, bool pCopy);
    void ClearSlots();
    void StepToEnd(sqlite3_stmt *pStmt);
    [[noreturn]] void Fail(const QString &pWhat, int pCode) const;
    void RequireRow() const;
    // The statement of the result set, on a row, with pIndex among its columns.
    sqlite3_stmt *ColumnStatement(int pIndex) const;
    void RequireStore() const;

    TDbStore *FStore;
    // The connection this statement was made (or first prepared) for: it never
    // runs on another, so rows of a save cannot land in a store opened meanwhile.
    quint64 FConnection = 0;
    tyKind FKind;
    QString FName;
    tyBeforeRun FBeforeRun;
    QString FSQL;
    QStringList FParams;
    QHash<QString, int> FParamIndex;
    std::vector<tySlot> FSlots;
    // Rows are usually bound in marker order: try the next marker before the hash.
    int FNextGuess = 0;
    // This text among all statements' texts: a marker found for one is refused by the others.
    quint64 FText = 0;
    // Prepared statements of the text, and per statement its marker -> slot map.
    std::vector<sqlite3_stmt *> FStmts;
    std::vector<std::vector<int>> FStmtSlots;
    bool FActive = false;
    bool FOnRow = false;
    bool FEof = false;
    QHash<QString, int> FColumns; // lower-case name -> index
    int FColumnCount = 0;         // of the open result set
    int FRowsAffected = 0;
};
