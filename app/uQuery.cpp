/*
 * Runs the SQL in an editor against the open store and shows the result in a grid, whose cells can
 * be changed when the text is a plain SELECT of one table. Such a text is rewritten to read the
 * rowid as well, each column is checked for being writable, and the model then takes over the open
 * statement and reads its rows in batches. Edits and deletes go back to the store one row at a
 * time, found by that rowid. Anything else runs as typed and is read only. Editor styles and
 * options come from the ini file when the window is built and go back to it when the window is
 * destroyed.
 */
#include "app/uQuery.h"

#include "app/ZdkSlot.h"
#include "app/uAbout102.h"
#include "app/uAppSeams.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/Exceptions.h"
#include "platform/GridSheet.h"
#include "platform/IniFile.h"
#include "platform/XlsxWriter.h"
#include "store/TDbStatement.h"
#include "store/TDbStore.h"
#include "ui_uQuery.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const QString cSection = u"frmQuery"_s;
// Name given to the rowid that EditableSelect puts in front of the user's columns. The model keeps
// that column out of the grid.
const char *const cRowIdColumn = "zdk_rowid";

// The highlighter with the store's table names as one of its keyword sets.
class TSqlLexer : public QsciLexerSQL
{
public:
    using QsciLexerSQL::QsciLexerSQL;
    QByteArray FTables;
    QByteArray FTypes = "integer int text real blob numeric boolean varchar char date datetime double float";
    const char *keywords(int pSet) const override
    {
        // The pointer leads into the member array, so it holds only until that array is next
        // assigned or the lexer is destroyed.
        if (pSet == 5)
            return FTables.constData();
        if (pSet == 6)
            return FTypes.constData();
        return QsciLexerSQL::keywords(pSet);
    }
};

// Files created while the scope lives are readable by their owner only.
class TOwnerOnlyFiles
{
public:
    // Takes all group and other rights away: a file asked for with mode 0666 is created as 0600.
    // The mask belongs to the whole process, so the old one is kept and put back by the
    // destructor, also when an exception ends the scope.
    TOwnerOnlyFiles() : FOld(::umask(S_IRWXG | S_IRWXO)) {}
    ~TOwnerOnlyFiles() { ::umask(FOld); }
    // A copy would put the old mask back at its own end, while the first object still counts on
    // the strict one.
    TOwnerOnlyFiles(const TOwnerOnlyFiles &) = delete;
    TOwnerOnlyFiles &operator=(const TOwnerOnlyFiles &) = delete;

private:
    mode_t FOld;
};

// The styles a user can set: every style the highlighter describes.
QList<int> LexerStyles(const QsciLexer *pLexer)
{
    QList<int> lStyles;
    // An empty description marks a number the lexer does not use, so the result may have gaps and
    // a position in it is not a style number.
    for (int s = 0; s < 128; ++s)
        if (!pLexer->description(s).isEmpty())
            lStyles << s;
    return lStyles;
}

QString StyleKey(const QsciLexer *pLexer, int pStyle)
{
    // Gives the first part of an ini key: a style described as "Comment line" becomes
    // "Commentline", to which the callers add ".Bold" and the like. Reading and saving both come
    // through here, so their keys agree.
    return pLexer->description(pStyle).remove(u' ');
}

QString ToIni(bool pValue)
{
    return pValue ? u"TRUE"_s : u"FALSE"_s;
}

bool FromIni(const QString &pValue, bool pDefault)
{
    // Case and outer blanks do not count, so " yes " is true. Empty or unknown text falls through
    // to pDefault, which lets a caller pass the present setting and keep it.
    const QString v = pValue.trimmed().toUpper();
    if (v == u"TRUE"_s || v == u"YES"_s || v == u"Y"_s || v == u"1"_s)
        return true;
    if (v == u"FALSE"_s || v == u"NO"_s || v == u"N"_s || v == u"0"_s)
        return false;
    return pDefault;
}

void ApplyDefaultStyles(QsciLexerSQL *pLexer)
{
    QFont lFont(u"DejaVu Sans Mono"_s);
    lFont.setStyleHint(QFont::Monospace);
    // In points: the editor reads a pixel-sized font as size -1, about 3 pixels high.
    lFont.setPointSize(10);
    pLexer->setDefaultFont(lFont);
    // Style -1 stands for all styles. This has to come before the bold fonts below, which it would
    // otherwise overwrite.
    pLexer->setFont(lFont, -1);
    const QColor lSilver(0xC0, 0xC0, 0xC0);
    for (int s : {int(QsciLexerSQL::Comment), int(QsciLexerSQL::CommentLine), int(QsciLexerSQL::CommentDoc),
                  int(QsciLexerSQL::PlusComment), int(QsciLexerSQL::CommentLineHash)})
        pLexer->setColor(lSilver, s);
    pLexer->setColor(Qt::blue, QsciLexerSQL::KeywordSet6);
    QFont lBold = lFont;
    lBold.setBold(true);
    pLexer->setFont(lBold, QsciLexerSQL::Identifier);
    pLexer->setColor(QColor(0, 0, 0x80), QsciLexerSQL::KeywordSet5);
    pLexer->setFont(lBold, QsciLexerSQL::KeywordSet5);
}

// The editor colour dialog: per highlighter element, colours and font style.
class TEditorColorsDialog : public QDialog
{
public:
    TEditorColorsDialog(QsciLexer *pLexer, QWidget *pParent) : QDialog(pParent), FLexer(pLexer)
    {
        // The dialog works on the caller's lexer directly, so every change is seen in the editor
        // at once. It keeps no old values: undoing them on Cancel is up to bbtColorsClick.
        setWindowTitle(u"Editor colors"_s);
        setObjectName(u"TfrmEditorColors"_s);
        auto *lLayout = new QVBoxLayout(this);
        lstStyles = new QListWidget(this);
        lstStyles->setObjectName(u"lstStyles"_s);
        for (int s : LexerStyles(pLexer)) {
            auto *lItem = new QListWidgetItem(pLexer->description(s), lstStyles);
            // The style number travels with the item, because the list skips unused numbers and a
            // row is therefore not a style.
            lItem->setData(Qt::UserRole, s);
        }
        lLayout->addWidget(lstStyles);
        auto *lRow = new QHBoxLayout;
        bbtForeground = new QPushButton(u"Foreground..."_s, this);
        bbtForeground->setObjectName(u"bbtForeground"_s);
        bbtBackground = new QPushButton(u"Background..."_s, this);
        bbtBackground->setObjectName(u"bbtBackground"_s);
        chkBold = new QCheckBox(u"Bold"_s, this);
        chkBold->setObjectName(u"chkBold"_s);
        chkItalic = new QCheckBox(u"Italic"_s, this);
        chkItalic->setObjectName(u"chkItalic"_s);
        chkUnderline = new QCheckBox(u"Underline"_s, this);
        chkUnderline->setObjectName(u"chkUnderline"_s);
        for (QWidget *w :
             std::initializer_list<QWidget *>{bbtForeground, bbtBackground, chkBold, chkItalic, chkUnderline})
            lRow->addWidget(w);
        lLayout->addLayout(lRow);
        auto *lButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        lLayout->addWidget(lButtons);
        ZdkConnect(lButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        ZdkConnect(lButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        ZdkConnect(lstStyles, &QListWidget::currentRowChanged, this, [this] { ShowStyle(); });
        ZdkConnect(bbtForeground, &QPushButton::clicked, this, [this] { PickColor(true); });
        ZdkConnect(bbtBackground, &QPushButton::clicked, this, [this] { PickColor(false); });
        for (QCheckBox *c : {chkBold, chkItalic, chkUnderline})
            ZdkConnect(c, &QCheckBox::toggled, this, [this] { ApplyFont(); });
        // Done after the signals are connected, so that the change of row runs ShowStyle and the
        // check boxes start with the first style's font.
        lstStyles->setCurrentRow(0);
    }

private:
    // Gives -1 when no row is current, and each caller stops on that before it touches the lexer.
    int Style() const { return lstStyles->currentItem() ? lstStyles->currentItem()->data(Qt::UserRole).toInt() : -1; }
    void ShowStyle()
    {
        const int s = Style();
        if (s < 0)
            return;
        // setChecked raises toggled, which calls ApplyFont. Going from a bold italic style to a
        // plain one, clearing Bold would otherwise write the still checked Italic into the plain
        // style before its box is updated.
        FLoading = true;
        const QFont f = FLexer->font(s);
        chkBold->setChecked(f.bold());
        chkItalic->setChecked(f.italic());
        chkUnderline->setChecked(f.underline());
        FLoading = false;
    }
    void ApplyFont()
    {
        const int s = Style();
        if (s < 0 || FLoading)
            return;
        // Starts from the style's present font, so family and size stay and only the three
        // attributes change.
        QFont f = FLexer->font(s);
        f.setBold(chkBold->isChecked());
        f.setItalic(chkItalic->isChecked());
        f.setUnderline(chkUnderline->isChecked());
        FLexer->setFont(f, s);
    }
    void PickColor(bool pForeground)
    {
        const int s = Style();
        if (s < 0)
            return;
        const QColor c = pForeground ? FLexer->color(s) : FLexer->paper(s);
        // lColor goes in as the present colour and comes back as the chosen one. Paper is the
        // lexer's word for the background.
        TColor lColor = RGB(c.red(), c.green(), c.blue());
        if (!ColorDialogExecute(this, lColor))
            return;
        uint8_t r = 0, g = 0, b = 0;
        ExtractRGB(lColor, r, g, b);
        if (pForeground)
            FLexer->setColor(QColor(r, g, b), s);
        else
            FLexer->setPaper(QColor(r, g, b), s);
    }

    // Belongs to the caller and must outlive the dialog.
    QsciLexer *FLexer;
    // True while ShowStyle fills the check boxes, so that ApplyFont takes those changes as display
    // and not as input.
    bool FLoading = false;
    QListWidget *lstStyles;
    QPushButton *bbtForeground;
    QPushButton *bbtBackground;
    QCheckBox *chkBold;
    QCheckBox *chkItalic;
    QCheckBox *chkUnderline;
};

// The options as one value, passed between the editor, the options dialog and the ini file. Its
// defaults are what a user without saved settings gets. Callers fill it by position, so the order
// of the fields matters.
struct tyEditorOptions
{
    int TabWidth = 4;
    bool AutoIndent = true;
    bool LineNumbers = true;
    bool WordWrap = false;
};

tyEditorOptions EditorOptions(const QsciScintilla *pEditor)
{
    // The editor itself is the only place these are kept. Whether line numbers are on is told by
    // the width of margin 0, so SetEditorOptions has to bring that to zero when they are off.
    return {pEditor->tabWidth(), pEditor->autoIndent(), pEditor->marginWidth(0) > 0,
            pEditor->wrapMode() != QsciScintilla::WrapNone};
}

void SetEditorOptions(QsciScintilla *pEditor, const tyEditorOptions &pOptions)
{
    pEditor->setTabWidth(pOptions.TabWidth);
    pEditor->setAutoIndent(pOptions.AutoIndent);
    pEditor->setMarginLineNumbers(0, pOptions.LineNumbers);
    // Given a text, the margin becomes as wide as that text, here room for five digits. When
    // numbers are off, the plain zero below makes sure that EditorOptions reads them as off.
    pEditor->setMarginWidth(0, pOptions.LineNumbers ? u"00000"_s : QString());
    if (!pOptions.LineNumbers)
        pEditor->setMarginWidth(0, 0);
    pEditor->setWrapMode(pOptions.WordWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}
} // namespace

// ---- which statements can be edited ------------------------------------------------

tyEditableSelect EditableSelect(const QString &pSQL)
{
    // Takes one SELECT from one table, quoted or not, with an optional WHERE, ORDER BY or LIMIT
    // part and an optional closing semicolon. "SELECT a FROM t, u" does not match, since after the
    // table only such a part or the end may follow. No match gives an empty Table, which callers
    // take as read only.
    static const QRegularExpression lPlain(
        uR"(^\s*SELECT\s+(?<list>.+?)\s+FROM\s+(?<table>"(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_]*)(?<tail>(?:\s+(?:WHERE|ORDER\s+BY|LIMIT)\b[^;]*)?)\s*;?\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Words and signs that may make a row stand for something other than one table row. The test
    // is on plain text, so it also refuses harmless statements such as "WHERE id IN (1, 2)", which
    // then just run read only. An alias without AS gets past it and is caught later by
    // EditableColumns.
    static const QRegularExpression lRefused(
        uR"(\b(?:JOIN|GROUP|UNION|INTERSECT|EXCEPT|DISTINCT|AS|OVER|FROM)\b|[(;])"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = lPlain.match(pSQL);
    if (!m.hasMatch())
        return {};
    const QString lList = m.captured(u"list"_s);
    if (lList.contains(lRefused) || m.captured(u"tail"_s).contains(lRefused))
        return {};
    QString lTable = m.captured(u"table"_s);
    // Drops the outer quotes and then halves the doubled inner ones: "a""b" in the text is the
    // table a"b.
    if (lTable.startsWith(u'"'))
        lTable = lTable.mid(1, lTable.size() - 2).replace(u"\"\""_s, u"\""_s);
    // "select id, name from items where id > 5;" becomes SELECT rowid AS zdk_rowid, id, name FROM
    // items where id > 5, with the table as SqlName writes it. The tail brings its own leading
    // blank, hence no space before %4. All parts go in with a single arg call, so a %1 inside the
    // user's text, as in LIKE '%1', is not replaced.
    return {lTable, u"SELECT rowid AS %1, %2 FROM %3%4"_s.arg(QLatin1String(cRowIdColumn), lList, SqlName(lTable),
                                                              m.captured(u"tail"_s))};
}

QStringList EditableColumns(const TDbStatement &pQuery, const QString &pTable, const QStringList &pColumns)
{
    QStringList lWrites;
    // Column 0 is the added rowid, so entry 0 of the result belongs to column 1. An empty entry
    // means read only: for the columns id and price * 2 the list is "id", "".
    for (int c = 1; c < pQuery.ColumnCount(); ++c) {
        // A renamed column, an expression or another table's column would
        // write somewhere else than the header says: read only.
        const TDbStatement::tyColumnOrigin o = pQuery.ColumnOrigin(c);
        // The database has to be main because a temporary or attached table can bear the same
        // name. pColumns comes from table_info, which leaves out generated columns, so those stay
        // read only too. Names are compared without case, as SQLite does.
        const bool lBare = o.Database == u"main"_s && o.Table.compare(pTable, Qt::CaseInsensitive) == 0 &&
                           pColumns.contains(o.Column, Qt::CaseInsensitive) &&
                           pQuery.ColumnName(c).compare(o.Column, Qt::CaseInsensitive) == 0;
        lWrites << (lBare ? o.Column : QString());
    }
    return lWrites;
}

// ---- the result model ----------------------------------------------------------------

TQueryModel::TQueryModel(QObject *pParent) : QAbstractTableModel(pParent) {}

TQueryModel::~TQueryModel() = default;

void TQueryModel::Clear()
{
    // Everything is dropped between the two reset calls, so a view never sees old rows with new
    // headings. The statement is closed first, which ends its read of the store.
    beginResetModel();
    if (FQuery)
        FQuery->Close();
    FQuery.reset();
    FTable.clear();
    FOffset = 0;
    FNames.clear();
    FWrites.clear();
    FRows.clear();
    FRowIds.clear();
    // With no statement there is nothing to fetch. SetQuery turns this off again.
    FAtEnd = true;
    endResetModel();
}

void TQueryModel::SetQuery(std::unique_ptr<TDbStatement> pQuery, const QString &pTable, const QStringList &pWrites)
{
    // Takes ownership of a statement that is already open but not yet stepped, since the rows are
    // read from its first one on. The old result goes first.
    Clear();
    beginResetModel();
    FQuery = std::move(pQuery);
    FTable = pTable;
    // With a table, column 0 holds the rowid and the grid starts at 1. Without one, every column
    // is shown and none can be written. Grid column 0 is then statement column 1, while pWrites is
    // counted from the grid's side, hence c - FOffset below.
    FOffset = pTable.isEmpty() ? 0 : 1;
    for (int c = FOffset; c < FQuery->ColumnCount(); ++c) {
        FNames << FQuery->ColumnName(c);
        FWrites << (FOffset ? pWrites.value(c - FOffset) : QString());
    }
    FAtEnd = false;
    endResetModel();
    // Has to follow endResetModel, because inserting rows inside a reset is not allowed. It gives
    // the grid its first batch at once.
    fetchMore(QModelIndex());
}

qint64 TQueryModel::RowId(int pRow) const
{
    // Gives -1 for a row out of range, the same value that fetchMore stores for rows read without
    // a rowid.
    return pRow >= 0 && pRow < FRowIds.size() ? FRowIds.at(pRow) : -1;
}

void TQueryModel::FetchAll()
{
    // Ends because a fetch that finds no further row sets FAtEnd. A large result is held in memory
    // whole after this.
    while (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

int TQueryModel::rowCount(const QModelIndex &pParent) const
{
    // Counts the rows fetched so far, not those of the whole result. A valid parent is a cell, and
    // cells have no children.
    return pParent.isValid() ? 0 : int(FRows.size());
}

int TQueryModel::columnCount(const QModelIndex &pParent) const
{
    return pParent.isValid() ? 0 : int(FNames.size());
}

QVariant TQueryModel::data(const QModelIndex &pIndex, int pRole) const
{
    if (!pIndex.isValid() || (pRole != Qt::DisplayRole && pRole != Qt::EditRole))
        return {};
    const QVariant &v = FRows.at(pIndex.row()).at(pIndex.column());
    // Only the display is replaced. Asked for with the edit role, the cell still gives its bytes.
    if (v.typeId() == QMetaType::QByteArray && pRole == Qt::DisplayRole)
        return u"(BLOB)"_s;
    return v;
}

QVariant TQueryModel::headerData(int pSection, Qt::Orientation pOrientation, int pRole) const
{
    if (pRole != Qt::DisplayRole)
        return {};
    if (pOrientation == Qt::Horizontal)
        return pSection < FNames.size() ? QVariant(FNames.at(pSection)) : QVariant();
    return QVariant();
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex &pIndex) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(pIndex);
    // Whether a cell can be edited depends on its column alone. The view asks here before it opens
    // an editor, and setData asks again before it writes.
    if (pIndex.isValid() && Editable() && !FWrites.value(pIndex.column()).isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TQueryModel::setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole)
{
    if (pRole != Qt::EditRole || !(flags(pIndex) & Qt::ItemIsEditable))
        return false;
    auto lCommand = TessaroITSM->DB_CreateQuery();
    // The new rowid comes back: editing a column that is the rowid moves the row.
    lCommand->SetSQL(u"UPDATE %1 SET %2 = :value WHERE rowid = :rowid RETURNING rowid"_s.arg(
        SqlName(FTable), SqlName(FWrites.at(pIndex.column()))));
    // The value is bound as text whatever the column's type. In a column declared INTEGER,
    // SQLite's affinity stores "42" as a number.
    const QString lText = pValue.toString();
    lCommand->BindText("value", lText);
    // The row is found by the rowid read with it, not by its place in the grid, so sorting or rows
    // added since do not matter.
    lCommand->BindInteger("rowid", FRowIds.at(pIndex.row()));
    lCommand->Open();
    const bool lFound = lCommand->Next();
    if (lFound)
        FRowIds[pIndex.row()] = lCommand->Value(0).toLongLong();
    // Closed before the grid is touched: SQLite does not finish the write while a statement with a
    // RETURNING row is still open.
    lCommand->Close();
    // No row came back, so the record is gone from the table. The grid keeps the old value and the
    // view is told that the edit failed.
    if (!lFound)
        return false;
    // From now on the cell holds the text as typed, even where a number was fetched. The stored
    // form shows when the query is run again.
    FRows[pIndex.row()][pIndex.column()] = lText;
    emit dataChanged(pIndex, pIndex);
    return true;
}

void TQueryModel::DeleteRow(int pRow)
{
    if (!Editable() || pRow < 0 || pRow >= FRows.size())
        return;
    auto lCommand = TessaroITSM->DB_CreateCommand();
    lCommand->SetSQL(u"DELETE FROM %1 WHERE rowid = :rowid"_s.arg(SqlName(FTable)));
    lCommand->BindInteger("rowid", FRowIds.at(pRow));
    // The store comes first: if this throws, the row stays in the grid just as it stays in the
    // table.
    lCommand->Execute();
    beginRemoveRows(QModelIndex(), pRow, pRow);
    // FRows and FRowIds are matched by position, so a row has to leave both. Otherwise later edits
    // would reach the wrong record.
    FRows.removeAt(pRow);
    FRowIds.removeAt(pRow);
    endRemoveRows();
}

bool TQueryModel::canFetchMore(const QModelIndex &pParent) const
{
    return !pParent.isValid() && FQuery && !FAtEnd;
}

void TQueryModel::fetchMore(const QModelIndex &pParent)
{
    if (!canFetchMore(pParent))
        return;
    // Rows are collected first because beginInsertRows needs their number in advance. With 200
    // rows shown and 50 read, the range announced is 200 to 249.
    QVector<QVector<QVariant>> lBatch;
    QVector<qint64> lIds;
    const int lCols = FQuery->ColumnCount();
    while (lBatch.size() < FetchBatch) {
        if (!FQuery->Next()) {
            FAtEnd = true;
            break;
        }
        QVector<QVariant> lRow;
        lRow.reserve(lCols - FOffset);
        for (int c = FOffset; c < lCols; ++c)
            lRow << FQuery->Value(c);
        lBatch << lRow;
        // Without a rowid a -1 is stored, which keeps FRowIds as long as FRows.
        lIds << (FOffset ? FQuery->Value(0).toLongLong() : -1);
    }
    // An empty batch would announce a range that ends before it starts, which Qt does not allow.
    // This happens when the result is empty or ended exactly with the last batch.
    if (lBatch.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + lBatch.size() - 1));
    FRows += lBatch;
    FRowIds += lIds;
    endInsertRows();
}

// ---- the console -----------------------------------------------------------------------

TfrmQuery::TfrmQuery(QWidget *pParent) : QDialog(pParent), ui(new Ui::TfrmQuery)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    FormCreate();
}

TfrmQuery::~TfrmQuery()
{
    // A destructor must not let an exception out, since that would end the program. Saving the
    // settings can fail, so the error is handled here.
    try {
        FormDestroy();
    } catch (...) {
        TZdkApplication::HandleCurrentException();
    }
}

QsciScintilla *TfrmQuery::Editor() const
{
    return ui->SynEdit;
}

QTableView *TfrmQuery::Grid() const
{
    return ui->dbagQuery;
}

QListWidget *TfrmQuery::Tables() const
{
    return ui->lbxTables;
}

QListWidget *TfrmQuery::Fields() const
{
    return ui->lbxFields;
}

void TfrmQuery::FormCreate()
{
    // Order matters in this method: lexer and default options before the saved settings, and the
    // model before the first UpdateNavigator.
    ui->splEditor->setSizes({185, 500});
    ui->bbtClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->bbtOptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->bbtColors->setIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    ui->bbtSaveXls0->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ZdkConnect(ui->bbtClose, &QPushButton::clicked, this, &QWidget::close);
    ZdkConnect(ui->bbtExecute, &QPushButton::clicked, this, &TfrmQuery::bbtExecuteClick);
    ZdkConnect(ui->bbtOpenSQL, &QPushButton::clicked, this, &TfrmQuery::bbtOpenSQLClick);
    ZdkConnect(ui->bbtSaveSQL, &QPushButton::clicked, this, &TfrmQuery::bbtSaveSQLClick);
    ZdkConnect(ui->bbtSaveXls0, &QPushButton::clicked, this, &TfrmQuery::bbtSaveXls0Click);
    ZdkConnect(ui->bbtOptions, &QPushButton::clicked, this, &TfrmQuery::bbtOptionsClick);
    ZdkConnect(ui->bbtColors, &QPushButton::clicked, this, &TfrmQuery::bbtColorsClick);
    ZdkConnect(ui->lbxTables, &QListWidget::itemClicked, this, &TfrmQuery::lbxTablesClick);
    ZdkConnect(ui->lbxTables, &QListWidget::itemDoubleClicked, this, [this] { lbxDblClick(ui->lbxTables); });
    ZdkConnect(ui->lbxFields, &QListWidget::itemDoubleClicked, this, [this] { lbxDblClick(ui->lbxFields); });
    // itemClicked comes from the mouse only. The filter lets the field list follow the keyboard as
    // well.
    ui->lbxTables->installEventFilter(this);
    // In a dialog push buttons are auto-default, so Enter would press one of them. The navigator's
    // tool buttons made below have no such property.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The navigator.
    auto *lNavLayout = new QHBoxLayout(ui->DBNavigator);
    lNavLayout->setContentsMargins(0, 0, 0, 0);
    lNavLayout->setSpacing(1);
    const QList<std::pair<QString, QStyle::StandardPixmap>> lButtons = {{u"First"_s, QStyle::SP_MediaSkipBackward},
                                                                        {u"Prior"_s, QStyle::SP_MediaSeekBackward},
                                                                        {u"Next"_s, QStyle::SP_MediaSeekForward},
                                                                        {u"Last"_s, QStyle::SP_MediaSkipForward},
                                                                        {u"Insert"_s, QStyle::SP_FileIcon},
                                                                        {u"Delete"_s, QStyle::SP_TrashIcon},
                                                                        {u"Edit"_s, QStyle::SP_FileDialogContentsView},
                                                                        {u"Post"_s, QStyle::SP_DialogApplyButton},
                                                                        {u"Cancel"_s, QStyle::SP_DialogCancelButton},
                                                                        {u"Refresh"_s, QStyle::SP_BrowserReload}};
    // The name serves twice: as "navFirst" and so on it is the object name UpdateNavigator looks
    // for, and plain it is the action NavigatorClick compares. A renamed entry has to be changed
    // in both.
    for (const auto &[lName, lIcon] : lButtons) {
        auto *b = new QToolButton(ui->DBNavigator);
        b->setObjectName(u"nav"_s + lName);
        b->setIcon(style()->standardIcon(lIcon));
        b->setToolTip(lName);
        lNavLayout->addWidget(b);
        ZdkConnect(b, &QToolButton::clicked, this, [this, lName] { NavigatorClick(lName); });
        FNavigator << b;
    }

    // The editor: SQL highlighting, line numbers, no folding.
    FLexer = new TSqlLexer(this);
    ApplyDefaultStyles(FLexer);
    ui->SynEdit->setUtf8(true);
    ui->SynEdit->setLexer(FLexer);
    ui->SynEdit->setFolding(QsciScintilla::NoFoldStyle);
    SetEditorOptions(ui->SynEdit, tyEditorOptions());
    // Comes after the defaults, because each value missing from the ini file keeps what the editor
    // and lexer hold at this moment.
    ReadEditorSettings();

    FModel = new TQueryModel(this);
    ui->dbagQuery->setModel(FModel);
    ui->dbagQuery->verticalHeader()->setDefaultSectionSize(ui->dbagQuery->fontMetrics().height() + 6);
    ui->dbagQuery->verticalHeader()->setFixedWidth(12);
    // Typing on a cell does not start an edit, so a stray key cannot change a record.
    ui->dbagQuery->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Runs on Clear and SetQuery alike, so the editing buttons are off as soon as a result is
    // dropped.
    ZdkConnect(FModel, &QAbstractItemModel::modelReset, this, &TfrmQuery::UpdateNavigator);

    QStringList lTables;
    FillListTables(lTables);
    ui->lbxTables->addItems(lTables);
    // Filled once per window. bbtExecuteClick offers editing only for names in this list.
    FTableNames = lTables;
    static_cast<TSqlLexer *>(FLexer)->FTables = lTables.join(u' ').toLower().toUtf8();
    UpdateNavigator();
}

void TfrmQuery::FormDestroy()
{
    SaveEditorSettings();
    // Closes the statement while the store is still in use by the window and the buttons updated
    // on a reset still exist.
    FModel->Clear();
}

bool TfrmQuery::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Handled on release, when the key has already moved the current row. The event is passed on
    // either way.
    if (pWatched == ui->lbxTables && pEvent->type() == QEvent::KeyRelease)
        ZdkSlot(this, &TfrmQuery::lbxTablesClick)();
    return QDialog::eventFilter(pWatched, pEvent);
}

void TfrmQuery::FillListTables(QStringList &pList)
{
    pList.clear();
    // Without an open store the list stays empty and the window still opens.
    if (!TessaroITSM || !TessaroITSM->Db_IsOpen())
        return;
    auto lQuery = TessaroITSM->DB_CreateQuery();
    lQuery->SetSQL(u"  SELECT name\r\n  FROM  sqlite_master\r\n  WHERE type IN ('table', 'view')\r\n  ORDER BY name"_s);
    lQuery->Open();
    while (lQuery->Next())
        pList << lQuery->Value("name").toString();
    lQuery->Close();
}

void TfrmQuery::FillListFields(const QString &pTable, QStringList &pList)
{
    pList.clear();
    auto lQuery = TessaroITSM->DB_CreateQuery();
    lQuery->SetSQL(u"pragma table_info("_s + SqlName(pTable) + u");"_s);
    lQuery->Open();
    while (lQuery->Next())
        pList << lQuery->Value("name").toString();
    lQuery->Close();
}

void TfrmQuery::lbxTablesClick()
{
    QListWidgetItem *lItem = ui->lbxTables->currentItem();
    // An item can be current without being selected. The field list is then left as it was.
    if (!lItem || !lItem->isSelected())
        return;
    QStringList lFields;
    FillListFields(lItem->text(), lFields);
    ui->lbxFields->clear();
    ui->lbxFields->addItems(lFields);
}

void TfrmQuery::lbxDblClick(QListWidget *pList)
{
    QListWidgetItem *lItem = pList->currentItem();
    if (!lItem || lItem->text().trimmed().isEmpty())
        return;
    // The leading blank keeps the name apart from the word before the caret. With a positive tag
    // on the list, "name" goes in as " name,", ready for the next one. A list without the property
    // counts as 0.
    QString lText = u' ' + lItem->text();
    if (pList->property("tag").toInt() > 0)
        lText += u',';
    // The text travels through the clipboard and replaces what was there. paste puts it at the
    // caret or over the selection.
    QGuiApplication::clipboard()->setText(lText);
    ui->SynEdit->paste();
}

void TfrmQuery::bbtExecuteClick()
{
    // Ends the read of the former result first, since SQLite refuses to drop or change a table
    // that is being read. If anything below throws, the grid is left empty and does not show rows
    // of an older statement.
    FModel->Clear();
    const QString lText = ui->SynEdit->text();
    if (lText.trimmed().isEmpty())
        throw EDatabaseError(u"There is no statement to execute."_s);
    // A copy of the store the text makes (VACUUM INTO, ATTACH) is owner-only, as the store is.
    const TOwnerOnlyFiles lOwnerOnly;
    // A plain SELECT of one table also reads the rowid, so that its rows can be edited.
    const tyEditableSelect lEditable = EditableSelect(lText);
    QStringList lColumns;
    // The name has to be written as the store has it, case included. Otherwise lColumns stays
    // empty and the text runs read only.
    if (!lEditable.Table.isEmpty() && FTableNames.contains(lEditable.Table)) {
        auto lKind = TessaroITSM->DB_CreateQuery();
        lKind->SetSQL(u"SELECT type FROM sqlite_master WHERE name = :name"_s);
        lKind->BindText("name", lEditable.Table);
        lKind->Open();
        // A view has no rowid to write through, so only real tables get their columns read. From
        // here on, a filled lColumns means that editing is to be tried.
        if (lKind->Next() && lKind->Value(0).toString() == u"table"_s)
            FillListFields(lEditable.Table, lColumns);
        lKind->Close();
    }
    if (!lColumns.isEmpty()) {
        // Any database error here, a mistyped column included, leads to the text being run again
        // as typed below. An error the user sees is thus about their own statement and not about
        // the rewritten one.
        try {
            auto lQuery = TessaroITSM->DB_CreateQuery();
            lQuery->SetSQL(lEditable.SQL);
            lQuery->Open();
            // Has to be done before the statement is moved into the model.
            const QStringList lWrites = EditableColumns(*lQuery, lEditable.Table, lColumns);
            FModel->SetQuery(std::move(lQuery), lEditable.Table, lWrites);
        } catch (const EDatabaseError &) {
            lColumns.clear(); // a table without rowid: read only
        }
    }
    // Reached for everything that cannot be edited, and after the rewritten statement failed.
    if (lColumns.isEmpty()) {
        auto lQuery = TessaroITSM->DB_CreateQuery();
        lQuery->SetSQL(lText);
        {
            // Every statement stands on its own: a transaction left open here
            // would swallow the saves and imports that follow.
            TDbNoTransactionScope lNoTransaction(TessaroITSM->Db_Store());
            try {
                // Only preparing happens inside the scope. Refused tells a transaction command
                // apart from an ordinary mistake such as a syntax error, which is passed on
                // unchanged.
                lQuery->Prepare();
            } catch (const EDatabaseError &) {
                if (lNoTransaction.Refused())
                    throw EDatabaseError(u"BEGIN, COMMIT, ROLLBACK, END, SAVEPOINT and RELEASE cannot be run in the "
                                         "query window: each statement is stored as it runs."_s);
                throw;
            }
        }
        lQuery->Open();
        if (lQuery->ColumnCount() == 0) {
            // No result set: carried out all the same, and the user is told what it changed.
            lQuery->Next();
            // Read after Next has carried the statement out and before Close ends it.
            const int lRows = lQuery->RowsAffected();
            lQuery->Close();
            MessageDlg(u"The statement returned no rows; %1 row(s) changed."_s.arg(lRows), mtInformation,
                       QMessageBox::Ok, this);
            // The grid stays empty, as Clear left it at the start.
            return;
        }
        // The empty table name makes the model show all columns and allow no edits.
        FModel->SetQuery(std::move(lQuery), QString(), {});
    }
    // Widths follow the rows fetched so far. Five pixels more per column keep the text off the
    // grid line.
    ui->dbagQuery->resizeColumnsToContents();
    for (int c = 0; c < FModel->columnCount(); ++c)
        ui->dbagQuery->setColumnWidth(c, ui->dbagQuery->columnWidth(c) + 5);
    UpdateNavigator();
}

void TfrmQuery::UpdateNavigator()
{
    // FModel is tested because it is made partway through FormCreate. Moving and Refresh stay
    // enabled for a read only result.
    const bool lEditable = FModel && FModel->Editable();
    for (QToolButton *b : FNavigator) {
        const QString n = b->objectName();
        if (n == u"navInsert"_s || n == u"navDelete"_s || n == u"navEdit"_s || n == u"navPost"_s || n == u"navCancel"_s)
            b->setEnabled(lEditable);
    }
}

void TfrmQuery::NavigatorClick(const QString &pAction)
{
    QTableView *v = ui->dbagQuery;
    const QModelIndex lCurrent = v->currentIndex();
    const int lCol = lCurrent.isValid() ? lCurrent.column() : 0;
    const int lRows = FModel->rowCount();
    // Ignores a row out of range, so Prior on the first row, which asks for -1, does nothing. It
    // asks for the row count anew because a fetch may have raised it since lRows was taken. The
    // column stays the same.
    auto lGo = [&](int pRow) {
        if (pRow >= 0 && pRow < FModel->rowCount())
            v->setCurrentIndex(FModel->index(pRow, lCol));
    };
    if (pAction == u"First"_s) {
        lGo(0);
    } else if (pAction == u"Prior"_s) {
        lGo(lCurrent.isValid() ? lCurrent.row() - 1 : 0);
    } else if (pAction == u"Next"_s) {
        // On the last row fetched, the next batch is needed before there is a row to go to: with
        // 100 rows loaded and row 99 current, rows from 100 on are read first.
        if (lCurrent.isValid() && lCurrent.row() + 1 >= lRows && FModel->canFetchMore(QModelIndex()))
            FModel->fetchMore(QModelIndex());
        lGo(lCurrent.isValid() ? lCurrent.row() + 1 : 0);
    } else if (pAction == u"Last"_s) {
        // The last row is only known once all rows have been read.
        FModel->FetchAll();
        lGo(FModel->rowCount() - 1);
    } else if (pAction == u"Refresh"_s) {
        // Runs what the editor holds now, which need not be the statement that filled the grid.
        bbtExecuteClick();
    } else if (!FModel->Editable()) {
        // The actions after this one change records, so they end here for a read only result.
        return;
    } else if (pAction == u"Insert"_s) {
        // Adds a record made of the columns' defaults, to be filled in afterwards. If a column
        // must not be null and has no default, Execute throws and the grid stays as it is. The
        // query is run again because the model cannot add a row by itself.
        auto lCommand = TessaroITSM->DB_CreateCommand();
        lCommand->SetSQL(u"INSERT INTO %1 DEFAULT VALUES"_s.arg(SqlName(FModel->Table())));
        lCommand->Execute();
        bbtExecuteClick();
        NavigatorClick(u"Last"_s);
    } else if (pAction == u"Delete"_s) {
        // In an unattended run the answer is Cancel, so nothing is deleted.
        if (lCurrent.isValid() && MessageDlg(u"Delete record?"_s, mtConfirmation, QMessageBox::Ok | QMessageBox::Cancel,
                                             this) == QMessageBox::Ok)
            FModel->DeleteRow(lCurrent.row());
    } else if (pAction == u"Edit"_s) {
        if (lCurrent.isValid())
            v->edit(lCurrent);
    } else if (pAction == u"Post"_s || pAction == u"Cancel"_s) {
        // The open editor is the focused child of the grid's viewport.
        QWidget *lEditor = QApplication::focusWidget();
        // Clicking a tool button does not take the focus, so an open cell editor still has it.
        // When the focus is elsewhere, no edit is open and there is nothing to do.
        if (lEditor && v->viewport()->isAncestorOf(lEditor)) {
            // Committing has to come before closing, as the closed editor's text is lost. Cancel
            // only closes. Both slots are protected in the view, hence the calls by name.
            if (pAction == u"Post"_s)
                QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget *, lEditor));
            QMetaObject::invokeMethod(v, "closeEditor", Q_ARG(QWidget *, lEditor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
}

void TfrmQuery::bbtOpenSQLClick()
{
    const QString lFile = OpenDialogExecute(this, QString(), u"SQL file (*.sql)|*.sql"_s);
    // An empty name means that no file was chosen, and the editor keeps its text.
    if (lFile.isEmpty())
        return;
    QFile f(lFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(u"Cannot open file \"%1\". %2"_s.arg(lFile, f.errorString()));
    // UTF-8, else the Windows code page older files were written in.
    ui->SynEdit->setText(DecodeUpdateText(f.readAll()));
}

void TfrmQuery::bbtSaveSQLClick()
{
    const QString lFile = SaveDialogExecute(this, QString(), QString(), u"SQL file (*.sql)|*.sql"_s);
    if (lFile.isEmpty())
        return;
    QSaveFile f(lFile);
    // QSaveFile writes to a temporary file and puts it in place on commit. If any of the three
    // steps fails, an existing file keeps its old content.
    if (!f.open(QIODevice::WriteOnly) || f.write(ui->SynEdit->text().toUtf8()) < 0 || !f.commit())
        throw EFileError(u"Cannot create file \"%1\". %2"_s.arg(lFile, f.errorString()));
}

void TfrmQuery::ResultToSheet(TGridSheet &pSheet)
{
    // The grid may hold only the first batches, but the sheet gets the whole result.
    FModel->FetchAll();
    TGridUpdate lUpdate(&pSheet);
    pSheet.clear();
    pSheet.setColCount(FModel->columnCount());
    // One row more for the headings: result row r goes to sheet row r + 1, so 3 records fill 4
    // rows.
    pSheet.setRowCount(FModel->rowCount() + 1);
    pSheet.setFixedRows(1);
    for (int c = 0; c < FModel->columnCount(); ++c)
        pSheet.setText(c, 0, FModel->ColumnNames().at(c));
    for (int r = 0; r < FModel->rowCount(); ++r)
        for (int c = 0; c < FModel->columnCount(); ++c) {
            const QVariant v = FModel->data(FModel->index(r, c));
            // Numbers go in as numbers, so that the workbook can calculate with them. An invalid
            // value leaves its cell empty.
            switch (v.typeId()) {
            case QMetaType::LongLong:
                pSheet.setInteger(c, r + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                pSheet.setFloat(c, r + 1, v.toDouble());
                break;
            default:
                if (v.isValid())
                    pSheet.setText(c, r + 1, v.toString());
            }
        }
    pSheet.autoSizeColumns(5);
}

void TfrmQuery::bbtSaveXls0Click()
{
    const QString lFile =
        SaveDialogExecute(this, QString(), StampedXlsxName(u"Query_"_s), u"Excel file (*.xls*)|*.xls*"_s);
    if (lFile.isEmpty())
        return;
    // The sheet is complete in memory before the file is written, so an error while fetching rows
    // leaves no half-written workbook.
    TGridSheet lSheet;
    ResultToSheet(lSheet);
    XlsxWriteSheet(lSheet, lFile);
    AskToOpenWorkbook(this, lFile);
}

void TfrmQuery::bbtOptionsClick()
{
    tyEditorOptions lOptions = EditorOptions(ui->SynEdit);
    QDialog d(this);
    d.setObjectName(u"TfrmEditorOptions"_s);
    d.setWindowTitle(u"Editor options"_s);
    auto *lForm = new QFormLayout(&d);
    auto *spnTabWidth = new QSpinBox(&d);
    spnTabWidth->setObjectName(u"spnTabWidth"_s);
    // The same limits as in ReadEditorSettings.
    spnTabWidth->setRange(1, 16);
    spnTabWidth->setValue(lOptions.TabWidth);
    auto *chkAutoIndent = new QCheckBox(u"Auto indent"_s, &d);
    chkAutoIndent->setObjectName(u"chkAutoIndent"_s);
    chkAutoIndent->setChecked(lOptions.AutoIndent);
    auto *chkLineNumbers = new QCheckBox(u"Line numbers"_s, &d);
    chkLineNumbers->setObjectName(u"chkLineNumbers"_s);
    chkLineNumbers->setChecked(lOptions.LineNumbers);
    auto *chkWordWrap = new QCheckBox(u"Word wrap"_s, &d);
    chkWordWrap->setObjectName(u"chkWordWrap"_s);
    chkWordWrap->setChecked(lOptions.WordWrap);
    lForm->addRow(u"Tab width"_s, spnTabWidth);
    lForm->addRow(chkAutoIndent);
    lForm->addRow(chkLineNumbers);
    lForm->addRow(chkWordWrap);
    auto *lButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    lForm->addRow(lButtons);
    ZdkConnect(lButtons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    ZdkConnect(lButtons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted)
        return;
    // Taken over only on OK. They reach the ini file when the window is destroyed.
    lOptions = {spnTabWidth->value(), chkAutoIndent->isChecked(), chkLineNumbers->isChecked(),
                chkWordWrap->isChecked()};
    SetEditorOptions(ui->SynEdit, lOptions);
}

void TfrmQuery::bbtColorsClick()
{
    // Changes show at once; Cancel puts the styles back as they were.
    struct tyStyle
    {
        QColor Fore, Back;
        QFont Font;
    };
    // Has to be taken before the dialog opens, because the dialog writes straight to FLexer.
    QHash<int, tyStyle> lBefore;
    for (int s : LexerStyles(FLexer))
        lBefore.insert(s, {FLexer->color(s), FLexer->paper(s), FLexer->font(s)});
    TEditorColorsDialog d(FLexer, this);
    if (d.exec() == QDialog::Accepted)
        return;
    for (auto it = lBefore.cbegin(); it != lBefore.cend(); ++it) {
        FLexer->setColor(it->Fore, it.key());
        FLexer->setPaper(it->Back, it.key());
        FLexer->setFont(it->Font, it.key());
    }
}

void TfrmQuery::ReadEditorSettings()
{
    const IniFile lIni(TTessaroITSM::GlobalIniFile());
    // On the first use there is no section, and the built-in defaults stay.
    if (!lIni.sectionExists(cSection))
        return;
    for (int s : LexerStyles(FLexer)) {
        const QString k = StyleKey(FLexer, s);
        // A missing or unreadable colour gives an invalid QColor, and the style then keeps the one
        // it has.
        const QColor lFore(lIni.readString(cSection, k + u".Foreground"_s));
        if (lFore.isValid())
            FLexer->setColor(lFore, s);
        const QColor lBack(lIni.readString(cSection, k + u".Background"_s));
        if (lBack.isValid())
            FLexer->setPaper(lBack, s);
        QFont f = FLexer->font(s);
        f.setBold(FromIni(lIni.readString(cSection, k + u".Bold"_s), f.bold()));
        f.setItalic(FromIni(lIni.readString(cSection, k + u".Italic"_s), f.italic()));
        f.setUnderline(FromIni(lIni.readString(cSection, k + u".Underline"_s), f.underline()));
        FLexer->setFont(f, s);
    }
    tyEditorOptions o = EditorOptions(ui->SynEdit);
    // Brings a hand-edited value into range: 0 becomes 1 and 40 becomes 16.
    o.TabWidth = qBound(1, lIni.readInteger(cSection, u"Options.TabWidth"_s, o.TabWidth), 16);
    o.AutoIndent = FromIni(lIni.readString(cSection, u"Options.AutoIndent"_s), o.AutoIndent);
    o.LineNumbers = FromIni(lIni.readString(cSection, u"Options.LineNumbers"_s), o.LineNumbers);
    o.WordWrap = FromIni(lIni.readString(cSection, u"Options.WordWrap"_s), o.WordWrap);
    SetEditorOptions(ui->SynEdit, o);
}

void TfrmQuery::SaveEditorSettings()
{
    IniFile lIni(TTessaroITSM::GlobalIniFile());
    lIni.beginBatch();
    // Every style is written, changed or not. Once saved, these values win over
    // ApplyDefaultStyles, so new defaults there do not reach a user who has the section already.
    for (int s : LexerStyles(FLexer)) {
        const QString k = StyleKey(FLexer, s);
        // Written in the form "#0000FF", which QColor reads back.
        lIni.writeString(cSection, k + u".Foreground"_s, FLexer->color(s).name().toUpper());
        lIni.writeString(cSection, k + u".Background"_s, FLexer->paper(s).name().toUpper());
        const QFont f = FLexer->font(s);
        lIni.writeString(cSection, k + u".Bold"_s, ToIni(f.bold()));
        lIni.writeString(cSection, k + u".Italic"_s, ToIni(f.italic()));
        lIni.writeString(cSection, k + u".Underline"_s, ToIni(f.underline()));
    }
    const tyEditorOptions o = EditorOptions(ui->SynEdit);
    lIni.writeInteger(cSection, u"Options.TabWidth"_s, o.TabWidth);
    lIni.writeString(cSection, u"Options.AutoIndent"_s, ToIni(o.AutoIndent));
    lIni.writeString(cSection, u"Options.LineNumbers"_s, ToIni(o.LineNumbers));
    lIni.writeString(cSection, u"Options.WordWrap"_s, ToIni(o.WordWrap));
    lIni.commitBatch();
}

void ShowDbQuery(QWidget *pParent)
{
    // Without the store object there is nothing to query, so no window opens.
    if (!TessaroITSM)
        return;
    // Lives for this call only: exec returns when the user closes the window, and the destructor
    // then saves the settings and closes the statement.
    TfrmQuery lWindow(pParent);
    lWindow.exec();
}
