#pragma once
// The maintenance-window creation wizard.
#include "core/uTypesMonitoring.h"
#include "core/uTypesService.h"

class QWidget;

// pWindows is emptied first; on OK it holds the window on nodes (when servers
// were found) followed by the window on checks (when checks were found).
bool WizMaintenanceWindows(const tyNames &pOrganizations, tyExceptionalMaintenanceWindows &pWindows,
                           QWidget *pParent = nullptr);
