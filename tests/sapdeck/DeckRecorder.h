#pragma once
// Records what a console routine writes, as the window would show it.
#include "sapdeck/uSapDeck_Calls.h"

#include <functional>

class TDeckRecorder : public TDeckOutput
{
public:
    QStringList Headers;
    QList<tyDeckRow> Rows;
    QStringList Memo;
    QString Status;
    int GridEnds = 0;
    int MemoEnds = 0;
    bool Stop = false;
    // Runs at each pump (a click on Stop arrives there).
    std::function<void(TDeckRecorder &)> OnPump;

    void GridBegin(const QStringList &pHeaders) override
    {
        Headers = pHeaders;
        Rows.clear();
    }
    int GridAddRow(const tyDeckRow &pRow) override
    {
        Rows.append(pRow);
        return Rows.size(); // row 0 is the header row
    }
    void GridSetCell(int pRow, int pColumn, const tyDeckCell &pCell) override { Rows[pRow - 1][pColumn] = pCell; }
    void GridEnd() override { ++GridEnds; }
    void MemoBegin() override { Memo.clear(); }
    void MemoAddLine(const QString &pLine) override { Memo.append(pLine); }
    void MemoEnd() override { ++MemoEnds; }
    void Pump() override
    {
        if (OnPump)
            OnPump(*this);
    }
    bool Stopped() const override { return Stop; }
    void SetStatus(const QString &pText) override { Status = pText; }

    QStringList RowTexts(int pRow) const
    {
        QStringList texts;
        for (const tyDeckCell &cell : Rows.value(pRow))
            texts.append(cell.Text);
        return texts;
    }
};
