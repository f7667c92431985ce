/*
 * Leads the user through a chain of cards and turns the answers into at most two maintenance
 * windows, one for nodes and one for checks. The first card takes an organization and a kind of
 * target; the SAP or the servers card then picks the targets, a search turns them into FNodes and
 * FChecksId, the selection card lets both be edited, and the last card sets times and texts.
 * FCards records the path, its last entry being the card shown. ActiveBoutons decides after each
 * change which buttons may be used, and Result reads the fields once the dialog has been accepted.
 */
#include "maintenance/uWizMaintenanceWindows.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uChooseChecks.h"
#include "maintenance/uChooseNodes.h"
#include "maintenance/uMaintenanceData.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "maintenance/uNodeSelector.h"
#include "ui_uWizMaintenanceWindows.h"

#include <QDialog>
#include <QSignalBlocker>
#include <cmath>
#include <memory>

namespace {
// Both limits are in minutes; 10080 is 7 * 24 * 60, one week.
constexpr int cMinDuration = 15;
constexpr int cMaxDuration = 10080;
// FillSapGrid reads these columns by position, id first. The left join keeps systems whose
// environment has no Environment row; the join itself serves the ordering by E.Id.
constexpr char cSapColumns[] = "SELECT S.id, S.environment_name, S.systemId, S.stackType, S.description\n"
                               "  FROM SAP_Systems S\n"
                               "  LEFT JOIN Environment E ON E.Name = S.environment_name\n";
// Further conditions are appended to this WHERE with AND. Each query using it has to bind
// organization_id.
constexpr char cSapStacks[] = "  WHERE S.stackType IN ('ABAP', 'JAVA', 'DUAL', 'SCC')\n"
                              "    AND S.organization_id = :organization_id\n";

// "0:45", "1:15", "168:00".
QString DurationLabel(int pMinutes)
{
    // Hours are not rolled over into days: 1500 minutes give 25 and 0.
    return QString::number(pMinutes / 60) + QLatin1Char(':') + NumStr(pMinutes % 60, 2);
}
} // namespace

class TfrmWizMaintenanceWindows : public QDialog
{
    Q_OBJECT

public:
    TfrmWizMaintenanceWindows(const tyNames &pOrganizations, QWidget *pParent);
    ~TfrmWizMaintenanceWindows() override = default;

    tyExceptionalMaintenanceWindows Result() const;
    void ActiveBoutons();

private:
    QWidget *Card() const { return FCards.last(); }
    void ShowCard();
    void bbtNextClick();
    void bbtPrevClick();
    void cbOrganizationChange();
    void SetCard_c02_SAP();
    void ShowSapSystems();
    void FillSapGrid(TGridSheet *pGrid, TDbStatement &pQuery, bool pSkipSelected);
    void bbtSapAddRemoveClick(int pTag);
    void SearchNodesChecksForSap();
    void SetCard_c03_Servers();
    void SearchNodesChecksForServer();
    void SetCard_c90_ShowSelection();
    void ShowChecks();
    void ShowNodes();
    void BitBtn1Click();
    void BitBtn2Click();
    void SetCard_c95_Finalize();
    void SetDuration(int pMinutes);
    void BitBtn6Click();
    void bbtDurationClick(int pTag);
    void dtpEndChange();
    TDateTime Start() const { return MW_PickerValue(ui->dtpStart); }
    TDateTime End() const { return MW_PickerValue(ui->dtpEnd); }

    std::unique_ptr<Ui::TfrmWizMaintenanceWindows> ui;
    // A stack of the cards visited. It is never empty after construction, since Prev refuses to
    // take the last one off, and Card() relies on that.
    QVector<QWidget *> FCards;
    tyOrganization FOrganization;
    // Ids as text, in the order they were added. Both SAP grids are rebuilt from this list.
    QStringList FSlSelectedSapSystems;
    TNodeSelector *FServers = nullptr;
    tyArrayInteger FNodes;
    // The check ids are what Result uses; FChecks holds the records loaded for them, for display,
    // and has to be reloaded whenever the ids change.
    tyArrayInteger FChecksId;
    tyChecksMW FChecks;
    // Length in minutes, kept within the two limits by SetDuration. It is what the Now and the
    // plus and minus buttons work from.
    int FDuration = cMinDuration;
    bool FFinalizePrepared = false;
};

TfrmWizMaintenanceWindows::TfrmWizMaintenanceWindows(const tyNames &pOrganizations, QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmWizMaintenanceWindows)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    // A negative id means that no organization has been chosen.
    FOrganization.id = -1;
    // Created after setupUi because the controls are found by name; the dialog, as parent, deletes
    // it.
    FServers = new TNodeSelector(TNodeSelector::Controls(this), false, this);
    for (TGridView *lGrid : {ui->asgSapAvailableSystems, ui->asgSapSelectedSystems, ui->asgNodes, ui->asgChecks})
        MW_SetupList(lGrid);
    MW_SetupPicker(ui->dtpStart);
    MW_SetupPicker(ui->dtpEnd);
    ui->lblDuration->setProperty("tag", FDuration);

    QStringList lNames;
    for (const tyName &lOrg : pOrganizations)
        lNames << lOrg.name;
    lNames.sort();
    ui->cbOrganization->addItems(lNames);
    // Adding entries selects the first one; -1 makes the user choose, and Next stays disabled
    // until then.
    ui->cbOrganization->setCurrentIndex(-1);

    ZdkConnect(ui->bbtNext, &QPushButton::clicked, this, &TfrmWizMaintenanceWindows::bbtNextClick);
    ZdkConnect(ui->bbtPrev, &QPushButton::clicked, this, &TfrmWizMaintenanceWindows::bbtPrevClick);
    ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, &QDialog::accept);
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes from the user only, but also when the same entry is picked again;
    // cbOrganizationChange therefore compares names before it clears anything.
    ZdkConnect(ui->cbOrganization, &QComboBox::activated, this, &TfrmWizMaintenanceWindows::cbOrganizationChange);
    ZdkConnect(ui->rbWhatSap, &QRadioButton::clicked, this, &TfrmWizMaintenanceWindows::ActiveBoutons);
    ZdkConnect(ui->rbWhatServers, &QRadioButton::clicked, this, &TfrmWizMaintenanceWindows::ActiveBoutons);
    ZdkConnect(ui->cbSapEnvironment, &QComboBox::activated, this, &TfrmWizMaintenanceWindows::ShowSapSystems);
    ZdkConnect(ui->edtSapFilter, &QLineEdit::editingFinished, this, &TfrmWizMaintenanceWindows::ShowSapSystems);
    ZdkConnect(ui->bbtSapClearFilter, &QAbstractButton::clicked, this, [this] {
        ui->edtSapFilter->clear();
        ShowSapSystems();
    });
    for (QAbstractButton *lButton : {ui->bbtSapAddAll, ui->bbtSapAddOne, ui->bbtSapRemoveOne, ui->bbtSapRemoveAll}) {
        const int lTag = lButton->property("tag").toInt();
        ZdkConnect(lButton, &QAbstractButton::clicked, this, [this, lTag] { bbtSapAddRemoveClick(lTag); });
    }
    // A double click acts on the current row like a button with tag 2 (add one) on the left and
    // tag 3 (remove one) on the right.
    ZdkConnect(ui->asgSapAvailableSystems, &QAbstractItemView::doubleClicked, this,
               [this] { bbtSapAddRemoveClick(2); });
    ZdkConnect(ui->asgSapSelectedSystems, &QAbstractItemView::doubleClicked, this, [this] { bbtSapAddRemoveClick(3); });
    // The Next button of the servers card depends on the ticks, which the selector changes by
    // itself.
    ZdkConnect(FServers, &TNodeSelector::selectionChanged, this, &TfrmWizMaintenanceWindows::ActiveBoutons);
    ZdkConnect(ui->BitBtn4, &QAbstractButton::clicked, this,
               [this] { FServers->Search(ui->memServers->toPlainText()); });
    ZdkConnect(ui->BitBtn1, &QAbstractButton::clicked, this, &TfrmWizMaintenanceWindows::BitBtn1Click);
    ZdkConnect(ui->BitBtn2, &QAbstractButton::clicked, this, &TfrmWizMaintenanceWindows::BitBtn2Click);
    ZdkConnect(ui->BitBtn6, &QAbstractButton::clicked, this, &TfrmWizMaintenanceWindows::BitBtn6Click);
    for (QAbstractButton *lButton : {ui->bbtDuration_M60, ui->bbtDuration_M30, ui->bbtDuration_M15, ui->bbtDuration_P15,
                                     ui->bbtDuration_P30, ui->bbtDuration_P60}) {
        const int lTag = lButton->property("tag").toInt();
        ZdkConnect(lButton, &QAbstractButton::clicked, this, [this, lTag] { bbtDurationClick(lTag); });
    }
    ZdkConnect(ui->dtpStart, &QDateTimeEdit::dateTimeChanged, this, &TfrmWizMaintenanceWindows::ActiveBoutons);
    ZdkConnect(ui->dtpEnd, &QDateTimeEdit::dateTimeChanged, this, &TfrmWizMaintenanceWindows::dtpEndChange);
    ZdkConnect(ui->ledtDescription, &QLineEdit::textChanged, this, &TfrmWizMaintenanceWindows::ActiveBoutons);
    ZdkConnect(ui->memNotes, &QPlainTextEdit::textChanged, this, [this] {
        // The service keeps 1024 characters of notes.
        const QString lText = ui->memNotes->toPlainText();
        if (lText.size() > 1024) {
            // This triggers textChanged again, but with 1024 characters the nested call does
            // nothing. The cursor is then moved because setPlainText puts it at the start.
            ui->memNotes->setPlainText(lText.left(1024));
            ui->memNotes->moveCursor(QTextCursor::End);
        }
    });

    // Has to be set before anything can call ActiveBoutons, as Card() takes the last entry of this
    // list.
    FCards = {ui->c01_What};
    ShowCard();
}

void TfrmWizMaintenanceWindows::ShowCard()
{
    ui->cpWizzard->setCurrentWidget(Card());
    ActiveBoutons();
}

// Both buttons start as disabled and only the current card can enable one: Next on the first four
// cards, OK on the last. Every handler that changes an answer has to end here, directly or through
// ShowCard.
void TfrmWizMaintenanceWindows::ActiveBoutons()
{
    QWidget *lCard = Card();
    ui->bbtPrev->setEnabled(lCard != ui->c01_What);
    bool lNext = false;
    bool lOk = false;
    if (lCard == ui->c01_What)
        lNext =
            ui->cbOrganization->currentIndex() >= 0 && (ui->rbWhatSap->isChecked() || ui->rbWhatServers->isChecked());
    else if (lCard == ui->c02_SAP)
        lNext = !FSlSelectedSapSystems.isEmpty();
    else if (lCard == ui->c03_Servers)
        lNext = !FServers->SelectedNodes().isEmpty();
    else if (lCard == ui->c90_ShowSelection)
        lNext = ui->asgChecks->Sheet()->rowCount() > 1 || ui->asgNodes->Sheet()->rowCount() > 1;
    else if (lCard == ui->c95_Finalize)
        lOk = End() > Start() && TextIsSensical(ui->ledtDescription->text(), true);
    ui->bbtNext->setEnabled(lNext);
    ui->bbtOk->setEnabled(lOk);
}

// Extends the path by one card and prepares it before it is shown. The branch taken on the first
// card rejoins at the selection card. The current card is read once at the top, since appending to
// FCards changes what Card() returns.
void TfrmWizMaintenanceWindows::bbtNextClick()
{
    QWidget *lCard = Card();
    if (lCard == ui->c01_What) {
        if (ui->rbWhatSap->isChecked()) {
            FCards << ui->c02_SAP;
            SetCard_c02_SAP();
        } else {
            FCards << ui->c03_Servers;
            SetCard_c03_Servers();
        }
    } else if (lCard == ui->c02_SAP) {
        // The search comes before the selection card is filled, because its grids draw on FNodes
        // and FChecks. Going back and pressing Next again runs it anew and replaces what was
        // edited on the selection card.
        SearchNodesChecksForSap();
        FCards << ui->c90_ShowSelection;
        SetCard_c90_ShowSelection();
    } else if (lCard == ui->c03_Servers) {
        SearchNodesChecksForServer();
        FCards << ui->c90_ShowSelection;
        SetCard_c90_ShowSelection();
    } else if (lCard == ui->c90_ShowSelection) {
        FCards << ui->c95_Finalize;
        SetCard_c95_Finalize();
    }
    ShowCard();
}

void TfrmWizMaintenanceWindows::bbtPrevClick()
{
    if (FCards.size() < 2)
        return;
    // Only the path shrinks; answers and fields are kept, so the user finds the earlier card as it
    // was left.
    FCards.removeLast();
    ShowCard();
}

void TfrmWizMaintenanceWindows::cbOrganizationChange()
{
    const QString lFormer = FOrganization.name;
    FOrganization = TessaroITSM->GetOrganizationByName(ui->cbOrganization->currentText());
    // Systems, ticks and nodes belong to one organization and are dropped when it changes or is
    // not found. FNodes counts too, because the servers card ticks its ids when it opens. Picking
    // the same organization again keeps everything.
    if (FOrganization.name != lFormer || FOrganization.id < 0) {
        FSlSelectedSapSystems.clear();
        FServers->ClearSelection();
        FNodes.clear();
    }
    FServers->SetOrganization(FOrganization);
    ActiveBoutons();
}

// ---- SAP systems card ----------------------------------------------------------------------

void TfrmWizMaintenanceWindows::SetCard_c02_SAP()
{
    auto lQuery = TessaroITSM->DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("  SELECT DISTINCT S.environment_name\n    FROM SAP_Systems S\n  LEFT JOIN "
                                  "Environment E ON E.Name = S.environment_name\n") +
                   QLatin1String(cSapStacks) + QStringLiteral("  ORDER BY E.Id"));
    lQuery->BindInteger("organization_id", FOrganization.id);
    lQuery->Open();
    // The box is refilled without signals; the grids are then filled once, by the call at the end.
    const QSignalBlocker lBlock(ui->cbSapEnvironment);
    ui->cbSapEnvironment->clear();
    // The empty first entry stands for all environments: ShowSapSystems adds no condition for it.
    ui->cbSapEnvironment->addItem(QString());
    while (lQuery->Next())
        ui->cbSapEnvironment->addItem(lQuery->Value(0).toString());
    ui->cbSapEnvironment->setCurrentIndex(0);
    ShowSapSystems();
}

// Expects a statement with its SQL set and parameters bound but not yet opened. With
// pSkipSelected, systems already chosen are left out, which keeps the two grids disjoint.
void TfrmWizMaintenanceWindows::FillSapGrid(TGridSheet *pGrid, TDbStatement &pQuery, bool pSkipSelected)
{
    const TGridUpdate lUpdate(pGrid);
    pGrid->clear();
    pGrid->setColCount(5);
    pGrid->setRowCount(1);
    const QStringList lHeaders = {QStringLiteral("Id"), QStringLiteral("Environment"), QStringLiteral("SID"),
                                  QStringLiteral("Stack"), QStringLiteral("Description")};
    for (int c = 0; c < lHeaders.size(); ++c)
        pGrid->setText(c, 0, lHeaders.at(c));
    pQuery.Open();
    while (pQuery.Next()) {
        const QString lId = pQuery.Value(0).toString();
        if (pSkipSelected && FSlSelectedSapSystems.contains(lId))
            continue;
        // Taken before the row is added, so it is the index of the new row: with only the header
        // there, 1.
        const int r = pGrid->rowCount();
        pGrid->addRow();
        // bbtSapAddRemoveClick reads this cell back as text and stores it. The displayed form has
        // to equal Value(0).toString(), or the test for chosen systems above would not find it.
        pGrid->setInteger(0, r, pQuery.Value(0).toLongLong());
        const QString lEnv = pQuery.Value(1).toString();
        pGrid->setText(1, r, lEnv);
        pGrid->setBackground(1, r, MW_EnvironmentTint(lEnv));
        pGrid->setText(2, r, pQuery.Value(2).toString());
        pGrid->setText(3, r, pQuery.Value(3).toString());
        pGrid->setText(4, r, pQuery.Value(4).toString());
    }
    pGrid->autoSizeColumns(5);
    if (pGrid->rowCount() > 1)
        pGrid->setFixedRows(1);
}

// Rebuilds both grids from the environment, the filter and the chosen ids, so every change on the
// card ends here. Environment and filter narrow only the available systems; the chosen ones stay
// listed whatever the filter says.
void TfrmWizMaintenanceWindows::ShowSapSystems()
{
    {
        auto lQuery = TessaroITSM->DB_CreateQuery();
        QString lSQL = QLatin1String(cSapColumns) + QLatin1String(cSapStacks);
        const QString lEnv = ui->cbSapEnvironment->currentText();
        const QString lFilter = ui->edtSapFilter->text().trimmed();
        if (!lEnv.isEmpty())
            lSQL += QStringLiteral("AND S.environment_name = :environment_name\n");
        if (!lFilter.isEmpty())
            lSQL += QStringLiteral("AND Upper(S.description) LIKE Upper(:filter)\n");
        lSQL += QStringLiteral("ORDER BY E.Id, S.systemId, S.description");
        lQuery->SetSQL(lSQL);
        lQuery->BindInteger("organization_id", FOrganization.id);
        // The same tests as for the conditions above, so a parameter is bound only when the SQL
        // contains it.
        if (!lEnv.isEmpty())
            lQuery->BindText("environment_name", lEnv);
        if (!lFilter.isEmpty())
            lQuery->BindText("filter", QLatin1Char('%') + lFilter + QLatin1Char('%'));
        FillSapGrid(ui->asgSapAvailableSystems->Sheet(), *lQuery, true);
    }
    TGridSheet *lSelected = ui->asgSapSelectedSystems->Sheet();
    if (FSlSelectedSapSystems.isEmpty()) {
        const TGridUpdate lUpdate(lSelected);
        // With nothing chosen the IN list would be empty, so no query is run. The header row stays
        // if there is one: 4 rows become 1, 0 stay 0.
        lSelected->setRowCount(std::min(lSelected->rowCount(), 1));
    } else {
        // One parameter per id: three chosen systems give ":id0, :id1, :id2", bound below under
        // the same numbers.
        QStringList lNames;
        for (int i = 0; i < FSlSelectedSapSystems.size(); ++i)
            lNames << QStringLiteral(":id%1").arg(i);
        auto lQuery = TessaroITSM->DB_CreateQuery();
        lQuery->SetSQL(QLatin1String(cSapColumns) +
                       QStringLiteral("WHERE S.id in (%1)\n  AND S.organization_id = :organization_id\nORDER BY "
                                      "E.Id, S.systemId, S.description")
                           .arg(lNames.join(QStringLiteral(", "))));
        for (int i = 0; i < FSlSelectedSapSystems.size(); ++i)
            lQuery->BindInteger(QStringLiteral("id%1").arg(i), FSlSelectedSapSystems.at(i).toLongLong());
        lQuery->BindInteger("organization_id", FOrganization.id);
        FillSapGrid(lSelected, *lQuery, false);
    }
    ActiveBoutons();
}

void TfrmWizMaintenanceWindows::bbtSapAddRemoveClick(int pTag)
{
    // Gives the id in the current row, or an empty string for the header, for no row, or for an
    // index beyond the grid; the callers then change nothing.
    const auto lCurrentId = [](TGridView *pGrid) -> QString {
        const int lRow = pGrid->currentIndex().isValid() ? pGrid->currentIndex().row() : -1;
        if (lRow < 1 || lRow >= pGrid->Sheet()->rowCount())
            return QString();
        return pGrid->Sheet()->displayText(0, lRow);
    };
    switch (pTag) {
    case 1: {
        const TGridSheet *lAvailable = ui->asgSapAvailableSystems->Sheet();
        // Adds only what the filter lets through. No duplicates arise, because the available grid
        // leaves out systems already chosen.
        for (int r = 1; r < lAvailable->rowCount(); ++r)
            FSlSelectedSapSystems << lAvailable->displayText(0, r);
        break;
    }
    case 2:
        if (const QString lId = lCurrentId(ui->asgSapAvailableSystems); !lId.isEmpty())
            FSlSelectedSapSystems << lId;
        break;
    case 3:
        if (const QString lId = lCurrentId(ui->asgSapSelectedSystems); !lId.isEmpty())
            FSlSelectedSapSystems.removeAll(lId);
        break;
    case 4:
        FSlSelectedSapSystems.clear();
        break;
    default:
        break;
    }
    // The grids still show the state before the click; this redraws them and updates Next.
    ShowSapSystems();
}

void TfrmWizMaintenanceWindows::SearchNodesChecksForSap()
{
    const tyMWSearch lFound = MW_SearchForSap(FSlSelectedSapSystems);
    FNodes = lFound.Nodes;
    FChecksId = lFound.ChecksId;
    // Loaded at once so that FChecks matches the new ids when the selection card shows them.
    TessaroITSM->Db_GetChecks(FChecksId, FChecks);
}

// ---- servers card ----------------------------------------------------------------------------

void TfrmWizMaintenanceWindows::SetCard_c03_Servers()
{
    FServers->SetOrganization(FOrganization);
    // The ids in FNodes are ticked in addition to what is already ticked, so a return to this card
    // keeps earlier ticks.
    FServers->Prepare(FNodes);
}

void TfrmWizMaintenanceWindows::SearchNodesChecksForServer()
{
    // Needs the catalogue as well as the ticked uuids, so Prepare must have run; the servers card
    // sees to that before Next can lead here.
    const tyMWSearch lFound = MW_SearchForServers(FServers->Nodes(), FServers->SelectedNodes());
    FNodes = lFound.Nodes;
    FChecksId = lFound.ChecksId;
    TessaroITSM->Db_GetChecks(FChecksId, FChecks);
}

// ---- selection card ---------------------------------------------------------------------------

void TfrmWizMaintenanceWindows::SetCard_c90_ShowSelection()
{
    ShowChecks();
    ShowNodes();
}

void TfrmWizMaintenanceWindows::ShowChecks()
{
    MW_FillChecksGrid(ui->asgChecks->Sheet(), FChecks);
}

void TfrmWizMaintenanceWindows::ShowNodes()
{
    MW_FillNodesGrid(ui->asgNodes->Sheet(), FNodes);
}

void TfrmWizMaintenanceWindows::BitBtn1Click()
{
    // ChooseNodes works on a copy, so a cancelled choice leaves FNodes as it was.
    tyArrayInteger lIds = FNodes;
    if (ChooseNodes(FOrganization.name, lIds, this)) {
        FNodes = MW_Distinct(lIds);
        ShowNodes();
    }
    ActiveBoutons();
}

void TfrmWizMaintenanceWindows::BitBtn2Click()
{
    tyArrayInteger lIds = FChecksId;
    if (ChooseChecks(FOrganization.name, lIds, this)) {
        FChecksId = MW_Distinct(lIds);
        // The records are reloaded before the grid is drawn, since ShowChecks reads FChecks and
        // not the ids.
        TessaroITSM->Db_GetChecks(FChecksId, FChecks);
        ShowChecks();
    }
    ActiveBoutons();
}

// ---- times ------------------------------------------------------------------------------------

void TfrmWizMaintenanceWindows::SetDuration(int pMinutes)
{
    // At the limits a step is cut short: 30 minutes less 60 gives 15, and 10080 plus 15 stays
    // 10080.
    FDuration = std::clamp(pMinutes, cMinDuration, cMaxDuration);
    ui->lblDuration->setProperty("tag", FDuration);
    // The start stays and the end moves. Date-times count days, so minutes are divided by 1440: 90
    // minutes are 0.0625 of a day.
    MW_SetPicker(ui->dtpEnd, Start() + double(FDuration) / 1440.0);
    ui->lblDuration->setText(DurationLabel(FDuration));
}

void TfrmWizMaintenanceWindows::SetCard_c95_Finalize()
{
    // The times are preset on the first visit only; going back and forth later keeps what the user
    // has set.
    if (FFinalizePrepared)
        return;
    FFinalizePrepared = true;
    ui->dtpStart->setProperty("tag", 1);
    MW_SetPicker(ui->dtpStart, NowUTC());
    // Start() is read back from the picker, so the end follows the value the picker really holds.
    MW_SetPicker(ui->dtpEnd, Start() + double(FDuration) / 1440.0);
}

void TfrmWizMaintenanceWindows::BitBtn6Click()
{
    // Moves the window to the present and keeps its length; the end is set second because it is
    // computed from the new start.
    MW_SetPicker(ui->dtpStart, NowUTC());
    MW_SetPicker(ui->dtpEnd, Start() + double(FDuration) / 1440.0);
    ActiveBoutons();
}

void TfrmWizMaintenanceWindows::bbtDurationClick(int pTag)
{
    // The tag is a signed number of minutes, so the same handler lengthens and shortens.
    SetDuration(FDuration + pTag);
    ActiveBoutons();
}

void TfrmWizMaintenanceWindows::dtpEndChange()
{
    // Whole minutes, without sign: an end set before the start goes as far after it.
    const qint64 lMs = std::llround((End() - Start()) * 86400000.0);
    // An end 90 minutes after the start gives 5400000 ms and so 90; one 30 minutes before it gives
    // -1800000 ms, hence 30, and SetDuration moves the end to 30 minutes after the start. The
    // upper limit is applied before the cast so that a distant date fits an int. Less than 15
    // minutes is raised by SetDuration.
    SetDuration(int(std::min<qint64>(std::abs(lMs) / 60000, cMaxDuration)));
    ActiveBoutons();
}

// The common fields are filled once and copied into each window. Nodes and checks go into separate
// windows because each has its own disengagementMode; an empty list of ids yields no window, so
// the result has zero to two entries.
tyExceptionalMaintenanceWindows TfrmWizMaintenanceWindows::Result() const
{
    tyExceptionalMaintenanceWindow lBase;
    lBase.id = 0;
    lBase.organization.id = FOrganization.id;
    lBase.organization.name = FOrganization.name;
    lBase.description = ui->ledtDescription->text();
    lBase.notes = ui->memNotes->toPlainText();
    lBase.startDateDt = Start();
    lBase.endDateDt = End();
    // The text forms are made from the day counts just stored, so both forms of a date name the
    // same moment.
    lBase.startDate = DateTime2RestTimestamp(lBase.startDateDt);
    lBase.endDate = DateTime2RestTimestamp(lBase.endDateDt);
    tyExceptionalMaintenanceWindows lWindows;
    if (!FNodes.isEmpty()) {
        tyExceptionalMaintenanceWindow lOnNodes = lBase;
        // Duplicate ids are dropped here once more, as those that come straight from a search have
        // not passed through MW_Distinct in this class.
        lOnNodes.serverIds = MW_Distinct(FNodes);
        lOnNodes.disengagementMode =
            ui->chkDisablesMetrics->isChecked() ? QStringLiteral("NODES_WITH_METRICS") : QStringLiteral("NODES");
        lWindows << lOnNodes;
    }
    if (!FChecksId.isEmpty()) {
        tyExceptionalMaintenanceWindow lOnChecks = lBase;
        lOnChecks.checkIds = MW_Distinct(FChecksId);
        lOnChecks.disengagementMode = QStringLiteral("CHECKS");
        lWindows << lOnChecks;
    }
    return lWindows;
}

bool WizMaintenanceWindows(const tyNames &pOrganizations, tyExceptionalMaintenanceWindows &pWindows, QWidget *pParent)
{
    // Cleared first, so after a cancel the caller has an empty list along with false.
    pWindows.clear();
    TfrmWizMaintenanceWindows lWizard(pOrganizations, pParent);
    if (lWizard.exec() != QDialog::Accepted)
        return false;
    pWindows = lWizard.Result();
    return true;
}

#include "uWizMaintenanceWindows.moc"
