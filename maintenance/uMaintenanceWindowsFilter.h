#pragma once
// The time filter of the maintenance-window lists: which windows an entry of
// the "Maintenances" box shows at a given moment. Window date-times and the
// moment are UTC day counts, compared as they are.
#include "core/uTools.h"
#include "core/uTypesMonitoring.h"

#include <QStringList>

class TGridSheet;

// The entries of the box, in order.
QStringList MaintenanceFilter_Captions();
// How long after its end a window stays listed under entry pFilter, in minutes;
// -1 for no entry (nothing is shown).
int MaintenanceFilter_GraceMinutes(int pFilter);
// Entry 0 "In progress": started and not ended; entries 1 to 7 add the windows
// that ended at most 3 to 96 hours ago. A window that starts later is never
// shown; neither is any window when no entry is chosen (pFilter outside 0..7).
bool MaintenanceFilter_Shown(const tyExceptionalMaintenanceWindow &pWindow, int pFilter, TDateTime pNow);
// The windows of pWindows shown at pNow, in order.
tyExceptionalMaintenanceWindows MaintenanceFilter_Apply(const tyExceptionalMaintenanceWindows &pWindows, int pFilter,
                                                        TDateTime pNow);

// The list grid: the header row ("Id", "Organization", "Type", "Description",
// "Time zone", "Start (UTC)", "End (UTC)") and one row per window shown at
// pNow, in order; the header fixed when there are rows; columns sized to
// their content. The number of window rows.
int MaintenanceFilter_FillGrid(TGridSheet *pGrid, const tyExceptionalMaintenanceWindows &pWindows, int pFilter,
                               TDateTime pNow);
// The window of pWindows whose id is in column 0 of grid row pRow, nullptr
// when the row is no window row of that list (header, another view, unknown id).
const tyExceptionalMaintenanceWindow *MaintenanceFilter_WindowAt(const TGridSheet *pGrid, int pRow,
                                                                 const tyExceptionalMaintenanceWindows &pWindows);
