#pragma once
// The console's one window: host, instance number and TLS turn into the
// service description address; a method is picked from the catalogue, its
// input card filled, Execute runs its call routine and the answer shows as a
// grid or a memo that can be copied or saved.
#include "sapdeck/uSapDeck_Calls.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QStandardItemModel;
class TGridView;
class TGridSheet;

namespace Ui {
class TfrmSapDeck;
}

class TfrmSapDeck : public QWidget, private TDeckOutput
{
    Q_OBJECT

public:
    explicit TfrmSapDeck(QWidget *pParent = nullptr);
    ~TfrmSapDeck() override;

    static QString ApplicationTitle() { return QStringLiteral("Sap Deck"); }

    // Tests answer the save dialog through this seam: it gets the filter and
    // returns the chosen file name (empty: cancelled).
    using tySaveDialog = std::function<QString(const QString &pFilter)>;
    static void SetSaveDialog(tySaveDialog pDialog);
    // Tests: how often a fill lets events in (default 50 ms).
    static void SetPumpIntervalMs(int pMs);

    const QString &WSDL() const { return FWSDL; }
    int WebMethodIndex() const { return FWebMethodIndex; }
    bool Running() const { return FRunning; }
    TGridSheet *Grid() const;
    // The method list of the search box: category rows, then their methods.
    QStandardItemModel *MethodList() const { return FMethodList; }

    // Handlers, public for the tests that drive the window.
    void GenerateWsdlLink();
    void aseWebMethodChange();
    void bbtExecuteClick();
    void bbtSaveClick();
    void mnuSaveClick(int pTag);
    void bbtCopyClick();
    void bbtStopClick();
    void hlblHelpDblClick();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void FormCreate();
    void Init_aseWebMethod();
    void ledtUsernameExit();
    void ledtPasswordExit();
    void tshSapControlResize();
    void tshWebMethodsResize();
    void bbtAboutClick();
    tyDeckInputs Inputs() const;
    void SetRunning(bool pRunning);
    QString ChooseFile(const QString &pFilter);

    // TDeckOutput
    void GridBegin(const QStringList &pHeaders) override;
    int GridAddRow(const tyDeckRow &pRow) override;
    void GridSetCell(int pRow, int pColumn, const tyDeckCell &pCell) override;
    void GridEnd() override;
    void MemoBegin() override;
    void MemoAddLine(const QString &pLine) override;
    void Pump() override;
    bool Stopped() const override { return FStop; }
    void SetStatus(const QString &pText) override;

    std::unique_ptr<Ui::TfrmSapDeck> ui;
    TGridView *AdvStringGrid = nullptr;
    QMenu *pmSave = nullptr;
    QAction *mnuSaveExcel = nullptr;
    QAction *mnuSaveCSV = nullptr;
    QAction *mnuSaveText = nullptr;
    QStandardItemModel *FMethodList = nullptr;

    bool FStop = false;
    QString FWSDL;
    QString FUsername;
    QString FPassword; // memory only: never traced, logged, saved or shown
    QString FWebMethodName;
    int FWebMethodIndex = -1;

    bool FRunning = false;
    bool FCloseRequested = false;
    bool FGridUpdating = false;
    QElapsedTimer FPumpClock;
};
