/*
 * Seals and opens byte strings with AES-256-GCM through OpenSSL, reading the key file again on
 * each call instead of holding the key in memory. Sealing obtains its key through KeyForProtect,
 * which may publish a new key file; opening calls ReadKey alone and so leaves the file as it is.
 * The sealed form has fixed-size ends, which lets opening cut it apart without a length field.
 * Sealing reports failure by throwing EFileError, opening by returning nullopt.
 */
#include "platform/DataProtection.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

// These sizes are part of the stored format: changing one makes existing key files or protected
// values unreadable.
constexpr int cKeySize = 32;
constexpr int cNonceSize = 12;
constexpr int cTagSize = 16;
// Binds every protected value to this use, so a blob made elsewhere with the same key never passes.
constexpr char cPurpose[] = "zdkTessaroITSM data protection v1";

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString DataFolder()
{
    // The generic location does not depend on the application's name, so programs run by the same
    // user share one key. Callers append file names directly, hence the closing slash.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zendrak/zdkTessaroITSM/");
}

std::optional<QByteArray> ReadKey()
{
    QFile lFile(DataProtectionKeyFile());
    if (!lFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte more than a key holds exposes a file that is too long: 40 bytes on disk
    // give 33 here and are refused, just as a short file is.
    const QByteArray lKey = lFile.read(cKeySize + 1);
    if (lKey.size() != cKeySize)
        return std::nullopt;
    return lKey;
}

// Publishes a complete key file in one step (link fails when another process was first),
// so that no reader ever sees a half-written key.
QByteArray CreateKey(bool pReplace)
{
    const QString lFolder = DataFolder();
    if (!QDir().mkpath(lFolder))
        throw EFileError(QStringLiteral("Impossible de créer le dossier %1").arg(lFolder));
    QFile::setPermissions(lFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QByteArray lKey(cKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(lKey.data()), cKeySize) != 1)
        throw EFileError(QStringLiteral("Impossible de générer la clé de protection"));

    // The temporary file sits in the target's own folder because rename and link work only within
    // one file system.
    QTemporaryFile lTemp(lFolder + QStringLiteral("key-XXXXXX"));
    // flush hands Qt's buffer to the system and fsync puts it on disk. Both come before the key
    // gets its final name, so that values are not sealed under a key a crash could still lose.
    if (!lTemp.open() || lTemp.write(lKey) != cKeySize || !lTemp.flush() || ::fsync(lTemp.handle()) != 0)
        throw EFileError(QStringLiteral("Impossible d'écrire la clé de protection dans %1").arg(lFolder));
    lTemp.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray lTarget = QFile::encodeName(DataProtectionKeyFile());
    const QByteArray lSource = QFile::encodeName(lTemp.fileName());
    if (pReplace) {
        // rename swaps the new file in over the old one in one step, so a reader finds either the
        // old content or the new.
        if (::rename(lSource.constData(), lTarget.constData()) != 0)
            throw EFileError(QStringLiteral("Impossible de remplacer la clé de protection"));
        // The temporary name is gone after the rename, so there is nothing left to remove.
        lTemp.setAutoRemove(false);
        return lKey;
    }
    // On success both names refer to the same file; lTemp's destructor then removes the temporary
    // name and the key stays under its final one.
    if (::link(lSource.constData(), lTarget.constData()) == 0)
        return lKey;
    // The other process's key is the one on disk, so it is returned in place of lKey, under which
    // nothing could be opened later.
    if (errno == EEXIST) {
        if (const auto lExisting = ReadKey())
            return *lExisting;
    }
    throw EFileError(QStringLiteral("Impossible de créer la clé de protection %1").arg(DataProtectionKeyFile()));
}

QByteArray KeyForProtect()
{
    if (const auto lKey = ReadKey())
        return *lKey;
    // A key file of the wrong size protects nothing that could be read back: replace it.
    return CreateKey(QFile::exists(DataProtectionKeyFile()));
}

} // namespace

QString DataProtectionKeyFile()
{
    return DataFolder() + QStringLiteral("protection.key");
}

QByteArray ProtectData(const QByteArray &pData)
{
    const QByteArray lKey = KeyForProtect();
    // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
    // Sealing the same data twice therefore gives different results.
    QByteArray lNonce(cNonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(lNonce.data()), cNonceSize) != 1)
        throw EFileError(QStringLiteral("Impossible de générer un nonce"));

    TCipherCtx lCtx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // One AES block of slack, cut off again by the truncate below.
    QByteArray lCipher(pData.size() + 16, '\0');
    int lLength = 0;
    int lFinal = 0;
    // The order matters: cipher, nonce length, then key and nonce, then the purpose as
    // authenticated data (null output), then the data itself. The purpose call also sets lLength,
    // which the data call overwrites.
    const bool lOk =
        lCtx && EVP_EncryptInit_ex(lCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(lCtx.get(), EVP_CTRL_GCM_SET_IVLEN, cNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(lCtx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(lKey.constData()),
                           reinterpret_cast<const unsigned char *>(lNonce.constData())) == 1 &&
        EVP_EncryptUpdate(lCtx.get(), nullptr, &lLength, reinterpret_cast<const unsigned char *>(cPurpose),
                          static_cast<int>(sizeof cPurpose - 1)) == 1 &&
        EVP_EncryptUpdate(lCtx.get(), reinterpret_cast<unsigned char *>(lCipher.data()), &lLength,
                          reinterpret_cast<const unsigned char *>(pData.constData()),
                          static_cast<int>(pData.size())) == 1 &&
        EVP_EncryptFinal_ex(lCtx.get(), reinterpret_cast<unsigned char *>(lCipher.data()) + lLength, &lFinal) == 1;
    QByteArray lTag(cTagSize, '\0');
    // The tag exists only once EncryptFinal has run.
    if (!lOk || EVP_CIPHER_CTX_ctrl(lCtx.get(), EVP_CTRL_GCM_GET_TAG, cTagSize, lTag.data()) != 1)
        throw EFileError(QStringLiteral("Échec de la protection des données"));
    lCipher.truncate(lLength + lFinal);
    // Five bytes of data become 12 + 5 + 16 = 33 bytes.
    return lNonce + lCipher + lTag;
}

std::optional<QByteArray> UnprotectData(const QByteArray &pProtected)
{
    // Exactly 28 bytes is the sealed form of empty data; anything shorter cannot hold both nonce
    // and tag.
    if (pProtected.size() < cNonceSize + cTagSize)
        return std::nullopt;
    const auto lKey = ReadKey();
    if (!lKey)
        return std::nullopt;
    const QByteArray lNonce = pProtected.left(cNonceSize);
    const QByteArray lTag = pProtected.right(cTagSize);
    const QByteArray lCipher = pProtected.mid(cNonceSize, pProtected.size() - cNonceSize - cTagSize);

    TCipherCtx lCtx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray lPlain(lCipher.size() + 16, '\0');
    int lLength = 0;
    int lFinal = 0;
    // The purpose must be fed in as it was when sealing, and the expected tag set before
    // DecryptFinal compares it. The const_cast serves the control call's signature; setting a tag
    // only reads it.
    const bool lOk =
        lCtx && EVP_DecryptInit_ex(lCtx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(lCtx.get(), EVP_CTRL_GCM_SET_IVLEN, cNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(lCtx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(lKey->constData()),
                           reinterpret_cast<const unsigned char *>(lNonce.constData())) == 1 &&
        EVP_DecryptUpdate(lCtx.get(), nullptr, &lLength, reinterpret_cast<const unsigned char *>(cPurpose),
                          static_cast<int>(sizeof cPurpose - 1)) == 1 &&
        EVP_DecryptUpdate(lCtx.get(), reinterpret_cast<unsigned char *>(lPlain.data()), &lLength,
                          reinterpret_cast<const unsigned char *>(lCipher.constData()),
                          static_cast<int>(lCipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(lCtx.get(), EVP_CTRL_GCM_SET_TAG, cTagSize, const_cast<char *>(lTag.constData())) == 1
        // The tag check happens here: a changed byte anywhere fails.
        && EVP_DecryptFinal_ex(lCtx.get(), reinterpret_cast<unsigned char *>(lPlain.data()) + lLength, &lFinal) == 1;
    // lPlain may already hold deciphered bytes here, but they are not handed out unless the tag
    // matched.
    if (!lOk)
        return std::nullopt;
    lPlain.truncate(lLength + lFinal);
    return lPlain;
}
