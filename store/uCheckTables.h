#pragma once
// Small shared pieces of the store routines on the check tables.
#include "store/TDbStatement.h"

#include <QString>

// The workbook checks (False) or the service export's checks (True).
inline QString ChecksTable(bool pAPI)
{
    return pAPI ? QStringLiteral("Checks_API") : QStringLiteral("Checks");
}

#include <QStringList>

// The member tokens of a group check's Details text, in order.
QStringList GroupCheckTokens(const QString &pDetails);
