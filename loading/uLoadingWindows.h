#pragma once
// Binds the data-loading windows to the main window's menu entries and buttons.
class TfrmMain;

void RegisterLoadingWindows(TfrmMain &pMain);
