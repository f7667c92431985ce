#pragma once
// The export menus' entries (workbench and maintenance-window tool): each tag
// proposes a file name, fills the hidden grid or workbook from the local store
// once the file is chosen, writes the file and offers to open it.
#include "platform/GridSheet.h"
#include "platform/Progress.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

enum class tyExportTarget { Grid, WorkBook };

struct tyExportEntry
{
    int Tag;
    const char16_t *FileName;
    tyExportTarget Target;
    int Animation; // of the progress window while filling; 0: none, and no bar for the filler
    std::function<void(IProgressBar *)> Fill;
};

// The entry of pTag, nullptr when the tag has none.
const tyExportEntry *FindExportEntry(int pTag);

// Binds the data module's fillers to pGrid and pBook, asks where to save
// (pFolder, the entry's name), fills, writes and asks "Open the file in Excel ?".
// Nothing is filled or written when the dialog is cancelled. The written file,
// empty when cancelled.
QString RunExportEntry(QWidget *pParent, const tyExportEntry &pEntry, const QString &pFolder, TGridSheet *pGrid,
                       TGridWorkbook *pBook);

// Menu building: an entry with its object name and tag (the action's data),
// and a submenu whose action is named pName + "Action".
QAction *AddEntry(QMenu *pMenu, const QString &pName, const QString &pText, int pTag = 0);
QMenu *AddSubmenu(QMenu *pMenu, const QString &pName, const QString &pText);
