/*
 * Lets the user give each ticket status a colour and each ticket priority a severity, in two modal
 * dialogs built the same way. Opening one first adds to its table the entries the service knows
 * and the table lacks, then reads the table into a member list and shows that list. Each list item
 * keeps its colour or severity under one data role, from which the delegate paints the row and the
 * save step writes it back. Items and member list are matched by row number, so they must keep the
 * same order. New rows are stored even if the dialog is cancelled; the user's choices are stored
 * only when it is accepted.
 */
#include "tickets/uTicketsStatuses.h"

#include "app/ZdkSlot.h"
#include "app/uMain.h"
#include "core/DbugIntf.h"
#include "core/uTools.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Holds a TColor in the status dialog and a severity number in the other. Qt leaves roles from
// UserRole upwards to the application, so this doesn't clash with the text role.
constexpr int kValueRole = Qt::UserRole + 1;

std::function<bool(QDialog *)> &ExecHook()
{
    static std::function<bool(QDialog *)> hook;
    return hook;
}

QList<QColor> &ColourAnswers()
{
    static QList<QColor> answers;
    return answers;
}

QColor FromTColor(TColor pColour)
{
    uint8_t r, g, b;
    ExtractRGB(ColorToRGB(pColour), r, g, b);
    return QColor(r, g, b);
}

// Alpha is lost, as a TColor built this way has only red, green and blue. A half-transparent
// colour comes back from FromTColor fully opaque.
TColor ToTColor(const QColor &pColour)
{
    return RGB(pColour.red(), pColour.green(), pColour.blue());
}

QColor Contrasted(const QColor &pBackground)
{
    return FromTColor(GetContrastedColor(ToTColor(pBackground)));
}

// Each entry on its own background; the selected one in the highlight colours.
class TEntryDelegate : public QStyledItemDelegate
{
public:
    // The background comes from a callback, so one delegate serves both dialogs: one reads the
    // colour stored in the item, the other works it out from a severity.
    TEntryDelegate(QObject *pParent, std::function<QColor(const QModelIndex &)> pBackground)
        : QStyledItemDelegate(pParent), FBackground(std::move(pBackground))
    {
    }
    void paint(QPainter *pPainter, const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override
    {
        const bool selected = pOption.state & QStyle::State_Selected;
        // The highlight hides the entry's own background, so a newly chosen colour shows only once
        // the selection moves to another row.
        const QColor bg = selected ? pOption.palette.highlight().color() : FBackground(pIndex);
        const QColor fg = selected ? pOption.palette.highlightedText().color() : Contrasted(bg);
        // The view uses the same painter for the next rows; without save and restore, this pen and
        // clip would carry over to them.
        pPainter->save();
        pPainter->fillRect(pOption.rect, bg);
        pPainter->setPen(fg);
        // Keeps text that is wider or taller than the entry from running into its neighbours.
        pPainter->setClipRect(pOption.rect);
        pPainter->drawText(pOption.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                           pIndex.data(Qt::DisplayRole).toString());
        pPainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override
    {
        // Makes room for the text, which paint starts 2 pixels down: a normal height of 16 becomes
        // 20.
        return QStyledItemDelegate::sizeHint(pOption, pIndex) + QSize(0, 4);
    }

private:
    std::function<QColor(const QModelIndex &)> FBackground;
};

// The box is owned by the dialog and freed with it. OK ends the dialog as accepted and Cancel as
// rejected, which is what RunModal turns into true or false.
QDialogButtonBox *AddButtons(QDialog *pDialog, QVBoxLayout *pLayout)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    QObject::connect(box, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    pLayout->addWidget(box);
    return box;
}

// Both Manage functions save only on true, so a hook decides by its return value whether the
// changes are written.
bool RunModal(QDialog *pDialog)
{
    if (ExecHook())
        return ExecHook()(pDialog);
    return pDialog->exec() == QDialog::Accepted;
}

struct tyFixedStatus
{
    int id;
    const char *SubType;
    const char *Reference;
};
// The ids run from 1 to 11 and are stored as they stand. InitStatuses numbers the service's
// statuses from 21, so an entry added here must stay below that.
constexpr tyFixedStatus kFixedStatuses[] = {
    {1, "INCIDENT", "New"}, {2, "INCIDENT", "Acknowledged"}, {3, "INCIDENT", "Autocompleted"},
    {4, "REQUEST", "New"},  {5, "REQUEST", "Acknowledged"},  {6, "REQUEST", "To validate"},
    {7, "CHANGE", "New"},   {8, "CHANGE", "Acknowledged"},   {9, "CHANGE", "To validate"},
    {10, "PROBLEM", "New"}, {11, "RELEASE", "New"}};

struct tyDefaultColour
{
    const char *Reference;
    TColor Colour;
};
// Matched by reference alone, whatever the subtype: the "New" entry colours the five fixed "New"
// rows, from INCIDENT to RELEASE. A reference missing from this list gets no colour from it.
constexpr tyDefaultColour kDefaultColours[] = {{"New", 7566309},
                                               {"Acknowledged", 15855596},
                                               {"Autocompleted", 16777215},
                                               {"To validate", 5093375},
                                               {"In progress", 14330015},
                                               {"Completed", 8701825},
                                               {"Solved", 8701825},
                                               {"To do", 15392384},
                                               {"Canceled", 10132207},
                                               {"Resolved", 13231816},
                                               {"To be validated by customer", 16777215},
                                               {"Estimated - To be validated", 16777215},
                                               {"Planned (without SLA)", 12610396},
                                               {"Waiting for customer after reminder", 16777215},
                                               {"Waiting", 10350310}};

// The command is prepared once by the caller and run again for each row, so its SQL must name all
// three parameters bound here.
void InsertRow(TDbStatement &pInsert, int pId, const QString &pSubType, const QString &pReference)
{
    pInsert.BindInteger("id", pId);
    pInsert.BindText("SubType", pSubType);
    pInsert.BindText("reference", pReference);
    pInsert.Execute();
}

// Reads one number from the first row, or 0 when there is no row. pColumn must be the alias used
// in the SQL, such as "Nb" for the counts.
qint64 Scalar(const QString &pSQL, const char *pColumn)
{
    auto query = TessaroITSM->DB_CreateQuery();
    query->SetSQL(pSQL);
    query->Open();
    const qint64 value = query->Next() ? query->Value(pColumn).toLongLong() : 0;
    query->Close();
    return value;
}

} // namespace

// Stays in force for both dialogs until it is set again; passing an empty function brings back the
// real exec.
void TicketsDialogsSetExec(std::function<bool(QDialog *)> pExec)
{
    ExecHook() = std::move(pExec);
}

// ---- status colours ---------------------------------------------------------------

TfrmTicketsStatuses::TfrmTicketsStatuses(QWidget *pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("frmTicketsStatuses"));
    setWindowTitle(QStringLiteral("Tickets - Status colors"));
    setFixedSize(440, 441);
    auto *layout = new QVBoxLayout(this);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // Lets the view measure one entry and use its size for all, which holds because they share a
    // font and the delegate adds a fixed height.
    ListBox->setUniformItemSizes(true);
    ListBox->setItemDelegate(new TEntryDelegate(
        ListBox, [](const QModelIndex &pIndex) { return FromTColor(TColor(pIndex.data(kValueRole).toInt())); }));
    layout->addWidget(ListBox);
    bbtColor = new QPushButton(QStringLiteral("Color"), this);
    bbtColor->setObjectName(QStringLiteral("bbtColor"));
    // Nothing is selected yet; ListBoxClick enables the button as soon as there is a current row.
    bbtColor->setEnabled(false);
    layout->addWidget(bbtColor);
    AddButtons(this, layout);
    ZdkConnect(ListBox, &QListWidget::currentRowChanged, this, &TfrmTicketsStatuses::ListBoxClick);
    ZdkConnect(ListBox, &QListWidget::itemDoubleClicked, this, &TfrmTicketsStatuses::bbtColorClick);
    ZdkConnect(bbtColor, &QPushButton::clicked, this, &TfrmTicketsStatuses::bbtColorClick);
}

// Answers are used up one per click, in the order given. An invalid QColor acts like a cancelled
// colour dialog and leaves the row as it is.
void TfrmTicketsStatuses::ColorSetNextAnswer(const QColor &pColour)
{
    ColourAnswers().append(pColour);
}

// An empty table gets the fixed statuses, the service's statuses and the default colours. A filled
// one only gains the missing statuses, so colours chosen earlier are not overwritten.
void TfrmTicketsStatuses::InitStatuses()
{
    TDebugMethod trace(QStringLiteral("TfrmTicketsStatuses.InitStatuses"));
    const tyObjects objects = TessaroITSM->GetObjects(QStringLiteral("TICKETING"), QStringLiteral("TICKET_STATUS"));
    const qint64 count = Scalar(QStringLiteral("SELECT COUNT(*) AS Nb FROM Tickets_Status"), "Nb");
    auto insert = TessaroITSM->DB_CreateCommand();
    insert->SetSQL(
        QStringLiteral("INSERT INTO Tickets_Status (id, SubType, reference) VALUES (:id, :SubType, :reference)"));
    if (count == 0) {
        for (const tyFixedStatus &s : kFixedStatuses)
            InsertRow(*insert, s.id, QLatin1String(s.SubType), QLatin1String(s.Reference));
        // Starts clear of the fixed ids 1 to 11: the first object gets 21, the second 22.
        int id = 21;
        for (const tyObject &o : objects)
            InsertRow(*insert, id++, o.subType, o._reference);
        // Runs after both loops of inserts, so the fixed rows and those from the service are
        // coloured alike.
        auto update = TessaroITSM->DB_CreateCommand();
        update->SetSQL(QStringLiteral("UPDATE Tickets_Status SET Color = :Color WHERE reference = :reference"));
        for (const tyDefaultColour &c : kDefaultColours) {
            update->BindInteger("Color", c.Colour);
            update->BindText("reference", QLatin1String(c.Reference));
            update->Execute();
        }
    } else {
        // New rows continue after the highest id in use: if that is 34, the first one added gets
        // 35.
        const qint64 last = Scalar(QStringLiteral("SELECT MAX(Id) AS LastId FROM Tickets_Status"), "LastId");
        // Rows are compared by subtype and reference, since the id is only a counter given here.
        // Lower case makes "INCIDENT / New" and "Incident / new" the same key.
        QSet<QString> keys;
        auto query = TessaroITSM->DB_CreateQuery();
        query->SetSQL(QStringLiteral("SELECT * FROM Tickets_Status ORDER BY SubType, reference"));
        query->Open();
        while (query->Next())
            keys.insert(
                (query->Value("SubType").toString() + QStringLiteral(" / ") + query->Value("reference").toString())
                    .toLower());
        query->Close();
        int id = int(last);
        for (const tyObject &o : objects)
            if (!keys.contains((o.subType + QStringLiteral(" / ") + o._reference).toLower()))
                InsertRow(*insert, ++id, o.subType, o._reference);
    }
    // Read back after the inserts, so that FStatuses also holds the new rows with their ids and
    // colours.
    FStatuses = TessaroITSM->DB_GetTicketStatus();
}

// Adds the items in the order of FStatuses, on which SaveColors and bbtColorClick rely. Sorting
// the list box would attach colours to the wrong ids.
void TfrmTicketsStatuses::ShowStatuses()
{
    ListBox->clear();
    for (const tyTicketStatut &s : FStatuses) {
        auto *item = new QListWidgetItem(s.SubType + QStringLiteral(" / ") + s._reference, ListBox);
        item->setData(kValueRole, int(s.Color));
    }
}

// Writes every row, changed or not, taking the colour from the item and the id from FStatuses at
// the same index.
void TfrmTicketsStatuses::SaveColors()
{
    auto update = TessaroITSM->DB_CreateCommand();
    update->SetSQL(QStringLiteral("UPDATE Tickets_Status SET Color = :Color WHERE id = :id"));
    for (int i = 0; i < ListBox->count() && i < FStatuses.size(); ++i) {
        update->BindInteger("Color", ListBox->item(i)->data(kValueRole).toInt());
        update->BindInteger("id", FStatuses.at(i).id);
        update->Execute();
    }
}

void TfrmTicketsStatuses::ListBoxClick()
{
    // The row is -1 when nothing is current, for example after the list has been cleared.
    bbtColor->setEnabled(ListBox->currentRow() >= 0);
}

void TfrmTicketsStatuses::bbtColorClick()
{
    const int row = ListBox->currentRow();
    if (row < 0)
        return;
    QListWidgetItem *item = ListBox->item(row);
    const QColor initial = FromTColor(TColor(item->data(kValueRole).toInt()));
    // A queued answer is used before any dialog is shown. Otherwise the picker opens on the
    // entry's present colour.
    const QColor chosen =
        !ColourAnswers().isEmpty() ? ColourAnswers().takeFirst() : QColorDialog::getColor(initial, this);
    if (!chosen.isValid())
        return;
    item->setData(kValueRole, int(ToTColor(chosen)));
    // Keeps the member list in step with the item. The database is untouched until SaveColors.
    if (row < FStatuses.size())
        FStatuses[row].Color = ToTColor(chosen);
}

// InitStatuses has to come before ShowStatuses, which only displays what was loaded.
void ManageStatuses()
{
    TDebugMethod trace(QStringLiteral("ManageStatuses"));
    TfrmTicketsStatuses dialog(frmMain);
    dialog.InitStatuses();
    dialog.ShowStatuses();
    if (RunModal(&dialog))
        dialog.SaveColors();
}

// ---- priority severities ------------------------------------------------------------

TfrmTicketsSeverities::TfrmTicketsSeverities(QWidget *pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("frmTicketsSeverities"));
    setWindowTitle(QStringLiteral("Tickets - Severity of priorities"));
    setFixedSize(440, 441);
    auto *layout = new QVBoxLayout(this);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setUniformItemSizes(true);
    // Captures the dialog because the colours come from its FStyles, which must be filled before
    // the list is first painted. The delegate belongs to the list box, a child of the dialog, so
    // it doesn't outlive what it captured.
    ListBox->setItemDelegate(new TEntryDelegate(
        ListBox, [this](const QModelIndex &pIndex) { return SeverityColour(pIndex.data(kValueRole).toInt()); }));
    layout->addWidget(ListBox);
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    // The ampersand makes the digit a shortcut: "P&5 Information" shows as "P5 Information" and
    // answers to Alt+5. The tag is the severity that the button sets.
    static const struct
    {
        const char *Name;
        const char *Caption;
        int Tag;
    } buttons[] = {{"bbtSeverity5", "P&5 Information", 5},
                   {"bbtSeverity4", "P&4 Low", 4},
                   {"bbtSeverity3", "P&3 Medium", 3},
                   {"bbtSeverity2", "P&2 High", 2},
                   {"bbtSeverity1", "P&1 Very High", 1}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QLatin1String(b.Caption), this);
        button->setObjectName(QLatin1String(b.Name));
        // All five buttons share one slot, which reads this property to learn which was pressed.
        // The name must match the one in bbtSeverityClick.
        button->setProperty("tag", b.Tag);
        ZdkConnect(button, &QPushButton::clicked, this, &TfrmTicketsSeverities::bbtSeverityClick);
        row->addWidget(button);
    }
    layout->addLayout(row);
    AddButtons(this, layout);
}

// Severity runs from 1, very high, to 5, information. Any other value, such as 0 for a priority
// not yet rated, takes the list's normal background.
QColor TfrmTicketsSeverities::SeverityColour(int pSeverity) const
{
    switch (pSeverity) {
    case 1:
        return FromTColor(FStyles.severityVeryHigh);
    case 2:
        return FromTColor(FStyles.severityHigh);
    case 3:
        return FromTColor(FStyles.severityMedium);
    case 4:
        return FromTColor(FStyles.severityLow);
    case 5:
        return FromTColor(FStyles.severityInfo);
    default:
        return palette().color(QPalette::Base);
    }
}

// Unlike the statuses, priorities keep the id given by the service, so the id alone tells whether
// a row exists. No severity is set on insert; that is left to the user.
void TfrmTicketsSeverities::InitSeverities()
{
    TDebugMethod trace(QStringLiteral("TfrmTicketsSeverities.InitSeverities"));
    const tyObjects objects = TessaroITSM->GetObjects(QStringLiteral("TICKETING"), QStringLiteral("TICKET_PRIORITY"));
    const qint64 count = Scalar(QStringLiteral("SELECT COUNT(*) AS Nb FROM Tickets_Priority"), "Nb");
    QSet<QString> ids;
    if (count > 0) {
        auto query = TessaroITSM->DB_CreateQuery();
        query->SetSQL(QStringLiteral("SELECT id FROM Tickets_Priority ORDER BY SubType, reference"));
        query->Open();
        while (query->Next())
            ids.insert(QString::number(query->Value("id").toLongLong()));
        query->Close();
    }
    auto insert = TessaroITSM->DB_CreateCommand();
    insert->SetSQL(
        QStringLiteral("INSERT INTO Tickets_Priority (id, SubType, reference) VALUES (:id, :SubType, :reference)"));
    for (const tyObject &o : objects) {
        const QString id = QString::number(o.id);
        if (ids.contains(id))
            continue;
        // Noted at once, so an id that comes twice in the service's answer is inserted only once.
        ids.insert(id);
        InsertRow(*insert, o.id, o.subType.trimmed(), o._reference.trimmed());
    }
    FPriorities = TessaroITSM->DB_GetTicketPriorities();
}

void TfrmTicketsSeverities::ShowSeverities()
{
    ListBox->clear();
    for (const tyTicketPriority &p : FPriorities) {
        auto *item = new QListWidgetItem(p.SubType + QStringLiteral(" / ") + p._reference, ListBox);
        item->setData(kValueRole, p.Severity);
    }
}

// Pairs items and FPriorities by index, as SaveColors does, and stops at the shorter of the two.
void TfrmTicketsSeverities::SaveSeverities()
{
    auto update = TessaroITSM->DB_CreateCommand();
    update->SetSQL(QStringLiteral("UPDATE Tickets_Priority SET Severity = :Severity WHERE id = :id"));
    for (int i = 0; i < ListBox->count() && i < FPriorities.size(); ++i) {
        update->BindInteger("Severity", ListBox->item(i)->data(kValueRole).toInt());
        update->BindInteger("id", FPriorities.at(i).id);
        update->Execute();
    }
}

void TfrmTicketsSeverities::bbtSeverityClick()
{
    const int row = ListBox->currentRow();
    if (row < 0)
        return;
    // sender() is set only while a signal is being handled, so this slot can't be called directly
    // as a plain method.
    const int severity = sender()->property("tag").toInt();
    ListBox->item(row)->setData(kValueRole, severity);
    if (row < FPriorities.size())
        FPriorities[row].Severity = severity;
}

void ManageSeverities()
{
    TDebugMethod trace(QStringLiteral("ManageSeverities"));
    TfrmTicketsSeverities dialog(frmMain);
    // Must be set before the dialog is shown, since SeverityColour takes its five colours from
    // here.
    dialog.FStyles = TessaroITSM->Styles_Get();
    dialog.InitSeverities();
    dialog.ShowSeverities();
    if (RunModal(&dialog))
        dialog.SaveSeverities();
}
