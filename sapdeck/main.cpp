#include "app/ZdkApplication.h"
#include "sapdeck/uMain_SapDeck.h"

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkSapDeck"));
    app.setApplicationDisplayName(TfrmSapDeck::ApplicationTitle());
    // No arguments, no settings: everything lives in the window until it closes.
    TfrmSapDeck frmSapDeck;
    frmSapDeck.show();
    return TZdkApplication::ExitCode(app.exec());
}
