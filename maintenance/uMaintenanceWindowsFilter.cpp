/*
 * Selects maintenance windows by a filter index and the current time, lists them in a grid and
 * maps a grid row back to its window. The index picks a number of grace minutes, and one test on
 * start, end and grace decides what is shown, both for the filtered list and for the grid. The
 * window id in column 0 is the link back from a row to the list.
 */
#include "maintenance/uMaintenanceWindowsFilter.h"

#include "platform/GridSheet.h"
#include "platform/Progress.h"

#include <cmath>

namespace {
// Indexed by the filter, in the same order as the captions: entry 1 is 180 minutes, captioned 3
// hours. Both lists must change together.
constexpr int cGraceMinutes[] = {0, 180, 360, 720, 1440, 2880, 4320, 5760};
constexpr qint64 cMSecsPerDay = 86400000;

// Whole milliseconds: a day count's fraction would make "ends at 12:00, now 12:00" a coin toss.
qint64 MSecs(TDateTime pDateTime)
{
    return std::llround(pDateTime * double(cMSecsPerDay));
}
} // namespace

QStringList MaintenanceFilter_Captions()
{
    return {QStringLiteral("In progress"),   QStringLiteral("Next 3 hours"),  QStringLiteral("Next 6 hours"),
            QStringLiteral("Next 12 hours"), QStringLiteral("Next 24 hours"), QStringLiteral("Next 48 hours"),
            QStringLiteral("Next 72 hours"), QStringLiteral("Next 96 hours")};
}

int MaintenanceFilter_GraceMinutes(int pFilter)
{
    if (pFilter < 0 || pFilter >= int(std::size(cGraceMinutes)))
        return -1;
    return cGraceMinutes[pFilter];
}

bool MaintenanceFilter_Shown(const tyExceptionalMaintenanceWindow &pWindow, int pFilter, TDateTime pNow)
{
    const int lGrace = MaintenanceFilter_GraceMinutes(pFilter);
    if (lGrace < 0)
        return false;
    const qint64 lNow = MSecs(pNow);
    // Both bounds are inclusive. With filter 1, a window that ran from 08:00 to 10:00 is shown
    // from 08:00 through 13:00. The product is widened to 64 bits because 5760 minutes are already
    // 345600000 ms.
    return MSecs(pWindow.startDateDt) <= lNow && MSecs(pWindow.endDateDt) + qint64(lGrace) * 60000 >= lNow;
}

tyExceptionalMaintenanceWindows MaintenanceFilter_Apply(const tyExceptionalMaintenanceWindows &pWindows, int pFilter,
                                                        TDateTime pNow)
{
    tyExceptionalMaintenanceWindows lShown;
    for (const tyExceptionalMaintenanceWindow &lWindow : pWindows)
        if (MaintenanceFilter_Shown(lWindow, pFilter, pNow))
            lShown << lWindow;
    return lShown;
}

int MaintenanceFilter_FillGrid(TGridSheet *pGrid, const tyExceptionalMaintenanceWindows &pWindows, int pFilter,
                               TDateTime pNow)
{
    static const QStringList cHeaders = {QStringLiteral("Id"),        QStringLiteral("Organization"),
                                         QStringLiteral("Type"),      QStringLiteral("Description"),
                                         QStringLiteral("Time zone"), QStringLiteral("Start (UTC)"),
                                         QStringLiteral("End (UTC)")};
    const TGridUpdate lUpdate(pGrid);
    pGrid->clear();
    pGrid->setColCount(int(cHeaders.size()));
    pGrid->setRowCount(1);
    for (int c = 0; c < cHeaders.size(); ++c)
        pGrid->setText(c, 0, cHeaders.at(c));
    for (const tyExceptionalMaintenanceWindow &lWindow : pWindows) {
        if (MaintenanceFilter_Shown(lWindow, pFilter, pNow)) {
            const int r = pGrid->rowCount();
            pGrid->addRow();
            pGrid->setInteger(0, r, lWindow.id);
            pGrid->setText(1, r, lWindow.organization.name);
            pGrid->setText(2, r, lWindow.disengagementMode);
            pGrid->setText(3, r, lWindow.description);
            pGrid->setText(4, r, lWindow.timeZone);
            pGrid->setDateTime(5, r, lWindow.startDateDt);
            pGrid->setDateTime(6, r, lWindow.endDateDt);
        }
        // Runs for skipped windows too, so a long list with few matches still lets events through.
        // Handlers run here must not alter pWindows while the loop walks it.
        PumpEvents();
    }
    if (pGrid->rowCount() > 1)
        pGrid->setFixedRows(1);
    pGrid->autoSizeColumns(5);
    // The header row is not counted, so an empty result gives 0.
    return pGrid->rowCount() - 1;
}

const tyExceptionalMaintenanceWindow *MaintenanceFilter_WindowAt(const TGridSheet *pGrid, int pRow,
                                                                 const tyExceptionalMaintenanceWindows &pWindows)
{
    // The row range is tested before the cell is read, and row 0 is the header. The 7 must follow
    // the number of headers set when filling.
    if (pRow < 1 || pRow >= pGrid->rowCount() || pGrid->colCount() != 7 ||
        pGrid->cell(0, pRow).Kind != tyGridKind::Integer)
        return nullptr;
    const qint64 lId = pGrid->cell(0, pRow).Int;
    // Searched by id because filtering makes row numbers differ from list positions. The result
    // points into pWindows and lasts only as long as that list is unchanged.
    for (const tyExceptionalMaintenanceWindow &lWindow : pWindows)
        if (lWindow.id == lId)
            return &lWindow;
    return nullptr;
}
