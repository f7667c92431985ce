#pragma once
// The two small dialogs of the tickets tab: the colour of each ticket status
// and the severity of each ticket priority, both kept in the local store.
#include "core/dTessaroITSM.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

// Entries drawn on their own background with contrasting text.
class TfrmTicketsStatuses : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTicketsStatuses(QWidget *pParent = nullptr);
    tyTicketStatuts FStatuses;
    QListWidget *ListBox = nullptr;
    QPushButton *bbtColor = nullptr;

    void InitStatuses();
    // Fills the list from FStatuses.
    void ShowStatuses();
    // Writes every entry's colour (OK).
    void SaveColors();
    void ListBoxClick();
    void bbtColorClick();

    // Tests: the colour chooser's next answer (invalid: cancelled).
    static void ColorSetNextAnswer(const QColor &pColour);
};

class TfrmTicketsSeverities : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTicketsSeverities(QWidget *pParent = nullptr);
    tyTicketPriorities FPriorities;
    tyStyles FStyles;
    QListWidget *ListBox = nullptr;

    void InitSeverities();
    void ShowSeverities();
    void SaveSeverities();
    void bbtSeverityClick();
    // The background of a severity (the window colour for none).
    QColor SeverityColour(int pSeverity) const;
};

void ManageStatuses();
void ManageSeverities();

// Tests: what runs instead of the modal loop of the two dialogs (true: OK).
void TicketsDialogsSetExec(std::function<bool(QDialog *)> pExec);
