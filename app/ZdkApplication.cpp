#include "app/ZdkApplication.h"

#include "core/DbugIntf.h"
#include "platform/Exceptions.h"

#include <QMessageBox>

namespace {
bool gUnattended = false;
void (*gBoxHook)(const QString &) = nullptr;
}

TZdkApplication::TZdkApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void TZdkApplication::SetUnattended(bool pValue) { gUnattended = pValue; }
bool TZdkApplication::Unattended() { return gUnattended; }
void TZdkApplication::SetExceptionBoxHook(void (*pHook)(const QString &)) { gBoxHook = pHook; }

void TZdkApplication::HandleException(const QString &pMessage)
{
    SendDebugError(pMessage);
    if (gBoxHook) {
        gBoxHook(pMessage);
        return;
    }
    if (gUnattended)
        return;
    QMessageBox::critical(activeWindow(), applicationDisplayName(), pMessage);
}

bool TZdkApplication::notify(QObject *pReceiver, QEvent *pEvent)
{
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const EZdkError &e) {
        HandleException(e.message());
    } catch (const std::exception &e) {
        HandleException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        HandleException(QStringLiteral("Unknown error"));
    }
    return false;
}
