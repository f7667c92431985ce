// The main window's export menu: each entry proposes a file, runs its filler
// into the hidden grid or workbook once the file is chosen, writes the file
// and offers to open it.
#include "app/ZdkSlot.h"
#include "app/uFileDialogs.h"
#include "app/uInstanceParameters.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/XlsxWriter.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

enum class tyTarget { Grid, WorkBook };

struct tyExportEntry
{
    int Tag;
    const char16_t *FileName;
    tyTarget Target;
    bool Progress; // shows the progress window and hands its bar to the filler
    std::function<void(IProgressBar *)> Fill;
};

const QVector<tyExportEntry> &ExportEntries()
{
    static const QVector<tyExportEntry> lEntries = {
        {1, u"Organizations.xlsx", tyTarget::Grid, true,
         [](IProgressBar *b) { TessaroITSM->Grid_Fill(TessaroITSM->Db_ListOrganizations(), b); }},
        {2, u"OrganizationsTeams.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OrganizationTeams(false); }},
        {3, u"TeamssOrganizations.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OrganizationTeams(true); }},
        {4, u"OperatorsTeams.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsTeams(false); }},
        {5, u"TeamsOperators.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsTeams(true); }},
        {7, u"OrganizationsOperators.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsOrganizations(true); }},
        {8, u"OperatorsOrganizations.xlsx", tyTarget::Grid, false,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsOrganizations(false); }},
        {21, u"Servers.xlsx", tyTarget::WorkBook, true, [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_Servers(b); }},
        {24, u"Databases.xlsx", tyTarget::WorkBook, true,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_Databases(b); }},
        {25, u"SapSolutions.xlsx", tyTarget::WorkBook, true,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_SapSystems(b); }},
    };
    return lEntries;
}

} // namespace

void TfrmMain::CreateExportTargets()
{
    AdvStringGrid_TessaroITSM = new TGridSheet(this);
    AdvStringGrid_TessaroITSM->setObjectName(u"AdvStringGrid_TessaroITSM"_s);
    AdvGridWorkbook_TessaroITSM = new TGridWorkbook(this);
    AdvGridWorkbook_TessaroITSM->setObjectName(u"AdvGridWorkbook_TessaroITSM"_s);
    for (const QString &n : {u"Sheet 1"_s, u"Sheet 2"_s, u"Sheet 3"_s})
        AdvGridWorkbook_TessaroITSM->addSheet(n);
    // Every tagged entry of the menu and its submenus, through the one handler.
    for (QAction *a : pmExport->findChildren<QAction *>())
        if (a->data().toInt() > 0)
            ZdkConnect(a, &QAction::triggered, this, [this, a] { mnuExpClick(a); });
}

void TfrmMain::mnuExpClick(QAction *pAction)
{
    const int lTag = pAction->data().toInt();
    if (lTag == 6) {
        SearchInactiveOperators(this);
        return;
    }
    const tyExportEntry *lEntry = nullptr;
    for (const tyExportEntry &e : ExportEntries())
        if (e.Tag == lTag)
            lEntry = &e;
    if (!lEntry || !TessaroITSM)
        return;
    TessaroITSM->Xls_SetGrid(AdvStringGrid_TessaroITSM);
    TessaroITSM->Xls_SetWorkBook(AdvGridWorkbook_TessaroITSM);
    const QString lFile = SaveDialogExecute(this, FConfig.DocsPath, QString::fromUtf16(lEntry->FileName),
                                            u"Excel files (*.xlsx)|*.xlsx"_s);
    if (lFile.isEmpty())
        return;
    {
        // Whatever happens in the filler or the writer, the progress window goes.
        TLoadingScope lLoading(lEntry->Progress ? 3 : 0);
        lEntry->Fill(lEntry->Progress && frmLoading ? frmLoading->ProgressBar() : nullptr);
        if (lEntry->Target == tyTarget::WorkBook)
            XlsxWriteWorkbook(*AdvGridWorkbook_TessaroITSM, lFile);
        else
            XlsxWriteSheet(*AdvStringGrid_TessaroITSM, lFile);
    }
    AskToOpenWorkbook(this, lFile);
}
