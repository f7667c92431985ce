#include "store/TDbSave.h"

#include "core/DbugIntf.h"

namespace {

QString Quoted(const QString &pName)
{
    QString lName = pName;
    return QLatin1Char('"') + lName.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

TDbSaveRun::TDbSaveRun(IDbSession &pDm, const QString &pMethod, IProgressBar *pProgressBar)
    : FDm(pDm), FMethod(pMethod), FProgressBar(pProgressBar), FTransaction(pDm.Db_Store())
{
    if (!FMethod.isEmpty())
        SendMethodEnter(FMethod);
}

TDbSaveRun::~TDbSaveRun() = default;

QString TDbSaveRun::InsertSQL(const QString &pTable, const QStringList &pColumns, bool pReplace)
{
    QStringList lNames;
    QStringList lMarkers;
    for (const QString &lColumn : pColumns) {
        lNames << Quoted(lColumn);
        lMarkers << QLatin1Char(':') + lColumn;
    }
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(pReplace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT"), Quoted(pTable),
             lNames.join(QStringLiteral(", ")), lMarkers.join(QStringLiteral(", ")));
}

TDbStatement &TDbSaveRun::Command(const QString &pTable, const QStringList &pColumns, bool pReplace)
{
    FCommands.push_back(FDm.DB_CreateCommand());
    FCommands.back()->SetSQL(InsertSQL(pTable, pColumns, pReplace));
    return *FCommands.back();
}

void TDbSaveRun::Truncate(const QStringList &pTables)
{
    for (const QString &lTable : pTables)
        FDm.DB_ExecuteSQL(QStringLiteral("DELETE FROM ") + Quoted(lTable));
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
    for (const QString &lSQL : pAfterSQL)
        FDm.DB_ExecuteSQL(lSQL);
    FTransaction.Commit();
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
