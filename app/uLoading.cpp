/*
 * Shows one shared progress window, held in the global frmLoading, while a long operation runs.
 * LoadingShow or LoadingSetTitle creates it on demand; the animation and progress calls do nothing
 * without it. Updates repaint at once, because the operation may not return to the event loop for
 * a while. LoadingHide closes and deletes the window, and TLoadingScope calls it when a scope
 * ends.
 */
#include "app/uLoading.h"

#include "ui_uLoading.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMovie>
#include <QProgressBar>
#include <QScreen>

TfrmLoading *frmLoading = nullptr;

// The resources live in a static library: they are registered by hand.
static void InitLoadingResources()
{
    // The macro cannot be used inside a namespace, so this function must stay outside the unnamed
    // one below.
    Q_INIT_RESOURCE(uLoading);
}

void TLoadingBar::setRange(int pMin, int pMax)
{
    FBar->setRange(pMin, pMax);
}

void TLoadingBar::setPosition(int pPos)
{
    FBar->setValue(pPos);
    // Paints now instead of waiting for the event loop.
    FBar->repaint();
}

int TLoadingBar::minimum() const
{
    return FBar->minimum();
}

void TLoadingBar::setVisible(bool pVisible)
{
    FBar->setVisible(pVisible);
}

namespace {

// Needs an existing window: callers check or create frmLoading first.
void ShowAtOnce()
{
    frmLoading->repaint();
    frmLoading->raise();
}

TfrmLoading *CreateWindow()
{
    // Centred on the main window: its parent is the application's main window.
    QWidget *owner = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain")) {
            owner = w;
            break;
        }
    frmLoading = new TfrmLoading(owner);
    frmLoading->FCanClose = false;
    return frmLoading;
}

} // namespace

TfrmLoading::TfrmLoading(QWidget *pParent) : QWidget(pParent), ui(new Ui::TfrmLoading)
{
    InitLoadingResources();
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmLoading"));
    // Single border without system buttons: the user cannot close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::NonModal);
    setFixedSize(384, 110);
    FBar = std::make_unique<TLoadingBar>(ui->ProgressBar);

    QLabel *images[5] = {ui->imgAnimation1, ui->imgAnimation2, ui->imgAnimation3, ui->imgAnimation4, ui->imgAnimation5};
    for (int i = 0; i < 5; ++i) {
        FImages[i] = images[i];
        FImages[i]->setFixedSize(i == 3 ? QSize(60, 60) : QSize(270, 60));
        // File names count from 1 while the index counts from 0: i = 0 loads loading1.gif. The
        // window owns the movies.
        FMovies[i] = new QMovie(QStringLiteral(":/loading/loading%1.gif").arg(i + 1), QByteArray(), this);
        FImages[i]->setMovie(FMovies[i]);
        FImages[i]->setVisible(i == 0);
    }
    FMovies[0]->start();

    if (pParent) {
        const QRect r = pParent->frameGeometry();
        // The window is 384 by 110, so an owner centred on (960, 540) puts its corner at (768,
        // 485).
        move(r.center() - QPoint(width() / 2, height() / 2));
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

TfrmLoading::~TfrmLoading()
{
    // Freed with its owner (the main window at exit): the global must not dangle.
    if (frmLoading == this)
        frmLoading = nullptr;
}

QProgressBar *TfrmLoading::ProgressBarWidget() const
{
    return ui->ProgressBar;
}

// Animations are numbered 1 to 5; 3 shows index 2 and stops the others. Another number hides them
// all, and Animation then returns 0.
void TfrmLoading::SetAnimation(int pAnimation)
{
    for (int i = 0; i < 5; ++i) {
        const bool on = (i + 1 == pAnimation);
        FImages[i]->setVisible(on);
        if (on)
            FMovies[i]->start();
        else
            FMovies[i]->stop();
    }
}

int TfrmLoading::Animation() const
{
    for (int i = 0; i < 5; ++i)
        if (!FImages[i]->isHidden())
            return i + 1;
    return 0;
}

void TfrmLoading::closeEvent(QCloseEvent *pEvent)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        pEvent->accept();
    else
        pEvent->ignore();
}

void LoadingShow(int pAnimation)
{
    if (!frmLoading)
        CreateWindow();
    frmLoading->FCanClose = false;
    LoadingSetAnimation(pAnimation);
    frmLoading->show();
}

void LoadingSetTitle(const QString &pTitle)
{
    if (!frmLoading) {
        CreateWindow();
        frmLoading->SetAnimation(1);
        frmLoading->show();
    }
    frmLoading->setWindowTitle(pTitle.isEmpty() ? QStringLiteral("Loading") : pTitle);
    ShowAtOnce();
}

void LoadingSetAnimation(int pAnimation)
{
    if (!frmLoading)
        return;
    frmLoading->SetAnimation(pAnimation);
    ShowAtOnce();
}

void LoadingSetProgressBar(int pMax, int pPosition)
{
    if (!frmLoading)
        return;
    QProgressBar *bar = frmLoading->ProgressBarWidget();
    if (bar->maximum() != pMax)
        bar->setMaximum(pMax);
    bar->setValue(pPosition);
    ShowAtOnce();
}

void LoadingHide()
{
    if (!frmLoading)
        return;
    TfrmLoading *window = frmLoading;
    // Cleared before closing, so that code reached from the close finds no current window.
    frmLoading = nullptr;
    window->ProgressBarWidget()->setValue(window->ProgressBarWidget()->minimum());
    // Must precede close, or closeEvent would refuse it.
    window->FCanClose = true;
    window->close();
    delete window;
}

TLoadingScope::TLoadingScope(int pAnimation)
{
    if (pAnimation != 0)
        LoadingShow(pAnimation);
}

TLoadingScope::~TLoadingScope()
{
    // Scopes are not counted: the end of an inner one also hides the window an outer one opened.
    LoadingHide();
}
