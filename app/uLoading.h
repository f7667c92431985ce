#pragma once
// The shared progress window of long operations: an animation, a title saying
// what is being done and a bar the operation advances. One window at a time,
// deleted as soon as it is hidden.
#include "platform/Progress.h"

#include <QWidget>
#include <memory>

class QLabel;
class QMovie;
class QProgressBar;

namespace Ui {
class TfrmLoading;
}

// A window's progress bar as the progress seam of the routines below the windows.
class TLoadingBar : public IProgressBar
{
public:
    explicit TLoadingBar(QProgressBar *pBar) : FBar(pBar) {}
    void setRange(int pMin, int pMax) override;
    void setPosition(int pPos) override;
    int minimum() const override;
    void setVisible(bool pVisible) override;

private:
    QProgressBar *FBar;
};

class TfrmLoading : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLoading(QWidget *pParent = nullptr);
    ~TfrmLoading() override;

    // The bar, for routines that drive it themselves.
    IProgressBar *ProgressBar() const { return FBar.get(); }
    QProgressBar *ProgressBarWidget() const;
    void SetAnimation(int pAnimation);
    // The number of the visible animation, 0 when none is.
    int Animation() const;

    bool FCanClose = false;

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void FormCloseQuery(bool &pCanClose) const { pCanClose = FCanClose; }

private:
    std::unique_ptr<Ui::TfrmLoading> ui;
    std::unique_ptr<IProgressBar> FBar;
    QLabel *FImages[5] = {};
    QMovie *FMovies[5] = {};
};

// The current window, or nullptr while none is shown.
extern TfrmLoading *frmLoading;

void LoadingShow(int pAnimation);
void LoadingSetTitle(const QString &pTitle);
void LoadingSetAnimation(int pAnimation);
void LoadingSetProgressBar(int pMax, int pPosition);
void LoadingHide();

// Hides the progress window when the scope ends, however it ends: an exception
// in the middle of a long operation no longer leaves a window nobody can close.
class TLoadingScope
{
public:
    // Shows the window with animation pAnimation (0: shows nothing, only hides at the end).
    explicit TLoadingScope(int pAnimation = 0);
    ~TLoadingScope();
    TLoadingScope(const TLoadingScope &) = delete;
    TLoadingScope &operator=(const TLoadingScope &) = delete;
};
