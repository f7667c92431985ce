// The tool's users: the vault that holds their passwords and the login.
#include "mwtool/uMain_EMV.h"

void TfrmMainEMV::FindVaultAndPasswordType() {}

bool TfrmMainEMV::LoginUser()
{
    return false;
}

QString TfrmMainEMV::GetVaultPassphrase(const QString &) const
{
    return {};
}
