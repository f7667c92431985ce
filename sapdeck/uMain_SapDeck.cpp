/*
 * Runs a window that calls one SAP control web method and shows the answer as a grid or as text.
 * Host, number and the secure box yield the address, the typed name picks an entry of gWM, and
 * Execute needs both. RunDeckRoutine receives a snapshot of the inputs plus the window itself,
 * which it fills through the Grid and Memo methods. It runs on the GUI thread, so Pump lets events
 * in, and FStop and FCloseRequested record what the user asked for meanwhile. The current page of
 * cpOutput decides what Save and Copy work on.
 */
#include "sapdeck/uMain_SapDeck.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uAbout102.h"
#include "platform/GridSheet.h"
#include "platform/XlsxWriter.h"
#include "sapcontrol/SAPControl.h"
#include "sapdeck/uHelp.h"
#include "sapdeck/uSapControl_WebMethods.h"
#include "sapdeck/uSapDeck_Export.h"
#include "ui_uMain_SapDeck.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyle>

namespace {
// When set, it is asked for the file name in place of QFileDialog. It is shared by all windows of
// this class.
TfrmSapDeck::tySaveDialog gSaveDialog;

// Events are let in at most this often while a result fills.
int gPumpIntervalMs = 50;
constexpr int ColumnMargin = 5;

// The menu owns the action. The tag travels in the action's data and comes back as the argument of
// mnuSaveClick.
QAction *AddEntry(QMenu *pMenu, const char *pName, const QString &pText, int pTag)
{
    QAction *a = pMenu->addAction(pText);
    a->setObjectName(QString::fromLatin1(pName));
    a->setData(pTag);
    return a;
}

void SetCaptionColor(QWidget *pLabel, bool pRed)
{
    // Starts from the parent's palette, not the label's own, so that a call with pRed false takes
    // an earlier red away again.
    QPalette palette = pLabel->parentWidget()->palette();
    if (pRed)
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    pLabel->setPalette(palette);
}
} // namespace

TfrmSapDeck::TfrmSapDeck(QWidget *pParent) : QWidget(pParent), ui(new Ui::TfrmSapDeck)
{
    ui->setupUi(this);
    FormCreate();
}

TfrmSapDeck::~TfrmSapDeck() = default;

void TfrmSapDeck::SetSaveDialog(tySaveDialog pDialog)
{
    gSaveDialog = std::move(pDialog);
}

// Applies to all windows. With 0, Pump processes events at every call, because elapsed() is never
// below 0.
void TfrmSapDeck::SetPumpIntervalMs(int pMs)
{
    gPumpIntervalMs = pMs;
}

TGridSheet *TfrmSapDeck::Grid() const
{
    return AdvStringGrid->Sheet();
}

// Builds what the form file does not hold, sets the starting state and only then connects the
// signals, so that none of the setup sets off a handler.
void TfrmSapDeck::FormCreate()
{
    setWindowTitle(ApplicationTitle());

    AdvStringGrid = new TGridView(ui->coGrid);
    AdvStringGrid->setObjectName(QStringLiteral("AdvStringGrid"));
    AdvStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid->setShowGrid(true);
    AdvStringGrid->SetFixedRowHeight(22);
    ui->coGrid->layout()->addWidget(AdvStringGrid);

    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    // The numbers 1 to 3 are the cases of both switches in mnuSaveClick and must change together
    // with them.
    mnuSaveExcel = AddEntry(pmSave, "mnuSaveExcel", QStringLiteral("Excel"), 1);
    mnuSaveCSV = AddEntry(pmSave, "mnuSaveCSV", QStringLiteral("CSV"), 2);
    mnuSaveText = AddEntry(pmSave, "mnuSaveText", QStringLiteral("Text"), 3);
    for (QAction *a : {mnuSaveExcel, mnuSaveCSV, mnuSaveText})
        ZdkConnect(a, &QAction::triggered, this, [this, a] { mnuSaveClick(a->data().toInt()); });

    QStyle *s = style();
    ui->bbtAbout->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->bbtClose->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    ui->pcTop->setTabIcon(0, s->standardIcon(QStyle::SP_ComputerIcon));
    ui->pcTop->setTabIcon(1, s->standardIcon(QStyle::SP_DialogApplyButton));
    ui->PageControl->setTabIcon(0, s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->PageControl->setTabIcon(1, s->standardIcon(QStyle::SP_ArrowRight));

    // Lets in at most two digits. An empty field is valid too, and GenerateWsdlLink has to deal
    // with it.
    ui->ledtNr->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), ui->ledtNr));
    const auto digits = QRegularExpression(QStringLiteral("[0-9]*"));
    ui->ledtOSExecuteTimeout->setValidator(new QRegularExpressionValidator(digits, ui->ledtOSExecuteTimeout));
    // Unlike the timeout, this number may carry a minus sign.
    ui->ledtReadLogFileMaxEntries->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), ui->ledtReadLogFileMaxEntries));

    Init_aseWebMethod();

    FWSDL.clear();
    FUsername.clear();
    FPassword.clear();
    ui->hlblHelp->clear();
    ui->lblStatus->clear();
    ui->lblStatus->hide();
    // ciNull and coNull are the pages for "nothing to show"; coNull as the current page also tells
    // bbtExecuteClick that there is no result to save or copy.
    ui->cpInput->setCurrentWidget(ui->ciNull);
    ui->cpOutput->setCurrentWidget(ui->coNull);
    ui->PageControl->setCurrentWidget(ui->tshInput);
    ui->pcTop->setCurrentWidget(ui->tshSapControl);
    for (QPushButton *b : {ui->bbtExecute, ui->bbtStop, ui->bbtSave, ui->bbtCopy})
        b->setEnabled(false);

    ZdkConnect(ui->ledtHost, &QLineEdit::textChanged, this, [this] { GenerateWsdlLink(); });
    ZdkConnect(ui->ledtNr, &QLineEdit::textChanged, this, [this] { GenerateWsdlLink(); });
    ZdkConnect(ui->chkSecure, &QCheckBox::clicked, this, [this] { GenerateWsdlLink(); });
    // editingFinished comes with Enter or when the field loses the focus, not with every key, so
    // FUsername and FPassword can lag behind the fields.
    ZdkConnect(ui->ledtUsername, &QLineEdit::editingFinished, this, [this] { ledtUsernameExit(); });
    ZdkConnect(ui->ledtPassword, &QLineEdit::editingFinished, this, [this] { ledtPasswordExit(); });
    ZdkConnect(ui->aseWebMethod, &QLineEdit::textChanged, this, [this] { aseWebMethodChange(); });
    ZdkConnect(ui->tsOsExecuteAsync, &QCheckBox::toggled, this, [this](bool pOn) {
        ui->tsOsExecuteAsync->setText(pOn ? QStringLiteral("Asynchronous") : QStringLiteral("Synchronous"));
    });
    ZdkConnect(ui->bbtExecute, &QPushButton::clicked, this, [this] { bbtExecuteClick(); });
    ZdkConnect(ui->bbtStop, &QPushButton::clicked, this, [this] { bbtStopClick(); });
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, [this] { bbtSaveClick(); });
    ZdkConnect(ui->bbtCopy, &QPushButton::clicked, this, [this] { bbtCopyClick(); });
    ZdkConnect(ui->bbtAbout, &QPushButton::clicked, this, [this] { bbtAboutClick(); });
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QWidget::close);
    // These three and the search box, added in Init_aseWebMethod, are the widgets eventFilter
    // knows about.
    ui->hlblHelp->installEventFilter(this);
    ui->tshSapControl->installEventFilter(this);
    ui->tshWebMethods->installEventFilter(this);
}

// Fills two lists from gWM: the search list gets only coded methods, under headings, while the
// access check box gets every method.
void TfrmSapDeck::Init_aseWebMethod()
{
    FMethodList = new QStandardItemModel(this);
    ui->cbAccessCheck->clear();
    QString previous;
    for (const tyWebMethod &method : gWM) {
        if (method.Coded) {
            // Compares with the previous coded method only, so the methods of one category must
            // stand together in gWM: categories A, A, B give two headings, but A, B, A give three.
            if (method.Category != previous) {
                previous = method.Category;
                auto *row = new QStandardItem(method.Category);
                // A heading, not a choice.
                row->setFlags(Qt::NoItemFlags);
                QFont bold = row->font();
                bold.setBold(true);
                row->setFont(bold);
                FMethodList->appendRow(row);
            }
            auto *row = new QStandardItem(method.Name);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            FMethodList->appendRow(row);
        }
        ui->cbAccessCheck->addItem(method.Name);
    }
    auto *completer = new QCompleter(FMethodList, ui->aseWebMethod);
    completer->setObjectName(QStringLiteral("aseWebMethodCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The typed text may stand anywhere in a method name, not just at its start.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(20);
    auto *popup = new QListView;
    popup->setStyleSheet(QStringLiteral("QListView::item { height: 20px; }"));
    popup->setMinimumWidth(442);
    // The completer takes ownership of the popup, which is why the list view was created without a
    // parent.
    completer->setPopup(popup);
    ui->aseWebMethod->setCompleter(completer);
    ui->aseWebMethod->installEventFilter(this);
}

// Rebuilds the address after each change. FWSDL is emptied first, and an empty FWSDL is what keeps
// Execute switched off elsewhere.
void TfrmSapDeck::GenerateWsdlLink()
{
    FWSDL.clear();
    bool ok = false;
    // An empty field fails the conversion and ends as -1, which keeps it apart from "00", a valid
    // 0.
    int number = ui->ledtNr->text().toInt(&ok);
    if (!ok)
        number = -1;
    if (number < 0) {
        ui->ledtWSDL->clear();
        ui->bbtExecute->setEnabled(false);
        return;
    }
    QString host = ui->ledtHost->text().trimmed().toLower();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    FWSDL = SAPControl::SAPControlAddress(host, number, ui->chkSecure->isChecked());
    ui->ledtWSDL->setText(FWSDL);
    // Evaluates the method again: this switches Execute on if one is chosen, and hides a result
    // that belonged to the earlier address.
    aseWebMethodChange();
}

// Runs on every change of the search text. It resets the pages and Execute first, so an unknown
// name can simply return early.
void TfrmSapDeck::aseWebMethodChange()
{
    ui->bbtExecute->setEnabled(false);
    ui->cpInput->setCurrentWidget(ui->ciNull);
    ui->cpOutput->setCurrentWidget(ui->coNull);
    SetStatus(QString()); // it spoke of the result just hidden
    FWebMethodName = ui->aseWebMethod->text().trimmed();
    FWebMethodIndex = ::WebMethodIndex(FWebMethodName);
    if (FWebMethodIndex < 0) {
        FWebMethodName.clear();
        return;
    }
    const tyWebMethod &method = gWM.at(FWebMethodIndex);
    ui->hlblHelp->setText(method.Help);
    // Input pages are found by object name, "ci" plus the method name: OSExecute looks for
    // ciOSExecute. A new method with inputs needs a page named that way; one without a page shows
    // ciNull.
    QWidget *card =
        ui->cpInput->findChild<QWidget *>(QStringLiteral("ci") + FWebMethodName, Qt::FindDirectChildrenOnly);
    ui->cpInput->setCurrentWidget(card ? card : ui->ciNull);
    // Red captions mark a method that has Secure set; other methods get the normal colour back.
    SetCaptionColor(ui->ledtUsernameLabel, method.Secure);
    SetCaptionColor(ui->ledtPasswordLabel, method.Secure);
    ui->bbtExecute->setEnabled(!FWSDL.isEmpty());
}

void TfrmSapDeck::ledtUsernameExit()
{
    FUsername = ui->ledtUsername->text().trimmed();
}

void TfrmSapDeck::ledtPasswordExit()
{
    FPassword = ui->ledtPassword->text().trimmed();
}

// Copies the form into one value before the routine starts. User name and password come from the
// fields, not the edits, so the two Exit methods must have run. Numbers stay text here.
tyDeckInputs TfrmSapDeck::Inputs() const
{
    tyDeckInputs in;
    in.Wsdl = FWSDL;
    in.Username = FUsername;
    in.Password = FPassword;
    in.OSExecuteCommand = ui->ledtOSExecuteCommand->text();
    in.OSExecuteAsync = ui->tsOsExecuteAsync->isChecked();
    in.OSExecuteTimeout = ui->ledtOSExecuteTimeout->text();
    in.OSExecuteProtocolfile = ui->ledtOSExecuteProtocolfile->text();
    in.ReadLogFileFilename = ui->ledtReadLogFileFilename->text();
    in.ReadLogFileFilter = ui->ledtReadLogFileFilter->text();
    in.ReadLogFileMaxEntries = ui->ledtReadLogFileMaxEntries->text();
    in.ReadLogFileStateCookie = ui->ledtReadLogFileStateCookie->text();
    in.ABAPGetSystemWPTableActiveOnly = ui->chkABAPGetSystemWPTableActiveOnly->isChecked();
    in.AccessCheckAll = ui->rbAccessCheck_All->isChecked();
    in.AccessCheckFunction = ui->cbAccessCheck->currentText();
    return in;
}

// While a routine fills the result only Stop answers; the pump lets input in for it.
void TfrmSapDeck::SetRunning(bool pRunning)
{
    FRunning = pRunning;
    // The list type is spelled out because the widgets have different classes, from which no
    // common pointer type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->pnlTop, ui->cpInput, ui->bbtExecute, ui->bbtSave,
                                                       ui->bbtCopy, ui->bbtAbout, ui->bbtClose})
        w->setEnabled(!pRunning);
    ui->bbtStop->setEnabled(pRunning);
}

void TfrmSapDeck::bbtExecuteClick()
{
    // Pump processes events inside the routine, so this method could otherwise be entered again
    // before the first call has returned.
    if (FRunning)
        return;
    // Buttons need not take the focus: what is typed counts as it stands now.
    ledtUsernameExit();
    ledtPasswordExit();
    if (const tyDeckRoutine *routine = DeckRoutine(FWebMethodIndex)) {
        Q_UNUSED(routine);
        // Cleared for each run, because bbtStopClick only ever sets it.
        FStop = false;
        SetStatus(QString());
        SetRunning(true);
        // The destructor unlocks the window on a normal end and also when the routine throws;
        // without it an exception would leave everything but Stop disabled.
        struct TDone
        {
            TfrmSapDeck *Self;
            ~TDone()
            {
                Self->SetRunning(false);
                // SetRunning(false) has just enabled Execute, Save and Copy without condition, so
                // their real state is worked out again here.
                Self->ui->bbtExecute->setEnabled(Self->FWebMethodIndex >= 0 && !Self->FWSDL.isEmpty());
                const bool shown = Self->ui->cpOutput->currentWidget() != Self->ui->coNull;
                Self->ui->bbtSave->setEnabled(shown);
                Self->ui->bbtCopy->setEnabled(shown);
            }
        } done{this};
        // Must be started before the routine first calls Pump, which reads the elapsed time.
        FPumpClock.start();
        RunDeckRoutine(FWebMethodIndex, Inputs(), *this);
    } else {
        const bool shown = ui->cpOutput->currentWidget() != ui->coNull;
        ui->bbtSave->setEnabled(shown);
        ui->bbtCopy->setEnabled(shown);
    }
    // By now the guard above has left its scope and FRunning is false, so closeEvent accepts this
    // second attempt.
    if (FCloseRequested)
        close();
}

// Only raises a flag and interrupts nothing itself. During a run the click gets here through Pump.
void TfrmSapDeck::bbtStopClick()
{
    FStop = true;
    ui->bbtStop->setEnabled(false);
}

void TfrmSapDeck::bbtSaveClick()
{
    // The menu offers only formats that fit the page shown: Excel and CSV for the grid, Text for
    // the memo.
    if (ui->cpOutput->currentWidget() == ui->coGrid) {
        mnuSaveExcel->setVisible(true);
        mnuSaveCSV->setVisible(true);
        mnuSaveText->setVisible(false);
    } else if (ui->cpOutput->currentWidget() == ui->coMemo) {
        mnuSaveExcel->setVisible(false);
        mnuSaveCSV->setVisible(false);
        mnuSaveText->setVisible(true);
    }
    // The point (0, height) is the lower left corner of the button, so the menu opens right below
    // it.
    pmSave->popup(ui->bbtSave->mapToGlobal(QPoint(0, ui->bbtSave->height())));
}

// An empty result means that the user cancelled; mnuSaveClick then writes nothing.
QString TfrmSapDeck::ChooseFile(const QString &pFilter)
{
    if (gSaveDialog)
        return gSaveDialog(pFilter);
    return QFileDialog::getSaveFileName(this, QString(), QString(), pFilter);
}

void TfrmSapDeck::mnuSaveClick(int pTag)
{
    QString filter;
    switch (pTag) {
    case 1:
        filter = QStringLiteral("Excel file (*.xlsx)");
        break;
    case 2:
        filter = QStringLiteral("CSV file (*.csv)");
        break;
    case 3:
        filter = QStringLiteral("Text file (*.txt)");
        break;
    default:
        return;
    }
    const QString file = ChooseFile(filter);
    if (file.isEmpty())
        return;
    switch (pTag) {
    case 1:
        XlsxWriteSheet(*Grid(), file, QStringLiteral("Sheet1"));
        break;
    case 2:
        DeckWriteCsv(*Grid(), file);
        break;
    case 3:
        // The memo comes as one string and is cut at its line breaks. An empty memo still gives
        // one empty line.
        DeckWriteText(ui->Memo->toPlainText().split(QLatin1Char('\n')), file);
        break;
    }
}

void TfrmSapDeck::bbtCopyClick()
{
    if (ui->cpOutput->currentWidget() == ui->coGrid) {
        QApplication::clipboard()->setText(DeckGridText(*Grid()));
    } else if (ui->cpOutput->currentWidget() == ui->coMemo) {
        // The memo copies only what is selected, so everything is selected for a moment and then
        // released. A selection the user had made is lost.
        ui->Memo->selectAll();
        ui->Memo->copy();
        QTextCursor cursor = ui->Memo->textCursor();
        cursor.clearSelection();
        ui->Memo->setTextCursor(cursor);
    }
}

void TfrmSapDeck::hlblHelpDblClick()
{
    ShowHelp(ui->hlblHelp->text(), this);
}

void TfrmSapDeck::bbtAboutClick()
{
    ShowAboutBox(this);
}

void TfrmSapDeck::tshSapControlResize()
{
    QWidget *tab = ui->tshSapControl;
    QWidget *panel = ui->pnlSapControl;
    // Centres the panel over the full height: a tab 800 wide and a panel 500 wide give a left edge
    // of 150. In a narrower tab the edge turns negative and both sides are cut equally.
    panel->setGeometry((tab->width() - panel->width()) / 2, 0, panel->width(), tab->height());
}

void TfrmSapDeck::tshWebMethodsResize()
{
    QWidget *tab = ui->tshWebMethods;
    // Only the search box is centred; its label takes the same left edge. Both keep their vertical
    // place.
    const int left = (tab->width() - ui->aseWebMethod->width()) / 2;
    ui->aseWebMethod->move(left, ui->aseWebMethod->y());
    ui->lblWebmethod->move(left, ui->lblWebmethod->y());
    const int helpHeight = 100;
    // Pins the help panel to the bottom at full width: in a tab 600 high its top is at 500.
    ui->pnlHelp->setGeometry(0, tab->height() - helpHeight, tab->width(), helpHeight);
}

bool TfrmSapDeck::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == ui->hlblHelp && pEvent->type() == QEvent::MouseButtonDblClick) {
        hlblHelpDblClick();
        // The double click is used up here and does not reach the label; the other events handled
        // below still go on to their widgets.
        return true;
    }
    if (pEvent->type() == QEvent::Resize) {
        if (pWatched == ui->tshSapControl)
            tshSapControlResize();
        else if (pWatched == ui->tshWebMethods)
            tshWebMethodsResize();
    }
    // A click into the empty search box offers the whole list.
    if (pWatched == ui->aseWebMethod && pEvent->type() == QEvent::MouseButtonPress &&
        ui->aseWebMethod->text().isEmpty()) {
        QCompleter *completer = ui->aseWebMethod->completer();
        // The completer may still hold the prefix typed last; an empty one matches every entry.
        completer->setCompletionPrefix(QString());
        completer->complete();
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void TfrmSapDeck::closeEvent(QCloseEvent *pEvent)
{
    // Closing during a fill stops it; the window closes once the routine has ended.
    if (FRunning) {
        // Remembered for bbtExecuteClick, which calls close() again after the routine has
        // returned.
        FCloseRequested = true;
        bbtStopClick();
        // Keeps the window open while the routine is still writing into it.
        pEvent->ignore();
        return;
    }
    QWidget::closeEvent(pEvent);
}

// ---- the result, as the routines write it -------------------------------------------

void TfrmSapDeck::GridBegin(const QStringList &pHeaders)
{
    ui->cpOutput->setCurrentWidget(ui->coGrid);
    TGridSheet *sheet = Grid();
    // The flag keeps beginUpdate and endUpdate paired even if GridBegin comes twice before
    // GridEnd, as when a run ended early.
    if (!FGridUpdating) {
        sheet->beginUpdate();
        FGridUpdating = true;
    }
    sheet->clear();
    sheet->setColCount(pHeaders.size());
    // Row 0 holds the headers, so the first data row is row 1.
    sheet->setRowCount(1);
    sheet->setFixedCols(0);
    for (int col = 0; col < pHeaders.size(); ++col)
        sheet->setText(col, 0, pHeaders.at(col));
}

// Returns the new row's number, which is the row count before adding: 1 right after GridBegin. The
// caller can pass it to GridSetCell later.
int TfrmSapDeck::GridAddRow(const tyDeckRow &pRow)
{
    TGridSheet *sheet = Grid();
    const int row = sheet->rowCount();
    sheet->addRow();
    // Cells beyond the header's columns are dropped; a shorter row leaves its last columns unset.
    for (int col = 0; col < pRow.size() && col < sheet->colCount(); ++col)
        GridSetCell(row, col, pRow.at(col));
    return row;
}

// Takes the row first, while the sheet's own methods take the column first; mind the swapped
// order.
void TfrmSapDeck::GridSetCell(int pRow, int pColumn, const tyDeckCell &pCell)
{
    TGridSheet *sheet = Grid();
    if (pCell.IsNumber)
        sheet->setInteger(pColumn, pRow, pCell.Number);
    else
        sheet->setText(pColumn, pRow, pCell.Text);
    // For a cell without colours, nothing is done here about colours already set at that place.
    if (pCell.Coloured) {
        sheet->setBackground(pColumn, pRow, pCell.Color);
        sheet->setFontColor(pColumn, pRow, pCell.FontColor);
    }
}

void TfrmSapDeck::GridEnd()
{
    TGridSheet *sheet = Grid();
    // A count of 1 means headers only; the header row is fixed just when data follows it.
    if (sheet->rowCount() > 1)
        sheet->setFixedRows(1);
    // Widths are settled before endUpdate, so they belong to the same update as the data.
    sheet->autoSizeColumns(ColumnMargin);
    if (FGridUpdating) {
        FGridUpdating = false;
        sheet->endUpdate();
    }
}

void TfrmSapDeck::MemoBegin()
{
    ui->cpOutput->setCurrentWidget(ui->coMemo);
    ui->Memo->clear();
}

void TfrmSapDeck::MemoAddLine(const QString &pLine)
{
    ui->Memo->appendPlainText(pLine);
}

// To be called often by a running routine. Clicks on Stop or on the window's close button are
// handled inside this call, so FStop and FCloseRequested may have changed when it returns.
void TfrmSapDeck::Pump()
{
    if (FPumpClock.elapsed() < gPumpIntervalMs)
        return;
    QCoreApplication::processEvents();
    // Restarted after the events are done, so the time they took does not count towards the next
    // interval.
    FPumpClock.restart();
}

void TfrmSapDeck::SetStatus(const QString &pText)
{
    ui->lblStatus->setText(pText);
    // An empty text hides the label altogether, so SetStatus(QString()) is the way to clear it.
    ui->lblStatus->setVisible(!pText.isEmpty());
}
