/*
 * Wraps the file pickers and the opening of a document so that answers can be queued ahead. The
 * three Execute functions follow one path: they note what was asked for, return the oldest queued
 * answer if there is one, and only otherwise show a Qt dialog. Queues and notes are static, thus
 * shared across the process, and a queued answer waits until a call of its own kind consumes it.
 * An empty result means cancelled.
 */
#include "app/uFileDialogs.h"

#include "app/uMessages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QQueue>
#include <QUrl>

namespace {
QQueue<QString> &Answers()
{
    static QQueue<QString> lAnswers;
    return lAnswers;
}
QQueue<QString> &OpenAnswers()
{
    static QQueue<QString> lAnswers;
    return lAnswers;
}
QStringList &OpenFolders()
{
    static QStringList lFolders;
    return lFolders;
}
QStringList &Proposals()
{
    static QStringList lProposals;
    return lProposals;
}
std::function<bool(const QString &)> &Opener()
{
    // Empty until OpenDocumentSetHandler fills it; an empty function tests false in OpenDocument.
    static std::function<bool(const QString &)> lOpener;
    return lOpener;
}

// "Excel files (*.xlsx)|*.xlsx|All|*" -> "Excel files (*.xlsx);;All (*)"
QString QtFilter(const QString &pFilter)
{
    const QStringList lParts = pFilter.split(u'|');
    QStringList lOut;
    // Steps over pairs of label and pattern. "All|*" has no bracket in its label and becomes "All
    // (*)"; a last label without a pattern, as B in "A|*.a|B", is dropped.
    for (int i = 0; i + 1 < lParts.size(); i += 2)
        lOut << (lParts[i].contains(u'(') ? lParts[i]
                                          : lParts[i].trimmed() + QStringLiteral(" (") + lParts[i + 1] + u')');
    return lOut.join(QStringLiteral(";;"));
}
} // namespace

QString SaveDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFileName, const QString &pFilter,
                          const tySaveDialogOptions &pOptions)
{
    // Noted before the queue is looked at, so calls answered from the queue are recorded as well.
    Proposals() << pFileName;
    if (!Answers().isEmpty())
        return Answers().dequeue();
    QFileDialog lDialog(pParent);
    lDialog.setAcceptMode(QFileDialog::AcceptSave);
    lDialog.setDirectory(pFolder);
    lDialog.selectFile(pFileName);
    lDialog.setNameFilter(QtFilter(pFilter));
    // With no suffix given, "Servers.xlsx" yields "xlsx", which Qt appends when the user types a
    // name without an extension.
    lDialog.setDefaultSuffix(pOptions.DefaultSuffix.isEmpty() ? QFileInfo(pFileName).suffix()
                                                              : pOptions.DefaultSuffix);
    // The Qt option is the negative one, so AskReplace has to be inverted.
    lDialog.setOption(QFileDialog::DontConfirmOverwrite, !pOptions.AskReplace);
    if (lDialog.exec() != QDialog::Accepted || lDialog.selectedFiles().isEmpty())
        return {};
    return lDialog.selectedFiles().first();
}

void SaveDialogSetNextAnswer(const QString &pPath)
{
    Answers().enqueue(pPath);
}

QStringList SaveDialogTakeProposals()
{
    // Copied before the clearing, so a second call in a row returns an empty list.
    QStringList l = Proposals();
    Proposals().clear();
    return l;
}

QString OpenDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFilter)
{
    OpenFolders() << pFolder;
    if (!OpenAnswers().isEmpty())
        return OpenAnswers().dequeue();
    QFileDialog lDialog(pParent);
    lDialog.setAcceptMode(QFileDialog::AcceptOpen);
    lDialog.setFileMode(QFileDialog::ExistingFile);
    lDialog.setDirectory(pFolder);
    lDialog.setNameFilter(QtFilter(pFilter));
    if (lDialog.exec() != QDialog::Accepted || lDialog.selectedFiles().isEmpty())
        return {};
    return lDialog.selectedFiles().first();
}

void OpenDialogSetNextAnswer(const QString &pPath)
{
    OpenAnswers().enqueue(pPath);
}

QStringList OpenDialogTakeFolders()
{
    QStringList l = OpenFolders();
    OpenFolders().clear();
    return l;
}

bool OpenDocument(const QString &pFile)
{
    if (Opener())
        return Opener()(pFile);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(pFile));
}

void AskToOpenWorkbook(QWidget *pParent, const QString &pFile)
{
    // The short-circuit keeps the order: OpenDocument runs only after Yes, and the second message
    // appears only if it then returns false.
    if (MessageDlg(QStringLiteral("Open the file in Excel ?"), mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                   pParent) == QMessageBox::Yes &&
        !OpenDocument(pFile))
        MessageDlg(QStringLiteral("No program is set up to open \"%1\".").arg(pFile), mtInformation, QMessageBox::Ok,
                   pParent);
}

void OpenDocumentSetHandler(std::function<bool(const QString &)> pHandler)
{
    // Passing an empty function brings back the opening through the desktop.
    Opener() = std::move(pHandler);
}

namespace {
QQueue<QStringList> &FilesAnswers()
{
    static QQueue<QStringList> lAnswers;
    return lAnswers;
}
QStringList &FilesFilters()
{
    static QStringList lFilters;
    return lFilters;
}
} // namespace

QStringList OpenFilesDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFilter, bool pMultiple)
{
    // Notes the filter as the caller wrote it, not in QtFilter's form. A queued list is then
    // returned unchanged, whatever pMultiple says.
    FilesFilters() << pFilter;
    if (!FilesAnswers().isEmpty())
        return FilesAnswers().dequeue();
    QFileDialog lDialog(pParent);
    lDialog.setAcceptMode(QFileDialog::AcceptOpen);
    lDialog.setFileMode(pMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    lDialog.setDirectory(pFolder);
    lDialog.setNameFilter(QtFilter(pFilter));
    if (lDialog.exec() != QDialog::Accepted)
        return {};
    return lDialog.selectedFiles();
}

void OpenFilesDialogSetNextAnswer(const QStringList &pPaths)
{
    FilesAnswers().enqueue(pPaths);
}

QStringList OpenFilesDialogTakeFilters()
{
    QStringList l = FilesFilters();
    FilesFilters().clear();
    return l;
}
