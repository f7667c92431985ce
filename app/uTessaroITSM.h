#pragma once
// The service's web interface inside the workbench: its home page, or the
// home page beside a tree of the nodes and database instances whose metrics
// can be shown (from the local store); a double-click opens a node's page.
// The browser gets no credentials and never overrides a certificate error.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TfrmTessaroITSM;
}
class QTimer;
class QTreeWidgetItem;
class QWebEngineView;
class QWebEngineProfile;

class TfrmTessaroITSM : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTessaroITSM(QWidget *pParent = nullptr);
    ~TfrmTessaroITSM() override;

    // The browser's profile, one per program: its data lives in the user's
    // data folder (owner only).
    static QWebEngineProfile *Profile();

    void InitUrls();
    void ShowTessaroITSM();
    void ShowMetrics();
    void FillTreeMetrics();
    // Starts the one-shot timer: 0 home page, 2 metrics view.
    void Start(int pTag);
    void AdvTreeViewNodeDblClick(QTreeWidgetItem *pNode);
    void Navigate(const QString &pAddress);

    QWebEngineView *EdgeBrowser() const { return FEdgeBrowser; }
    QTimer *Timer() const { return FTimer; }
    // The last address the browser was sent to.
    const QString &LastNavigation() const { return FLastNavigation; }

    QString FUrlBase;
    const int FColText = 0;
    const int FColId = 1;
    const int FColMetrics = 2;

private:
    void TimerTimer();
    void EdgeBrowserDocumentTitleChanged(const QString &pTitle);

    std::unique_ptr<Ui::TfrmTessaroITSM> ui;
    QWebEngineView *FEdgeBrowser = nullptr;
    QTimer *FTimer = nullptr;
    QString FLastNavigation;
};

void AfficheTessaroITSM(QWidget *pParent = nullptr);
void ShowMetrics(QWidget *pParent = nullptr);
