// Stored secrets as the settings readers decipher them: any text, under a
// fixed passphrase. Then the round trip: a clear text that is no blank comes
// back unchanged from its own cipher text.
#include "FuzzSupport.h"
#include "platform/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    static const QByteArray cPassphrase = "fuzz passphrase \xe9\xff";
    const QByteArray bytes = FuzzBytes(pData, pSize);
    Cipher::decrypt(QString::fromLatin1(bytes), cPassphrase);
    Cipher::decrypt(QString::fromUtf8(bytes), cPassphrase);

    const QString clear = Cipher::fromWindows1252(bytes);
    const QString stored = Cipher::encrypt(clear, cPassphrase);
    if (Cipher::isBlank(clear)) {
        if (!stored.isEmpty())
            FuzzFail("a blank text was enciphered");
        return 0;
    }
    if (Cipher::decrypt(stored, cPassphrase) != clear)
        FuzzFail("a clear text did not survive its round trip");
    return 0;
}
