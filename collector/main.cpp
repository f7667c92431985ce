#include "app/ZdkApplication.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkTessaroITSM_GetMoreInfos"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zendrak's Tessaro ITSM - Get more infos"));
    w.show();
    return app.exec();
}
