#pragma once
// The dialog that writes an end-user key file for the maintenance-window tool.
class QWidget;

void GenerateEndUserKey4MaintenanceWindows(QWidget *pParent = nullptr);
