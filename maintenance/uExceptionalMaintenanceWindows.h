#pragma once
// The dialog that shows one maintenance window read-only or edits it.
#include "core/uTypesMonitoring.h"
#include "core/uTypesService.h"

class QWidget;

void ShowExceptionalMaintenanceWindows(const tyOrganizations &pOrganizations,
                                       const tyExceptionalMaintenanceWindow &pWindow, QWidget *pParent = nullptr);
// True and the edited window in pWindow when the user confirms; pWindow untouched otherwise.
bool EditExceptionalMaintenanceWindows(const tyOrganizations &pOrganizations, tyExceptionalMaintenanceWindow &pWindow,
                                       QWidget *pParent = nullptr);
