#pragma once
// The SQL console: the tables and views of the current store with their
// columns, an SQL editor, the result of the editor's text in a grid that reads
// rows as the view needs them, .sql files and a workbook export.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace Ui {
class TfrmQuery;
}
class TDbStatement;
class TGridSheet;
class QsciLexerSQL;
class QsciScintilla;
class QListWidget;
class QTableView;
class QToolButton;

// A query's rows, read from the open statement a batch at a time. When the
// statement reads one table's rows, the model also knows each row's rowid
// (a hidden first column) and writes edits back by it.
class TQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FetchBatch = 256;
    explicit TQueryModel(QObject *pParent = nullptr);
    ~TQueryModel() override;

    // Takes an open statement; pTable is the table whose rows it reads (with
    // the rowid first), empty for a read-only result. pWrites: per shown
    // column, the table's column an edit writes, empty for a read-only one.
    void SetQuery(std::unique_ptr<TDbStatement> pQuery, const QString &pTable, const QStringList &pWrites);
    void Clear();
    bool Editable() const { return !FTable.isEmpty(); }
    const QString &Table() const { return FTable; }
    // Reads every remaining row.
    void FetchAll();
    // The result's columns as shown (no rowid).
    QStringList ColumnNames() const { return FNames; }
    qint64 RowId(int pRow) const;
    void DeleteRow(int pRow);

    int rowCount(const QModelIndex &pParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &pParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &pIndex, int pRole = Qt::DisplayRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &pIndex) const override;
    bool setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &pParent) const override;
    void fetchMore(const QModelIndex &pParent) override;

private:
    std::unique_ptr<TDbStatement> FQuery;
    QString FTable;
    int FOffset = 0; // 1 when the statement's first column is the rowid
    QStringList FNames;
    QStringList FWrites;
    QVector<QVector<QVariant>> FRows;
    QVector<qint64> FRowIds;
    bool FAtEnd = true;
};

class TfrmQuery : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmQuery(QWidget *pParent = nullptr);
    ~TfrmQuery() override;

    QsciScintilla *Editor() const;
    QsciLexerSQL *Lexer() const { return FLexer; }
    TQueryModel *Model() const { return FModel; }
    QTableView *Grid() const;
    QListWidget *Tables() const;
    QListWidget *Fields() const;

    void FillListTables(QStringList &pList);
    void FillListFields(const QString &pTable, QStringList &pList);
    void bbtExecuteClick();
    void bbtOpenSQLClick();
    void bbtSaveSQLClick();
    void bbtSaveXls0Click();
    void bbtOptionsClick();
    void bbtColorsClick();
    void lbxTablesClick();
    void lbxDblClick(QListWidget *pList);
    // The navigator's buttons, by name ("First", "Prior", ..., "Refresh").
    void NavigatorClick(const QString &pAction);
    // The result as a sheet: header row and every row (all fetched first).
    void ResultToSheet(TGridSheet &pSheet);

    // The editor settings in [frmQuery] of the global settings file.
    void ReadEditorSettings();
    void SaveEditorSettings();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void FormCreate();
    void FormDestroy();
    void UpdateNavigator();

    std::unique_ptr<Ui::TfrmQuery> ui;
    QsciLexerSQL *FLexer = nullptr;
    TQueryModel *FModel = nullptr;
    QStringList FTableNames;
    QList<QToolButton *> FNavigator;
};

void ShowDbQuery(QWidget *pParent = nullptr);

// Which console text may be edited: the one table a plain SELECT reads
// ("SELECT list FROM table [WHERE|ORDER BY|LIMIT ...]", no join, grouping,
// compound, AS alias or call), and the text that also reads the rowid.
// Empty table when the rows are not one table's. Which of its columns may be
// edited, the engine tells once the text is prepared.
struct tyEditableSelect
{
    QString Table;
    QString SQL;
};
tyEditableSelect EditableSelect(const QString &pSQL);
// Per result column of an open statement made from EditableSelect's text (the
// rowid first, left out): the column of pTable it shows unchanged, else empty.
// pColumns: the table's columns.
QStringList EditableColumns(const TDbStatement &pQuery, const QString &pTable, const QStringList &pColumns);
