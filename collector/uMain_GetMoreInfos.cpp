// The collector window: start-up, Open, Save, About, and the routines the run uses.
#include "collector/uMain_GetMoreInfos.h"

#include "ui_uMain_GetMoreInfos.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uAppTypes.h"
#include "app/uAbout102.h"
#include "app/uFileDialogs.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uCollectorWorkbook.h"
#include "core/uSheetFingerprint.h"
#include "platform/Cipher.h"
#include "platform/XlsxReader.h"
#include "platform/XlsxWriter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- the grid workbook control ------------------------------------------------------

TGridWorkbookView::TGridWorkbookView(QWidget *pParent)
    : QWidget(pParent), FBook(new TGridWorkbook(this)), FGrid(new TGridView(this)), FTabs(new QTabBar(this))
{
    // Grid and tab bar form one control over one workbook and follow each other: a change in the
    // workbook rebuilds the tabs through SheetsChanged, and a click on a tab activates its sheet
    // in the workbook.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FGrid);
    layout->addWidget(FTabs);
    FTabs->setShape(QTabBar::RoundedSouth);
    FTabs->setExpanding(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ZdkConnect(FBook, &TGridWorkbook::sheetsChanged, this, &TGridWorkbookView::SheetsChanged);
    ZdkConnect(FTabs, &QTabBar::currentChanged, this, [this](int pIndex) {
        // A tab bar reports -1 when its last tab goes, and the index can briefly exceed the
        // sheets. The comparison with the active sheet ends the round trip, so a tab already in
        // step does not set the workbook again.
        if (pIndex >= 0 && pIndex < FBook->sheetCount() && pIndex != FBook->activeSheet())
            FBook->setActiveSheet(pIndex);
    });
}

void TGridWorkbookView::SheetsChanged()
{
    // Removing, adding and selecting tabs each can emit currentChanged, which would switch the
    // workbook's active sheet while the tabs are only partly in step. The block lasts until the
    // method returns.
    const QSignalBlocker block(FTabs);
    // Existing tabs are reused: with five tabs and three sheets, two are removed at the end and
    // three are renamed.
    while (FTabs->count() > FBook->sheetCount())
        FTabs->removeTab(FTabs->count() - 1);
    for (int i = 0; i < FBook->sheetCount(); ++i) {
        if (i < FTabs->count())
            FTabs->setTabText(i, FBook->sheetName(i));
        else
            FTabs->addTab(FBook->sheetName(i));
    }
    FTabs->setCurrentIndex(FBook->activeSheet());
    // The grid view is given a sheet only when it shows another one, and keeps what it has when
    // the workbook offers none.
    if (FBook->grid() && FGrid->Sheet() != FBook->grid())
        FGrid->SetSheet(FBook->grid());
}

// ---- the window ---------------------------------------------------------------------

namespace {
const QString cTitle = u"Get More Informations 4 Zendrak's Tessaro ITSM tool"_s;

} // namespace

TfrmGetMoreInfos::TfrmGetMoreInfos(QWidget *pParent)
    : QWidget(pParent), ui(std::make_unique<Ui::TfrmGetMoreInfos>()), FSheets(nullptr)
{
    ui->setupUi(this);
    // The workbook lives inside a widget that setupUi creates, so the writer starts with a null
    // pointer and gets the real one here, before anything can use it.
    FSheets = TGetMoreInfosSheets(AdvGridWorkbook());
    ui->lblPatient->setVisible(false);
    setFont(QFont(u"Segoe UI"_s, 9));
    ui->bbtAbout->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    ui->bbtOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui->bbtProceed->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui->bbtSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (const QString &n : {u"Sheet 1"_s, u"Sheet 2"_s, u"Sheet 3"_s})
        AdvGridWorkbook()->addSheet(n);
    // Deciphered by the service; the collector holds no passphrase of the vault.
    FAccountReader = [](int pId) { return TessaroITSM->GetSecuredData(pId, true, QString()); };
    ZdkConnect(ui->bbtAbout, &QPushButton::clicked, this, &TfrmGetMoreInfos::bbtAboutClick);
    ZdkConnect(ui->bbtOpen, &QPushButton::clicked, this, &TfrmGetMoreInfos::bbtOpenClick);
    ZdkConnect(ui->bbtProceed, &QPushButton::clicked, this, &TfrmGetMoreInfos::bbtProceedClick);
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmGetMoreInfos::bbtSaveClick);
    // Goes through closeEvent like the window's own close button, so a running collection is
    // respected here as well.
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, [this] { close(); });
    FormCreate();
}

TfrmGetMoreInfos::~TfrmGetMoreInfos()
{
    FormDestroy();
}

void TfrmGetMoreInfos::FormCreate()
{
    SendDebugClear();
    SendMethodEnter(u"TfrmGetMoreInfos.FormCreate"_s);
    setWindowTitle(cTitle);
    SendMethodExit(u"TfrmGetMoreInfos.FormCreate"_s);
}

void TfrmGetMoreInfos::FormDestroy()
{
    SendMethodEnter(u"TfrmGetMoreInfos.FormDestroy"_s);
    SendMethodExit(u"TfrmGetMoreInfos.FormDestroy"_s);
    // The log is saved after the exit message above, so that message is still in it.
    const QString program = QCoreApplication::applicationFilePath();
    // Beside the program (else the state folder), never in whatever folder it was started from.
    if (!program.isEmpty()) {
        const QFileInfo exe(program);
        // completeBaseName drops only the last suffix: "tool.exe" gives "tool.log" and "a.b.exe"
        // gives "a.b.log".
        SendDebugSaveLog(exe.absolutePath() + u'/' + exe.completeBaseName() + u".log"_s);
    }
}

TGridWorkbook *TfrmGetMoreInfos::AdvGridWorkbook() const
{
    return ui->AdvGridWorkbook->WorkBook();
}

TGridWorkbookView *TfrmGetMoreInfos::AdvGridWorkbookView() const
{
    return ui->AdvGridWorkbook;
}

void TfrmGetMoreInfos::closeEvent(QCloseEvent *pEvent)
{
    // The run pumps events: a close in the middle waits for its end.
    if (FRunning) {
        FCloseRequested = true;
        pEvent->ignore();
        return;
    }
    QWidget::closeEvent(pEvent);
}

void TfrmGetMoreInfos::SetBusy(bool pBusy)
{
    FRunning = pBusy;
    // The Close button is left out on purpose of the list: during a run it stays usable, and
    // closeEvent turns the click into a request.
    for (QPushButton *b : {ui->bbtAbout, ui->bbtOpen, ui->bbtProceed, ui->bbtSave})
        b->setEnabled(!pBusy);
    // The grid and the waiting label take turns, so the workbook is not redrawn while rows are
    // written to it.
    ui->AdvGridWorkbook->setVisible(!pBusy);
    ui->lblPatient->setVisible(pBusy);
}

void TfrmGetMoreInfos::bbtAboutClick()
{
    SendMethodEnter(u"TfrmGetMoreInfos.bbtAboutClick"_s);
    ShowAboutBox(this);
    SendMethodExit(u"TfrmGetMoreInfos.bbtAboutClick"_s);
}

void TfrmGetMoreInfos::bbtOpenClick()
{
    const QString name = u"TfrmGetMoreInfos.bbtOpenClick"_s;
    SendMethodEnter(name);
    // First where the workbench's wizard saves the collector workbook, then beside the last one.
    const QString folder = FExcelFilename.isEmpty() ? ConfigDocsPath(TTessaroITSM::GlobalIniFile())
                                                    : QFileInfo(FExcelFilename).absolutePath();
    const QString file = OpenDialogExecute(this, folder, u"Excel files (*.xlsx)|*.xlsx"_s);
    // A cancelled dialog keeps the loaded workbook: nothing is lost by a wrong click.
    if (!file.isEmpty()) {
        // Read whole into a workbook of its own first: an unreadable file changes nothing.
        TGridWorkbook loaded;
        TXlsxReader(file).loadWorkbook(loaded);
        TGridWorkbook *book = AdvGridWorkbook();
        {
            // Clearing and adding sheets would otherwise have the view follow each step of a
            // half-copied workbook. The block ends with this scope, and the single signal after it
            // brings tabs and grid up to date.
            const QSignalBlocker block(book);
            book->clear();
            for (int i = 0; i < loaded.sheetCount(); ++i) {
                TGridSheet *target = book->addSheet(loaded.sheetName(i));
                const TGridSheet &source = *loaded.sheet(i);
                // The target is sized first, so that each source position exists before its cell
                // is copied.
                target->setColCount(source.colCount());
                target->setRowCount(source.rowCount());
                for (int r = 0; r < source.rowCount(); ++r)
                    for (int c = 0; c < source.colCount(); ++c) {
                        const TGridCell &cell = source.cell(c, r);
                        // Float and date cells both keep their value in Real, so the kind has to
                        // be carried over by calling the matching setter; otherwise a date would
                        // turn into a plain number.
                        switch (cell.Kind) {
                        case tyGridKind::Text:
                            target->setText(c, r, cell.Text);
                            break;
                        case tyGridKind::Integer:
                            target->setInteger(c, r, cell.Int);
                            break;
                        case tyGridKind::Float:
                            target->setFloat(c, r, cell.Real);
                            break;
                        case tyGridKind::DateTime:
                            target->setDateTime(c, r, cell.Real);
                            break;
                        case tyGridKind::Empty:
                            break;
                        }
                        // Style number 0 needs no copy. For the others the style itself is fetched
                        // from the source sheet, not its number.
                        if (cell.Style != 0)
                            target->setStyle(c, r, source.style(c, r));
                    }
                // The rectangle counts cells: x and y are the first column and row, width and
                // height the number of columns and rows merged.
                for (const QRect &m : source.merges())
                    target->mergeCells(m.x(), m.y(), m.width(), m.height());
                target->autoSizeColumns(5);
                target->autoSizeRows(false, 0);
            }
            if (book->sheetCount() > 0)
                book->setActiveSheet(0);
        }
        // Emitted by hand because the workbook's own signals were held back; it must stay outside
        // the scope above, or the blocker would swallow it.
        emit book->sheetsChanged();
        // Set last, so a file that could not be read does not become the current name.
        FExcelFilename = file;
    }
    SendMethodExit(name);
}

void TfrmGetMoreInfos::bbtSaveClick()
{
    const QString name = u"TfrmGetMoreInfos.bbtSaveClick"_s;
    SendMethodEnter(name);
    QString proposal;
    QString folder;
    // With nothing opened or saved yet, both folder and proposed name stay empty.
    if (!FExcelFilename.isEmpty()) {
        const QFileInfo info(FExcelFilename);
        folder = info.absolutePath();
        proposal = info.fileName();
        // "Servers.xlsx" is proposed as "Servers_Result.xlsx", so the opened file is not
        // overwritten by just accepting the name. The extension keeps its spelling, and a name
        // without one is proposed unchanged.
        const QString ext = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
        const int at = ext.isEmpty() ? -1 : int(proposal.indexOf(ext, 0, Qt::CaseInsensitive));
        if (at >= 0)
            proposal.replace(at, ext.size(), u"_Result"_s + ext);
    }
    const QString file = SaveDialogExecute(this, folder, proposal, QString());
    if (!file.isEmpty()) {
        FExcelFilename = file;
        ui->AdvGridWorkbook->setVisible(false);
        // The destructor shows the grid again on every way out of this block, also when writing
        // throws.
        struct tyShowAgain
        {
            QWidget *W;
            ~tyShowAgain() { W->setVisible(true); }
        } showAgain{ui->AdvGridWorkbook};
        TXlsxWriteOptions options;
        options.OwnerOnly = true; // sheet 0 holds the instance's credentials
        XlsxWriteWorkbook(*AdvGridWorkbook(), file, options);
    }
    SendMethodExit(name);
}

QString TfrmGetMoreInfos::Decrypt(const QString &pEncriptedString)
{
    // Returns before the passphrase is read, so an empty value needs none.
    if (pEncriptedString.isEmpty())
        return QString();
    return Cipher::decrypt(pEncriptedString, Cipher::loadPassphrase());
}

void TfrmGetMoreInfos::GetTessaroItsmInstance()
{
    const QString name = u"TfrmGetMoreInfos.GetTessaroItsmInstance"_s;
    SendMethodEnter(name);
    TGridWorkbook *book = AdvGridWorkbook();
    // grid() gives the active sheet, so sheet 0 must be activated before it is read; it stays
    // active afterwards.
    book->setActiveSheet(0);
    // The passphrase is read once for the eight values; its absence says where it was looked for.
    FInstance = CollectorWorkbook_Instance(*book->grid(), Cipher::loadPassphrase());
    SendMethodExit(name);
}

// Looks the name up without regard to case and returns a copy; of several servers with one name
// the first wins. A result with id -1 means that none was found.
tyServer TfrmGetMoreInfos::GetServer(const QString &pName)
{
    SendMethodEnter(u"TfrmGetMoreInfos.GetServer"_s);
    tyServer result;
    result.id = -1;
    const QString wanted = pName.toUpper();
    for (const tyServer &s : FServers)
        if (s.name.toUpper() == wanted) {
            result = s;
            break;
        }
    SendMethodExit(u"TfrmGetMoreInfos.GetServer"_s);
    return result;
}

tyServer TfrmGetMoreInfos::GetServer(int pServerID)
{
    SendMethodEnter(u"TfrmGetMoreInfos.GetServer"_s);
    tyServer result;
    // The id -1 marks "not found" here too, so callers test the id and not the name.
    result.id = -1;
    for (const tyServer &s : FServers)
        if (s.id == pServerID) {
            result = s;
            break;
        }
    SendMethodExit(u"TfrmGetMoreInfos.GetServer"_s);
    return result;
}

QString TfrmGetMoreInfos::SheetMd5(int pSheet)
{
    TGridWorkbook *book = AdvGridWorkbook();
    // An index beyond the last sheet gives an empty string instead of a fingerprint.
    if (pSheet >= book->sheetCount())
        return QString();
    // A side effect to know about: the sheet asked for stays active, and code that works through
    // grid() then sees this one.
    book->setActiveSheet(pSheet);
    return SheetFingerprint(*book->sheet(pSheet), book->sheetName(pSheet));
}

// Skips the first four characters and reads the rest as a signed decimal: "ABCD 42" gives 42,
// "ABCD4x" gives -1. A text of four characters or fewer leaves nothing to match and also gives -1.
int UUID2ID(const QString &pUUID)
{
    static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
    const QString number = pUUID.mid(4, 100).trimmed();
    if (!decimal.match(number).hasMatch())
        return -1;
    // The pattern admits any number of digits, so "ABCD9999999999" passes it but does not fit an
    // int; toInt reports that and the result is -1.
    bool ok = false;
    const int id = number.toInt(&ok);
    return ok ? id : -1;
}
