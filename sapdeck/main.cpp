#include "app/ZdkApplication.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    TZdkApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zdkSapDeck"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zendrak's SAP Deck"));
    w.show();
    return app.exec();
}
