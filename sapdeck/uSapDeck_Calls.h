#pragma once
// The console's call routines, one per implemented web method, without any
// widget: each builds its request from the window's inputs, makes one call
// and writes the answer as grid rows or memo lines through TDeckOutput,
// which the window implements (and the tests record).
#include "core/uTools.h"

#include <QList>
#include <QString>
#include <QStringList>

struct tyDeckCell
{
    QString Text;
    bool IsNumber = false; // kept as a number in saved workbooks
    qint64 Number = 0;
    bool Coloured = false;
    TColor Color = 0;     // background
    TColor FontColor = 0; // contrasting text
};
using tyDeckRow = QList<tyDeckCell>;

// What the routines read of the window at Execute.
struct tyDeckInputs
{
    QString Wsdl;
    QString Username;
    QString Password;
    QString OSExecuteCommand;
    bool OSExecuteAsync = false;
    QString OSExecuteTimeout;
    QString OSExecuteProtocolfile;
    QString ReadLogFileFilename;
    QString ReadLogFileFilter;
    QString ReadLogFileMaxEntries;
    QString ReadLogFileStateCookie;
    bool ABAPGetSystemWPTableActiveOnly = false;
    bool AccessCheckAll = false;
    QString AccessCheckFunction;
};

class TDeckOutput
{
public:
    virtual ~TDeckOutput() = default;
    // Clears the grid and writes the header row.
    virtual void GridBegin(const QStringList &pHeaders) = 0;
    // Returns the index of the new row.
    virtual int GridAddRow(const tyDeckRow &pRow) = 0;
    virtual void GridSetCell(int pRow, int pColumn, const tyDeckCell &pCell) = 0;
    // Header row fixed once a data row exists, columns sized, repainted.
    virtual void GridEnd() = 0;
    virtual void MemoBegin() = 0;
    virtual void MemoAddLine(const QString &pLine) = 0;
    virtual void MemoEnd() {}
    // Lets pending input (Stop) in; throttled by the window.
    virtual void Pump() {}
    virtual bool Stopped() const { return false; }
    // The line under the result: why a call failed, or that it went unencrypted.
    virtual void SetStatus(const QString &pText) = 0;
};

enum class tyDeckResult { None, Grid, Memo };

struct tyDeckRoutine
{
    int Index; // catalogue position
    QString Operation;
    bool Credentials; // credential form of the port factory
    tyDeckResult Result;
    void (*Run)(const tyDeckRoutine &, const tyDeckInputs &, TDeckOutput &);
};

// The 23 routines in catalogue order.
const QList<tyDeckRoutine> &DeckRoutines();
// The routine of a catalogue position, or nullptr (nothing runs).
const tyDeckRoutine *DeckRoutine(int pIndex);
// Runs the routine of the position; returns what it showed (None when it has none).
tyDeckResult RunDeckRoutine(int pIndex, const tyDeckInputs &pInputs, TDeckOutput &pOutput);

// Background of a STATE_COLOR and of a Java process state.
TColor DeckStateColor(int pStateColor);
TColor DeckJ2EEStateColor(int pState);
// The text of a number field: its value, 0 when it is not a number.
qint32 DeckNumber(const QString &pText);
