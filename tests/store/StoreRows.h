#pragma once
// The rows a statement text returns, each as its list of values.
#include "core/dTessaroITSM.h"
#include "platform/Progress.h"

#include <QList>
#include <QStringList>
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

// A progress bar that records what a save does with it.
class TRecordingProgressBar : public IProgressBar
{
public:
    void setRange(int pMin, int pMax) override
    {
        FMin = pMin;
        Calls << QStringLiteral("range %1..%2").arg(pMin).arg(pMax);
    }
    void setPosition(int pPos) override { Calls << QStringLiteral("pos %1").arg(pPos); }
    int minimum() const override { return FMin; }
    void setVisible(bool pVisible) override { Calls << (pVisible ? QStringLiteral("show") : QStringLiteral("hide")); }
    QStringList Calls;

private:
    int FMin = 0;
};
