#pragma once
// The about box every program of the suite shows: program, version and
// system, the maker's links, and a check of the maker's download folder for a
// newer version, which it can download (never run) into the downloads folder.
// Also the credits window: what this build is made with.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class TfrmAbout102;
}
class QMenu;

struct tyAppVersion
{
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// The running program's version, from the build.
tyAppVersion AppVersion();
QString GetAppVersionStr();
// "a.b.c.d"; a part that is not a number counts 0, missing parts too.
tyAppVersion ParseAppVersion(const QString &pText);
bool VersionIsNewer(const tyAppVersion &pPublished, const tyAppVersion &pCurrent);

// Name of the update description: the program's file name, extension ".INF",
// every "_debug" removed (any case).
QString UpdateInfName(const QString &pProgramFile);
// Text of a fetched description: by its byte-order mark, else UTF-8, else Windows-1252.
QString DecodeUpdateText(const QByteArray &pBytes);
// The file name a download is saved under: what follows the last '/' or '\\';
// empty (refused) for an empty name, ".", ".." or a name starting with '.'.
QString DownloadFileName(const QString &pPath);

struct tyUpdateCheck
{
    bool NewVersionAvalaible = false;
    QString News;
    QString ExeSetup;
};
// Reads a fetched description (any bytes).
tyUpdateCheck ReadUpdateDescription(const QByteArray &pBody, const tyAppVersion &pCurrent);
// Fetches and reads the description in pFolderUrl (https only, short time-outs);
// any failure gives an empty result.
tyUpdateCheck ReadINF(const QString &pFolderUrl, const QString &pProgramFile, const tyAppVersion &pCurrent);
// Fetches pUrl (https only) into pFile through a temporary file and a rename;
// the file is never executable. False on any failure.
bool DownloadFile(const QString &pUrl, const QString &pFile);

// The maker's addresses, settings of [Rendal] in the shared settings file.
struct tyAboutUrls
{
    QString Update;
    QString WebSite;
    QString Donate;
    QString Eula;
};
tyAboutUrls AboutUrls();

class TfrmAbout102 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout102(QWidget *pParent = nullptr);
    ~TfrmAbout102() override;

    bool FNewVersionAvalaible = false;
    QString FNews;
    QString FExeSetup;

    // Tests: what "show the folder" does with the downloaded file instead.
    static void SetShowDownloadHook(std::function<void(const QString &pFile)> pHook);

    void lblNewVersionClick();
    void menNewVersionClick(int pTag);
    void WebLinkClick(int pTag);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfrmAbout102> ui;
    QMenu *pmNewVersion = nullptr;
    tyAboutUrls FUrls;
};

void ShowAboutBox(QWidget *pParent = nullptr);
void ShowLibrairies(QWidget *pParent = nullptr);
