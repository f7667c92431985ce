#pragma once
// The help viewer: one method's help text in a larger, sizeable window whose
// font the user makes larger or smaller, one point per click.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmHelp;
}

class TfrmHelp : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmHelp(QWidget *pParent = nullptr);
    ~TfrmHelp() override;

    void SetHelp(const QString &pHelp);
    // The size of the shown text, in points.
    int HelpPointSize() const;

private:
    void bbtSizeClick(QObject *pSender);

    std::unique_ptr<Ui::TfrmHelp> ui;
};

// Shows pHelp modally; a text made only of blanks and control characters opens nothing.
void ShowHelp(const QString &pHelp, QWidget *pParent = nullptr);
// True when pText holds nothing but characters of code 32 and below.
bool HelpIsBlank(const QString &pText);
