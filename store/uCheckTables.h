#pragma once
// Small shared pieces of the store routines on the check tables.
#include "store/TDbStatement.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

class TTessaroITSM;

// The workbook checks (False) or the service export's checks (True).
inline QString ChecksTable(bool pAPI)
{
    return pAPI ? QStringLiteral("Checks_API") : QStringLiteral("Checks");
}

#include <QStringList>

// Sets Equipment.NbChecks from the rows of a check table.
inline QString NodeCheckCountSQL(const QString &pTable)
{
    return QStringLiteral("UPDATE Equipment SET NbChecks = (SELECT COUNT(*) FROM %1 c WHERE c.organization_name = "
                          "Equipment.organization_name AND c.equipment_name = Equipment.name)")
        .arg(SqlName(pTable));
}

// The member tokens of a group check's Details text, in order.
QStringList GroupCheckTokens(const QString &pDetails);

// Two values a check row is written with alike: both NULL, or of one type and equal.
inline bool SameValue(const QVariant &a, const QVariant &b)
{
    return a.isNull() || b.isNull() ? a.isNull() == b.isNull() : a.typeId() == b.typeId() && a == b;
}

// The bytes of pValue, read from pQuery's column pColumn as the engine gives
// them (a number's as its text); empty for NULL.
inline QByteArrayView StoredBytes(const TDbStatement &pQuery, int pColumn, const TDbStatement::tyValueRef &pValue)
{
    using tyKind = TDbStatement::tyValueKind;
    if (pValue.IsNull())
        return {};
    return pValue.Kind == tyKind::Text || pValue.Kind == tyKind::Blob ? pValue.Bytes : pQuery.ValueView(pColumn);
}

// What the clean of a check table takes from Equipment for a row's node: the
// environment by (organisation, node), description and id by (organisation,
// node type, node), each from the first equipment row stored. One read.
class TCheckNodeData
{
public:
    struct tyNode
    {
        QVariant Env, Desc, Id;
        QByteArray DescBytes; // the description as stored, when a text
    };
    explicit TCheckNodeData(TTessaroITSM &pDm);
    // pType nullptr: the environment's entry; otherwise the description's. nullptr when none.
    const tyNode *Find(QByteArrayView pOrg, const QByteArrayView *pType, QByteArrayView pNode) const;

private:
    static QByteArray Key(QByteArrayView pOrg, const QByteArrayView *pType, QByteArrayView pNode);
    QHash<QByteArray, tyNode> FNodes;
};

// A row whose node data the clean changes: its check id and the values it gets.
struct tyCheckNodeChange
{
    qint64 Row;
    QVariant Env, Desc, Id;
};

// The node data the clean of a check table gives one row, from the row's
// stored columns.
class TCheckNodeFill
{
public:
    explicit TCheckNodeFill(TTessaroITSM &pDm) : FNodes(pDm) {}
    // Places of the row's columns in the query.
    struct tyColumns
    {
        int Org, Node, Type, Env, Desc, Id;
    };
    // True, with pChange's values set (not its Row), when the row's node data
    // change. pValues: the row's values as read (pValues[i] of column i).
    bool Change(const TDbStatement &pRow, const tyColumns &pAt, const TDbStatement::tyValueRef *pValues,
                tyCheckNodeChange &pChange);

private:
    TCheckNodeData FNodes;
    struct
    {
        bool Valid = false, OrgAndNode = false, Typed = false;
        QByteArray Org, Node, Type;
        const TCheckNodeData::tyNode *Env = nullptr, *Desc = nullptr;
    } FLast;
};

// Writes node data changes handed back by a clean.
void WriteNodeData(TTessaroITSM &pDm, const QString &pTable, const std::vector<tyCheckNodeChange> &pChanges);

// The clean of a check table's TEXT column applied to a value before it is
// written: '' becomes NULL, a label its code.
class TCheckRowClean
{
public:
    using tyLabels = QVector<QPair<QString, QString>>; // label, code (a null code: NULL)
    // The labels of a column, nullptr when it has none.
    static const tyLabels *Labels(const QString &pColumn);
    // pValue as the clean leaves it; false when that is NULL.
    static bool Text(const tyLabels *pLabels, QString &pValue);
};

// The clean of a check table applied to whole rows before they are written by
// a writer of many rows: the clean that follows then finds them clean and
// rewrites none. A value of another type than its column's is left to that clean.
class TCheckRowCleaner
{
public:
    // pColumns: the row's values in order, by column name (any case).
    TCheckRowCleaner(TTessaroITSM &pDm, const QString &pTable, const QStringList &pColumns);
    void Apply(QVector<QVariant> &pValues) const;

private:
    struct tyRule
    {
        enum tyKind : unsigned char { None, Text, Integer } Kind = None;
        const TCheckRowClean::tyLabels *Labels = nullptr; // Text: label -> code
        QVector<qint64> Nulls;                            // Integer: values that become NULL beside the negatives
    };
    QVector<tyRule> FRules;
};

// The document ids that DB_AddDocumentsIds resolves: asked of the service
// first (reads and calls only), written afterwards in one transaction, so a
// sort holds no write lock while the service answers.
struct tyDocumentId
{
    bool Action; // the action document, else the escalation one
    int Id;
    QString Organization, Name;
};
QVector<tyDocumentId> FetchDocumentIds(TTessaroITSM &pDm);
void WriteDocumentIds(TTessaroITSM &pDm, const QVector<tyDocumentId> &pIds);
