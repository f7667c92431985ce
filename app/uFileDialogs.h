#pragma once
// The save dialog and the opening of a written file, as the windows use them.
// Tests answer both through seams instead of showing or starting anything.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What a save dialog does with the typed name.
struct tySaveDialogOptions
{
    // Added to a name typed without extension; empty: the proposed name's extension.
    QString DefaultSuffix;
    // Ask before replacing an existing file.
    bool AskReplace = true;
};

// The chosen path, empty when the user cancels. pFilter in the form
// "Excel files (*.xlsx)|*.xlsx" (description|pattern pairs).
QString SaveDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFileName, const QString &pFilter,
                          const tySaveDialogOptions &pOptions = {});
// Tests: the next dialogs answer these paths in order, an empty one cancelling.
void SaveDialogSetNextAnswer(const QString &pPath);
// Tests: the file names the dialogs proposed, oldest first.
QStringList SaveDialogTakeProposals();

// The file the user picks to open, empty when the user cancels.
QString OpenDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFilter);
// Tests: the next open dialogs answer these paths in order, an empty one cancelling.
void OpenDialogSetNextAnswer(const QString &pPath);
// Tests: the folders the open dialogs started in, oldest first.
QStringList OpenDialogTakeFolders();

// Opens pFile with the program the desktop has for it; false when there is none.
bool OpenDocument(const QString &pFile);
// Asks "Open the file in Excel ?" (Yes, No) and on Yes opens pFile; says so
// when nothing on the desktop can open it.
void AskToOpenWorkbook(QWidget *pParent, const QString &pFile);
// Tests: what opens a document instead of the desktop (empty: the desktop again).
void OpenDocumentSetHandler(std::function<bool(const QString &)> pHandler);

// The open dialog of the import menu and the checks view: the chosen files in
// the dialog's order (one at most unless pMultiple), empty when the user cancels.
QStringList OpenFilesDialogExecute(QWidget *pParent, const QString &pFolder, const QString &pFilter, bool pMultiple);
// Tests: the next open dialogs answer these lists in order, an empty one cancelling.
void OpenFilesDialogSetNextAnswer(const QStringList &pPaths);
// Tests: the filters the open dialogs were given, oldest first.
QStringList OpenFilesDialogTakeFilters();
