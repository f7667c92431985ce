/*
 * Shows the about box and, while building it, looks for a newer version: the addresses come from
 * the settings, a small description is fetched over https, decoded, read as an INI text and
 * compared with the running version. The result decides whether the new-version label is visible
 * and which downloads its menu offers; a chosen file is fetched whole, saved through a temporary
 * file and then shown in the file manager. The check is synchronous, so the box opens only once
 * the server has answered or the request has failed. Fetch failures never reach the user as
 * exceptions: they come back as an empty result or as false. The credits window is independent of
 * this and is built from a fixed table.
 */
#include "app/uAbout102.h"

#include "app/ZdkSlot.h"
#include "app/uMessages.h"
#include "app/zdkVersion.h"
#include "platform/HttpTransport.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "ui_uAbout102.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

namespace {
// Shared by the whole process. While it holds a function, ShowDownload calls that and touches
// neither D-Bus nor the desktop.
std::function<void(const QString &)> gShowDownloadHook;

// The description is small; a host that does not answer must not hold the box long.
constexpr long UpdateConnectTimeoutMs = 5000;
// Limit for the description request, 15 seconds; the user waits for it before the box appears.
constexpr long UpdateTimeoutMs = 15000;
// Ten minutes, because a program file is far larger than the description and may come over a slow
// line.
constexpr long DownloadTimeoutMs = 600000;

bool IsHttps(const QString &pUrl)
{
    return QUrl(pUrl).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString WithSlash(QString pUrl)
{
    if (!pUrl.endsWith(QLatin1Char('/')))
        pUrl += QLatin1Char('/');
    return pUrl;
}

// Bytes 0x80 to 0x9F of Windows-1252; the rest is Latin-1.
const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Name of the running executable without its folder; the names of the description and of the
// ".CAB" download derive from it.
QString ProgramFile()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Relies on main having set the application name before the box opens; it only decides the height
// of the box.
bool IsWorkbench()
{
    return QCoreApplication::applicationName() == QLatin1String("zdkTessaroITSM");
}

// Tries the file manager over the session bus first and falls back to opening the folder, where
// the file is not selected.
void ShowDownload(const QString &pFile)
{
    if (gShowDownloadHook) {
        gShowDownloadHook(pFile);
        return;
    }
    // The file manager's own call opens the folder with the file selected.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of addresses, not paths, and a startup id, which is left empty.
    call << QStringList{QUrl::fromLocalFile(pFile).toString()} << QString();
    // Waits 5 seconds at most. A missing service, an error and a time-out all come back as
    // something other than a ReplyMessage and lead to the fallback.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(pFile).absolutePath()));
}
} // namespace

// ---- version and description --------------------------------------------------------

tyAppVersion AppVersion()
{
    // Filled by position: the order must stay that of the members of tyAppVersion.
    return {ZDK_VERSION_MAJOR, ZDK_VERSION_MINOR, ZDK_VERSION_RELEASE, ZDK_VERSION_BUILD};
}

QString GetAppVersionStr()
{
    const tyAppVersion v = AppVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

// Cuts off three parts at the dots and takes the remainder as the fourth. "2.5" gives 2, then 5,
// then two empty parts that count 0, so 2.5.0.0.
tyAppVersion ParseAppVersion(const QString &pText)
{
    QString rest = pText;
    int parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        const QString part = dot < 0 ? rest : rest.left(dot);
        parts[i] = part.trimmed().toInt();
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
    }
    // Everything after the third dot is one number: in "1.2.3.4.5" the remainder "4.5" is no
    // integer, so Build becomes 0.
    parts[3] = rest.trimmed().toInt();
    return {parts[0], parts[1], parts[2], parts[3]};
}

bool VersionIsNewer(const tyAppVersion &pPublished, const tyAppVersion &pCurrent)
{
    const auto key = [](const tyAppVersion &v) { return std::tuple(v.Major, v.Minor, v.Release, v.Build); };
    return key(pPublished) > key(pCurrent);
}

// "Tool_Debug.exe" loses its extension, then the suffix, and becomes "Tool.INF". A name without a
// dot is kept whole.
QString UpdateInfName(const QString &pProgramFile)
{
    QString name = QFileInfo(pProgramFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Greater than 0, not 0 itself: a name whose only dot comes first would otherwise be cut to
    // nothing.
    if (dot > 0)
        name.truncate(dot);
    name.remove(QStringLiteral("_debug"), Qt::CaseInsensitive);
    return name + QStringLiteral(".INF");
}

QString DecodeUpdateText(const QByteArray &pBytes)
{
    if (pBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(pBytes.mid(3));
    if (pBytes.startsWith("\xFF\xFE") || pBytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(pBytes);
    }
    // Decoding doubles as the test for UTF-8. Plain ASCII passes; a Windows-1252 "é", the single
    // byte 0xE9 before an ASCII letter, is not a valid sequence, so hasError sends the bytes to
    // the loop below.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(pBytes);
    if (!utf8.hasError())
        return text;
    QString latin;
    latin.reserve(pBytes.size());
    for (const char byte : pBytes) {
        // char may be signed: without the cast a byte such as 0x92 would be negative and miss the
        // range test. As unsigned it gives index 0x92 - 0x80 = 18; bytes outside 0x80 to 0x9F keep
        // their value as the code point.
        const auto b = static_cast<unsigned char>(byte);
        latin.append(b >= 0x80 && b < 0xA0 ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return latin;
}

// The setup name comes from the fetched description, so any folder part is dropped here before the
// name is joined to the downloads folder: "setup\Tool.exe" gives "Tool.exe".
QString DownloadFileName(const QString &pPath)
{
    // lastIndexOf gives -1 for a missing separator; with neither present, cut + 1 is 0 and the
    // whole text is the name.
    const int cut = std::max(pPath.lastIndexOf(QLatin1Char('/')), pPath.lastIndexOf(QLatin1Char('\\')));
    const QString name = pPath.mid(cut + 1).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return QString();
    return name;
}

namespace {
// The body of an https address answered with 200; nothing on any failure.
std::optional<QByteArray> FetchHttps(const QString &pUrl, long pTimeoutMs)
{
    // Tested before a transport is created, so an address of another scheme causes no traffic.
    if (!IsHttps(pUrl))
        return std::nullopt;
    try {
        THttpTransport http;
        tyHttpRequest request;
        request.Url = pUrl;
        request.ConnectTimeoutMs = UpdateConnectTimeoutMs;
        request.TimeoutMs = pTimeoutMs;
        const tyHttpResponse response = http.Execute(request);
        // Exactly 200: a partial or empty success such as 206 or 204 counts as a failure too, so
        // an error page or a fragment is never taken for the file.
        if (response.Status != 200)
            return std::nullopt;
        return response.Body;
    } catch (const std::exception &) {
        return std::nullopt; // no network, no file: nothing to tell
    }
}
} // namespace

tyUpdateCheck ReadUpdateDescription(const QByteArray &pBody, const tyAppVersion &pCurrent)
{
    tyUpdateCheck result;
    const std::unique_ptr<IniFile> ini = IniFile::fromText(DecodeUpdateText(pBody));
    const QString published = ini->readString(QStringLiteral("file1"), QStringLiteral("newversion"));
    result.News = ini->readString(QStringLiteral("update"), QStringLiteral("descr"));
    result.ExeSetup = ini->readString(QStringLiteral("action"), QStringLiteral("runbefore"));
    result.NewVersionAvalaible = VersionIsNewer(ParseAppVersion(published), pCurrent);
    // An INI value is a single line, so line breaks are written in it as a backslash and an "n"
    // (either case). The doubled escapes yield a pattern for a literal backslash: the text "a\nb"
    // becomes two lines.
    result.News.replace(QRegularExpression(QStringLiteral("\\\\n"), QRegularExpression::CaseInsensitiveOption),
                        QStringLiteral("\n"));
    return result;
}

// Blocks the caller until the answer or the time-out. The empty result carries NewVersionAvalaible
// = false, so a failed check looks the same as being up to date.
tyUpdateCheck ReadINF(const QString &pFolderUrl, const QString &pProgramFile, const tyAppVersion &pCurrent)
{
    const std::optional<QByteArray> body =
        FetchHttps(WithSlash(pFolderUrl) + UpdateInfName(pProgramFile), UpdateTimeoutMs);
    return body ? ReadUpdateDescription(*body, pCurrent) : tyUpdateCheck();
}

// The whole body is held in memory before pFile is touched, so a failed transfer leaves an older
// file of that name as it was.
bool DownloadFile(const QString &pUrl, const QString &pFile)
{
    const std::optional<QByteArray> body = FetchHttps(pUrl, DownloadTimeoutMs);
    if (!body)
        return false;
    QSaveFile file(pFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Read and write only: a downloaded program is never made runnable here.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // Returning without commit discards the temporary file; a short write, on a full disk for
    // instance, therefore never replaces pFile.
    if (file.write(*body) != body->size())
        return false;
    return file.commit();
}

// A key that is absent falls back to the built-in address. An Update address that is not https
// makes both the check and the downloads fail in FetchHttps.
tyAboutUrls AboutUrls()
{
    // Read only: the about box never creates the settings folder.
    const IniFile ini(KnownFolders::settingsFolderPath() + QStringLiteral("TessaroITSM.ini"));
    const QString section = QStringLiteral("Rendal");
    tyAboutUrls urls;
    urls.Update = ini.readString(section, QStringLiteral("UpdateURL"),
                                 QStringLiteral("https://www.zendrak.com/zdkTessaroITSM/files/"));
    urls.WebSite = ini.readString(section, QStringLiteral("WebSiteURL"), QStringLiteral("https://www.zendrak.com/"));
    urls.Donate =
        ini.readString(section, QStringLiteral("DonateURL"), QStringLiteral("https://www.zendrak.com/donate"));
    urls.Eula = ini.readString(section, QStringLiteral("EulaURL"),
                               QStringLiteral("https://www.zendrak.com/zdkTessaroITSM/eula"));
    return urls;
}

// ---- the box ----------------------------------------------------------------------------

TfrmAbout102::TfrmAbout102(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmAbout102)
{
    // The widgets exist only after setupUi, and FormCreate uses them from its first line.
    ui->setupUi(this);
    FormCreate();
}

// Defined here and not in the header, because unique_ptr needs the complete Ui::TfrmAbout102 to
// delete it.
TfrmAbout102::~TfrmAbout102() = default;

// The hook outlives any box; an empty function restores the real behaviour.
void TfrmAbout102::SetShowDownloadHook(std::function<void(const QString &)> pHook)
{
    gShowDownloadHook = std::move(pHook);
}

// Builds the menu, runs the version check and fills the labels. Part of the constructor, so a slow
// server delays the moment the box appears.
void TfrmAbout102::FormCreate()
{
    // Nothing collects usage data: that notice stays hidden, the box keeps its size.
    ui->lblAnalytics->hide();
    setFixedSize(484, IsWorkbench() ? 333 : 311);

    pmNewVersion = new QMenu(this);
    pmNewVersion->setObjectName(QStringLiteral("pmNewVersion"));
    QAction *setup = pmNewVersion->addAction(QStringLiteral("Installation program"));
    setup->setObjectName(QStringLiteral("mnuNewVersionSetup"));
    QAction *exe = pmNewVersion->addAction(QStringLiteral("Executable only"));
    exe->setObjectName(QStringLiteral("mnuNewVersionExe"));
    // The numbers are the tags menNewVersionClick switches on. The signal also carries a bool,
    // which ZdkConnect drops since the lambda takes no argument.
    ZdkConnect(setup, &QAction::triggered, this, [this] { menNewVersionClick(1); });
    ZdkConnect(exe, &QAction::triggered, this, [this] { menNewVersionClick(2); });

    ui->imgBug->show();
    // The program's own title, not its main window's caption (which carries the instance).
    ui->lblApplicationTitle->setText(QGuiApplication::applicationDisplayName());
    ui->lblVersion->setText(QStringLiteral("Version ") + GetAppVersionStr());

    FUrls = AboutUrls();
    const tyUpdateCheck check = ReadINF(FUrls.Update, ProgramFile(), AppVersion());
    FNewVersionAvalaible = check.NewVersionAvalaible;
    FNews = check.News;
    FExeSetup = check.ExeSetup;

    ui->lblNewVersion->setVisible(FNewVersionAvalaible);
    // Plain text on purpose: the news come from the server and are not to be interpreted as HTML.
    ui->memNews->setPlainText(FNews);
    const QString os =
        QStringLiteral("%1 (kernel %2, %3)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    ui->lblWindowsVersion->setText(os);
    ui->lblWindowsVersion->setToolTip(os);
    ui->lblBuildTool->setText(
        QStringLiteral("Built with GCC %1 and Qt %2").arg(QStringLiteral(__VERSION__), QStringLiteral(QT_VERSION_STR)));
    // Without a setup path in the description only the entry for the executable can be chosen.
    setup->setEnabled(!FExeSetup.isEmpty());

    // These are not buttons, so their clicks are picked up as mouse releases in eventFilter.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblNewVersion, ui->lblWebSite, ui->imgDonate})
        w->installEventFilter(this);
    ZdkConnect(ui->bbtEula, &QPushButton::clicked, this, [this] { WebLinkClick(3); });
    ZdkConnect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Turns a mouse release, with any button, on one of the three watched widgets into its action. The
// event then goes on to the base class and is not swallowed.
bool TfrmAbout102::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        try {
            if (pWatched == ui->lblNewVersion)
                lblNewVersionClick();
            else if (pWatched == ui->lblWebSite)
                WebLinkClick(1);
            else if (pWatched == ui->imgDonate)
                WebLinkClick(2);
        } catch (...) {
            // A filter is called by Qt directly and not through ZdkConnect, so it has to stop
            // exceptions itself, as TGuarded does for slots.
            TZdkApplication::HandleCurrentException();
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// Opens the menu at the lower left corner of the label. popup returns at once; the choice arrives
// later through the triggered signals.
void TfrmAbout102::lblNewVersionClick()
{
    pmNewVersion->popup(ui->lblNewVersion->mapToGlobal(QPoint(0, ui->lblNewVersion->height())));
}

// Tag 1 fetches the installer named by the description, tag 2 the ".CAB" named after the running
// program. Another tag or a refused file name leaves name empty, and nothing happens.
void TfrmAbout102::menNewVersionClick(int pTag)
{
    const QString folder = KnownFolders::downloadsFolder();
    QString name;
    if (pTag == 1)
        name = DownloadFileName(FExeSetup);
    else if (pTag == 2)
        name = DownloadFileName(QFileInfo(ProgramFile()).completeBaseName() + QStringLiteral(".CAB"));
    if (name.isEmpty())
        return;
    // Joined without a separator: downloadsFolder has to end with a slash.
    const QString target = folder + name;
    // Only the bare file name is appended, so the file must lie directly in the update folder,
    // whatever path the description gave.
    if (DownloadFile(WithSlash(FUrls.Update) + name, target)) {
        if (MessageDlg(QStringLiteral("File downloaded successfuly.\nOpen the download folder ?"), mtConfirmation,
                       QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes)
            ShowDownload(target);
    } else {
        MessageDlg(QStringLiteral("Unable to download the new version"), mtError, QMessageBox::Ok, this);
    }
}

// 1 is the web site, 2 the donation page, 3 the licence; other tags do nothing. The desktop's
// default handler opens the address.
void TfrmAbout102::WebLinkClick(int pTag)
{
    QString url;
    switch (pTag) {
    case 1:
        url = FUrls.WebSite;
        break;
    case 2:
        url = FUrls.Donate;
        break;
    case 3:
        url = FUrls.Eula;
        break;
    default:
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

// Modal, and built anew at each call, so the version check is repeated whenever the box is opened.
void ShowAboutBox(QWidget *pParent)
{
    TfrmAbout102 box(pParent);
    box.exec();
}

// ---- credits ------------------------------------------------------------------------------

namespace {
// One line of the credits window. Heading and Name are read as UTF-8, Url as Latin-1.
struct tyCredit
{
    const char *Heading;
    const char *Name;
    const char *Url;
};

// What this build is made with; the headings are those the suite has always shown.
const tyCredit Credits[] = {
    {"Environnement de développement", "GCC " __VERSION__, "https://gcc.gnu.org/"},
    {"Environnement de développement", "CMake", "https://cmake.org/"},
    {"Librairies", "Qt " QT_VERSION_STR, "https://www.qt.io/"},
    {"Librairies", "SQLite", "https://www.sqlite.org/"},
    {"Librairies", "libcurl", "https://curl.se/libcurl/"},
    {"Librairies", "OpenSSL", "https://www.openssl.org/"},
    {"Librairies", "libxlsxwriter", "https://libxlsxwriter.github.io/"},
    {"Librairies", "libzip", "https://libzip.org/"},
    {"Librairies", "nlohmann/json", "https://github.com/nlohmann/json"},
    {"Librairies", "QScintilla", "https://riverbankcomputing.com/software/qscintilla/"},
    {"Librairies", "SimpleIni", "https://github.com/brofield/simpleini"},
    {"Éléments graphiques", "Qt standard icons", "https://doc.qt.io/qt-6/qstyle.html"},
    {"Debug", "AddressSanitizer and UndefinedBehaviorSanitizer",
     "https://gcc.gnu.org/onlinedocs/gcc/Instrumentation-Options.html"},
    {"Debug", "cpp-httplib (test servers)", "https://github.com/yhirose/cpp-httplib"},
    {"Setup", "Debian packages", "https://www.debian.org/"},
};
} // namespace

// Modal; the labels and buttons are children of the dialog on the stack and go with it.
void ShowLibrairies(QWidget *pParent)
{
    QDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("frmLibrairies"));
    dialog.setWindowTitle(QStringLiteral("Librairies"));
    dialog.setFixedSize(360, 447);
    auto *layout = new QVBoxLayout(&dialog);
    QString heading;
    for (const tyCredit &credit : Credits) {
        const QString h = QString::fromUtf8(credit.Heading);
        // A title is added only when the heading differs from the previous row's, so rows of one
        // heading must stay together in the table or the title would appear twice.
        if (h != heading) {
            heading = h;
            auto *title = new QLabel(QStringLiteral("<b>%1</b>").arg(h.toHtmlEscaped()), &dialog);
            layout->addWidget(title);
        }
        auto *link = new QLabel(
            QStringLiteral("&nbsp;&nbsp;<a href=\"%1\">%2</a>")
                .arg(QString::fromLatin1(credit.Url).toHtmlEscaped(), QString::fromUtf8(credit.Name).toHtmlEscaped()),
            &dialog);
        // Without this a click would only emit linkActivated, to which nothing is connected.
        link->setOpenExternalLinks(true);
        layout->addWidget(link);
    }
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so the box reports it as rejected and not as accepted.
    ZdkConnect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}
