// The token cache's protected values as read back from the store: any bytes
// are refused or unprotected without harm, and what is protected comes back.
#include "FuzzSupport.h"
#include "platform/DataProtection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    static const bool cKeyMade = [] {
        FuzzPrivateHome();
        ProtectData(QByteArrayLiteral("first use makes the key")); // so that unprotecting reaches the cipher
        return true;
    }();
    (void)cKeyMade;
    const QByteArray bytes = FuzzBytes(pData, pSize);
    UnprotectData(bytes);
    const std::optional<QByteArray> back = UnprotectData(ProtectData(bytes));
    if (!back || *back != bytes)
        FuzzFail("a protected value did not come back");
    return 0;
}
