// The main window's settings file and stored-secret cipher.
#include "app/uMain.h"

#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Cipher.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "ui_uMain.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Section names shared by ReadConfig and SaveConfig; a change here would leave the values of
// existing files unread. The paths, the display options and the theme go under this one.
const QString kRendal = QStringLiteral("Rendal");
// Holds the instance count, the numbered instance keys and the active index. SaveConfig erases
// this whole section before rewriting it, so a new key placed here must also be written there or
// it is lost at the next save.
const QString kTessaro = QStringLiteral("TessaroITSM");

// Index suffix of the instance keys: at least two digits ("00", "07", "100").
QString NN(int pIndex)
{
    // The width is part of the stored key names: instance 7 is looked up as "Guid07", so another
    // width would miss the keys already in the file.
    return NumStr(pIndex, 2);
}

QString GlobalSettingsFile()
{
    // The file name is appended without a separator, so the folder must already end with one.
    const QString folder = KnownFolders::settingsFolder();
    SendDebug(QStringLiteral("RepConfig = ") + folder);
    return folder + QStringLiteral("TessaroITSM.ini");
}

} // namespace

// A free function that opens the file itself, so the documents path can be had without a main
// window.
QString ConfigDocsPath(const QString &pIniFile)
{
    const QString d0 = KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/");
    return IniFile(pIniFile).readString(kRendal, QStringLiteral("DocsPath"), d0);
}

// Reading takes the data module's path as soon as it is not empty; writing also requires that file
// to exist. Without a data module both use the global file.
QString TfrmMain::SettingsFile(bool pForWriting) const
{
    const QString moduleFile = TessaroITSM ? TessaroITSM->IniFile_Global() : QString();
    if (!moduleFile.isEmpty() && (!pForWriting || QFileInfo::exists(moduleFile)))
        return moduleFile;
    return GlobalSettingsFile();
}

// The order matters: the passphrase state is settled from the stored secrets before the instance
// loop, because Decrypt depends on it.
void TfrmMain::ReadConfig()
{
    const IniFile ini(SettingsFile(false));
    // Base of the default folders. The screenshots and queries defaults hang from it and not from
    // the configured DocsPath.
    const QString d0 = KnownFolders::documentsFolder() + QStringLiteral("Zendrak/zdkTessaroITSM/");

    FConfig.DocsPath = ConfigDocsPath(SettingsFile(false));
    QDir().mkpath(FConfig.DocsPath);
    FConfig.CreateScreenshots = ini.readBool(kRendal, QStringLiteral("CreateScreenshots"), false);
    FConfig.ScreenshotsPath =
        ini.readString(kRendal, QStringLiteral("ScreenshotsPath"), d0 + QStringLiteral("Screenshots"));
    // Keeps screenshots out of the documents folder when both are the default:
    // ".../zdkTessaroITSM/" twice becomes ".../zdkTessaroITSM/Screenshots/". Two equal paths
    // elsewhere are left as the user set them.
    if (FConfig.ScreenshotsPath == FConfig.DocsPath && FConfig.ScreenshotsPath == d0)
        FConfig.ScreenshotsPath = FConfig.DocsPath + QStringLiteral("Screenshots/");
    QDir().mkpath(FConfig.ScreenshotsPath);
    FConfig.QueriesPath = ini.readString(kRendal, QStringLiteral("QueriesPath"), d0 + QStringLiteral("Queries"));
    QDir().mkpath(FConfig.QueriesPath);
    FConfig.MetricsOnTheLeft = ini.readBool(kRendal, QStringLiteral("MetricsOnTheLeft"), false);
    FTheme = ini.readString(kRendal, QStringLiteral("Theme"), QStringLiteral("Windows"));

    const int nb = IniReadCount(ini, kTessaro, QStringLiteral("Nb"));
    // Secrets are read only with the passphrase they were enciphered with;
    // otherwise they count as absent and their stored form is kept for the next save.
    QStringList storedSecrets;
    // The raw stored form is collected here, since nothing can be deciphered until the passphrase
    // state is known.
    for (int i = 0; i < nb; ++i)
        storedSecrets << ini.readRaw(kTessaro, QStringLiteral("ClientSecret") + NN(i));
    FPassphrase = Cipher::passphraseStatus(storedSecrets);
    // A second read must not keep entries of the previous one.
    FUnreadSecrets.clear();
    if (!FPassphrase.Message.isEmpty())
        SendDebugWarning(FPassphrase.Message);

    FConfig.Instances.clear();
    // Clearing before resizing gives fresh records, so nothing of an earlier read survives in
    // them.
    FConfig.Instances.resize(nb);
    for (int i = 0; i < nb; ++i) {
        tyTessaroItsmInstance &inst = FConfig.Instances[i];
        inst.Guid = ini.readString(kTessaro, QStringLiteral("Guid") + NN(i));
        // The new Guid lives in memory until SaveConfig writes it. It must be set before the
        // secret is handled, as it is the key of FUnreadSecrets.
        if (inst.Guid.trimmed().isEmpty())
            inst.Guid = GetNewGUID();
        inst.SaaS = ini.readBool(kTessaro, QStringLiteral("SaaS") + NN(i), false);
        inst.Instance = ini.readString(kTessaro, QStringLiteral("Instance") + NN(i));
        // Falls back on the instance name, which therefore has to be read first.
        inst.DisplayName = ini.readString(kTessaro, QStringLiteral("DisplayName") + NN(i), inst.Instance);
        inst.ClientID = ini.readString(kTessaro, QStringLiteral("ClientID") + NN(i));
        const QString stored = ini.readRaw(kTessaro, QStringLiteral("ClientSecret") + NN(i));
        inst.ClientSecret = Decrypt(ini.readString(kTessaro, QStringLiteral("ClientSecret") + NN(i)));
        // Decrypt has returned an empty string in this case; the raw form kept here lets
        // SaveConfig write the secret back.
        if (!stored.isEmpty() && !SecretsReadable())
            FUnreadSecrets.insert(inst.Guid, stored);
        // Credentials are neither read from the settings file nor written to it by SaveConfig.
        inst.Username.clear();
        inst.Password.clear();
    }
    FConfig.ActiveInstance = ini.readInteger(kTessaro, QStringLiteral("ActiveInstance"), 0);

    // Comes last, once the instances and the active index are both in place.
    FillcbInstance();
}

// EnsurePassphrase throws when a secret is to be stored and the passphrase is missing or wrong.
// That happens before the batch begins, so the settings are then not written at all.
void TfrmMain::SaveConfig()
{
    // A new passphrase (and its check value) is made before the batch, which would write over it.
    for (const tyTessaroItsmInstance &inst : std::as_const(FConfig.Instances))
        if (!Cipher::isBlank(inst.ClientSecret))
            EnsurePassphrase();

    // One batch: a failure half-way leaves the file as it was.
    IniFile ini(SettingsFile(true));
    ini.beginBatch();
    ini.writeBool(kRendal, QStringLiteral("CreateScreenshots"), FConfig.CreateScreenshots);
    ini.writeString(kRendal, QStringLiteral("ScreenshotsPath"), FConfig.ScreenshotsPath);
    ini.writeString(kRendal, QStringLiteral("DocsPath"), FConfig.DocsPath);
    ini.writeString(kRendal, QStringLiteral("QueriesPath"), FConfig.QueriesPath);
    ini.writeBool(kRendal, QStringLiteral("MetricsOnTheLeft"), FConfig.MetricsOnTheLeft);
    ini.writeString(kRendal, QStringLiteral("Theme"), FTheme);

    // Erased first: keys of removed instances do not linger.
    ini.eraseSection(kTessaro);
    // ReadConfig relies on this count to know which suffixes to read: two instances give the keys
    // ending in 00 and 01.
    ini.writeInteger(kTessaro, QStringLiteral("Nb"), int(FConfig.Instances.size()));
    for (int i = 0; i < FConfig.Instances.size(); ++i) {
        const tyTessaroItsmInstance &inst = FConfig.Instances.at(i);
        ini.writeString(kTessaro, QStringLiteral("Guid") + NN(i), inst.Guid);
        ini.writeString(kTessaro, QStringLiteral("DisplayName") + NN(i), inst.DisplayName);
        ini.writeBool(kTessaro, QStringLiteral("SaaS") + NN(i), inst.SaaS);
        ini.writeString(kTessaro, QStringLiteral("Instance") + NN(i), inst.Instance);
        ini.writeString(kTessaro, QStringLiteral("ClientID") + NN(i), inst.ClientID);
        // A secret that could not be read keeps its stored bytes, unless the user typed a new one.
        const auto unread = FUnreadSecrets.constFind(inst.Guid);
        // A blank secret with a kept form is written back as it was. A blank one without it goes
        // through Encrypt, which gives an empty string, and a typed one is enciphered.
        const QString stored = Cipher::isBlank(inst.ClientSecret) && unread != FUnreadSecrets.constEnd()
                                   ? unread.value()
                                   : Encrypt(inst.ClientSecret);
        ini.writeString(kTessaro, QStringLiteral("ClientSecret") + NN(i), stored);
    }
    // Has to follow the erasing of the section, which would otherwise remove it.
    ini.writeInteger(kTessaro, QStringLiteral("ActiveInstance"), FConfig.ActiveInstance);
    // Files from before the check value get theirs with the first save.
    if (FPassphrase.State == Cipher::TPassphraseState::Ready &&
        ini.readString(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck")).isEmpty())
        ini.writeString(QStringLiteral("Cipher"), QStringLiteral("PassphraseCheck"),
                        Cipher::passphraseCheck(FPassphrase.Passphrase));
    ini.commitBatch();
}

// The None state also gives false: until a passphrase has been made ready there is nothing to
// decipher with.
bool TfrmMain::SecretsReadable() const
{
    return FPassphrase.State == Cipher::TPassphraseState::Ready;
}

void TfrmMain::EnsurePassphrase()
{
    switch (FPassphrase.State) {
    case Cipher::TPassphraseState::Ready:
        return;
    case Cipher::TPassphraseState::None:
        // The state changes after this call has succeeded, so an exception leaves it at None and a
        // later call tries again.
        FPassphrase.Passphrase = Cipher::loadOrCreatePassphrase();
        FPassphrase.State = Cipher::TPassphraseState::Ready;
        return;
    case Cipher::TPassphraseState::Missing:
    case Cipher::TPassphraseState::Wrong:
        break;
    }
    // The message is the one found when the settings were read.
    throw EFileError(FPassphrase.Message + QStringLiteral(" No new secret can be stored until then."));
}

QString TfrmMain::Encrypt(const QString &pClearString)
{
    // Blank means codes 0 to 32 only: a no-break space is a character of the secret.
    if (Cipher::isBlank(pClearString))
        return {};
    // Reached for a real secret only, so instances without one can be saved without creating a
    // passphrase and without an error.
    EnsurePassphrase();
    return Cipher::encrypt(pClearString, FPassphrase.Passphrase);
}

// Unlike Encrypt it does not make a passphrase or throw over its state; callers get an empty
// string instead.
QString TfrmMain::Decrypt(const QString &pEncriptedString)
{
    // Without the right passphrase a secret is absent, never garbage sent to a service.
    if (pEncriptedString.isEmpty() || !SecretsReadable())
        return {};
    return Cipher::decrypt(pEncriptedString, FPassphrase.Passphrase);
}
