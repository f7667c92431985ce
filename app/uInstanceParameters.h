#pragma once
// Two small windows over the current instance's store: its configuration
// parameters, and the active operators who have not connected for a while.
// Both export what they show to a workbook.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmInstanceParameters;
class TfrmInactiveOperators;
} // namespace Ui
class TGridSheet;

class TfrmInstanceParameters : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInstanceParameters(QWidget *pParent = nullptr);
    ~TfrmInstanceParameters() override;

    TGridSheet *Grid() const;
    // Binds the window's grid and fills it with the stored parameters.
    void FillGrid();
    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TfrmInstanceParameters> ui;
};

class TfrmInactiveOperators : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmInactiveOperators(QWidget *pParent = nullptr);
    ~TfrmInactiveOperators() override;

    TGridSheet *Grid() const;
    void bbtSearchClick();
    void bbtCopyEMailsClick();
    void bbtSaveClick();

    // The box's whole number of days, 180 when it holds none.
    static int DaysOf(const QString &pText);

private:
    std::unique_ptr<Ui::TfrmInactiveOperators> ui;
};

void ShowInstanceParameters(QWidget *pParent = nullptr);
void SearchInactiveOperators(QWidget *pParent = nullptr);
