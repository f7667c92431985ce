#include "app/ZdkApplication.h"
#include "app/uLoading.h"
#include "collector/uMain_GetMoreInfos.h"
#include "core/dTessaroITSM.h"
#include "platform/IniFile.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(u"zdkTessaroITSM_GetMoreInfos"_s);
    app.setApplicationDisplayName(u"Get More Informations 4 Zendrak's Tessaro ITSM tool"_s);
    // The window first, then the data module it works with; the progress window comes on demand.
    // A host that accepts and never answers costs this long at the reachability test (seconds).
    const int timeout =
        IniFile(TTessaroITSM::GlobalIniFile()).readInteger(u"GetMoreInfos"_s, u"AccessCheckTimeout"_s, 20);
    uSAPControlTools::SAPControlTimeouts().AccessCheckTransferMs = std::max(1, timeout) * 1000L;
    TfrmGetMoreInfos frmGetMoreInfos;
    TTessaroITSM dataModule;
    TessaroITSM = &dataModule;
    frmGetMoreInfos.show();
    const int code = app.exec();
    TessaroITSM = nullptr;
    return TZdkApplication::ExitCode(code);
}
