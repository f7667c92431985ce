#include "store/TDbSave.h"

#include "core/DbugIntf.h"

#include <QMap>

TDbSaveRun::TDbSaveRun(IDbSession &pDm, const QString &pMethod, IProgressBar *pProgressBar)
    : FDm(pDm), FMethod(pMethod), FProgressBar(pProgressBar), FTransaction(pDm.Db_Store())
{
    if (!FMethod.isEmpty())
        SendMethodEnter(FMethod);
}

TDbSaveRun::~TDbSaveRun()
{
    // A failed save leaves no bar behind: the window's next step shows its own.
    if (!FFinished && FProgressBar)
        FProgressBar->setVisible(false);
}

QString TDbSaveRun::InsertSQL(const QString &pTable, const QStringList &pColumns, bool pReplace)
{
    QStringList lNames;
    QStringList lMarkers;
    for (const QString &lColumn : pColumns) {
        lNames << SqlName(lColumn);
        lMarkers << QLatin1Char(':') + lColumn;
    }
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(pReplace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT"), SqlName(pTable),
             lNames.join(QStringLiteral(", ")), lMarkers.join(QStringLiteral(", ")));
}

TDbStatement &TDbSaveRun::Command(const QString &pTable, const QStringList &pColumns, bool pReplace)
{
    if (pReplace)
        NoteKey(pTable);
    FCommands.push_back(FDm.DB_CreateCommand());
    FCommands.back()->SetSQL(InsertSQL(pTable, pColumns, pReplace));
    return *FCommands.back();
}

void TDbSaveRun::NoteKey(const QString &pTable)
{
    QStringList lKey;
    bool lRowKey = false;
    {
        auto lQuery = FDm.DB_CreateQuery();
        lQuery->SetSQL(QStringLiteral("pragma table_info(%1)").arg(SqlName(pTable)));
        lQuery->Open();
        QMap<int, QPair<QString, QString>> lByPk;
        while (lQuery->Next())
            if (lQuery->Value("pk").toInt() > 0)
                lByPk.insert(lQuery->Value("pk").toInt(),
                             {lQuery->Value("name").toString(), lQuery->Value("type").toString()});
        for (const auto &c : std::as_const(lByPk))
            lKey << c.first;
        lRowKey = lByPk.size() == 1 && lByPk.first().second.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    // A single INTEGER key is the row id: it never holds NULL, and no twin can arise.
    if (lKey.isEmpty() || lRowKey)
        return;
    auto lQuery = FDm.DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT MAX(_rowid_) FROM %1").arg(SqlName(pTable)));
    lQuery->Open();
    const qint64 lMax = lQuery->Next() ? lQuery->Value(0).toLongLong() : 0;
    FKeys.push_back({pTable, lKey, lMax});
}

void TDbSaveRun::ReplaceCleanedTwins()
{
    // The clean turns '' and negative values into NULL, also in a key: the
    // next save's row with '' or -1 then no longer met the stored row, and the
    // table held both. A stored row whose key differs from a row of this save
    // only by such a NULL is the same row: the saved one replaces it.
    for (const tyKey &k : FKeys) {
        QStringList lSame;
        QStringList lAnyNull;
        for (const QString &c : k.Columns) {
            const QString q = SqlName(c);
            lSame << QStringLiteral("(n.%1 = o.%1 OR (o.%1 IS NULL AND (n.%1 = '' OR n.%1 < 0)))").arg(q);
            lAnyNull << QStringLiteral("o.%1 IS NULL").arg(q);
        }
        FDm.DB_ExecuteSQL(
            QStringLiteral("DELETE FROM %1 WHERE _rowid_ IN (SELECT o._rowid_ FROM %1 o WHERE o._rowid_ <= %2 "
                           "AND (%3) AND EXISTS (SELECT 1 FROM %1 n WHERE n._rowid_ > %2 AND %4))")
                .arg(SqlName(k.Table))
                .arg(k.MaxRowId)
                .arg(lAnyNull.join(QStringLiteral(" OR ")), lSame.join(QStringLiteral(" AND "))));
    }
}

void TDbSaveRun::Truncate(const QStringList &pTables)
{
    for (const QString &lTable : pTables)
        FDm.DB_ExecuteSQL(QStringLiteral("DELETE FROM ") + SqlName(lTable));
}

void TDbSaveRun::Start(qsizetype pCount, bool pToCount)
{
    if (!FProgressBar)
        return;
    // An empty list still shows and hides the bar; its range stays valid.
    FProgressBar->setRange(0, int(qMax<qsizetype>(pToCount ? pCount : pCount - 1, 0)));
    FProgressBar->setPosition(FProgressBar->minimum());
    FProgressBar->setVisible(true);
}

void TDbSaveRun::Position(qsizetype pIndex)
{
    if (FProgressBar)
        FProgressBar->setPosition(int(pIndex));
}

void TDbSaveRun::Finish(const QStringList &pAfterSQL)
{
    ReplaceCleanedTwins();
    for (const QString &lSQL : pAfterSQL)
        FDm.DB_ExecuteSQL(lSQL);
    FTransaction.Commit();
    FFinished = true;
    if (FProgressBar)
        FProgressBar->setVisible(false);
    FCommands.clear();
    if (!FMethod.isEmpty())
        SendMethodExit(FMethod);
}

void BindFieldValue(TDbStatement &pCommand, const QString &pColumn, const tyFieldValue &pValue)
{
    switch (pValue.Type) {
    case tyFieldValue::Integer:
    case tyFieldValue::Boolean:
        pCommand.BindInteger(pColumn, pValue.Int);
        return;
    case tyFieldValue::Float:
        pCommand.BindFloat(pColumn, pValue.Real);
        return;
    case tyFieldValue::Text:
        pCommand.BindText(pColumn, pValue.Str ? *pValue.Str : QString());
        return;
    }
}
