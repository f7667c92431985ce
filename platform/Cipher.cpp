/*
 * Enciphers texts with two-key triple DES under a passphrase kept in a file, and manages that
 * file. A text becomes Windows-1252 bytes, is enciphered with a key cut from a SHA-1 digest and a
 * random start value, and is stored as Base64 applied twice; decrypting walks the same steps back.
 * The cipher cannot tell a wrong passphrase, so a salted check value in the settings file does.
 * One status function combines file and check into a state, and both loading functions act on it,
 * so no new passphrase is made once a check exists.
 */
#include "platform/Cipher.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes that
// code page leaves undefined map to the C1 control of the same value, as
// Windows' own conversion does, so they survive a round trip.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the Windows-1252 byte of a code point, or -1 when there is none. U+20AC is entry 0 of
// the table and gives 0x80; U+0080 is in neither range nor table and gives -1.
int toByte(char32_t pCode)
{
    if (pCode < 0x80 || (pCode >= 0xA0 && pCode <= 0xFF))
        return int(pCode);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == pCode)
            return 0x80 + i;
    return -1;
}

constexpr int kIvLength = 8;
constexpr int kSaltLength = 16;
const QString kCipherSection = QStringLiteral("Cipher");
const QString kCheckKey = QStringLiteral("PassphraseCheck");

// HMAC-SHA-256 keyed with the passphrase over the salt and a fixed label.
QByteArray checkMac(const QByteArray &pPassphrase, const QByteArray &pSalt)
{
    // The label is part of every stored check value: with another text here, the right passphrase
    // would be reported as wrong.
    const QByteArray message = pSalt + QByteArrayLiteral("zdkTessaroITSM passphrase check");
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), pPassphrase.constData(), int(pPassphrase.size()),
              reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), mac, &len))
        throw EZdkError(QStringLiteral("The passphrase check cannot be computed."));
    return QByteArray(reinterpret_cast<const char *>(mac), int(len));
}
constexpr int kKeyLength = 16;

// Keeps the first 16 of the 20 digest bytes, the size of a two-key triple DES key. Stored values
// depend on both the digest and the cut.
QByteArray deriveKey(const QByteArray &pPassphrase)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char *>(pPassphrase.constData()), size_t(pPassphrase.size()), digest);
    return QByteArray(reinterpret_cast<const char *>(digest), kKeyLength);
}

// Lets unique_ptr free the context on every way out of runCipher, the throws included.
struct TCtxFree
{
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
};

// CFB is a stream mode: the output has the length of the input.
QByteArray runCipher(const QByteArray &pKey, const QByteArray &pIv, const QByteArray &pIn, bool pEncrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, TCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw EZdkError(QStringLiteral("The cipher cannot be initialised."));
    // OpenSSL gets bare pointers and reads 16 key bytes and 8 start bytes whatever the arrays
    // hold. deriveKey ensures the first length, encrypt and the size test in decrypt the second.
    const auto *key = reinterpret_cast<const unsigned char *>(pKey.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(pIv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_cfb64(), nullptr, key, iv, pEncrypt ? 1 : 0) != 1)
        throw EZdkError(QStringLiteral("The cipher (two-key triple DES, CFB) is not available."));
    // Room beyond the input for what OpenSSL may write; the array is cut to the real length at the
    // end.
    QByteArray out(pIn.size() + 16, Qt::Uninitialized);
    int len = 0, fin = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(pIn.constData()),
                         int(pIn.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + len, &fin) != 1)
        throw EZdkError(QStringLiteral("The cipher failed."));
    out.resize(len + fin);
    return out;
}

// Standard Base64 of what is left after dropping every character outside the
// alphabet, so a value cut into lines (or with blanks) reads the same.
QByteArray fromBase64Lenient(const QByteArray &pText)
{
    QByteArray clean;
    clean.reserve(pText.size());
    for (char c : pText)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
            clean += c;
    // Padding was dropped with the other characters, so it is rebuilt here: "QUI=" becomes "QUI",
    // then "QUI=" again, and decodes to "AB".
    while (clean.size() % 4 != 0)
        clean += '=';
    return QByteArray::fromBase64(clean);
}

QByteArray readPassphraseFile(const QString &pPath)
{
    QFile f(pPath);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("The passphrase file %1 cannot be read: %2").arg(pPath, f.errorString()));
    QByteArray bytes = f.readAll();
    // Line ends added by an editor do not count, but blanks do. A generated passphrase holds no
    // code below 32, so this never shortens one.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.isEmpty())
        throw EFileError(QStringLiteral("The passphrase file %1 is empty.").arg(pPath));
    return bytes;
}

void writeNewPassphrase(const QString &pPath, const QByteArray &pBytes)
{
    QDir().mkpath(QFileInfo(pPath).absolutePath());
    const QByteArray native = QFile::encodeName(pPath);
    // Created 0600 from the start: the secret is never readable by others, not even for a moment.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw EFileError(QStringLiteral("The passphrase file %1 cannot be created.").arg(pPath));
    qsizetype done = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    while (done < pBytes.size()) {
        const ssize_t n = ::write(fd, pBytes.constData() + done, size_t(pBytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            // A file cut short would be read later as a complete passphrase, so it is removed.
            // O_EXCL above ensures that it is one created here and not an older one.
            QFile::remove(pPath);
            throw EFileError(QStringLiteral("The passphrase file %1 cannot be written.").arg(pPath));
        }
        done += n;
    }
    ::close(fd);
}

QString whereLooked()
{
    const QString configured = Cipher::configuredPassphraseFile();
    if (!configured.isEmpty())
        return configured;
    return Cipher::defaultPassphraseFile() + QStringLiteral(" or ") + Cipher::systemPassphraseFile();
}

} // namespace

namespace Cipher {

QByteArray toWindows1252(const QString &pText, bool *pLossless)
{
    QByteArray out;
    out.reserve(pText.size());
    bool lossless = true;
    // Going through UCS-4 makes a character outside the basic plane one code point, so it gives
    // one question mark and not two.
    for (char32_t code : pText.toUcs4()) {
        const int b = toByte(code);
        if (b < 0) {
            lossless = false;
            out += '?';
        } else {
            out += char(b);
        }
    }
    if (pLossless)
        *pLossless = lossless;
    return out;
}

QString fromWindows1252(const QByteArray &pBytes)
{
    QString out;
    out.reserve(pBytes.size());
    for (char c : pBytes) {
        // char may be signed, so without the cast the bytes from 0x80 up could be negative and
        // miss the table.
        const auto b = static_cast<unsigned char>(c);
        out += (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

bool fitsWindows1252(const QString &pText)
{
    bool lossless = true;
    toWindows1252(pText, &lossless);
    return lossless;
}

// Blank means no character above code 32, so an empty text, spaces and line breaks all count.
bool isBlank(const QString &pText)
{
    for (QChar c : pText)
        if (c.unicode() > 32)
            return false;
    return true;
}

// A blank text is stored as an empty one. Characters without a Windows-1252 byte become question
// marks silently, so a caller who must not lose them asks inCipherAlphabet or fitsWindows1252
// first.
QString encrypt(const QString &pClear, const QByteArray &pPassphrase)
{
    if (isBlank(pClear))
        return {};
    QByteArray iv(kIvLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), kIvLength) != 1)
        throw EZdkError(QStringLiteral("No random numbers for the cipher."));
    const QByteArray cipherText = runCipher(deriveKey(pPassphrase), iv, toWindows1252(pClear), true);
    // The start value travels in front of the cipher text, where decrypt takes it from. For "abc":
    // 8 + 3 = 11 bytes, 16 characters after the first Base64 and 24 after the second.
    const QByteArray inner = (iv + cipherText).toBase64();
    return QString::fromLatin1(inner.toBase64());
}

// An empty result stands for an empty value and for one too short to hold a start value. A wrong
// passphrase raises no error here but gives other text, so callers should get theirs from the
// loading functions, which test it.
QString decrypt(const QString &pStored, const QByteArray &pPassphrase)
{
    if (pStored.isEmpty())
        return {};
    const QByteArray inner = fromBase64Lenient(pStored.toLatin1());
    const QByteArray raw = fromBase64Lenient(inner);
    if (raw.size() < kIvLength)
        return {};
    const QByteArray clear = runCipher(deriveKey(pPassphrase), raw.left(kIvLength), raw.mid(kIvLength), false);
    return fromWindows1252(clear);
}

// Stricter than fitsWindows1252: control characters, tabs and line breaks among them, are refused
// although they have a byte.
bool inCipherAlphabet(const QString &pClear)
{
    for (QChar c : pClear)
        if (c.category() == QChar::Other_Control)
            return false;
    return fitsWindows1252(pClear);
}

QString systemPassphraseFile()
{
    return QStringLiteral("/etc/zendrak/zdkTessaroITSM/TessaroITSM.passphrase");
}

QString defaultPassphraseFile()
{
    return KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.passphrase");
}

QString settingsFile()
{
    return KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.ini");
}

QString configuredPassphraseFile()
{
    if (!QFileInfo::exists(settingsFile()))
        return {};
    return IniFile(settingsFile()).readString(kCipherSection, QStringLiteral("PassphraseFile")).trimmed();
}

QString findPassphraseFile()
{
    const QString configured = configuredPassphraseFile();
    // A configured file that is missing gives an empty result and not one of the usual files,
    // whose passphrase might be another one.
    if (!configured.isEmpty())
        return QFileInfo::exists(configured) ? configured : QString();
    if (QFileInfo::exists(defaultPassphraseFile()))
        return defaultPassphraseFile();
    if (QFileInfo::exists(systemPassphraseFile()))
        return systemPassphraseFile();
    return {};
}

QByteArray loadPassphrase()
{
    // With true, a missing file is reported as Missing with a message to throw, even when no check
    // is stored.
    const TPassphraseStatus status = passphraseStatus(true);
    if (status.State != TPassphraseState::Ready)
        throw EFileError(status.Message);
    return status.Passphrase;
}

QByteArray loadOrCreatePassphrase()
{
    const TPassphraseStatus status = passphraseStatus(false);
    if (status.State == TPassphraseState::Ready)
        return status.Passphrase;
    // Only None allows a new passphrase. Missing and Wrong mean that secrets may depend on another
    // one, so they end in an error.
    if (status.State != TPassphraseState::None)
        throw EFileError(status.Message);
    QString target = configuredPassphraseFile();
    if (target.isEmpty()) {
        KnownFolders::settingsFolder();
        target = defaultPassphraseFile();
    }
    const QByteArray passphrase = randomPassphrase();
    // The file comes before its check: if it cannot be written, the exception leaves no check
    // behind, and the next call can try again.
    writeNewPassphrase(target, passphrase);
    IniFile(settingsFile()).writeString(kCipherSection, kCheckKey, passphraseCheck(passphrase));
    return passphrase;
}

// Gives "1:salt:mac", both parts in Base64, which has no colon, so the text splits cleanly. The
// salt is new each time: two checks of one passphrase differ and can be compared only through
// matchesCheck.
QString passphraseCheck(const QByteArray &pPassphrase)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltLength) != 1)
        throw EZdkError(QStringLiteral("No random numbers for the passphrase check."));
    return QStringLiteral("1:") + QString::fromLatin1(salt.toBase64()) + QLatin1Char(':') +
           QString::fromLatin1(checkMac(pPassphrase, salt).toBase64());
}

bool matchesCheck(const QByteArray &pPassphrase, const QString &pCheck)
{
    const QStringList parts = pCheck.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("1"))
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray mac = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = checkMac(pPassphrase, salt);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. A damaged check therefore counts as no match.
    return salt.size() == kSaltLength && mac.size() == expected.size() &&
           CRYPTO_memcmp(mac.constData(), expected.constData(), size_t(mac.size())) == 0;
}

QString storedCheck()
{
    if (!QFileInfo::exists(settingsFile()))
        return {};
    return IniFile(settingsFile()).readString(kCipherSection, kCheckKey).trimmed();
}

// pSecretsStored says that the caller has secrets to read, which turns a missing file into an
// error even without a check. Without a stored check, any readable, non-empty file counts as
// Ready.
TPassphraseStatus passphraseStatus(bool pSecretsStored)
{
    TPassphraseStatus status;
    const QString check = storedCheck();
    const QString file = findPassphraseFile();
    if (file.isEmpty()) {
        if (check.isEmpty() && !pSecretsStored)
            return status;
        status.State = TPassphraseState::Missing;
        status.Message = QStringLiteral("No passphrase file found (looked for %1): the stored secrets cannot be read "
                                        "and are kept as they are. Copy the passphrase file of the workbench there, "
                                        "or name it with key PassphraseFile of section [Cipher] in %2.")
                             .arg(whereLooked(), settingsFile());
        return status;
    }
    try {
        status.Passphrase = readPassphraseFile(file);
    } catch (const EFileError &e) {
        // A file that is there but unreadable or empty is Missing and not None, so
        // loadOrCreatePassphrase does not try to replace it.
        status.State = TPassphraseState::Missing;
        status.Message = e.message() + QStringLiteral(" The stored secrets cannot be read and are kept as they are.");
        return status;
    }
    if (!check.isEmpty() && !matchesCheck(status.Passphrase, check)) {
        // Cleared so that a caller who overlooks the state cannot encipher or decipher with the
        // wrong passphrase.
        status.Passphrase.clear();
        status.State = TPassphraseState::Wrong;
        status.Message = QStringLiteral("The passphrase in %1 is not the one the stored secrets were enciphered with "
                                        "(check value in %2): they cannot be read and are kept as they are. Put the "
                                        "right passphrase file there.")
                             .arg(file, settingsFile());
        return status;
    }
    status.State = TPassphraseState::Ready;
    return status;
}

QByteArray randomPassphrase(int pLength)
{
    // Codes 32 to 255 are 224 values; bytes of 224 and above are drawn again so
    // every code is equally likely.
    QByteArray out;
    out.reserve(pLength);
    unsigned char buf[256];
    while (out.size() < pLength) {
        if (RAND_bytes(buf, int(sizeof buf)) != 1)
            throw EZdkError(QStringLiteral("No random numbers for the passphrase."));
        // A byte of 0 gives code 32 and one of 223 gives 255. Bytes left over once the length is
        // reached are dropped, and another 256 are drawn if too few were usable.
        for (unsigned char b : buf) {
            if (b < 224 && out.size() < pLength)
                out += char(32 + b);
        }
    }
    return out;
}

} // namespace Cipher
