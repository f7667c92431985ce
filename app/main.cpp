#include "app/ZdkApplication.h"
#include "app/uMain.h"
#include "core/dTessaroITSM.h"

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkTessaroITSM"));
    TfrmMain frmMain;
    TTessaroITSM dataModule;
    TessaroITSM = &dataModule;
    frmMain.show();
    int rc = app.exec();
    TessaroITSM = nullptr;
    return rc;
}
