#pragma once
// Per-user data protection: what the Windows data protection interface gives
// the token cache, done with AES-256-GCM under a random key of the user's own,
// kept in a 0600 file of the user's private data folder
// ($XDG_DATA_HOME/Zendrak/zdkTessaroITSM/, 0700), made on first use.
// A protected value is nonce (12 bytes), cipher text and tag (16 bytes).
#include <QByteArray>
#include <QString>
#include <optional>

// Raises EFileError when the key can be neither read nor created.
QByteArray ProtectData(const QByteArray &pData);
// nullopt when the value cannot be unprotected: damaged, not in protected form,
// protected under another user's key, or no key yet. Empty input is not a
// protected value (an empty cached value is stored as empty text by the caller).
std::optional<QByteArray> UnprotectData(const QByteArray &pProtected);
// Where the key lives (the file may not exist yet).
QString DataProtectionKeyFile();
