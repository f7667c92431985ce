#include "app/ZdkApplication.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "core/dTessaroITSM.h"
#include "loading/uLoadingWindows.h"
#include "maintenance/uMain_MaintenanceWindows.h"
#include "tickets/uTicketsConfig.h"

int main(int argc, char **argv)
{
    // The embedded browser shares the widgets' GL contexts: set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkTessaroITSM"));
    app.setApplicationDisplayName(TfrmMain::ApplicationTitle());
    // A scheduled run with a tickets file: no dialog may wait for anyone, from
    // the very start (an unreachable service at the first instance switch included).
    if (argc > 1 && TfrmMain::IsTicketsConfigurationFile(QString::fromLocal8Bit(argv[1])))
        TZdkApplication::SetUnattended(true);
    // Main window first (it reads the settings without the data module), data module second.
    TfrmMain mainWindow;
    InstallMaintenanceWindowsTab(&mainWindow);
    TTessaroITSM dataModule;
    TessaroITSM = &dataModule;
    // The store shows its long tools through the shared progress window.
    dataModule.SetLoadingWindow([](int pAnimation) { LoadingShow(pAnimation); }, [] { LoadingHide(); },
                                [] { return frmLoading ? frmLoading->ProgressBar() : nullptr; });
    dataModule.SetLoadingTitle([](const QString &pTitle) { LoadingSetTitle(pTitle); });
    RegisterLoadingWindows(mainWindow);
    RegisterTicketWindows(mainWindow);
    mainWindow.show();
    const int rc = app.exec();
    TessaroITSM = nullptr;
    return TZdkApplication::ExitCode(rc);
}
