// The tool's initialisation: key, access, export check, login, authorised
// organisations, reloads, then the list view.
#include "mwtool/uMain_EMV.h"

void TfrmMainEMV::ReadConfig() {}

void TfrmMainEMV::SaveConfig() {}
