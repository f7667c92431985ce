// Answers of the SAP control service as a port reads them: the envelope into
// the response class of an operation the programs call (chosen by the first
// byte), the fault text, and the endpoint of a service description.
#include "FuzzSupport.h"
#include "platform/Exceptions.h"
#include "sapcontrol/SAPControl.h"

using namespace SAPControl;

// The first byte picks an operation and the remaining bytes go to three readers in turn. Each
// reader has its own try block, so an ESOAPError from one doesn't keep the next from running. Any
// other exception leaves the function and ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    // The position in this table is what the first byte selects, so inserting or moving a name
    // changes which operation a saved input reaches.
    static const char *const cOperations[] = {"ABAPGetSystemWPTable",
                                              "ABAPGetWPTable",
                                              "AccessCheck",
                                              "GetAccessPointList",
                                              "GetInstanceProperties",
                                              "GetLogFileList",
                                              "GetProcessList",
                                              "GetSystemInstanceList",
                                              "GetVersionInfo",
                                              "GWGetConnectionList",
                                              "HACheckConfig",
                                              "HACheckFailoverConfig",
                                              "ICMGetConnectionList",
                                              "ICMGetThreadList",
                                              "J2EEGetCacheStatistic2",
                                              "J2EEGetComponentList",
                                              "J2EEGetProcessList2",
                                              "J2EEGetSessionList",
                                              "J2EEGetThreadList2",
                                              "J2EEGetWebSessionList2",
                                              "ListLogFiles",
                                              "OSExecute",
                                              "ReadLogFile"};
    // With 23 names, a first byte of 25 gives 25 % 23 = 2, which is AccessCheck.
    constexpr size_t cCount = sizeof cOperations / sizeof cOperations[0];
    // Empty input has no selector byte, and pSize - 1 below would wrap around to a huge unsigned
    // length.
    if (pSize == 0)
        return 0;
    const TOperationInfo *op = Registry().findOperation(QString::fromLatin1(cOperations[pData[0] % cCount]));
    if (!op)
        FuzzFail("an operation the programs call is not registered");
    // A one-byte input leaves an empty document, which still goes through all three readers.
    const QByteArray xml = FuzzBytes(pData + 1, pSize - 1);
    try {
        std::unique_ptr<TRemotable> answer = ReadSoapResponse(xml, *op->Response);
        if (!answer)
            FuzzFail("an answer read without error gave no object");
    } catch (const ESOAPError &) {
    }
    // The same bytes are tried as a fault whether or not they were read as an answer.
    try {
        SoapFaultText(xml);
    } catch (const ESOAPError &) {
    }
    try {
        WsdlEndpoint(xml, QStringLiteral("SAPControl"), QStringLiteral("SAPControl"));
    } catch (const ESOAPError &) {
    }
    return 0;
}
