#pragma once
// The late-tickets follow-up window: instance and SMTP server, organisations,
// teams and ignored statuses, the mail's fragments, recipients, and a test tab
// that fetches, shows, generates and sends. The unattended run creates the
// same class without showing it.
#include "core/uTools.h"
#include "tickets/uTicketsTypes.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAbstractButton;
class QListWidget;
class QsciScintilla;
class QLabel;
class QWebEngineView;

namespace Ui {
class TfrmTicketsConfig;
}

class TfrmTicketsConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTicketsConfig(QWidget *pParent = nullptr);
    ~TfrmTicketsConfig() override;

    // ---- fields, in the order the window declares them -----------------------
    bool FAuto = false;
    bool FMassUpd = false;
    tySMTPserver FSMTPserver;
    tyTessaroItsmInstance FInstance;
    tyOrganizations FOrganizations;
    tyOrganizations FSelectedOrganizations;
    tyTeams FTeams;
    tyTeams FSelectedTeams;
    int FNbMinutes = 15;
    int FNbDays = 14;
    tyTicketStatuts FStatuses;
    tyTicketStatuts FIgnoredStatus;
    tyHtmlTexts FHtmlTexts;
    TDateTime FExtractionTickets = 0;
    tyTickets FTickets;
    tyArticles FTasks;
    QStringList FHtmlContent;
    QStringList FSlRecipientTo;
    tyStyles FStyles;
    tyTicketPriorities FPriorities;
    QString FRecipientTo;
    QString FRecipientCc;
    QStringList FslMailTo;
    QStringList FslMailCc;

    // The clock of the mail's ages and of the extraction time (tests fix it).
    std::function<TDateTime()> FNow = [] { return Now(); };

    // ---- configuration file ----------------------------------------------------
    void LoadTicketsConfig(const QString &pFileName);
    void SaveTicketsConfig(const QString &pFileName);

    // ---- selections and fetches ------------------------------------------------
    void GetSelectedOrgas();
    void GetSelectedTeams();
    void GetIgnoredStatus();
    void ShowOrgas();
    void ShowStatuses();
    void UpdateTeams();
    void UpdateSelectedTeams();
    void GetTickets();
    void GetTasks();
    void SortTasks();
    static int CompareTasks(const tyArticle &pA, const tyArticle &pB);
    // Reads every organisation of the instance with its teams (progress window shown).
    void LoadOrganizations();

    // ---- mail --------------------------------------------------------------------
    void InitHtmlTexts();
    void ShowHtmlTexts();
    void GenerateMail();
    QString GetTicketURL(const tyTicket &pTicket) const;
    QString GetHtmlTdPriority(const tyTicket &pTicket) const;
    QString GetHtmlTdStatus(const tyTicket &pTicket) const;
    static QString GetHtmlTdTaskStatus(const tyArticle &pTask);
    // A date-time as the mail's cells show it: short date, long time (none at midnight).
    static QString DateTimeCell(TDateTime pDateTime);
    // A service timestamp (UTC) as local time.
    static TDateTime ServiceTime(const QString &pTimestamp);
    // Writes the generated mail as "tickets.html" (UTF-16LE with BOM) into pFolder; the path.
    QString SaveHtml(const QString &pFolder) const;
    // The no-reply address the mail goes out from.
    static QString SenderAddress();

    // ---- sending ----------------------------------------------------------------
    // Sends the generated mail to the SMTP defaults; raises when it cannot.
    void SendMail();

    // Tests: the next answers of the test mail's recipient box (a null string: cancelled).
    static void InputSetNextAnswer(const QString &pAnswer);

    // ---- handlers ---------------------------------------------------------------
    void cbInstanceChange(int pIndex);
    void ledtMailExit();
    void clbOrgaClickCheck();
    void clbTeamsClickCheck();
    void clbxStatusClickCheck();
    void bbtOrgasClick();
    void bbtTeamsClick();
    void bbtStatusClick();
    void bbtFavorites_GetClick();
    void HtmlChange(QsciScintilla *pEditor);
    void HtmlExit(QsciScintilla *pEditor);
    void rbRecipientClick();
    void ledtRecipientExit();
    void bbtLoadClick();
    void bbtSaveClick();
    void bbtGetTicketsClick();
    void bbtGetTasksClick();
    void bbtSaveGridTicketsClick();
    void bbtGenerateMailClick();
    void bbtMailTestClick();
    void bbtSendWithOutlookClick();
    void bbtOptionsClick();
    void bbtColorsClick();

    // Controls, for the handlers and for tests.
    QListWidget *clbOrga() const;
    QListWidget *clbTeams() const;
    QListWidget *clbxStatus() const;
    QsciScintilla *Editor(int pTag) const;
    QLabel *Preview(int pTag) const;
    Ui::TfrmTicketsConfig *UI() const { return ui.get(); }
    // The mail's preview (made on first use).
    QWebEngineView *EdgeBrowser();

    // What "Save" would write is, from here on, what closing compares with.
    void MarkSaved();

public slots:
    // Closing with changes not saved asks first.
    void reject() override;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    // A main working window: Escape does not close it.
    void keyPressEvent(QKeyEvent *pEvent) override;

private:
    void FormCreate();
    void FormDestroy();
    void BulkTick(QListWidget *pList, int pTag);
    void CopyEditors();
    QString SettingsDigest();
    void ShowFileValues();
    QString DocsPath() const;

    void Mail_01_AddHeader();
    void Mail_02_AddTitle();
    void Mail_03_AddUnassigned();
    void Mail_04_AddWithoutUpdate();
    void Mail_05_Gt10Exchanges();
    void Mail_06_AddPendingTasks();
    void Mail_07_AddFooter();
    void Mail_Recipients();
    void AddTicketTable(const QStringList &pColumns);
    void AddTicketRow(const tyTicket &pTicket, bool pWithUser, int pCreationSuffix, int pUpdateSuffix);

    // Unattended: a failed service call ends the run (nothing is mailed).
    void CheckCall(const QString &pWhat) const;

    std::unique_ptr<Ui::TfrmTicketsConfig> ui;
    QWebEngineView *FBrowser = nullptr;
    QString FSavedDigest;
};

// A setting of section [Tickets] in the global settings file.
QString TicketsSetting(const QString &pKey, const QString &pDefault);

// The late-tickets window, modal (tag 53 of the main window).
void MailTicketsConfigure();
// The unattended run of one .tkt file; raises on any failure (nothing sent then).
void MailTicketsAuto(const QString &pFileName);
// Tags 51-53 of the main window's tickets tab, and its unattended run.
class TfrmMain;
void RegisterTicketWindows(TfrmMain &pMain);
