#include "loading/uLoadingWindows.h"

#include "app/ZdkSlot.h"
#include "app/uMain.h"
#include "core/dTessaroITSM.h"
#include "loading/uFullTestAPI.h"
#include "loading/uImportAPI.h"
#include "loading/uWizGetMoreInfos.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>

void RegisterLoadingWindows(TfrmMain &pMain)
{
    if (QAction *a = pMain.pmImport->findChild<QAction *>(QStringLiteral("mnuImportApi_All")))
        ZdkConnect(a, &QAction::triggered, &pMain, [] { ImportAPI(); });
    if (QAction *a = pMain.pmImport->findChild<QAction *>(QStringLiteral("mnuFullTestApi")))
        ZdkConnect(a, &QAction::triggered, &pMain, [] { FullTestAPI(); });
    // The harness imports through the window's hidden workbook; none once the window is gone.
    TfrmFullTestAPI::SetWorkbookImport([&pMain](const QString &pFile) { pMain.ImportWorkbooks({pFile}); });
    QObject::connect(&pMain, &QObject::destroyed, [] { TfrmFullTestAPI::SetWorkbookImport({}); });

    // "Get more informations": the collector-workbook wizard.
    pMain.SetTagHandler(35, [&pMain](QWidget *) {
        // The workbook's settings are enciphered: without the passphrase nothing can be written.
        pMain.EnsurePassphrase();
        // The wizard leaves the module on its last instance: the window's own comes back.
        const auto lRestore = qScopeGuard([&pMain] {
            const tyConfig &c = pMain.FConfig;
            if (TessaroITSM && c.ActiveInstance >= 0 && c.ActiveInstance < c.Instances.size()) {
                TessaroITSM->SetInstance(c.Instances.at(c.ActiveInstance));
                pMain.ActivateApiButtons();
            }
        });
        ExecuteWizardGetMoreInfos(pMain.FConfig.Instances, pMain.cbInstance()->currentText(), pMain.FConfig.DocsPath,
                                  pMain.PassphraseStatus().Passphrase);
    });
}
