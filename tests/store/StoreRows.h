#pragma once
// The rows a statement text returns, each as its list of values.
#include "core/dTessaroITSM.h"

#include <QList>
#include <QVariant>

inline QList<QVariantList> Rows(TTessaroITSM &pDm, const QString &pSQL)
{
    QList<QVariantList> lRows;
    auto lQuery = pDm.DB_CreateQuery();
    lQuery->SetSQL(pSQL);
    lQuery->Open();
    while (lQuery->Next()) {
        QVariantList lRow;
        for (int i = 0; i < lQuery->ColumnCount(); ++i)
            lRow << lQuery->Value(i);
        lRows << lRow;
    }
    return lRows;
}
