#pragma once
#include <QApplication>

// The application object of every program. Handlers are connected through
// ZdkConnect (app/ZdkSlot.h), which stops their exceptions at the slot; this
// object is only the last net for event handlers. Either way the exception is
// shown in the default exception box and the program goes on. An unattended
// run shows nothing and only logs.
class TZdkApplication : public QApplication
{
    Q_OBJECT

public:
    TZdkApplication(int &argc, char **argv);
    bool notify(QObject *pReceiver, QEvent *pEvent) override;

    // No dialog at all (scheduled runs); failures are only traced.
    static void SetUnattended(bool pValue);
    static bool Unattended();
    // Shows the default exception box for the exception being handled (or logs it).
    static void HandleException(const QString &pMessage);
    // The same for the exception being handled (call inside a catch block).
    static void HandleCurrentException();
    // Tests answer the box through this seam instead of a modal dialog.
    static void SetExceptionBoxHook(void (*pHook)(const QString &));

    // Unattended runs: a failure is traced and written to standard error, and
    // counted so that the program can end with a non-zero exit code.
    static void UnattendedFailure(const QString &pMessage);
    static int UnattendedFailures();
    // The exit code of a run: pCode, or 1 after an unattended failure.
    static int ExitCode(int pCode);
};
