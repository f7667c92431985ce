/*
 * Runs a modal browser window whose first view is picked by a one-shot timer once the event loop
 * is running. AfficheTessaroITSM and the free ShowMetrics hand a tag to Start, and TimerTimer
 * turns it into the home page alone or the home page with the tree. FillTreeMetrics nests four
 * queries, from organisation down to database instance, and leaves an id and a metrics flag in
 * hidden columns for the double-click to build an address from. Page changes made here go through
 * Navigate, which logs and remembers the address. The windows share one browser profile, so its
 * stored data outlives a single window.
 */
#include "app/uTessaroITSM.h"

#include "app/ZdkSlot.h"
#include "app/uMain.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/KnownFolders.h"
#include "store/TDbStatement.h"
#include "ui_uTessaroITSM.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

// Kept outside the anonymous namespace below because Q_INIT_RESOURCE cannot be used inside a
// namespace. It has to run before Picture looks up an icon, so the constructor calls it first.
static void InitMetricsResources()
{
    Q_INIT_RESOURCE(uTessaroITSM);
}

namespace {
// Tree texts are markup (the environments' colour and weight); what comes
// from the store is escaped before it is put into them.
class TMarkupDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws an item in two passes: the style paints background, selection and icon from an option
    // without text, then a text document paints the markup into the rectangle the style reserves
    // for text.
    void paint(QPainter *pPainter, const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override
    {
        QStyleOptionViewItem lOption = pOption;
        initStyleOption(&lOption, pIndex);
        QTextDocument lDoc;
        lDoc.setDefaultFont(lOption.font);
        lDoc.setDocumentMargin(0);
        lDoc.setHtml(lOption.text);
        // The document already holds the markup. Left in the option, the style would draw the raw
        // tags underneath it.
        lOption.text.clear();
        const QWidget *w = lOption.widget;
        QStyle *s = w ? w->style() : QApplication::style();
        s->drawControl(QStyle::CE_ItemViewItem, &lOption, pPainter, w);
        const QRect lText = s->subElementRect(QStyle::SE_ItemViewItemText, &lOption, w);
        pPainter->save();
        // Centres the document vertically: in a 20 pixel high text rectangle, a 16 pixel high
        // document starts 2 pixels down. The painter is shared with the view's other items, hence
        // the save and restore around the shift.
        pPainter->translate(lText.left(), lText.top() + (lText.height() - lDoc.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext lContext;
        // On a selected row the palette recolours only text that has no colour of its own; an
        // environment's font colour from the markup stays.
        if (lOption.state & QStyle::State_Selected)
            lContext.palette.setColor(QPalette::Text, lOption.palette.highlightedText().color());
        lDoc.documentLayout()->draw(pPainter, lContext);
        pPainter->restore();
    }
};

// Picture("DB_D") reads ":/metrics/DB_D.svg" from the compiled-in resources.
QIcon Picture(const char *pName)
{
    return QIcon(u":/metrics/"_s + QLatin1String(pName) + u".svg"_s);
}

// A null value converts to 0 and gives "F", so a node without an Equipment_Configuration row, null
// after the LEFT JOIN, counts as having no metrics.
QString Metrics(const QVariant &pEnabled)
{
    return pEnabled.toInt() != 0 ? u"T"_s : u"F"_s;
}
} // namespace

// Created on the first call and owned by the application object, so it outlives the pages built on
// it, which belong to their window's browser view.
QWebEngineProfile *TfrmTessaroITSM::Profile()
{
    static QWebEngineProfile *lProfile = nullptr;
    if (!lProfile) {
        const QString lBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              u"/Zendrak/zdkTessaroITSM/WebView"_s;
        QDir().mkpath(lBase);
        // Climbs from WebView through zdkTessaroITSM to Zendrak, restricting each folder to its
        // owner, and stops at the first parent whose path no longer contains "/Zendrak". The
        // user's shared data folder above normally keeps its own permissions.
        for (QString lDir = lBase; lDir.contains(u"/Zendrak"_s); lDir = QFileInfo(lDir).path())
            QFile::setPermissions(lDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A profile with a storage name keeps its data on disk; one without a name would be off
        // the record and forget it.
        lProfile = new QWebEngineProfile(u"zdkTessaroITSM"_s, qApp);
        lProfile->setPersistentStoragePath(lBase + u"/Storage"_s);
        lProfile->setCachePath(lBase + u"/Cache"_s);
    }
    return lProfile;
}

TfrmTessaroITSM::TfrmTessaroITSM(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmTessaroITSM)
{
    InitMetricsResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // FormCreate: the browser at 100 %.
    FEdgeBrowser = new QWebEngineView(ui->pnlEdgeBrowser);
    FEdgeBrowser->setObjectName(u"EdgeBrowser"_s);
    // Certificate errors are not handled here: the page refuses them.
    FEdgeBrowser->setPage(new QWebEnginePage(Profile(), FEdgeBrowser));
    // The zoom belongs to the page, so it is set once the page with the shared profile is in
    // place.
    FEdgeBrowser->setZoomFactor(1.0);
    ui->layBrowser->addWidget(FEdgeBrowser);
    ui->pnlMetrics->hide();
    ui->pnlMetrics->setFixedWidth(185);
    // The factor is stored in the size policy of the widget now at position 0, so it stays with
    // that widget when ShowMetrics changes the splitter's order.
    ui->Splitter->setStretchFactor(0, 1);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    ui->AdvTreeView->setItemDelegate(new TMarkupDelegate(ui->AdvTreeView));
    // A double-click opens a node's page, so it must not also fold or unfold the branch.
    ui->AdvTreeView->setExpandsOnDoubleClick(false);

    FTimer = new QTimer(this);
    FTimer->setObjectName(u"Timer"_s);
    FTimer->setInterval(1000);
    FTimer->setSingleShot(true);
    // The tag travels as a dynamic property: Start writes it and TimerTimer reads it when the
    // second is over.
    FTimer->setProperty("tag", 0);
    ZdkConnect(FTimer, &QTimer::timeout, this, &TfrmTessaroITSM::TimerTimer);
    ZdkConnect(ui->bbtHome, &QPushButton::clicked, this, &TfrmTessaroITSM::ShowTessaroITSM);
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QWidget::close);
    ZdkConnect(ui->BitBtn7, &QPushButton::clicked, this, &QWidget::close);
    ZdkConnect(ui->AdvTreeView, &QTreeWidget::itemDoubleClicked, this, &TfrmTessaroITSM::AdvTreeViewNodeDblClick);
    ZdkConnect(FEdgeBrowser, &QWebEngineView::titleChanged, this, &TfrmTessaroITSM::EdgeBrowserDocumentTitleChanged);
}

// Defined here, where ui_uTessaroITSM.h has made the form's type complete; the unique_ptr cannot
// delete the type the header only declares.
TfrmTessaroITSM::~TfrmTessaroITSM() = default;

void TfrmTessaroITSM::InitUrls()
{
    FUrlBase = TessaroITSM ? TessaroITSM->GetTessaroItsmUrl() : QString();
}

// Returns at once. The view appears only when an event loop delivers the timeout; calling again
// before that restarts the second with the new tag.
void TfrmTessaroITSM::Start(int pTag)
{
    InitUrls();
    setWindowTitle(QString());
    FTimer->setProperty("tag", pTag);
    FTimer->start();
}

void TfrmTessaroITSM::TimerTimer()
{
    FTimer->stop();
    switch (FTimer->property("tag").toInt()) {
    case 0:
        ShowTessaroITSM();
        break;
    case 2:
        ShowMetrics();
        break;
    default:
        break;
    }
}

// Records the address asked for, not the one reached: links followed or redirects inside the
// browser do not change FLastNavigation. setUrl only starts the load and does not wait for it.
void TfrmTessaroITSM::Navigate(const QString &pAddress)
{
    SendDebug(u"EdgeBrowser.Navigate("_s + pAddress + u')');
    FLastNavigation = pAddress;
    FEdgeBrowser->setUrl(QUrl(pAddress));
}

void TfrmTessaroITSM::ShowTessaroITSM()
{
    Navigate(TessaroITSM ? TessaroITSM->GetTessaroItsmUrl() : QString());
}

void TfrmTessaroITSM::ShowMetrics()
{
    InitUrls();
    Navigate(FUrlBase);
    // insertWidget moves a widget that is already in the splitter, so the panel changes sides
    // without being created again.
    if (frmMain && frmMain->FConfig.MetricsOnTheLeft)
        ui->Splitter->insertWidget(0, ui->pnlMetrics);
    ui->pnlRight->hide();
    ui->pnlMetrics->show();
    FillTreeMetrics();
}

void TfrmTessaroITSM::FillTreeMetrics()
{
    QTreeWidget *lTree = ui->AdvTreeView;
    lTree->setUpdatesEnabled(false);
    // Turns repainting back on however the function is left, including by an exception from a
    // query; otherwise the tree would stay frozen.
    const auto lEnd = qScopeGuard([lTree] { lTree->setUpdatesEnabled(true); });
    lTree->clear();
    lTree->setColumnCount(3);
    lTree->setHeaderLabels({u"Node"_s, u"ID"_s, u"Metrics"_s});
    lTree->hideColumn(FColId);
    lTree->hideColumn(FColMetrics);
    // The last column is hidden, so the text column is the one told to fill the width.
    lTree->header()->setStretchLastSection(false);
    lTree->header()->setSectionResizeMode(FColText, QHeaderView::Stretch);

    auto qOrganizations = TessaroITSM->DB_CreateQuery();
    auto qEnvironments = TessaroITSM->DB_CreateQuery();
    auto qNodes = TessaroITSM->DB_CreateQuery();
    auto qInstances = TessaroITSM->DB_CreateQuery();
    // One node with metrics enabled is enough to list an organisation. The queries below do not
    // filter on metrics, so its other nodes appear too, with the "_D" icons.
    qOrganizations->SetSQL(
        u"  SELECT DISTINCT organization_name\r\n  FROM Equipment E\r\n  WHERE E.uuid IN (SELECT uuid\r\n"
        "                   FROM Equipment_Configuration C\r\n"
        "                   WHERE C.metricsEnabled = 1)\r\n  ORDER BY E.organization_name"_s);
    // An environment name missing from the Environment table has a null V.id, which SQLite sorts
    // first.
    qEnvironments->SetSQL(u"  SELECT DISTINCT E.environment_name\r\n  FROM Equipment E\r\n"
                          "  LEFT JOIN Environment V ON V.Name = E.environment_name\r\n"
                          "  WHERE E.organization_name = :organization_name\r\n  ORDER BY V.id"_s);
    // IS, not =: a node without environment is shown too.
    qNodes->SetSQL(u"  SELECT E.uuid, E.name, E.description, C.metricsEnabled\r\n  FROM Equipment E\r\n"
                   "  LEFT JOIN Equipment_Configuration C ON C.uuid = E.uuid\r\n"
                   "  WHERE E.organization_name = :organization_name\r\n"
                   "    AND E.environment_name IS :environment_name\r\n"
                   "    AND ((E.uuid LIKE 'SRV%') OR (E.uuid LIKE 'NET%'))\r\n  ORDER BY E.type_reference, E.name"_s);
    qInstances->SetSQL(u"  SELECT uuid, description, metricsEnabled\r\n  FROM DB_Instances\r\n"
                       "  WHERE organization_name = :organization_name\r\n    AND equipment_name = :equipment_name\r\n"
                       "  ORDER BY description"_s);

    // A null parent makes a top-level node. An empty id marks a row that has no page, which
    // AdvTreeViewNodeDblClick ignores.
    auto lAdd = [this](QTreeWidgetItem *pParent, const QString &pMarkup, const QString &pId, const QString &pMetrics) {
        auto *lNode = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(ui->AdvTreeView);
        lNode->setText(FColText, pMarkup);
        lNode->setText(FColId, pId);
        lNode->setText(FColMetrics, pMetrics);
        return lNode;
    };

    qOrganizations->Open();
    while (qOrganizations->Next()) {
        const QVariant lOrganization = qOrganizations->Value("organization_name");
        QTreeWidgetItem *lOrgNode = lAdd(nullptr, lOrganization.toString().toHtmlEscaped(), QString(), QString());
        qEnvironments->Bind("organization_name", lOrganization);
        qEnvironments->Open();
        while (qEnvironments->Next()) {
            // Kept as a variant, because turning it into text would make a null an empty string,
            // which the IS comparison in qNodes does not match with NULL.
            const QVariant lEnvironment = qEnvironments->Value("environment_name");
            const QString lColor = ColorToHtml1(TessaroITSM->GetColorEnvironment(lEnvironment.toString()));
            QTreeWidgetItem *lEnvNode =
                lAdd(lOrgNode,
                     u"<b><font color=\""_s + lColor + u"\">"_s + lEnvironment.toString().toHtmlEscaped() + u"</b>"_s,
                     QString(), QString());
            qNodes->Bind("organization_name", lOrganization);
            qNodes->Bind("environment_name", lEnvironment);
            qNodes->Open();
            while (qNodes->Next()) {
                const QString lUuid = qNodes->Value("uuid").toString();
                const QString lKind = lUuid.left(3);
                if (lKind != u"NET"_s && lKind != u"SRV"_s)
                    continue; // LIKE ignores case, the kinds do not
                const QString lMetrics = Metrics(qNodes->Value("metricsEnabled"));
                // The raw name is kept because it is the key bound to qInstances below; only the
                // displayed text is escaped. Binding the escaped form would lose the instances of
                // a node such as "A&B".
                const QString lName = qNodes->Value("name").toString();
                QTreeWidgetItem *lNode =
                    lAdd(lEnvNode, (lName + u" - "_s + qNodes->Value("description").toString()).toHtmlEscaped(), lUuid,
                         lMetrics);
                const bool lOn = lMetrics == u"T"_s;
                // Network nodes get no instance lookup, so they stay leaves.
                if (lKind == u"NET"_s) {
                    lNode->setIcon(FColText, Picture(lOn ? "NETWORK" : "NETWORK_D"));
                    continue;
                }
                lNode->setIcon(FColText, Picture(lOn ? "SERVER" : "SERVER_D"));
                qInstances->Bind("organization_name", lOrganization);
                qInstances->BindText("equipment_name", lName);
                qInstances->Open();
                while (qInstances->Next()) {
                    const QString lDbMetrics = Metrics(qInstances->Value("metricsEnabled"));
                    QTreeWidgetItem *lDb = lAdd(lNode, qInstances->Value("description").toString().toHtmlEscaped(),
                                                qInstances->Value("uuid").toString(), lDbMetrics);
                    lDb->setIcon(FColText, Picture(lDbMetrics == u"T"_s ? "DB" : "DB_D"));
                }
                // The same statement serves the next server, so it is closed before being bound
                // and opened again; the outer levels do likewise.
                qInstances->Close();
            }
            qNodes->Close();
        }
        qEnvironments->Close();
    }
    qOrganizations->Close();
    lTree->expandAll();
}

// Organisation and environment rows end at the empty id. When no address comes back, the id is
// logged and the browser stays on its current page.
void TfrmTessaroITSM::AdvTreeViewNodeDblClick(QTreeWidgetItem *pNode)
{
    if (!pNode)
        return;
    const QString lUuid = pNode->text(FColId).trimmed();
    if (lUuid.isEmpty())
        return;
    const bool lMetrics = pNode->text(FColMetrics) == u"T"_s;
    const QString lAddress = TessaroITSM->GetEquipmentURL(lUuid, false, lMetrics);
    if (lAddress.isEmpty()) {
        SendDebugError(u"UUID = "_s + lUuid);
        SendDebugError(u"URL = "_s + lAddress);
        return;
    }
    Navigate(lAddress);
}

void TfrmTessaroITSM::EdgeBrowserDocumentTitleChanged(const QString &pTitle)
{
    SendDebug(u"ADocumentTitle = "_s + pTitle);
    setWindowTitle(pTitle);
}

namespace {
// The timer is started before exec, whose event loop delivers its timeout, so the window is up
// before the first page is asked for. exec returns when the window is closed, and the browser is
// destroyed with it.
void ShowWebWindow(QWidget *pParent, int pTag)
{
    TfrmTessaroITSM lWindow(pParent);
    lWindow.Start(pTag);
    lWindow.setWindowState(lWindow.windowState() | Qt::WindowMaximized);
    lWindow.exec();
}
} // namespace

void AfficheTessaroITSM(QWidget *pParent)
{
    ShowWebWindow(pParent, 0);
}

void ShowMetrics(QWidget *pParent)
{
    ShowWebWindow(pParent, 2);
}
