#pragma once
// The cipher of the secrets the programs write into files (settings, ticket
// configurations, end-user key files, collector workbooks).
//
// Layout: two-key triple DES in 64-bit CFB, key = the first 16 bytes of SHA-1
// over the passphrase's bytes, a random 8-byte IV written before the cipher
// text, no padding. The IV and cipher text are Base64-encoded, and that text is
// Base64-encoded once more into one line. Clear texts are Windows-1252 bytes.
//
// The passphrase is a deployment setting shared by the programs: the file
// named by key "PassphraseFile" of section "Cipher" in the global settings
// file, else "TessaroITSM.passphrase" in the settings folder, else the
// system-wide file below. The file holds the passphrase's Windows-1252 bytes
// on one line (a final line break is ignored).
#include <QByteArray>
#include <QString>

namespace Cipher {

// ---- text as Windows-1252 bytes ----------------------------------------------
// Characters outside Windows-1252 become '?'; pLossless tells whether any did.
QByteArray toWindows1252(const QString &pText, bool *pLossless = nullptr);
QString fromWindows1252(const QByteArray &pBytes);
bool fitsWindows1252(const QString &pText);

// ---- the cipher ---------------------------------------------------------------
// True for a text that is empty or only characters with codes 0 to 32: no secret.
bool isBlank(const QString &pText);
// Empty text for a clear text that is empty or only characters 0 to 32.
QString encrypt(const QString &pClear, const QByteArray &pPassphrase);
// Empty text for an empty argument; a damaged value gives some text, never an exception.
QString decrypt(const QString &pStored, const QByteArray &pPassphrase);
// Whether a deciphered text holds only characters a clear text can (Windows-1252,
// no control character): noise from another passphrase or a damaged value seldom does.
bool inCipherAlphabet(const QString &pClear);

// ---- the passphrase -----------------------------------------------------------
inline constexpr int kPassphraseLength = 1500;
QString systemPassphraseFile();
QString defaultPassphraseFile();
// The configured path, or empty when none is set.
QString configuredPassphraseFile();
// The file the programs read: configured, else the per-user default, else the
// system-wide one, else empty.
QString findPassphraseFile();
// Reads the passphrase; EFileError with a message saying where it was looked
// for when none exists, it cannot be read or it does not match the stored
// check value.
QByteArray loadPassphrase();
// The workbench: like loadPassphrase, but creates a random passphrase
// (1500 characters, codes 32 to 255, mode 0600) and stores its check value
// when none exists. A check value already stored means secrets were enciphered
// with a passphrase that is now missing: then nothing is created (EFileError).
QByteArray loadOrCreatePassphrase();
// A random passphrase of pLength characters with codes 32 to 255.
QByteArray randomPassphrase(int pLength = kPassphraseLength);

// ---- the passphrase check ----------------------------------------------------
// Key "PassphraseCheck" of section "Cipher" in the global settings file: a
// salted keyed hash of the passphrase (never the passphrase itself), so that a
// wrong or missing passphrase is told from the right one before any secret is
// deciphered into garbage or written back.
QString settingsFile();
QString passphraseCheck(const QByteArray &pPassphrase);
bool matchesCheck(const QByteArray &pPassphrase, const QString &pCheck);
// The check value stored in the global settings file, empty when none.
QString storedCheck();

enum class TPassphraseState {
    Ready,   // found, and it matches the check value (or none is stored yet)
    None,    // none anywhere and nothing enciphered yet: one may be created
    Missing, // none found, but secrets were enciphered with one
    Wrong,   // found, but not the one the secrets were enciphered with
};
struct TPassphraseStatus
{
    TPassphraseState State = TPassphraseState::None;
    QByteArray Passphrase; // set when Ready
    QString Message;       // Missing or Wrong: what is wrong and which file was looked for
};
// pSecretsStored: the caller's file holds enciphered values (with or without a check value).
TPassphraseStatus passphraseStatus(bool pSecretsStored);

} // namespace Cipher
