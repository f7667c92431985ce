#pragma once
// Creating the windows a wizard returned, as the lists do it: each window is
// posted once (a create that failed or timed out may still have been made)
// and its outcome shown as "k/N".
#include "core/uTypesMonitoring.h"

#include <functional>

class QWidget;

// Posts pWindow once; a refusal or a transport failure is traced and gives false.
bool MaintenanceWindows_Create(tyExceptionalMaintenanceWindow &pWindow);

// pAllowed, when given, decides whether a window may be sent at all: a refused
// one counts as an error and nothing is sent for it. The remaining windows are
// still attempted after an error.
void MaintenanceWindows_CreateAll(tyExceptionalMaintenanceWindows &pWindows, QWidget *pParent,
                                  const std::function<bool(const tyExceptionalMaintenanceWindow &)> &pAllowed = {});
