/*
 * Sends windows one at a time and reports each outcome in its own message before the next is
 * tried. The single-window call turns an EZdkError into false, so the batch loop goes on; an
 * exception of another type would leave the loop and end the batch.
 */
#include "maintenance/uMaintenanceWindowsCreate.h"

#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"

bool MaintenanceWindows_Create(tyExceptionalMaintenanceWindow &pWindow)
{
    try {
        return TessaroITSM->CreateExceptionalMaintenanceWindow(pWindow);
    } catch (const EZdkError &pError) {
        SendDebugError(pError.message());
        return false;
    }
}

void MaintenanceWindows_CreateAll(tyExceptionalMaintenanceWindows &pWindows, QWidget *pParent,
                                  const std::function<bool(const tyExceptionalMaintenanceWindow &)> &pAllowed)
{
    const int lCount = int(pWindows.size());
    for (int k = 1; k <= lCount; ++k) {
        tyExceptionalMaintenanceWindow &lWindow = pWindows[k - 1];
        // Stays false for a refused window, which therefore gets the same error message as a
        // failed create. With three windows and the second refused, the messages read 1/3 created,
        // 2/3 error, then 3/3 by its own result.
        bool lCreated = false;
        if (pAllowed && !pAllowed(lWindow)) {
            SendDebugError(QStringLiteral("Maintenance window for organization %1 \"%2\" not sent: not authorized")
                               .arg(lWindow.organization.id)
                               .arg(lWindow.organization.name));
        } else {
            lCreated = MaintenanceWindows_Create(lWindow);
        }
        if (lCreated)
            MessageDlg(QStringLiteral("Maintenance window %1/%2 successfully created").arg(k).arg(lCount),
                       mtInformation, QMessageBox::Ok, pParent);
        else
            MessageDlg(QStringLiteral("Error creating the Maintenance Window %1/%2").arg(k).arg(lCount), mtError,
                       QMessageBox::Ok, pParent);
    }
}
