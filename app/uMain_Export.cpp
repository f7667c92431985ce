// The main window's export menu: each entry proposes a file, runs its filler
// into the hidden grid or workbook once the file is chosen, writes the file
// and offers to open it.
#include "app/ZdkSlot.h"
#include "app/uExportEntries.h"
#include "app/uInstanceParameters.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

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
    const tyExportEntry *lEntry = FindExportEntry(lTag);
    if (!lEntry || !TessaroITSM)
        return;
    RunExportEntry(this, *lEntry, FConfig.DocsPath, AdvStringGrid_TessaroITSM, AdvGridWorkbook_TessaroITSM);
}
