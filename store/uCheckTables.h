#pragma once
// Small shared pieces of the store routines on the check tables.
#include <QString>

// A table or column name as SQL text: double-quoted, inner quotes doubled.
inline QString SqlName(const QString &pName)
{
    QString lName = pName;
    return QLatin1Char('"') + lName.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The workbook checks (False) or the service export's checks (True).
inline QString ChecksTable(bool pAPI)
{
    return pAPI ? QStringLiteral("Checks_API") : QStringLiteral("Checks");
}

#include <QStringList>

// The member tokens of a group check's Details text, in order.
QStringList GroupCheckTokens(const QString &pDetails);
