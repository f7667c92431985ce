#pragma once
// The tool's settings: the instance and user it runs for (read only, secrets
// masked) and the two things it shares with the workbench, the environment
// list and the check-list styles. Everything acts on the dialog's controls
// and reaches the caller only on OK.
#include "core/uTypes.h"
#include "core/uTypesInventory.h"
#include "core/uTypesService.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmConfigEMV;
}

class TfrmConfigEMV : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfigEMV(QWidget *pParent = nullptr);
    ~TfrmConfigEMV() override;

    void Show(const tyTessaroItsmInstance &pInstance, const tyEndUser &pEndUser, const tyEnvironments &pEnv,
              const tyStyles &pStyles);
    tyEnvironments Environments() const;
    // pStyles with the six fields of the dialog read back.
    tyStyles Styles(const tyStyles &pStyles) const;

    void bbtActionClick(int pTag);
    void bbtGetSapColorClick();
    void bbtColor_Click(int pTag);
    void bbtFontStyle_Click(int pTag);
    void EditKeyUp();
    void ListBoxClick();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    int Selected() const;
    void AddItem(const QString &pText, TColor pColor);
    void SetItemColor(int pRow, TColor pColor);

    std::unique_ptr<Ui::TfrmConfigEMV> ui;
    tyFontStyles FTestStyle;
    tyFontStyles FInactiveStyle;
};

// Modal; on OK writes the list into pEnv and the six style fields into pStyles
// and returns true, else leaves both as they were.
bool ConfigEMV(const tyTessaroItsmInstance &pInstance, const tyEndUser &pEndUser, tyEnvironments &pEnv,
               tyStyles &pStyles, QWidget *pParent = nullptr);
