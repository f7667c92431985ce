// The main window's workbook imports: the checks view's "Open" and "Save"
// (tags 21 and 22) with its hyperlink box, and the import menu's Excel entries.
#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/XlsxWriter.h"
#include "ui_uMain.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Gives the data module or throws, so callers can chain calls without a null test. Handlers that
// should stay quiet without a module test TessaroITSM themselves first.
TTessaroITSM &Dm()
{
    if (!TessaroITSM)
        throw EZdkError(u"No data module."_s);
    return *TessaroITSM;
}

// Labels and patterns alternate, separated by bars, so an added entry needs both halves. The first
// pair accepts any .xlsx file; the later ones narrow the list by file name.
const QString kImportFilter =
    u"Excel files "
    u"(*.xlsx)|*.xlsx|Machines|infrastructure_nodes_server*.xlsx|Storage|infrastructure_nodes_storage*.xlsx|"
    "Network|infrastructure_nodes_network*.xlsx|Database|infrastructure_databases*.xlsx|SAP solutions|"
    "infrastructure_sap_systems*.xlsx|Applications|infrastructure_nodes_app*.xlsx|Custom|"
    "infrastructure_nodes_custom*.xlsx|Relationships|infrastructure_wiring_connections*.xlsx|End-Users|"
    "administration_end-users*.xlsx|Locations|administration_locations*.xlsx|Operators|"
    "administration_operators*.xlsx|Teams|administration_teams*.xlsx"_s;

} // namespace

// The entries are found by object name. One that is not found is skipped without a message, so
// renaming an action in the form disconnects it.
void TfrmMain::ConnectImportEntries()
{
    if (QAction *a = pmImport->findChild<QAction *>(u"mnuImportExcel_Files"_s))
        ZdkConnect(a, &QAction::triggered, this, &TfrmMain::mnuImportClick);
    if (QAction *a = pmImport->findChild<QAction *>(u"mnuImportExcel_MD5"_s))
        ZdkConnect(a, &QAction::triggered, this, &TfrmMain::mnuImportExcel_MD5Click);
    ZdkConnect(ui->cbHyperlinks, &QComboBox::currentIndexChanged, this, &TfrmMain::cbHyperlinksChange);
}

void TfrmMain::SetButonsStatus(bool pEnabled)
{
    ui->bbtChecks_Save->setEnabled(pEnabled);
    // These two are switched off in both cases, whatever pEnabled says.
    ui->bbtChecks_Rename->setEnabled(false);
    ui->bbtChecks_DbObjet->setEnabled(false);
}

void TfrmMain::ReportUnknownSheets(const QStringList &pReport)
{
    if (pReport.isEmpty())
        return;
    // A box must fit on the screen: a file may hold thousands of sheets.
    constexpr qsizetype kShown = 20;
    // With 23 sheets the box lists 20 and adds "... and 3 more"; with exactly 20 the extra line is
    // left out.
    QString lText = pReport.mid(0, kShown).join(u'\n');
    if (pReport.size() > kShown)
        lText += u"\n... and %1 more"_s.arg(pReport.size() - kShown);
    MessageDlg(u"These sheets have a layout the import does not know and were not imported:\n"_s + lText, mtWarning,
               QMessageBox::Ok, this);
}

// Imports the file into the database, sorts the checks there, reads them back and fills the
// visible grid. Cancelling the dialog keeps the current file and rows but disables "Save".
void TfrmMain::ChecksOpen()
{
    const QStringList lFiles = OpenFilesDialogExecute(this, QFileInfo(FCurrentFile).absolutePath(),
                                                      u"Excel file (*checks*.xls*)|*checks*.xls*"_s, false);
    if (lFiles.isEmpty()) {
        SetButonsStatus(false);
        return;
    }
    FCurrentFile = lFiles.first();
    // The import reads through the hidden workbook, which must be set before Xls_ImportWorkbook is
    // called.
    Dm().Xls_SetWorkBook(AdvGridWorkbook_TessaroITSM);
    const QStringList lUnknown = Dm().Xls_ImportWorkbook(FCurrentFile);
    {
        // The inner block ends the loading scope before the box on unknown sheets can appear.
        TLoadingScope lLoading(3);
        LoadingSetTitle(u"Sorting"_s);
        // Sorting comes before loading, so that the rows fetched next are in the new order. The
        // progress bar is optional.
        Dm().Db_SortChecks(false, frmLoading ? frmLoading->ProgressBar() : nullptr);
        LoadingSetTitle(u"Display on grid"_s);
        // Kept as a member so that cbHyperlinksChange can redraw the grid without another read.
        FChecks = Dm().Db_LoadChecks(false);
        Dm().Xls_SetGrid(ui->asgMain->Sheet());
        Dm().Grid_Fill(FChecks, frmLoading ? frmLoading->ProgressBar() : nullptr, ui->cbHyperlinks->currentIndex(),
                       false);
    }
    SetButonsStatus(true);
    QStringList lReport;
    for (const QString &s : lUnknown)
        lReport << QFileInfo(FCurrentFile).fileName() + u" - "_s + s;
    ReportUnknownSheets(lReport);
}

// Saves what the visible grid holds, not FChecks or the database.
void TfrmMain::ChecksSave()
{
    const QFileInfo lCurrent(FCurrentFile);
    // "a.checks.xlsx" is proposed as "a.checks_Sorted.xlsx": only the last suffix is split off,
    // and a name without one gets no trailing dot.
    const QString lProposed = lCurrent.completeBaseName().trimmed() + u"_Sorted"_s +
                              (lCurrent.suffix().isEmpty() ? QString() : u'.' + lCurrent.suffix());
    const QString lFile = SaveDialogExecute(this, lCurrent.absolutePath(), lProposed, u"Excel files (*.xlsx)|*.xlsx"_s);
    if (lFile.isEmpty())
        return;
    const auto lInUse = [this, &lFile] {
        MessageDlg(u"The \"%1\" file is in use and cannot be replaced by the new version"_s.arg(lFile), mtError,
                   QMessageBox::Ok, this);
    };
    // Written beside the target first: a failed write never costs the old file.
    const QFileInfo lTarget(lFile);
    // Tested before writing, so a read-only target is reported without producing a temporary file.
    if (lTarget.exists() && !lTarget.isWritable()) {
        lInUse();
        return;
    }
    // Same folder as the target, so the rename does not have to cross file systems: "a.xlsx" is
    // first written as ".~a.xlsx".
    const QString lTemp = lTarget.absolutePath() + u"/.~"_s + lTarget.fileName();
    try {
        XlsxWriteSheet(*ui->asgMain->Sheet(), lTemp, QString());
    } catch (...) {
        // Removes the partial file, then lets the error go on to the caller.
        QFile::remove(lTemp);
        throw;
    }
    // A non-zero result means the rename failed; the temporary file is then dropped.
    if (std::rename(QFile::encodeName(lTemp).constData(), QFile::encodeName(lFile).constData()) != 0) {
        QFile::remove(lTemp);
        lInUse();
        return;
    }
    // The document is opened only after a Yes, and the last message appears only if opening it
    // fails.
    if (MessageDlg(u"Open the file in Excel ?"_s, mtConfirmation, QMessageBox::Yes | QMessageBox::No, this) ==
            QMessageBox::Yes &&
        !OpenDocument(lFile))
        MessageDlg(u"No program is set up to open \"%1\"."_s.arg(lFile), mtInformation, QMessageBox::Ok, this);
}

void TfrmMain::cbHyperlinksChange(int pIndex)
{
    // The box can change before a workbook has been opened; there is nothing to redraw then.
    if (FChecks.isEmpty() || !TessaroITSM)
        return;
    Dm().Xls_SetGrid(ui->asgMain->Sheet());
    Dm().Grid_Fill(FChecks, nullptr, pIndex, false);
}

// Cancelling the dialog imports nothing, yet the guard still refreshes the buttons on the way out,
// as it does after an exception.
void TfrmMain::mnuImportClick()
{
    // An import can bring metrics: the buttons follow whatever happens.
    const auto lButtons = qScopeGuard([this] { ActivateApiButtons(); });
    const QStringList lFiles = OpenFilesDialogExecute(this, FConfig.DocsPath, kImportFilter, true);
    if (lFiles.isEmpty())
        return;
    ImportWorkbooks(lFiles);
}

void TfrmMain::ImportWorkbooks(const QStringList &pFiles)
{
    Dm().Xls_SetWorkBook(AdvGridWorkbook_TessaroITSM);
    QStringList lReport;
    // An exception leaves both loops, so the report on the files already read is skipped too.
    for (const QString &f : pFiles)
        for (const QString &s : Dm().Xls_ImportWorkbook(f))
            lReport << QFileInfo(f).fileName() + u" - "_s + s;
    ReportUnknownSheets(lReport);
}

void TfrmMain::mnuImportExcel_MD5Click()
{
    const QStringList lFiles = OpenFilesDialogExecute(this, FConfig.DocsPath, u"All (*.xlsx)|*.xlsx"_s, false);
    if (lFiles.isEmpty())
        return;
    Dm().Xls_SetWorkBook(AdvGridWorkbook_TessaroITSM);
    // Only the first chosen file is used.
    Dm().Xls_GetMD5(lFiles.first());
}
