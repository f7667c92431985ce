#pragma once
// Collector workbooks for the tests, made by the project's own writer; the
// account cells then take the texts a case needs (the writer only ever writes
// ids of 1 or more, but a user may type anything).
#include "core/uCollectorWorkbook.h"

#include <QStringList>

struct tyFixtureRow
{
    QString Key;
    QString Database; // account cells, as text
    QString Abap;
    QString Java;
};

inline tyTessaroItsmInstance FixtureInstance(int pPort, const QString &pPassword)
{
    tyTessaroItsmInstance inst;
    inst.Guid = QStringLiteral("guid-1");
    inst.DisplayName = QStringLiteral("Demo");
    inst.SaaS = false;
    inst.Instance = QStringLiteral("127.0.0.1:%1").arg(pPort);
    inst.ClientID = QStringLiteral("client-id");
    inst.ClientSecret = QStringLiteral("secret-1");
    inst.Username = QStringLiteral("apiuser");
    inst.Password = pPassword;
    return inst;
}

inline void FillCollectorWorkbook(TGridWorkbook &pBook, const tyTessaroItsmInstance &pInstance,
                                  const QList<tyFixtureRow> &pRows, const QByteArray &pPassphrase)
{
    // Every key as given and in the given order: the SAP form writes the key untouched.
    tyCollectorRows rows;
    for (const tyFixtureRow &r : pRows)
        rows.append(tyCollectorRow::Sap(r.Key, -1, -1));
    CollectorWorkbook_Build(pBook, pInstance, {}, rows, pPassphrase);
    TGridSheet *request = pBook.sheet(1);
    for (int i = 0; i < pRows.size(); ++i) {
        request->setText(4, i + 2, pRows[i].Database);
        request->setText(5, i + 2, pRows[i].Abap);
        request->setText(6, i + 2, pRows[i].Java);
    }
    pBook.setActiveSheet(0);
}
