#pragma once
// The small store the maintenance-window tests share (tests/data/maintenance/store.sql).
#include "core/dTessaroITSM.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

inline const QString cBcl = QStringLiteral("Banque Cantonale du Léman");

// Opens pFile as the store of pModule and loads the fixture rows.
inline void LoadMaintenanceStore(TTessaroITSM &pModule, const QString &pFile)
{
    pModule.Db_Open(pFile);
    QFile lSql(QStringLiteral(ZDK_TEST_DATA "/maintenance/store.sql"));
    QVERIFY(lSql.open(QIODevice::ReadOnly));
    QString lText;
    for (const QString &lLine : QString::fromUtf8(lSql.readAll()).split(QLatin1Char('\n')))
        if (!lLine.startsWith(QLatin1String("--")))
            lText += lLine + QLatin1Char('\n');
    for (const QString &lStatement : lText.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!lStatement.trimmed().isEmpty())
            pModule.DB_ExecuteSQL(lStatement);
}
