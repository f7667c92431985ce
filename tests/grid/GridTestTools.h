#pragma once
// Shared by the grid tests: a progress bar that keeps a log, and a sheet read as rows of shown texts.
#include "platform/GridSheet.h"
#include "platform/Progress.h"

#include <QStringList>

class TLogBar : public IProgressBar
{
public:
    void setRange(int pMin, int pMax) override
    {
        FMin = pMin;
        Log << QStringLiteral("range %1..%2").arg(pMin).arg(pMax);
    }
    void setPosition(int pPos) override
    {
        Position = pPos;
        ++Moves;
    }
    int minimum() const override { return FMin; }
    void setVisible(bool pVisible) override
    {
        Visible = pVisible;
        Log << (pVisible ? QStringLiteral("show") : QStringLiteral("hide"));
    }
    QStringList Log;
    int Position = -1;
    int Moves = 0;
    bool Visible = false;

private:
    int FMin = 0;
};

// Each row's shown texts joined by '|'.
inline QStringList SheetRows(const TGridSheet &pSheet)
{
    QStringList lRows;
    for (int r = 0; r < pSheet.rowCount(); ++r) {
        QStringList lCells;
        for (int c = 0; c < pSheet.colCount(); ++c)
            lCells << pSheet.displayText(c, r);
        lRows << lCells.join(u'|');
    }
    return lRows;
}

// A cell as "text", or "text@address" for a link, "~" marking an underlined font.
inline QString CellWithLink(const TGridSheet &pSheet, int pCol, int pRow)
{
    QString lOut = pSheet.displayText(pCol, pRow);
    if (const TGridMarkup *m = pSheet.markup(pCol, pRow))
        for (const TGridRun &r : m->Runs)
            if (!r.Href.isEmpty())
                lOut += u'@' + r.Href;
    return lOut;
}
