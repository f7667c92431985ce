// The list view: the ticked organisations' windows through the time filter,
// show, add, wizard, edit, refresh and the exports.
#include "mwtool/uMain_EMV.h"

void TfrmMainEMV::GetMaintenanceWindows() {}

void TfrmMainEMV::ShowMaintenanceWindows() {}

QString TfrmMainEMV::GetTimezoneFromOrganization(int) const
{
    return {};
}

void TfrmMainEMV::ShowListView() {}
