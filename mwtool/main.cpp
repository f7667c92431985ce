#include "app/ZdkApplication.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkTessaroITSM_EMV"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zendrak's Tessaro ITSM - Exceptional maintenance windows"));
    w.show();
    return app.exec();
}
