// The tool's users: the vault that holds their passwords and the login.
#include "app/uLoading.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "mwtool/uLogin.h"
#include "mwtool/uMain_EMV.h"
#include "mwtool/uVaultTable.h"
#include "ui_uMain_EMV.h"

using namespace Qt::StringLiterals;

namespace {

const QString cPasswordType = u"Email Account"_s;
// Stands in FEndUser.password for "no entry found". LoginUser tells three cases apart by it: the
// marker means a new user, an empty text an entry that was not deciphered, anything else the
// stored password.
const QString cPasswordMarker = u"********"_s;
const QString cAborted = u"-> Error during authentication, program execution aborted"_s;

} // namespace

// Logs and shows the message, sets the exit code to 1 and returns false, so that a caller can end
// its own step with a single return statement.
bool TfrmMainEMV::LoginStops(const QString &pMessage)
{
    AddLine(pMessage);
    MessageDlg(pMessage, mtError, QMessageBox::Ok, this);
    FExitCode = 1;
    return false;
}

void TfrmMainEMV::LoadVaultTable()
{
    FVaultTable = VaultTable_Load();
}

// On entry FVault.id must hold the key of the wanted vault. A password type that is not found
// leaves FPasswordType at its default and the start goes on, while a missing table or vault ends
// it.
bool TfrmMainEMV::FindVaultAndPasswordType()
{
    try {
        LoadVaultTable();
    } catch (const EFileError &e) {
        return LoginStops(e.message());
    }

    AddLine(u"Retrieves the password types defined in Tessaro ITSM"_s);
    const tyObjects lTypes = TessaroITSM->GetObjects(u"PASSWORDS"_s, u"PASSWORD_TYPE"_s);
    TLoadingBar lBar(ui->ProgressBar);
    TessaroITSM->Db_SaveObjects(lTypes, &lBar, false);
    FPasswordType = tyReference();
    for (const tyObject &lType : lTypes)
        if (lType._reference == cPasswordType)
            FPasswordType = {lType.id, cPasswordType};

    AddLine(u"Retrieves the list of vaults defined in Tessaro ITSM"_s);
    // The key is kept aside because FVault is reset to -1 below. That value marks a vault absent
    // from the list, and the error message still needs the key that was asked for.
    const int lKeyVault = FVault.id;
    const tyObjects lVaults = TessaroITSM->GetObjects(u"PASSWORDS"_s, u"VAULT_TYPE"_s);
    // Read before any other service call, so that it speaks of the vault list. It decides below
    // between a list that failed and a vault that is not in it.
    const bool lListed = TessaroITSM->LastCallOk();
    FVaultOrganization = tyName();
    FVault = {-1, QString()};
    for (const tyObject &lVault : lVaults) {
        if (lVault.id == lKeyVault) {
            FVaultOrganization = lVault.organization;
            FVault = {lVault.id, lVault._reference};
        }
    }
    AddLine(QString());
    AddLine(u"Vault used for storing users of this program:"_s);
    AddLine(u"-> Organization   = %1 / %2"_s.arg(FVaultOrganization.id).arg(FVaultOrganization.name));
    AddLine(u"-> Vault          = %1 / %2"_s.arg(FVault.id).arg(FVault.name));
    // Without the vault every user would look new and could choose a password.
    if (FVault.id == -1) {
        AddLine(QString());
        if (!lListed)
            return LoginStops(u"-> The list of vaults could not be read, program execution aborted"_s);
        return LoginStops(u"-> The vault %1 was not found, program execution aborted"_s.arg(lKeyVault));
    }
    return true;
}

bool TfrmMainEMV::LoginUser()
{
    // No table or no vault: FindVaultAndPasswordType has already ended the start and said why.
    if (FVaultTable.isEmpty() || FVault.id == -1)
        return false;
    AddLine(u"Retrieves the list of users of this program"_s);
    const tySecuredDatas lEntries = TessaroITSM->ListSecDataFromSomething(u"VLT"_s, FVault.id, QString(), 1);
    // A listing that failed is not an empty vault: nobody may pass as a new user.
    if (!TessaroITSM->LastCallOk()) {
        AddLine(QString());
        return LoginStops(u"-> The list of users of this program could not be read, program execution aborted"_s);
    }

    AddLine(u"Known user who needs to log in or new user?"_s);
    FEndUser.password = cPasswordMarker;
    for (const tySecuredData &lEntry : lEntries) {
        // Only the stored name is lowered, so FEndUser.email must already be in lower case to
        // match. The loop does not stop at a match: with two entries for one address the last one
        // counts.
        if (lEntry.username.toLower() != FEndUser.email)
            continue;
        FEndUser.password = TessaroITSM->DecryptSecuredData(lEntry.id, GetVaultPassphrase(FEndUser.email));
        AddLine(u"-> It is a known user who must authenticate."_s);
    }
    AddLine(QString());

    bool lResult = false;
    if (FEndUser.password != cPasswordMarker) {
        AddLine(u"-> Authentication"_s);
        // An entry the service did not decipher gives no password: that is a failure, never a match.
        lResult = !FEndUser.password.isEmpty() && Login(FEndUser.email, FEndUser.password, this);
        if (!lResult) {
            AddLine(QString());
            AddLine(cAborted);
        }
    } else {
        AddLine(u"-> This is a new user who must set their password."_s);
        lResult = SetPassword(FEndUser.email, FEndUser.password, this);
        if (lResult) {
            tySecuredData lEntry;
            lEntry.organization = FVaultOrganization;
            lEntry.vault = FVault;
            lEntry.typeSecureData = FPasswordType;
            lEntry.description = FEndUser.email;
            lEntry.username = FEndUser.email;
            lEntry.password = FEndUser.password;
            bool lSaved = false;
            // An ERESTError leaves lSaved false, so a failed save ends as a line in the log and
            // lResult keeps what SetPassword returned.
            try {
                // This must be the passphrase that DecryptSecuredData gets at the next login, so
                // both calls derive it from the same table and the same spelling of the address.
                lSaved = TessaroITSM->CreateSecData(lEntry, GetVaultPassphrase(FEndUser.email));
            } catch (const ERESTError &e) {
                SendDebugError(u"CreateSecData: "_s + e.message());
            }
            AddLine(lSaved ? u"-> The user's password has been saved."_s
                           : u"-> The user's password could not be saved."_s);
        } else {
            AddLine(QString());
            AddLine(cAborted);
        }
    }
    // The password is needed for the login alone: it does not outlive it.
    FEndUser.password.clear();
    return lResult;
}

QString TfrmMainEMV::GetVaultPassphrase(const QString &pMail) const
{
    const QString lResult = VaultTable_Passphrase(FVaultTable, pMail);
    // The log gets 20 question marks whatever the passphrase, so neither its text nor its length,
    // which follows that of the address, shows there.
    SendDebug(u"GetVaultPassphrase("_s + pMail + u") = "_s + QString(20, u'?'));
    return lResult;
}
