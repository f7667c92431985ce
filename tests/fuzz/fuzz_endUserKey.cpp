// End-user key files as the maintenance-window tool reads them: any bytes,
// deciphered under a fixed passphrase. Whatever the file holds, the reader
// gives a key whose address is trimmed and lower-cased, and a key written from
// what was read reads back the same.
#include "FuzzSupport.h"
#include "maintenance/uEndUserKey.h"
#include "platform/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    static const QByteArray cPassphrase = "fuzz passphrase \xe9\xff";
    const auto lDecrypt = [](const QString &pStored) { return Cipher::decrypt(pStored, cPassphrase); };
    const auto lEncrypt = [](const QString &pClear) { return Cipher::encrypt(pClear, cPassphrase); };
    const tyEndUserKey lKey = EndUserKey_Read(FuzzBytes(pData, pSize), lDecrypt);
    if (lKey.Email != lKey.Email.trimmed().toLower())
        FuzzFail("the address was not trimmed and lower-cased");

    tyTessaroItsmInstance lInst;
    lInst.SaaS = lKey.SaaS;
    lInst.Instance = lKey.Instance;
    lInst.ClientID = lKey.ClientID;
    lInst.ClientSecret = lKey.ClientSecret;
    const tyEndUserKey lBack =
        EndUserKey_Read(EndUserKey_Bytes(EndUserKey_Lines(lInst, lKey.VaultId, lKey.Email, lEncrypt)), lDecrypt);
    // A negative id is no vault id: the padding in front makes it unreadable, as it should.
    if (lBack.SaaS != lKey.SaaS || (lKey.VaultId >= 0 && lBack.VaultId != lKey.VaultId) || lBack.Email != lKey.Email)
        FuzzFail("a key written from what was read reads back otherwise");
    return 0;
}
