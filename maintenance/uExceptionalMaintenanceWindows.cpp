/*
 * Shows or edits one exceptional maintenance window in a modal dialog that works on its own copy.
 * RunDialog builds the dialog and writes the result to the caller's window only after OK in EDIT
 * mode. Picked checks and servers go into the copy as soon as their picker is confirmed, while
 * description, notes, times and option stay in the controls until Result gathers them. ActiveBtnOk
 * decides whether OK can be pressed and is run again after edits.
 */
#include "maintenance/uExceptionalMaintenanceWindows.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "maintenance/uChooseChecks.h"
#include "maintenance/uChooseNodes.h"
#include "maintenance/uMaintenanceData.h"
#include "maintenance/uMaintenanceWidgets.h"
#include "ui_uExceptionalMaintenanceWindows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QScopeGuard>
#include <memory>

class TfrmExceptionalMaintenanceWindows : public QDialog
{
    Q_OBJECT

public:
    TfrmExceptionalMaintenanceWindows(const QString &pMode, const tyOrganizations &pOrganizations,
                                      const tyExceptionalMaintenanceWindow &pWindow, QWidget *pParent);
    ~TfrmExceptionalMaintenanceWindows() override;

    // The working copy with the controls written into it (OK of EDIT).
    tyExceptionalMaintenanceWindow Result() const;

    void ActiveBtnOk();

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void Fill_cbOrganization();
    void ShowExceptionalMaintenanceWindows();
    void ShowChecks();
    void ShowNodes();
    int SelectedOption() const;
    void cbOrganizationChange();
    void bbtEditClick();

    std::unique_ptr<Ui::TfrmExceptionalMaintenanceWindows> ui;
    // The button ids 0 to 2 double as indexes into cModes.
    QButtonGroup *FOptions;
    // "SHOW" locks the controls; "EDIT" lets OK be weighed and a result be returned.
    QString FMode;
    // Set by the three closing buttons just before they end the dialog; closeEvent refuses to
    // close until then.
    bool FCanClose = false;
    tyOrganizations FOrganizations;
    // The working copy. Its organisation, checks and servers are current at all times; the values
    // typed into controls are merged in by Result.
    tyExceptionalMaintenanceWindow FExceptionalMaintenanceWindow;
};

namespace {
// Position is the option's button id: 0 works on checks, 1 and 2 both work on servers.
const char *const cModes[] = {"CHECKS", "NODES", "NODES_WITH_METRICS"};
}

TfrmExceptionalMaintenanceWindows::TfrmExceptionalMaintenanceWindows(const QString &pMode,
                                                                     const tyOrganizations &pOrganizations,
                                                                     const tyExceptionalMaintenanceWindow &pWindow,
                                                                     QWidget *pParent)
    : QDialog(pParent), ui(new Ui::TfrmExceptionalMaintenanceWindows), FOptions(new QButtonGroup(this)), FMode(pMode),
      FOrganizations(pOrganizations), FExceptionalMaintenanceWindow(pWindow)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    setObjectName(QStringLiteral("frmExceptionalMaintenanceWindows"));
    FOptions->addButton(ui->rbOption0, 0);
    FOptions->addButton(ui->rbOption1, 1);
    FOptions->addButton(ui->rbOption2, 2);
    MW_SetupPicker(ui->dtpStart);
    MW_SetupPicker(ui->dtpEnd);
    MW_SetupList(ui->asgList);

    // The activated signal comes from a user's choice only, so filling the box and setting its
    // index in code do not run the handler, which can empty the chosen checks and servers.
    ZdkConnect(ui->cbOrganization, &QComboBox::activated, this,
               &TfrmExceptionalMaintenanceWindows::cbOrganizationChange);
    ZdkConnect(ui->bbtEdit, &QPushButton::clicked, this, &TfrmExceptionalMaintenanceWindows::bbtEditClick);
    ZdkConnect(ui->bbtOk, &QPushButton::clicked, this, [this] {
        // The flag goes up before accept so that a close event on the way out is not refused.
        FCanClose = true;
        accept();
    });
    ZdkConnect(ui->bbtCancel, &QPushButton::clicked, this, [this] {
        FCanClose = true;
        reject();
    });
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, [this] {
        FCanClose = true;
        done(QDialog::Rejected);
    });
    // OK is weighed again when focus leaves these (not on every keystroke or option change).
    for (QWidget *lWidget : {static_cast<QWidget *>(ui->edtDescription), static_cast<QWidget *>(ui->dtpStart),
                             static_cast<QWidget *>(ui->dtpEnd), static_cast<QWidget *>(ui->rbOption0),
                             static_cast<QWidget *>(ui->rbOption1), static_cast<QWidget *>(ui->rbOption2)})
        lWidget->installEventFilter(this);

    // The box must be filled before the window is shown, because the next call looks up the
    // organisation's name among its items.
    Fill_cbOrganization();
    ShowExceptionalMaintenanceWindows();
    // The same form serves for viewing: inputs are locked, the edit panel goes, and Close takes
    // the place of OK and Cancel.
    if (FMode == QLatin1String("SHOW")) {
        ui->cbOrganization->setEnabled(false);
        ui->edtDescription->setReadOnly(true);
        ui->memNotes->setReadOnly(true);
        ui->dtpStart->setEnabled(false);
        ui->dtpEnd->setEnabled(false);
        ui->rgOptions->setEnabled(false);
        ui->pnlEdit->setVisible(false);
        ui->bbtOk->setVisible(false);
        ui->spcOk->setVisible(false);
        ui->bbtCancel->setVisible(false);
        ui->bbtClose->setVisible(true);
        ui->bbtClose->setDefault(true);
    }
    ui->pcMain->setCurrentWidget(ui->tshConfiguration);
    // Gives OK its first state from the loaded values; in SHOW mode the button is hidden, so
    // nothing needs weighing.
    if (FMode == QLatin1String("EDIT"))
        ActiveBtnOk();
}

TfrmExceptionalMaintenanceWindows::~TfrmExceptionalMaintenanceWindows() = default;

void TfrmExceptionalMaintenanceWindows::Fill_cbOrganization()
{
    ui->cbOrganization->clear();
    for (const tyOrganization &lOrg : std::as_const(FOrganizations))
        ui->cbOrganization->addItem(lOrg.name);
}

void TfrmExceptionalMaintenanceWindows::ShowExceptionalMaintenanceWindows()
{
    const tyExceptionalMaintenanceWindow &w = FExceptionalMaintenanceWindow;
    ui->cbOrganization->setCurrentIndex(ui->cbOrganization->findText(w.organization.name));
    // An organisation absent from the list leaves no item selected. Its name then appears as a
    // placeholder only, so the current text is empty and OK stays disabled until a listed one is
    // chosen.
    if (ui->cbOrganization->currentIndex() < 0)
        ui->cbOrganization->setPlaceholderText(w.organization.name);
    ui->edtDescription->setText(w.description);
    ui->memNotes->setPlainText(w.notes);
    MW_SetPicker(ui->dtpStart, w.startDateDt);
    MW_SetPicker(ui->dtpEnd, w.endDateDt);
    // A stored mode that equals none of the three checks no button here and leaves the list
    // unfilled.
    for (int i = 0; i < 3; ++i)
        if (w.disengagementMode == QLatin1String(cModes[i])) {
            FOptions->button(i)->setChecked(true);
            if (i == 0)
                ShowChecks();
            else
                ShowNodes();
        }
}

void TfrmExceptionalMaintenanceWindows::ShowChecks()
{
    // Checks and servers share this one sheet, so filling it with one kind replaces the other on
    // screen; the working copy is not touched.
    MW_FillChecksGrid(ui->asgList->Sheet(), FExceptionalMaintenanceWindow.Checks);
}

void TfrmExceptionalMaintenanceWindows::ShowNodes()
{
    MW_FillNodesGrid(ui->asgList->Sheet(), FExceptionalMaintenanceWindow.serverIds);
}

int TfrmExceptionalMaintenanceWindows::SelectedOption() const
{
    // This is -1 when no button is checked, which bbtEditClick and Result both allow for.
    return FOptions->checkedId();
}

void TfrmExceptionalMaintenanceWindows::cbOrganizationChange()
{
    // Taken as a copy, since the loop below overwrites the name it is compared with.
    const QString lFormer = FExceptionalMaintenanceWindow.organization.name;
    for (const tyOrganization &lOrg : std::as_const(FOrganizations))
        if (lOrg.name == ui->cbOrganization->currentText()) {
            FExceptionalMaintenanceWindow.organization.id = lOrg.id;
            FExceptionalMaintenanceWindow.organization.name = lOrg.name;
        }
    // Checks and servers belong to one organisation, so they are dropped when it really changes.
    // Choosing the same name again keeps them.
    if (FExceptionalMaintenanceWindow.organization.name != lFormer) {
        FExceptionalMaintenanceWindow.checkIds.clear();
        FExceptionalMaintenanceWindow.Checks.clear();
        FExceptionalMaintenanceWindow.serverIds.clear();
        // Back to the first option, whose list is drawn again from the now empty checks.
        ui->rbOption0->setChecked(true);
        ShowChecks();
    }
    ActiveBtnOk();
}

void TfrmExceptionalMaintenanceWindows::bbtEditClick()
{
    tyExceptionalMaintenanceWindow &w = FExceptionalMaintenanceWindow;
    switch (SelectedOption()) {
    case 0: {
        // The picker gets a copy of the ids, so the working copy changes only when it returns
        // true.
        tyArrayInteger lIds = w.checkIds;
        if (ChooseChecks(w.organization.name, lIds, this)) {
            w.checkIds = lIds;
            // The grid is drawn from the check records, not the ids, so they are fetched anew to
            // keep checkIds and Checks in step.
            TessaroITSM->Db_GetChecks(w.checkIds, w.Checks);
            ShowChecks();
        }
        break;
    }
    case 1:
    // Both options pick servers in the same way; they differ only in the mode that Result stores.
    case 2: {
        tyArrayInteger lIds = w.serverIds;
        if (ChooseNodes(w.organization.name, lIds, this)) {
            w.serverIds = lIds;
            ShowNodes();
        }
        break;
    }
    default:
        break;
    }
    ActiveBtnOk();
}

void TfrmExceptionalMaintenanceWindows::ActiveBtnOk()
{
    const TDateTime lStart = MW_PickerValue(ui->dtpStart);
    const TDateTime lEnd = MW_PickerValue(ui->dtpEnd);
    // The start is compared with UTC, so the pickers' values count as UTC. At 10:00, a start of
    // 10:30 needs an end after 10:30, and a start of 09:59 is refused; a window already under way
    // therefore cannot be confirmed until its start is moved. One filled list, checks or servers,
    // is enough.
    const bool lOk =
        !ui->cbOrganization->currentText().isEmpty() && TextIsSensical(ui->edtDescription->text(), true) &&
        lStart >= NowUTC() && lEnd > lStart &&
        (!FExceptionalMaintenanceWindow.checkIds.isEmpty() || !FExceptionalMaintenanceWindow.serverIds.isEmpty());
    ui->bbtOk->setEnabled(lOk);
}

tyExceptionalMaintenanceWindow TfrmExceptionalMaintenanceWindows::Result() const
{
    // Starting from the working copy keeps the fields that have no control here, along with the
    // picked ids.
    tyExceptionalMaintenanceWindow w = FExceptionalMaintenanceWindow;
    w.description = ui->edtDescription->text();
    w.notes = ui->memNotes->toPlainText();
    w.startDateDt = MW_PickerValue(ui->dtpStart);
    w.endDateDt = MW_PickerValue(ui->dtpEnd);
    // The text forms are derived from the values just read, so both forms of a time agree.
    w.startDate = DateTime2RestTimestamp(w.startDateDt);
    w.endDate = DateTime2RestTimestamp(w.endDateDt);
    const int lOption = SelectedOption();
    // With no option checked the id is -1, and the mode loaded with the window is kept instead of
    // indexing outside cModes.
    if (lOption >= 0 && lOption < 3)
        w.disengagementMode = QLatin1String(cModes[lOption]);
    return w;
}

void TfrmExceptionalMaintenanceWindows::closeEvent(QCloseEvent *pEvent)
{
    // Only OK, Cancel and Close end the dialog; the title bar's close does not.
    if (FCanClose)
        pEvent->accept();
    else
        pEvent->ignore();
}

bool TfrmExceptionalMaintenanceWindows::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // The event is only observed: it is passed on below, so the control still handles its own loss
    // of focus. In SHOW mode nothing is weighed.
    if (pEvent->type() == QEvent::FocusOut && FMode == QLatin1String("EDIT"))
        ZdkSlot([this] { ActiveBtnOk(); })();
    return QDialog::eventFilter(pWatched, pEvent);
}

namespace {
// SQL logging is on exactly while the dialog lives, however it ends.
bool RunDialog(const QString &pMode, const tyOrganizations &pOrganizations, tyExceptionalMaintenanceWindow &pWindow,
               QWidget *pParent)
{
    TessaroITSM->SetSaveQueries(true);
    // Declared before the dialog, so it is destroyed after it: logging still covers the dialog's
    // destructor, and it is switched off even if the constructor or exec throws.
    const auto lOff = qScopeGuard([] { TessaroITSM->SetSaveQueries(false); });
    TfrmExceptionalMaintenanceWindows lDialog(pMode, pOrganizations, pWindow, pParent);
    // The mode is tested as well, so a SHOW run returns false and leaves pWindow alone whatever
    // exec gives.
    const bool lOk = lDialog.exec() == QDialog::Accepted && pMode == QLatin1String("EDIT");
    if (lOk)
        pWindow = lDialog.Result();
    return lOk;
}
} // namespace

void ShowExceptionalMaintenanceWindows(const tyOrganizations &pOrganizations,
                                       const tyExceptionalMaintenanceWindow &pWindow, QWidget *pParent)
{
    // RunDialog takes a writable window, so the caller's const one is copied; the copy is
    // discarded afterwards.
    tyExceptionalMaintenanceWindow lCopy = pWindow;
    RunDialog(QStringLiteral("SHOW"), pOrganizations, lCopy, pParent);
}

bool EditExceptionalMaintenanceWindows(const tyOrganizations &pOrganizations, tyExceptionalMaintenanceWindow &pWindow,
                                       QWidget *pParent)
{
    return RunDialog(QStringLiteral("EDIT"), pOrganizations, pWindow, pParent);
}

#include "uExceptionalMaintenanceWindows.moc"
