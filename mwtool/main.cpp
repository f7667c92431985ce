/*
 * Starts the window, lends it a stack-held data module through the global TessaroITSM, and returns
 * the window's exit code ahead of the event loop's.
 */
#include "app/ZdkApplication.h"
#include "core/dTessaroITSM.h"
#include "mwtool/uMain_EMV.h"

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(u"zdkTessaroITSM_EMV"_s);
    app.setApplicationDisplayName(u"Exceptional maintenance windows"_s);
    QStringList lArguments = app.arguments();
    lArguments.removeFirst();
    // The window first, then the data module it works with.
    std::unique_ptr<TfrmMainEMV> lWindow = EMV_Start(lArguments, QCoreApplication::applicationFilePath());
    if (!lWindow)
        return 1;
    TTessaroITSM dataModule;
    TessaroITSM = &dataModule;
    const int code = app.exec();
    // The data module is destroyed before the window; the cleared pointer makes the window's
    // destructor skip it.
    TessaroITSM = nullptr;
    return lWindow->ExitCode() ? lWindow->ExitCode() : TZdkApplication::ExitCode(code);
}
