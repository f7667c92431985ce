#pragma once
// The collector workbook as the wizard writes it, built in memory: sheet 0 with
// the enciphered instance, sheet 1 with its two merged header rows and the rows.
#include "platform/Cipher.h"
#include "platform/GridSheet.h"

#include <QStringList>

struct tyCollectorRow
{
    QString Key;
    QString Database; // account cells, as text
    QString Abap;
    QString Java;
};

inline void FillCollectorWorkbook(TGridWorkbook &pBook, const QStringList &pInstance,
                                  const QList<tyCollectorRow> &pRows, const QByteArray &pPassphrase)
{
    pBook.clear();
    TGridSheet *settings = pBook.addSheet(QStringLiteral("TessaroITSM"));
    settings->setColCount(2);
    settings->setRowCount(10);
    settings->setText(0, 0, QStringLiteral("Variable"));
    settings->setText(1, 0, QStringLiteral("Value"));
    settings->mergeCells(0, 0, 1, 2);
    settings->mergeCells(1, 0, 1, 2);
    const QStringList names = {QStringLiteral("Guid"),     QStringLiteral("DisplayName"),
                               QStringLiteral("SaaS"),     QStringLiteral("Instance"),
                               QStringLiteral("ClientID"), QStringLiteral("ClientSecret"),
                               QStringLiteral("Username"), QStringLiteral("Password")};
    for (int i = 0; i < names.size(); ++i) {
        settings->setText(0, i + 2, names[i]);
        settings->setText(1, i + 2, Cipher::encrypt(pInstance.value(i), pPassphrase));
    }

    TGridSheet *infos = pBook.addSheet(QStringLiteral("GetMoreInfos"));
    infos->setColCount(9);
    infos->setRowCount(2 + int(pRows.size()));
    const QStringList top = {QStringLiteral("UUID"),  QStringLiteral("Description"), QStringLiteral("Hostname"),
                             QStringLiteral("Inst#"), QStringLiteral("SIDADM"),      QStringLiteral("ABAP"),
                             QStringLiteral("JAVA"),  QStringLiteral("Result"),      QStringLiteral("Remarks")};
    for (int c = 0; c < 9; ++c) {
        infos->setText(c, 0, top[c]);
        if (c == 5 || c == 6)
            infos->setText(c, 1, QStringLiteral("SIDADM"));
        else
            infos->mergeCells(c, 0, 1, 2);
    }
    for (int r = 0; r < pRows.size(); ++r) {
        infos->setText(0, r + 2, pRows[r].Key);
        infos->setText(4, r + 2, pRows[r].Database);
        infos->setText(5, r + 2, pRows[r].Abap);
        infos->setText(6, r + 2, pRows[r].Java);
    }
    pBook.setActiveSheet(0);
}
