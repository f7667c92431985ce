#pragma once
// The grid the windows show: a table view over a sheet store (never a widget
// item per cell) with one delegate that draws merged ranges, turned text and
// the markup subset. Each markup text is parsed once, when it is set.
// A click on an anchor opens its address when it is http or https.
#include "platform/GridSheet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class TGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TGridModel(QObject *pParent = nullptr);
    void setSheet(TGridSheet *pSheet);
    TGridSheet *sheet() const { return FSheet; }

    int rowCount(const QModelIndex &pParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &pParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &pIndex, int pRole = Qt::DisplayRole) const override;
    // Editable cells take what is typed as text (the workbook previews that the user may change).
    void setEditable(bool pEditable) { FEditable = pEditable; }
    Qt::ItemFlags flags(const QModelIndex &pIndex) const override;
    bool setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole = Qt::EditRole) override;

signals:
    // After every reset: spans, widths and hidden columns are to be applied again.
    void sheetReset();

private:
    void resync();

    QPointer<TGridSheet> FSheet;
    QMetaObject::Connection FConnection;
    // Counts as of the last reset: a fill in progress does not move them.
    int FRows = 0;
    int FCols = 0;
    bool FEditable = false;
};

class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TGridDelegate(QObject *pParent = nullptr) : QStyledItemDelegate(pParent) {}
    // Any other model (the trees) gets its markup drawn from this role.
    static constexpr int MarkupRole = Qt::UserRole + 77;
    void paint(QPainter *pPainter, const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const override;
    bool editorEvent(QEvent *pEvent, QAbstractItemModel *pModel, const QStyleOptionViewItem &pOption,
                     const QModelIndex &pIndex) override;

    // The address of the anchor under pPos in a cell drawn in pRect, empty when none.
    static QString anchorAt(const TGridSheet &pSheet, int pCol, int pRow, const QRect &pRect, const QFont &pFont,
                            const QPoint &pPos);
};

class TGridView : public QTableView
{
    Q_OBJECT

public:
    explicit TGridView(QWidget *pParent = nullptr);
    ~TGridView() override;

    // The sheet shown: the view's own one unless another was given.
    TGridSheet *Sheet() const;
    void SetSheet(TGridSheet *pSheet);
    TGridModel *GridModel() const { return FModel; }

    // Opens pUrl when its scheme is http or https; says whether it did.
    static bool OpenAnchor(const QString &pUrl);

    // Height of the fixed rows in pixels (0: the height of the other rows).
    void SetFixedRowHeight(int pHeight);
    // The views that keep the fixed rows, the fixed columns and their corner in
    // place while the rest scrolls; hidden while the sheet has none.
    QTableView *FixedRowsView() const { return FTop; }
    QTableView *FixedColsView() const { return FLeft; }

    void scrollTo(const QModelIndex &pIndex, ScrollHint pHint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent *pEvent) override;
    void updateGeometries() override;

private:
    void ApplyLayout();
    QTableView *MakeFixedPart(const char *pName);
    // Places the fixed parts over the scrolling area and gives them the main view's layout.
    void LayoutFixedParts();
    int FixedRowsHeight() const;
    int FixedColsWidth() const;

    TGridSheet *FOwnSheet;
    TGridModel *FModel;
    QTableView *FTop = nullptr;
    QTableView *FLeft = nullptr;
    QTableView *FCorner = nullptr;
    int FFixedRowHeight = 0;
};
