/*
 * Turns a menu tag into an .xlsx file. FindExportEntry looks the tag up in a fixed table, and
 * RunExportEntry binds the caller's grid and workbook to TessaroITSM, asks for a path, lets the
 * entry's Fill load its data and then writes the target the entry names. TessaroITSM must exist
 * before an entry is run. AddEntry stores a tag in the action's data, from which such a lookup can
 * start.
 */
#include "app/uExportEntries.h"

#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "core/dTessaroITSM.h"
#include "platform/XlsxWriter.h"

#include <QAction>
#include <QMenu>
#include <QVector>

using namespace Qt::StringLiterals;

namespace {

const QVector<tyExportEntry> &ExportEntries()
{
    // Built once on first use and never changed, so the pointers FindExportEntry returns stay
    // valid while the program runs. The lambdas capture nothing and read TessaroITSM when they are
    // called.
    static const QVector<tyExportEntry> lEntries = {
        {1, u"Organizations.xlsx", tyExportTarget::Grid, 3,
         [](IProgressBar *b) { TessaroITSM->Grid_Fill(TessaroITSM->Db_ListOrganizations(), b); }},
        {2, u"OrganizationsTeams.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OrganizationTeams(false); }},
        {3, u"TeamssOrganizations.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OrganizationTeams(true); }},
        {4, u"OperatorsTeams.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsTeams(false); }},
        {5, u"TeamsOperators.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsTeams(true); }},
        {7, u"OrganizationsOperators.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsOrganizations(true); }},
        {8, u"OperatorsOrganizations.xlsx", tyExportTarget::Grid, 0,
         [](IProgressBar *) { TessaroITSM->DB_Grid_Fill_OperatorsOrganizations(false); }},
        {11, u"MaintenanceWindows.xlsx", tyExportTarget::Grid, 3,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_ExceptionalMaintenanceWindow(b); }},
        // The check tree is read under the first animation, then filled under the third.
        {12, u"SupervisionChecks.xlsx", tyExportTarget::Grid, 1,
         [](IProgressBar *b) {
             const tyChecks lChecks = TessaroITSM->Db_LoadChecks(true);
             LoadingSetAnimation(3);
             TessaroITSM->Grid_Fill(lChecks, b, 2, true);
         }},
        {21, u"Servers.xlsx", tyExportTarget::WorkBook, 3,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_Servers(b); }},
        {24, u"Databases.xlsx", tyExportTarget::WorkBook, 3,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_Databases(b); }},
        {25, u"SapSolutions.xlsx", tyExportTarget::WorkBook, 3,
         [](IProgressBar *b) { TessaroITSM->DB_Grid_Fill_SapSystems(b); }},
    };
    return lEntries;
}

} // namespace

const tyExportEntry *FindExportEntry(int pTag)
{
    for (const tyExportEntry &e : ExportEntries())
        if (e.Tag == pTag)
            return &e;
    return nullptr;
}

QString RunExportEntry(QWidget *pParent, const tyExportEntry &pEntry, const QString &pFolder, TGridSheet *pGrid,
                       TGridWorkbook *pBook)
{
    // Has to come before Fill, which receives only a progress bar and no target. The binding is
    // made even when the save dialog is then cancelled.
    TessaroITSM->Xls_SetGrid(pGrid);
    TessaroITSM->Xls_SetWorkBook(pBook);
    const QString lFile =
        SaveDialogExecute(pParent, pFolder, QString::fromUtf16(pEntry.FileName), u"Excel files (*.xlsx)|*.xlsx"_s);
    if (lFile.isEmpty())
        return {};
    {
        // Whatever happens in the filler or the writer, the progress window goes.
        TLoadingScope lLoading(pEntry.Animation);
        // Entry 2 has animation 0, so its filler gets nullptr; entry 1 has 3 and gets the window's
        // bar, provided frmLoading exists.
        pEntry.Fill(pEntry.Animation > 0 && frmLoading ? frmLoading->ProgressBar() : nullptr);
        if (pEntry.Target == tyExportTarget::WorkBook)
            XlsxWriteWorkbook(*pBook, lFile);
        else
            XlsxWriteSheet(*pGrid, lFile);
    }
    // Asked after the scope has closed, so the progress window is gone before the question
    // appears. If filling or writing throws, this line is not reached.
    AskToOpenWorkbook(pParent, lFile);
    return lFile;
}

QAction *AddEntry(QMenu *pMenu, const QString &pName, const QString &pText, int pTag)
{
    QAction *a = pMenu->addAction(pText);
    a->setObjectName(pName);
    // Left at its default of 0, the tag matches no export entry.
    a->setData(pTag);
    return a;
}

QMenu *AddSubmenu(QMenu *pMenu, const QString &pName, const QString &pText)
{
    QMenu *m = pMenu->addMenu(pText);
    m->setObjectName(pName);
    m->menuAction()->setObjectName(pName + u"Action"_s);
    return m;
}
