#pragma once
// The configuration dialog: service instances, grid colours and font styles,
// and two stored options.
#include "app/uAppTypes.h"
#include "core/uTypesService.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;

namespace Ui {
class TfrmConfig;
}

class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfig(QWidget *pParent = nullptr);
    ~TfrmConfig() override;

    // Shows pStyles on the colour tab.
    void ShowStyles(const tyStyles &pStyles);
    // The styles as the controls show them (other fields from the styles shown).
    tyStyles ReadStyles() const;
    void FillInstances();

    tyTessaroItsmInstances FInstances;
    tyStyles FStyles;

private slots:
    void bbtColor_Click();
    void bbtFontStyle_Click();
    void bbtConnectionTestClick();
    void bbtInstanceAddClick();
    void bbtInstanceRemoveClick();
    void bbtInstanceUpDownClick();
    void edtInstanceChange();
    void edtExit();
    void lbxInstancesClick();
    void adeScreenshotsPathBrowse();
    void ledtClientSecretChange();

private:
    friend bool SetConfig(tyConfig &pConfig, QWidget *pParent);
    int SelectedIndex() const;
    void SelectLine(int pIndex);
    QFrame *Bar(int pTag) const;
    void ContrastBarLabels();

    std::unique_ptr<Ui::TfrmConfig> ui;
    bool FShowing = false;
};

// Shows the dialog modally; on OK updates pConfig (instances and the options of
// the dialog) and the stored styles, and returns true.
bool SetConfig(tyConfig &pConfig, QWidget *pParent = nullptr);
