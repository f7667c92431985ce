#pragma once
// What every grid filler shares: the frame around a fill, value conversions
// that fail with a clear message, markup pieces and throttled event pumping.
#include "platform/GridSheet.h"
#include "platform/Progress.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>

// Frames one fill of one sheet. While it lives the sheet is in its update;
// whatever ends it, the sheet leaves the update and the bar is hidden. Run()
// gives an error from inside the fill the sheet, column and row it stopped at.
class TGridFillScope
{
public:
    TGridFillScope(TGridSheet *pGrid, const QString &pSheet, IProgressBar *pProgressBar);
    ~TGridFillScope();
    TGridFillScope(const TGridFillScope &) = delete;
    TGridFillScope &operator=(const TGridFillScope &) = delete;

    // Bar set up: range, position at pMin, shown.
    void Start(int pMax, int pMin = 0);
    void Step() { SetPosition(FPosition + 1); }
    void SetPosition(int pPosition);
    // Where the fill stands, for the error message (-1: between cells).
    void At(int pCol, int pRow)
    {
        FCol = pCol;
        FRow = pRow;
    }
    template <typename F> void Run(F pFill)
    {
        try {
            pFill();
        } catch (...) {
            Rethrow();
        }
    }

private:
    [[noreturn]] void Rethrow() const;

    TGridSheet *FGrid;
    QString FSheet;
    IProgressBar *FBar;
    int FPosition = 0;
    int FCol = -1;
    int FRow = -1;
};

// A stored value as an integer or a float; a text that is none raises EConvertError.
qint64 GridInteger(const QVariant &pValue);
double GridFloat(const QVariant &pValue);

// Lets the window repaint during a long fill, at most every 50 ms.
void GridPumpEvents();
