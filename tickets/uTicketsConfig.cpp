/*
 * Runs the dialog in which a user sets up, tries out and saves a tickets follow-up mail. Widget
 * signals copy what is typed or ticked into fields such as FInstance, FSMTPserver and the
 * selection vectors, which the load, save, fetch and mail steps work on. Choosing an instance or
 * opening a file reloads organizations and statuses, then teams, since the teams depend on the
 * ticked organizations. FMassUpd silences handlers while code changes many controls at once. A
 * digest taken at the last save tells reject() whether to ask before closing.
 */
#include "tickets/uTicketsConfig.h"

#include "app/TGridView.h"
#include "app/ZdkSlot.h"
#include "app/uDialogKeys.h"
#include "app/uFileDialogs.h"
#include "app/uLoading.h"
#include "app/uMain.h"
#include "app/uMessages.h"
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/XlsxWriter.h"
#include "tickets/uTicketsStatuses.h"
#include "tickets/uTicketsTrace.h"
#include "ui_uTicketsConfig.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QListWidget>
#include <QScopeGuard>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

namespace {

// Rebuilds a checkable list, asking pTicked about each row number. Row i carries pTexts[i], so a
// caller whose predicate looks into another vector must keep that vector in the same order as the
// texts.
void FillList(QListWidget *pList, const QStringList &pTexts, const std::function<bool(int)> &pTicked)
{
    // Setting a check state emits itemChanged, which is connected to handlers that read the ticks
    // back. Unblocked, they would run on a half-filled list and overwrite the selection being
    // shown.
    const QSignalBlocker block(pList);
    pList->clear();
    for (int i = 0; i < pTexts.size(); ++i) {
        auto *item = new QListWidgetItem(pTexts.at(i), pList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(pTicked(i) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

// setupUi comes first because FormCreate looks up the editors by object name and connects the
// other controls.
TfrmTicketsConfig::TfrmTicketsConfig(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmTicketsConfig)
{
    ui->setupUi(this);
    DialogNoEnterButton(this);
    FormCreate();
}

TfrmTicketsConfig::~TfrmTicketsConfig()
{
    FormDestroy();
}

// Wires the controls to their handlers once. Many of the signals used come from user action only
// (activated, clicked, editingFinished), so code can set those controls without a handler running.
// itemChanged, textChanged and valueChanged also fire on changes made by code and need a blocker
// or FMassUpd.
void TfrmTicketsConfig::FormCreate()
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->ledtPort->setValidator(new QIntValidator(0, 65535, ui->ledtPort));

    // Editors: fixed pitch, one HTML lexer shared by the ten HTML editors.
    auto *html = new QsciLexerHTML(this);
    auto *css = new QsciLexerCSS(this);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    html->setDefaultFont(fixed);
    css->setDefaultFont(fixed);
    // The cHtmlFragments table ties a tag to an editor, an optional preview label and a member of
    // FHtmlTexts. The loops over it here and below cover all the fragments.
    for (const tyHtmlFragment &f : cHtmlFragments) {
        QsciScintilla *ed = Editor(f.Tag);
        ed->setUtf8(true);
        ed->setFont(fixed);
        // Tag 90 is the CSS editor. The cast gives both branches of the conditional a common
        // pointer type.
        ed->setLexer(f.Tag == 90 ? static_cast<QsciLexer *>(css) : html);
        ed->setMarginWidth(0, QStringLiteral("0000"));
        ed->setMarginLineNumbers(0, true);
        // Typing refreshes the preview at once, while the text is stored in FHtmlTexts only when
        // the focus leaves or CopyEditors runs.
        ZdkConnect(ed, &QsciScintilla::textChanged, this, [this, ed] { HtmlChange(ed); });
        ZdkConnect(ed, &QsciScintillaBase::SCN_FOCUSOUT, this, [this, ed] { HtmlExit(ed); });
    }
    // activated fires when the user picks an entry, not on setCurrentIndex, so preparing the combo
    // box in MailTicketsConfigure loads nothing.
    ZdkConnect(ui->cbInstance, &QComboBox::activated, this, &TfrmTicketsConfig::cbInstanceChange);
    for (QLineEdit *e :
         {ui->ledtServer, ui->ledtPort, ui->ledtUsername, ui->ledtPassword, ui->ledtDefaultTo, ui->ledtDefaultCc})
        ZdkConnect(e, &QLineEdit::editingFinished, this, &TfrmTicketsConfig::ledtMailExit);
    ZdkConnect(ui->chkSSL, &QCheckBox::clicked, this, &TfrmTicketsConfig::ledtMailExit);
    // QComboBox has no signal for losing the focus, so eventFilter watches for that event.
    ui->cbInstance->installEventFilter(this);

    ZdkConnect(ui->clbOrga, &QListWidget::itemChanged, this, &TfrmTicketsConfig::clbOrgaClickCheck);
    ZdkConnect(ui->clbTeams, &QListWidget::itemChanged, this, &TfrmTicketsConfig::clbTeamsClickCheck);
    ZdkConnect(ui->clbxStatus, &QListWidget::itemChanged, this, &TfrmTicketsConfig::clbxStatusClickCheck);
    for (QPushButton *b : {ui->bbtOrgasAll, ui->bbtOrgasInvert, ui->bbtOrgasNone})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtOrgasClick);
    for (QPushButton *b : {ui->bbtTeamsAll, ui->bbtTeamsInvert, ui->bbtTeamsNone})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtTeamsClick);
    for (QPushButton *b : {ui->bbtStatusAll, ui->bbtStatusInvert, ui->bbtStatusNone})
        ZdkConnect(b, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtStatusClick);
    ZdkConnect(ui->bbtFavorites_Get, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtFavorites_GetClick);

    ZdkConnect(ui->ledtNbDays, &QSpinBox::valueChanged, this, [this](int pValue) { FNbDays = pValue; });
    ZdkConnect(ui->ledtNbMinutes, &QSpinBox::valueChanged, this, [this](int pValue) { FNbMinutes = pValue; });

    ZdkConnect(ui->rbAuto, &QRadioButton::clicked, this, &TfrmTicketsConfig::rbRecipientClick);
    ZdkConnect(ui->rbFixed, &QRadioButton::clicked, this, &TfrmTicketsConfig::rbRecipientClick);
    ZdkConnect(ui->ledtTo, &QLineEdit::editingFinished, this, &TfrmTicketsConfig::ledtRecipientExit);
    ZdkConnect(ui->ledtCC, &QLineEdit::editingFinished, this, &TfrmTicketsConfig::ledtRecipientExit);

    ZdkConnect(ui->bbtLoad, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtLoadClick);
    ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtSaveClick);
    // reject is virtual, so this connection reaches the override below and its question about
    // unsaved changes.
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QDialog::reject);
    ZdkConnect(ui->bbtGetTickets, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtGetTicketsClick);
    ZdkConnect(ui->bbtGetTasks, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtGetTasksClick);
    ZdkConnect(ui->bbtSaveGridTickets, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtSaveGridTicketsClick);
    ZdkConnect(ui->bbtSaveGridTasks, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtSaveGridTicketsClick);
    ZdkConnect(ui->bbtGenerateMail, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtGenerateMailClick);
    ZdkConnect(ui->bbtMailTest, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtMailTestClick);
    ZdkConnect(ui->bbtSendWithOutlook, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtSendWithOutlookClick);
    ZdkConnect(ui->bbtOptions, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtOptionsClick);
    ZdkConnect(ui->bbtColors, &QPushButton::clicked, this, &TfrmTicketsConfig::bbtColorsClick);

    ui->PageControl->setCurrentIndex(0);
}

void TfrmTicketsConfig::FormDestroy()
{
    // The grids' sheets go with their views; the data module holds them by weak pointer.
}

// Joins the settings into one string, so that two moments can be compared with a plain !=. It is
// not a pure read: it first brings FSMTPserver and FHtmlTexts up to date from the controls.
QString TfrmTicketsConfig::SettingsDigest()
{
    // The fields take what is typed when the focus leaves; closing need not move it.
    ledtMailExit();
    CopyEditors();
    QStringList d{FInstance.Guid,
                  FInstance.Instance,
                  FInstance.ClientID,
                  FSMTPserver.Server,
                  QString::number(FSMTPserver.Port),
                  QString::number(FSMTPserver.UseSSL),
                  FSMTPserver.UserName,
                  FSMTPserver.Password,
                  FSMTPserver.DefaultTo,
                  FSMTPserver.DefaultCC,
                  QString::number(FNbMinutes),
                  QString::number(FNbDays),
                  QString::number(ui->rbFixed->isChecked()),
                  ui->ledtTo->text(),
                  ui->ledtCC->text()};
    // The prefix keeps the three kinds of id apart: organization 5 gives "o5" and team 5 gives
    // "t5", so moving an id from one list to another changes the digest.
    for (const tyOrganization &o : FSelectedOrganizations)
        d << QStringLiteral("o%1").arg(o.id);
    for (const tyTeam &t : FSelectedTeams)
        d << QStringLiteral("t%1").arg(t.id);
    for (const tyTicketStatut &s : FIgnoredStatus)
        d << QStringLiteral("s%1").arg(s.id);
    for (const tyHtmlFragment &f : cHtmlFragments)
        d << (FHtmlTexts.*f.Member).join(QLatin1Char('\n'));
    // A control character that is hardly ever typed separates the parts. Without it, "ab" followed
    // by "c" would give the same text as "a" followed by "bc".
    return d.join(QChar(0x1F));
}

// Sets the state that reject() compares with. Call it after the controls show the current values,
// because the digest reads some of them directly.
void TfrmTicketsConfig::MarkSaved()
{
    FSavedDigest = SettingsDigest();
}

void TfrmTicketsConfig::reject()
{
    // The tests run from cheap to costly: a hidden window closes without a digest or a question,
    // and the question comes only when the digest differs. Any answer but Yes keeps the window
    // open.
    if (isVisible() && SettingsDigest() != FSavedDigest &&
        MessageDlg(QStringLiteral("The settings have changed since they were last saved. Close without saving them ?"),
                   mtConfirmation, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

// QDialog closes on Escape. Swallowing the plain key keeps a stray press from ending the session;
// with a modifier it goes on to QDialog.
void TfrmTicketsConfig::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// Only reads the mail fields when the combo box loses the focus; the event still goes on to its
// normal handling.
bool TfrmTicketsConfig::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == ui->cbInstance && pEvent->type() == QEvent::FocusOut)
        ZdkSlot(this, &TfrmTicketsConfig::ledtMailExit)();
    return QDialog::eventFilter(pWatched, pEvent);
}

QListWidget *TfrmTicketsConfig::clbOrga() const
{
    return ui->clbOrga;
}

QListWidget *TfrmTicketsConfig::clbTeams() const
{
    return ui->clbTeams;
}

QListWidget *TfrmTicketsConfig::clbxStatus() const
{
    return ui->clbxStatus;
}

// Finds the widget by the object name in the table, so renaming an editor in the form breaks the
// lookup. Gives null for an unknown tag, which callers don't check because they pass tags from the
// table.
QsciScintilla *TfrmTicketsConfig::Editor(int pTag) const
{
    for (const tyHtmlFragment &f : cHtmlFragments)
        if (f.Tag == pTag)
            return findChild<QsciScintilla *>(QLatin1String(f.Editor));
    return nullptr;
}

// Null when the fragment has an empty preview name. HtmlChange relies on this to do nothing for
// such an editor.
QLabel *TfrmTicketsConfig::Preview(int pTag) const
{
    for (const tyHtmlFragment &f : cHtmlFragments)
        if (f.Tag == pTag && *f.Preview)
            return findChild<QLabel *>(QLatin1String(f.Preview));
    return nullptr;
}

QWebEngineView *TfrmTicketsConfig::EdgeBrowser()
{
    // Made on first use: a run that never shows the mail starts no browser engine.
    if (!FBrowser) {
        // The panel is the parent and destroys the view; FBrowser only remembers it for later
        // calls.
        FBrowser = new QWebEngineView(ui->pnlBrowser);
        FBrowser->setObjectName(QStringLiteral("EdgeBrowser"));
        // The preview shows what the mail will, without running anything.
        QWebEngineSettings *web = FBrowser->settings();
        // The settings are applied before the view is handed out, so they are in force when the
        // caller loads its first page.
        web->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        ui->pnlBrowser->layout()->addWidget(FBrowser);
    }
    return FBrowser;
}

QString TfrmTicketsConfig::DocsPath() const
{
    return frmMain ? frmMain->FConfig.DocsPath : QString();
}

// ---- instance and SMTP ------------------------------------------------------------

void TfrmTicketsConfig::LoadOrganizations()
{
    // Works in two passes: the list gives the names, then each entry is replaced by the detailed
    // answer for its name, which brings its teams. With n organizations this makes n + 1 calls to
    // the data module.
    LoadingShow(2);
    LoadingSetTitle(QStringLiteral("Loading organizations"));
    FOrganizations = TessaroITSM->ListOrganizations();
    const int n = FOrganizations.size();
    LoadingSetProgressBar(n, 0);
    LoadingSetTitle(QStringLiteral("List of teams in each organization"));
    for (int i = 0; i < n; ++i) {
        LoadingSetProgressBar(n, i);
        // Lets the progress window repaint between calls. User input is held back, so no click can
        // start another handler while FOrganizations is half replaced.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FOrganizations[i] = TessaroITSM->GetOrganizationByName(FOrganizations.at(i).name);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TfrmTicketsConfig::cbInstanceChange(int pIndex)
{
    TTicketsTrace trace("cbInstanceChange");
    // Row i of the combo box stands for entry i of the main window's instances, so an index
    // outside that list is ignored.
    if (pIndex < 0 || !frmMain || pIndex >= frmMain->FConfig.Instances.size())
        return;
    const tyTessaroItsmInstance &inst = frmMain->FConfig.Instances.at(pIndex);
    // Picking the entry already in use changes nothing. This avoids a slow reload and keeps the
    // ticks.
    if (inst.Instance == FInstance.Instance && inst.DisplayName == FInstance.DisplayName &&
        inst.SaaS == FInstance.SaaS && inst.ClientID == FInstance.ClientID &&
        inst.ClientSecret == FInstance.ClientSecret)
        return;
    FInstance = inst;
    FInstance.Username.clear();
    FInstance.Password.clear();
    // Must precede the loads below, which ask the data module for this instance's data.
    TessaroITSM->SetInstance(FInstance);
    // Ids of one instance mean nothing in another: the selections start again.
    FSelectedOrganizations.clear();
    FSelectedTeams.clear();
    FIgnoredStatus.clear();
    TLoadingScope loading;
    LoadOrganizations();
    FStatuses = TessaroITSM->DB_GetTicketStatus();
    ShowStatuses();
    // The order counts: UpdateTeams reads the ticks that ShowOrgas has just set, and asks for the
    // teams of those organizations.
    ShowOrgas();
    UpdateTeams();
}

// Copies all the mail fields at once, whichever one was left, so it can be called at any time to
// bring FSMTPserver up to date.
void TfrmTicketsConfig::ledtMailExit()
{
    FSMTPserver.Server = ui->ledtServer->text().trimmed();
    bool ok = false;
    const int port = ui->ledtPort->text().trimmed().toInt(&ok);
    // An empty or non-numeric port becomes 25, the standard SMTP port; "587" is kept as 587. The
    // ok flag tells a failed conversion from a typed 0.
    FSMTPserver.Port = ok ? port : 25;
    FSMTPserver.UseSSL = ui->chkSSL->isChecked();
    FSMTPserver.UserName = ui->ledtUsername->text().trimmed();
    FSMTPserver.Password = ui->ledtPassword->text().trimmed();
    FSMTPserver.DefaultTo = ui->ledtDefaultTo->text().trimmed();
    FSMTPserver.DefaultCC = ui->ledtDefaultCc->text().trimmed();
}

// ---- lists ------------------------------------------------------------------------

void TfrmTicketsConfig::clbOrgaClickCheck()
{
    if (!FMassUpd)
        UpdateTeams();
}

void TfrmTicketsConfig::clbTeamsClickCheck()
{
    if (FMassUpd)
        return;
    TTicketsTrace trace("clbTeamsClickCheck");
    GetSelectedTeams();
}

void TfrmTicketsConfig::clbxStatusClickCheck()
{
    if (FMassUpd)
        return;
    TTicketsTrace trace("clbxStatusClickCheck");
    GetIgnoredStatus();
}

// The tag of the pressed button selects the action: 1 ticks every row, 0 inverts, anything else
// unticks. With rows on, off, on, tag 0 gives off, on, off. No handler runs for single rows; the
// caller reads the result once afterwards, which saves a team query for each organization.
void TfrmTicketsConfig::BulkTick(QListWidget *pList, int pTag)
{
    FMassUpd = true;
    {
        const QSignalBlocker block(pList);
        for (int i = 0; i < pList->count(); ++i) {
            QListWidgetItem *item = pList->item(i);
            const bool ticked = pTag == 1 || (pTag == 0 && item->checkState() != Qt::Checked);
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }
    FMassUpd = false;
}

void TfrmTicketsConfig::bbtOrgasClick()
{
    TTicketsTrace trace("bbtOrgasClick");
    // sender() is the button pressed, so this slot has to be reached through a signal and not
    // called directly.
    BulkTick(ui->clbOrga, sender()->property("tag").toInt());
    UpdateTeams();
}

void TfrmTicketsConfig::bbtTeamsClick()
{
    TTicketsTrace trace("bbtTeamsClick");
    BulkTick(ui->clbTeams, sender()->property("tag").toInt());
    GetSelectedTeams();
}

void TfrmTicketsConfig::bbtStatusClick()
{
    TTicketsTrace trace("bbtStatusClick");
    BulkTick(ui->clbxStatus, sender()->property("tag").toInt());
    GetIgnoredStatus();
}

void TfrmTicketsConfig::bbtFavorites_GetClick()
{
    TTicketsTrace trace("bbtFavorites_GetClick");
    const tyNames favorites = TessaroITSM->Favorites_Get();
    // Without favorites the present ticks stay as they are.
    if (favorites.isEmpty())
        return;
    FMassUpd = true;
    {
        const QSignalBlocker block(ui->clbOrga);
        for (int i = 0; i < ui->clbOrga->count(); ++i)
            ui->clbOrga->item(i)->setCheckState(Qt::Unchecked);
        // Favorites are matched by name, whatever the case. Each one ticks the first row that
        // fits, and one that is not in the list is passed over.
        for (const tyName &fav : favorites)
            for (int i = 0; i < ui->clbOrga->count(); ++i)
                if (ui->clbOrga->item(i)->text().compare(fav.name, Qt::CaseInsensitive) == 0) {
                    ui->clbOrga->item(i)->setCheckState(Qt::Checked);
                    break;
                }
    }
    FMassUpd = false;
    UpdateTeams();
}

// Lists only the organizations that have the ticketing module. Row numbers therefore differ from
// positions in FOrganizations: if the first of two is left out, row 0 shows the second. The ids
// vector is built alongside the names so that the predicate finds the right id.
void TfrmTicketsConfig::ShowOrgas()
{
    TTicketsTrace trace("ShowOrgas");
    FMassUpd = true;
    QStringList names;
    QVector<int> ids;
    for (const tyOrganization &o : FOrganizations)
        if (o.ticketingModuleEnabled) {
            names << o.name;
            ids << o.id;
        }
    FillList(ui->clbOrga, names, [&](int i) {
        return std::any_of(FSelectedOrganizations.cbegin(), FSelectedOrganizations.cend(),
                           [&](const tyOrganization &s) { return s.id == ids.at(i); });
    });
    FMassUpd = false;
}

// Every status gets a row, so row i is FStatuses[i]. The label must be built exactly as in
// GetIgnoredStatus, which finds the ticked entries again by comparing this text.
void TfrmTicketsConfig::ShowStatuses()
{
    TTicketsTrace trace("ShowStatuses");
    QStringList labels;
    for (const tyTicketStatut &s : FStatuses)
        labels << s.SubType + QStringLiteral(" / ") + s._reference;
    FillList(ui->clbxStatus, labels, [&](int i) {
        return std::any_of(FIgnoredStatus.cbegin(), FIgnoredStatus.cend(),
                           [&](const tyTicketStatut &s) { return s.id == FStatuses.at(i).id; });
    });
}

// Reads the ticked organizations, fetches their teams and rebuilds the list unticked, then ticks
// again the teams already in FSelectedTeams. That vector itself is not changed here;
// GetSelectedTeams rebuilds it.
void TfrmTicketsConfig::UpdateTeams()
{
    TTicketsTrace trace("UpdateTeams");
    GetSelectedOrgas();
    FTeams = TessaroITSM->GetTeamsFromOrganization(FSelectedOrganizations);
    QStringList names;
    for (const tyTeam &t : FTeams)
        names << t.name;
    FillList(ui->clbTeams, names, [](int) { return false; });
    UpdateSelectedTeams();
}

// Matches by name and only adds ticks, so it expects a list that starts unticked, as UpdateTeams
// leaves it.
void TfrmTicketsConfig::UpdateSelectedTeams()
{
    TTicketsTrace trace("UpdateSelectedTeams");
    const QSignalBlocker block(ui->clbTeams);
    for (int i = 0; i < ui->clbTeams->count(); ++i) {
        QListWidgetItem *item = ui->clbTeams->item(i);
        for (const tyTeam &t : FSelectedTeams)
            if (t.name == item->text()) {
                item->setCheckState(Qt::Checked);
                break;
            }
    }
}

namespace {
// Every ticked label takes every source entry that carries it: equal labels are all taken.
template <class T, class Label> QVector<T> FromTicks(const QListWidget *pList, const QVector<T> &pSource, Label pLabel)
{
    // The result follows the order of the list on screen and is empty when nothing is ticked.
    // pLabel must give the same text that was used to fill the list, or a ticked row finds no
    // entry.
    QVector<T> result;
    for (int i = 0; i < pList->count(); ++i) {
        const QListWidgetItem *item = pList->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        for (const T &entry : pSource)
            if (pLabel(entry) == item->text())
                result.append(entry);
    }
    return result;
}
} // namespace

void TfrmTicketsConfig::GetSelectedOrgas()
{
    TTicketsTrace trace("GetSelectedOrgas");
    FSelectedOrganizations = FromTicks(ui->clbOrga, FOrganizations, [](const tyOrganization &o) { return o.name; });
}

void TfrmTicketsConfig::GetSelectedTeams()
{
    TTicketsTrace trace("GetSelectedTeams");
    FSelectedTeams = FromTicks(ui->clbTeams, FTeams, [](const tyTeam &t) { return t.name; });
}

void TfrmTicketsConfig::GetIgnoredStatus()
{
    TTicketsTrace trace("GetIgnoredStatus");
    FIgnoredStatus = FromTicks(ui->clbxStatus, FStatuses, [](const tyTicketStatut &s) {
        return s.SubType + QStringLiteral(" / ") + s._reference;
    });
}

// ---- mail texts -------------------------------------------------------------------

void TfrmTicketsConfig::HtmlChange(QsciScintilla *pEditor)
{
    // ShowHtmlTexts fills all the editors with the flag set and refreshes the previews afterwards
    // in a pass of its own.
    if (FMassUpd)
        return;
    if (QLabel *preview = Preview(pEditor->property("tag").toInt()))
        preview->setText(pEditor->text());
}

// Turns the editor's text into lines without their endings and stores them in the fragment's
// member. For example "a\r\nb\r\n" splits into "a\r", "b\r" and "", which become "a" and "b". An
// empty editor gives an empty list.
void TfrmTicketsConfig::HtmlExit(QsciScintilla *pEditor)
{
    const int tag = pEditor->property("tag").toInt();
    for (const tyHtmlFragment &f : cHtmlFragments)
        if (f.Tag == tag) {
            QStringList lines = pEditor->text().split(QLatin1Char('\n'));
            for (QString &l : lines)
                if (l.endsWith(QLatin1Char('\r')))
                    l.chop(1);
            // The editor's last line is empty after a final line break; it is no line of the fragment.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            FHtmlTexts.*f.Member = lines;
        }
}

void TfrmTicketsConfig::CopyEditors()
{
    // A click on a button need not take the focus: every editor hands its lines over first.
    for (const tyHtmlFragment &f : cHtmlFragments)
        HtmlExit(Editor(f.Tag));
}

// Leaves FMassUpd set when it returns, so the caller has to clear it; otherwise previews and ticks
// would stop responding.
void TfrmTicketsConfig::ShowHtmlTexts()
{
    FMassUpd = true;
    for (const tyHtmlFragment &f : cHtmlFragments) {
        const QStringList &lines = FHtmlTexts.*f.Member;
        // The final line break matches the one HtmlExit removes, so lines shown and read back
        // unchanged are the same lines and the digest does not move.
        Editor(f.Tag)->setText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    for (const tyHtmlFragment &f : cHtmlFragments) {
        if (f.Tag == 90)
            continue;
        // HtmlChange does nothing while the flag is set, so it is lowered just for this call.
        FMassUpd = false;
        HtmlChange(Editor(f.Tag));
        FMassUpd = true;
    }
}

void TfrmTicketsConfig::bbtOptionsClick()
{
    // The editors' options: the fixed-pitch font of the CSS editor, for all eleven.
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Editor(90)->font(), this);
    if (!ok)
        return;
    for (const tyHtmlFragment &f : cHtmlFragments) {
        QsciScintilla *ed = Editor(f.Tag);
        // The lexer has a font of its own for its styles, so it needs the new one as well as the
        // editor.
        ed->setFont(font);
        if (ed->lexer())
            ed->lexer()->setFont(font);
    }
}

void TfrmTicketsConfig::bbtColorsClick()
{
    // The colour of plain text of the highlighter in use on the active tab.
    QsciScintilla *ed = ui->pcHtmlTexts->currentWidget() == ui->tshCSS ? Editor(90) : Editor(30);
    QsciLexer *lexer = ed->lexer();
    if (!lexer)
        return;
    const QColor colour = QColorDialog::getColor(lexer->defaultPaper(), this, QStringLiteral("Background"));
    // A cancelled dialog returns an invalid colour, and the paper is then left alone.
    if (colour.isValid())
        lexer->setPaper(colour);
}

// ---- recipients -------------------------------------------------------------------

void TfrmTicketsConfig::rbRecipientClick()
{
    TTicketsTrace trace("rbRecipientClick");
    // In automatic mode the fixed addresses are erased from the controls and the fields, because
    // empty recipients are what marks a file as automatic when it is opened again. Switching to
    // fixed only opens the two boxes; ledtRecipientExit stores what is typed there.
    if (ui->rbAuto->isChecked()) {
        ui->ledtTo->clear();
        ui->ledtCC->clear();
        ui->ledtTo->setEnabled(false);
        ui->ledtCC->setEnabled(false);
        FRecipientTo.clear();
        FRecipientCc.clear();
    } else {
        ui->ledtTo->setEnabled(true);
        ui->ledtCC->setEnabled(true);
    }
}

void TfrmTicketsConfig::ledtRecipientExit()
{
    TTicketsTrace trace("ledtRecipientExit");
    if (ui->rbAuto->isChecked()) {
        FRecipientTo.clear();
        FRecipientCc.clear();
    } else {
        FRecipientTo = ui->ledtTo->text();
        FRecipientCc = ui->ledtCC->text();
    }
}

// ---- open and save ----------------------------------------------------------------

void TfrmTicketsConfig::ShowFileValues()
{
    // After an open the controls show what was loaded.
    const QSignalBlocker b1(ui->ledtNbDays), b2(ui->ledtNbMinutes);
    ui->ledtServer->setText(FSMTPserver.Server);
    ui->ledtPort->setText(QString::number(FSMTPserver.Port));
    ui->chkSSL->setChecked(FSMTPserver.UseSSL);
    ui->ledtUsername->setText(FSMTPserver.UserName);
    ui->ledtPassword->setText(FSMTPserver.Password);
    ui->ledtDefaultTo->setText(FSMTPserver.DefaultTo);
    ui->ledtDefaultCc->setText(FSMTPserver.DefaultCC);
    // The blockers above keep the spin boxes' valueChanged handlers from running while these
    // values are set.
    ui->ledtNbDays->setValue(FNbDays);
    ui->ledtNbMinutes->setValue(FNbMinutes);
    // The mode is not a field of its own here: it follows from the recipients. One address in
    // either To or Cc means fixed, none means automatic.
    const bool fixed = !FRecipientTo.isEmpty() || !FRecipientCc.isEmpty();
    ui->rbFixed->setChecked(fixed);
    ui->rbAuto->setChecked(!fixed);
    ui->ledtTo->setText(FRecipientTo);
    ui->ledtCC->setText(FRecipientCc);
    ui->ledtTo->setEnabled(fixed);
    ui->ledtCC->setEnabled(fixed);
}

void TfrmTicketsConfig::bbtLoadClick()
{
    TTicketsTrace trace("bbtLoadClick");
    const QString file = OpenDialogExecute(this, DocsPath(), QStringLiteral("Tickets (*.tkt)|*.tkt"));
    if (file.isEmpty())
        return;
    // Taken before the load replaces FInstance, to tell afterwards whether the file belongs to
    // another instance.
    const QString previous = FInstance.Guid + FInstance.Instance + FInstance.ClientID;
    LoadTicketsConfig(file);
    FMassUpd = true;
    TessaroITSM->SetInstance(FInstance);
    // A refused access is only traced, and the dialog goes on to show the file's contents.
    if (!TessaroITSM->ApiAccessOk())
        SendDebugError(QStringLiteral("TNOT TessaroITSM.ApiAccessOk"));
    // The organizations are fetched again only when the list is empty or the instance has changed,
    // since that takes one call for each organization.
    if (ui->clbOrga->count() == 0 || previous != FInstance.Guid + FInstance.Instance + FInstance.ClientID) {
        TLoadingScope loading;
        LoadOrganizations();
    }
    FStatuses = TessaroITSM->DB_GetTicketStatus();
    // The lists are filled from the selections the file brought in. Organizations come before
    // teams, because UpdateTeams rereads the ticked organizations.
    ShowStatuses();
    ShowOrgas();
    UpdateTeams();
    ShowHtmlTexts();
    ShowFileValues();
    FMassUpd = false;
    ui->PageControl->setCurrentWidget(ui->tshTest);
    // Comes last, once the controls show the loaded values: the digest reads them, and an earlier
    // one would report changes nobody made.
    MarkSaved();
}

void TfrmTicketsConfig::bbtSaveClick()
{
    TTicketsTrace trace("bbtSaveClick");
    CopyEditors();
    const QString file = SaveDialogExecute(this, DocsPath(), QString(), QStringLiteral("Tickets (*.tkt)|*.tkt"));
    if (file.isEmpty())
        return;
    const QFileInfo fi(file);
    // The ending is forced to .tkt whatever was typed: "week" and "week.tkt" both give "week.tkt",
    // and "a.b.tkt" keeps its inner dot.
    SaveTicketsConfig(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".tkt"));
    MarkSaved();
}

// ---- test tab -----------------------------------------------------------------------

void TfrmTicketsConfig::bbtGetTicketsClick()
{
    TTicketsTrace trace("bbtGetTicketsClick");
    ui->pcTest->setCurrentWidget(ui->tshGrid);
    // Emptied first, so that tickets from an earlier click do not mix with the new ones.
    FTickets.clear();
    GetTickets();
    TLoadingScope loading(3);
    LoadingSetTitle(QStringLiteral("Display tickets"));
    // The data module fills whichever sheet it was given last, so this grid's sheet must be set
    // before Grid_Fill. The tasks button does the same with its own grid.
    TessaroITSM->Xls_SetGrid(ui->asgTickets->Sheet());
    // Without a loading window the fill gets a null progress bar.
    TessaroITSM->Grid_Fill(FTickets, frmLoading ? frmLoading->ProgressBar() : nullptr);
}

void TfrmTicketsConfig::bbtGetTasksClick()
{
    TTicketsTrace trace("bbtGetTasksClick");
    ui->pcTest->setCurrentWidget(ui->tshTasks);
    FTasks.clear();
    GetTasks();
    TLoadingScope loading(3);
    LoadingSetTitle(QStringLiteral("Display tasks"));
    TessaroITSM->Xls_SetGrid(ui->asgTasks->Sheet());
    TessaroITSM->Grid_Fill(FTasks, frmLoading ? frmLoading->ProgressBar() : nullptr);
}

void TfrmTicketsConfig::bbtSaveGridTicketsClick()
{
    TTicketsTrace trace("bbtSaveGridClick");
    // One slot serves both save buttons. Tag 1 means the tickets grid, any other value the tasks
    // grid, and this choice sets the proposed name and the sheet.
    const bool tickets = sender()->property("tag").toInt() == 1;
    QString file = SaveDialogExecute(this, DocsPath(),
                                     tickets ? QStringLiteral("OpenTickets.xlsx") : QStringLiteral("PendingTasks.xlsx"),
                                     QStringLiteral("Excel file (*.xlsx)|*.xlsx"));
    if (file.isEmpty())
        return;
    const QFileInfo fi(file);
    file = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".xlsx");
    XlsxWriteSheet(*(tickets ? ui->asgTickets : ui->asgTasks)->Sheet(), file);
    // The conditions are evaluated in order: the document is opened only after a Yes, and the
    // message appears only if opening it then fails.
    if (MessageDlg(QStringLiteral("Open the file in Excel ?"), mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                   this) == QMessageBox::Yes &&
        !OpenDocument(file))
        MessageDlg(QStringLiteral("No program is set up to open \"%1\".").arg(file), mtInformation, QMessageBox::Ok,
                   this);
}

void TfrmTicketsConfig::bbtGenerateMailClick()
{
    TTicketsTrace trace("bbtGenerateMailClick");
    CopyEditors();
    ui->pcTest->setCurrentWidget(ui->tshMail);
    GenerateMail();
    // SaveHtml returns the path of the file it wrote, so the mail has to be generated and saved
    // before the browser is pointed at it.
    const QString file = SaveHtml(DocsPath());
    EdgeBrowser()->setUrl(QUrl::fromLocalFile(file));
}

// ---- the window, modal --------------------------------------------------------------

void MailTicketsConfigure()
{
    SendMethodEnter(QStringLiteral("MailTicketsConfigure"));
    // The form lives on the stack and is destroyed when this function ends, so each opening starts
    // from the defaults set below.
    TfrmTicketsConfig form(frmMain);
    form.FAuto = false;
    // Entries are added in the order of the configuration, which cbInstanceChange counts on when
    // it uses the row as an index.
    if (frmMain)
        for (const tyTessaroItsmInstance &inst : frmMain->FConfig.Instances)
            form.UI()->cbInstance->addItem(inst.DisplayName);
    // No instance is chosen at first, so picking even the first entry is a real choice for the
    // user.
    form.UI()->cbInstance->setCurrentIndex(-1);
    form.FSelectedOrganizations.clear();
    form.FSelectedTeams.clear();
    form.FIgnoredStatus.clear();
    form.FNbMinutes = 15;
    form.FNbDays = 14;
    form.InitHtmlTexts();
    form.FMassUpd = true;
    form.ShowHtmlTexts();
    // ShowHtmlTexts returns with the flag still set; clearing it lets the handlers work once the
    // window is open.
    form.FMassUpd = false;
    form.UI()->PageControl->setCurrentIndex(0);
    // The defaults become the state to compare with, so opening the window and closing it
    // untouched asks nothing.
    form.MarkSaved();
    form.exec();
    SendMethodExit(QStringLiteral("MailTicketsConfigure"));
}

// Connects this part of the program to the main window: the automatic mail run is set as a
// callback, and each tag gets a handler that opens one window. Until this has run, the main window
// has none of these from here.
void RegisterTicketWindows(TfrmMain &pMain)
{
    TfrmMain::SetMailTicketsAuto(&MailTicketsAuto);
    pMain.SetTagHandler(51, [](QWidget *) { ManageStatuses(); });
    pMain.SetTagHandler(52, [](QWidget *) { ManageSeverities(); });
    pMain.SetTagHandler(53, [](QWidget *) {
        // The window may switch instances: the main window's comes back afterwards, however it ends.
        const tyTessaroItsmInstance keep = TessaroITSM ? TessaroITSM->Instance() : tyTessaroItsmInstance();
        // The guard runs when the handler is left, also by an exception. An empty Instance means
        // there was none to go back to. The guard refers to keep, which must therefore be declared
        // before it and so outlives it.
        const auto restore = qScopeGuard([&keep] {
            if (TessaroITSM && !keep.Instance.isEmpty())
                TessaroITSM->SetInstance(keep);
        });
        MailTicketsConfigure();
    });
}
