#include "maintenance/uMaintenanceWindowsFilter.h"

#include <cmath>

namespace {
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
