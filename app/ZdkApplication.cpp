#include "app/ZdkApplication.h"

#include "core/DbugIntf.h"
#include "platform/Exceptions.h"

#include <QDialog>
#include <QMessageBox>
#include <cstdio>

namespace {
bool gUnattended = false;
int gUnattendedFailures = 0;
void (*gBoxHook)(const QString &) = nullptr;
QtMessageHandler gPreviousHandler = nullptr;

// A platform without windows of its own (offscreen, as a scheduled run uses) answers each
// window call it lacks (raise, size hints) with a warning, and cron sets no runtime folder
// (Qt takes one of its own): a scheduled job would mail that noise every run.
void QuietPlatformMessages(QtMsgType pType, const QMessageLogContext &pContext, const QString &pText)
{
    if (pType == QtWarningMsg) {
        const QString platform = QGuiApplication::platformName();
        if (pText.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            return;
        if ((platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) &&
            pText.startsWith(QLatin1String("This plugin does not support")))
            return;
    }
    gPreviousHandler(pType, pContext, pText);
}

// A dialog that opens during an unattended run would wait for a person who is
// not there: it is kept off the screen, refused at once and logged.
void RefuseDialog(QDialog *pDialog)
{
    QString text = pDialog->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(pDialog))
        text += QStringLiteral(": ") + box->text();
    TZdkApplication::UnattendedFailure(QStringLiteral("Dialog refused in an unattended run: ") + text);
    pDialog->setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(
        pDialog, [pDialog] { pDialog->done(QDialog::Rejected); }, Qt::QueuedConnection);
}

// Installed before the application object exists: its construction already warns.
int &QuietedArgc(int &argc)
{
    if (!gPreviousHandler)
        gPreviousHandler = qInstallMessageHandler(&QuietPlatformMessages);
    return argc;
}
} // namespace

TZdkApplication::TZdkApplication(int &argc, char **argv) : QApplication(QuietedArgc(argc), argv) {}

void TZdkApplication::SetUnattended(bool pValue)
{
    gUnattended = pValue;
}
bool TZdkApplication::Unattended()
{
    return gUnattended;
}
void TZdkApplication::SetExceptionBoxHook(void (*pHook)(const QString &))
{
    gBoxHook = pHook;
}

void TZdkApplication::UnattendedFailure(const QString &pMessage)
{
    ++gUnattendedFailures;
    SendDebugError(pMessage);
    std::fprintf(stderr, "%s\n", pMessage.toLocal8Bit().constData());
    std::fflush(stderr);
}

int TZdkApplication::UnattendedFailures()
{
    return gUnattendedFailures;
}

int TZdkApplication::ExitCode(int pCode)
{
    if (pCode == 0 && gUnattended && gUnattendedFailures > 0)
        return 1;
    return pCode;
}

void TZdkApplication::HandleException(const QString &pMessage)
{
    if (gUnattended) {
        UnattendedFailure(pMessage);
        return;
    }
    SendDebugError(pMessage);
    if (gBoxHook) {
        gBoxHook(pMessage);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), pMessage);
}

void TZdkApplication::HandleCurrentException()
{
    HandleException(CurrentExceptionMessage());
}

bool TZdkApplication::notify(QObject *pReceiver, QEvent *pEvent)
{
    if (gUnattended && pEvent->type() == QEvent::Show && pReceiver->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(pReceiver);
        if (dialog && dialog->isWindow() && !dialog->testAttribute(Qt::WA_DontShowOnScreen))
            RefuseDialog(dialog);
    }
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        HandleCurrentException();
    }
    return false;
}
