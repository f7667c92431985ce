/*
 * Shows a sheet store in a table view whose fixed rows and columns are three more table views laid
 * over the scrolling one. A change of the sheet makes the model take new counts and reset; its
 * sheetReset signal then has the view set spans, widths and heights again and place the overlays.
 * The delegate reads style and markup straight from the sheet. Painting and link clicks share one
 * layout routine, so a click is matched against the places where the pieces were drawn.
 */
#include "app/TGridView.h"

#include "app/ZdkSlot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

namespace {

// The lowest byte is red, then green, then blue: 0x0000FF gives (255, 0, 0). Callers test for
// GridNoColor first.
QColor ToQColor(TGridColor pBgr)
{
    return QColor(pBgr & 0xFF, (pBgr >> 8) & 0xFF, (pBgr >> 16) & 0xFF);
}

QFont StyledFont(QFont pFont, const TGridStyle &pStyle)
{
    pFont.setBold(pStyle.Bold);
    pFont.setItalic(pStyle.Italic);
    pFont.setUnderline(pStyle.Underline);
    pFont.setStrikeOut(pStyle.StrikeOut);
    return pFont;
}

Qt::Alignment HAlign(tyGridAlign pAlign)
{
    switch (pAlign) {
    case tyGridAlign::Center:
        return Qt::AlignHCenter;
    case tyGridAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// One drawn piece of a markup text.
struct tyPiece
{
    QRect Rect;
    QString Text;
    QFont Font;
    QColor Color;
    QString Href;
};

// Lays a markup text out in pRect: runs left to right, "<br>" starting a line.
QVector<tyPiece> LayoutMarkup(const TGridMarkup &pMarkup, const TGridStyle &pStyle, const QRect &pRect,
                              const QFont &pFont, const QColor &pText)
{
    QVector<QVector<tyPiece>> lLines(1);
    const QFont lBase = StyledFont(pFont, pStyle);
    // A row style (a font colour set on the cell) overrides the look of links.
    const bool lLinkLook = pStyle.FontColor == GridNoColor;
    for (const TGridRun &r : pMarkup.Runs) {
        QFont f = lBase;
        if (r.Bold)
            f.setBold(true);
        if (r.Italic)
            f.setItalic(true);
        if (r.Underline || (!r.Href.isEmpty() && lLinkLook))
            f.setUnderline(true);
        // The run's own colour wins, then blue for a link, then the caller's text colour.
        QColor c = pText;
        if (r.Color != GridNoColor)
            c = ToQColor(r.Color);
        else if (!r.Href.isEmpty() && lLinkLook)
            c = QColor(Qt::blue);
        // A run may span several lines. An empty part between two line breaks adds no piece but
        // still opens a line, so a blank line keeps its height.
        const QStringList lParts = pMarkup.Plain.mid(r.Start, r.Length).split(u'\n');
        for (int i = 0; i < lParts.size(); ++i) {
            if (i > 0)
                lLines.append(QVector<tyPiece>());
            if (!lParts[i].isEmpty())
                lLines.last().append(tyPiece{QRect(), lParts[i], f, c, r.Href});
        }
    }
    // One height for all lines, taken from the base font, so a bold run does not shift the lines
    // below it.
    const int lLineHeight = QFontMetrics(lBase).height();
    // Centres the block: with a height of 50 and two lines of 16 it starts (50 - 32) / 2 = 9
    // pixels below the top. A block taller than the rectangle starts above it.
    int y = pRect.top() + (pRect.height() - lLineHeight * int(lLines.size())) / 2;
    QVector<tyPiece> lOut;
    for (QVector<tyPiece> &lLine : lLines) {
        // Widths come first, as the start of a centred or right-aligned line depends on their sum.
        // In 100 pixels a line of 60 starts 20 from the left when centred and 40 when
        // right-aligned.
        int lWidth = 0;
        for (tyPiece &p : lLine) {
            p.Rect.setWidth(QFontMetrics(p.Font).horizontalAdvance(p.Text));
            lWidth += p.Rect.width();
        }
        int x = pRect.left();
        if (pStyle.Align == tyGridAlign::Center)
            x += (pRect.width() - lWidth) / 2;
        else if (pStyle.Align == tyGridAlign::Right)
            x += pRect.width() - lWidth;
        for (tyPiece &p : lLine) {
            p.Rect = QRect(x, y, p.Rect.width(), lLineHeight);
            x += p.Rect.width();
            lOut.append(p);
        }
        y += lLineHeight;
    }
    return lOut;
}

// The markup of a tree's row, parsed once per distinct text: a view paints and
// sizes the same rows again and again, and a column repeats a few texts.
const TGridMarkup &ParsedMarkup(const QString &pSource)
{
    // A later call may insert or clear and so invalidate the returned reference: use it before
    // asking for another text.
    static QHash<QString, TGridMarkup> lParsed;
    auto lAt = lParsed.constFind(pSource);
    if (lAt != lParsed.cend())
        return *lAt;
    // The rows on screen are what is asked: a bound keeps a long scroll from piling up.
    if (lParsed.size() >= 4096)
        lParsed.clear();
    return *lParsed.insert(pSource, TGridMarkup::Parse(pSource));
}

// Null makes the caller treat the index as one of another model. A cell beyond the sheet's present
// size gets null too: the model's counts date from its last reset, and the sheet may have shrunk
// since.
const TGridSheet *SheetOf(const QModelIndex &pIndex)
{
    const auto *m = qobject_cast<const TGridModel *>(pIndex.model());
    const TGridSheet *s = m ? m->sheet() : nullptr;
    if (!s || pIndex.row() >= s->rowCount() || pIndex.column() >= s->colCount())
        return nullptr;
    return s;
}

// The hooks belong to the sheet class, not to one view, so they are installed once. Their metrics
// are taken from the application font at the first measurement and do not follow a later change of
// that font.
void InstallTextWidth()
{
    static bool lDone = false;
    if (lDone)
        return;
    lDone = true;
    TGridSheet::setLineHeight([](const TGridStyle &pStyle) {
        static const int lPlain = QFontMetrics(QApplication::font()).height();
        static const int lBold = [] {
            QFont f = QApplication::font();
            f.setBold(true);
            return QFontMetrics(f).height();
        }();
        return pStyle.Bold ? lBold : lPlain;
    });
    TGridSheet::setTextWidth([](const QString &pText, const TGridStyle &pStyle) {
        static QFontMetrics lPlain(QApplication::font());
        static QFontMetrics lBold([] {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }());
        const QFontMetrics &fm = pStyle.Bold ? lBold : lPlain;
        // Leaves room for the slant of italics and 4 pixels more: a text of 50 with an average
        // character of 7 gives 50 + 3 + 4 = 57 in italics, 54 upright.
        return fm.horizontalAdvance(pText) + (pStyle.Italic ? fm.averageCharWidth() / 2 : 0) + 4;
    });
}

} // namespace

// ---- model ---------------------------------------------------------------------

TGridModel::TGridModel(QObject *pParent) : QAbstractTableModel(pParent) {}

void TGridModel::setSheet(TGridSheet *pSheet)
{
    // The old sheet is disconnected first; its changes would otherwise go on resetting a model
    // that shows another one. The model does not take ownership of pSheet.
    if (FConnection)
        disconnect(FConnection);
    FSheet = pSheet;
    if (pSheet)
        FConnection = ZdkConnect(pSheet, &TGridSheet::changed, this, &TGridModel::resync);
    resync();
}

// The counts change only between the begin and the end of a reset, as views require. sheetReset
// comes after endResetModel(), when the views' headers have the new rows and columns to lay out.
void TGridModel::resync()
{
    beginResetModel();
    FRows = FSheet ? FSheet->rowCount() : 0;
    FCols = FSheet ? FSheet->colCount() : 0;
    endResetModel();
    emit sheetReset();
}

int TGridModel::rowCount(const QModelIndex &pParent) const
{
    return pParent.isValid() ? 0 : FRows;
}
int TGridModel::columnCount(const QModelIndex &pParent) const
{
    return pParent.isValid() ? 0 : FCols;
}

QVariant TGridModel::data(const QModelIndex &pIndex, int pRole) const
{
    const TGridSheet *s = SheetOf(pIndex);
    if (!s)
        return {};
    const int c = pIndex.column(), r = pIndex.row();
    switch (pRole) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // A merged range shows its text in its top left cell alone: with columns 1 to 2 and rows 0
        // to 1 merged, (1, 0) gives the text and (2, 1) an empty string.
        const QRect lMerge = s->mergeAt(c, r);
        if (lMerge.topLeft() != QPoint(c, r))
            return QString();
        return TGridSheet::formatValue(s->cell(c, r), s->markup(c, r));
    }
    case Qt::BackgroundRole: {
        const TGridColor lColor = s->style(c, r).Background;
        return lColor == GridNoColor ? QVariant() : QVariant(ToQColor(lColor));
    }
    case Qt::ForegroundRole: {
        const TGridColor lColor = s->style(c, r).FontColor;
        return lColor == GridNoColor ? QVariant() : QVariant(ToQColor(lColor));
    }
    case Qt::TextAlignmentRole:
        return int(HAlign(s->style(c, r).Align) | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &pIndex) const
{
    Qt::ItemFlags lFlags = QAbstractTableModel::flags(pIndex);
    if (FEditable && pIndex.isValid())
        lFlags |= Qt::ItemIsEditable;
    return lFlags;
}

bool TGridModel::setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole)
{
    TGridSheet *s = FSheet;
    if (!FEditable || !s || pRole != Qt::EditRole || pIndex.row() >= s->rowCount() || pIndex.column() >= s->colCount())
        return false;
    // Text typed anywhere in a merged range goes to its top left cell, the one data() shows.
    const QRect lMerge = s->mergeAt(pIndex.column(), pIndex.row());
    s->setText(lMerge.left(), lMerge.top(), pValue.toString());
    return true;
}

// ---- delegate ------------------------------------------------------------------

void TGridDelegate::paint(QPainter *pPainter, const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const
{
    // Without a sheet the index belongs to another model: its markup is drawn from MarkupRole, or
    // the base class draws the cell when that role has no value.
    const TGridSheet *s = SheetOf(pIndex);
    if (!s) {
        const QVariant lSource = pIndex.data(MarkupRole);
        if (!lSource.isValid()) {
            QStyledItemDelegate::paint(pPainter, pOption, pIndex);
            return;
        }
        // Check box, selection and background as usual, then the markup in the text's place.
        QStyleOptionViewItem lOpt = pOption;
        initStyleOption(&lOpt, pIndex);
        // Emptied so that the style does not draw the plain text under the markup.
        lOpt.text.clear();
        const QWidget *lWidget = pOption.widget;
        QStyle *lStyle = lWidget ? lWidget->style() : QApplication::style();
        lStyle->drawControl(QStyle::CE_ItemViewItem, &lOpt, pPainter, lWidget);
        const QRect lTextRect = lStyle->subElementRect(QStyle::SE_ItemViewItemText, &lOpt, lWidget);
        const bool lSel = pOption.state & QStyle::State_Selected;
        const QColor lColor = lSel ? pOption.palette.highlightedText().color() : pOption.palette.text().color();
        pPainter->save();
        pPainter->setClipRect(lTextRect);
        for (const tyPiece &p : LayoutMarkup(ParsedMarkup(lSource.toString()), TGridStyle(),
                                             lTextRect.adjusted(2, 0, 0, 0), pOption.font, lColor)) {
            pPainter->setFont(p.Font);
            pPainter->setPen(lSel ? lColor : p.Color);
            pPainter->drawText(p.Rect, Qt::AlignLeft | Qt::AlignVCenter, p.Text);
        }
        pPainter->restore();
        return;
    }
    const int c = pIndex.column(), r = pIndex.row();
    const TGridStyle &lStyle = s->style(c, r);
    const bool lSelected = pOption.state & QStyle::State_Selected;
    pPainter->save();
    // The highlight replaces the cell's background; the text colour follows the same order of
    // selection, cell style, palette.
    if (lSelected)
        pPainter->fillRect(pOption.rect, pOption.palette.highlight());
    else if (lStyle.Background != GridNoColor)
        pPainter->fillRect(pOption.rect, ToQColor(lStyle.Background));
    QColor lText = lSelected                         ? pOption.palette.highlightedText().color()
                   : lStyle.FontColor != GridNoColor ? ToQColor(lStyle.FontColor)
                                                     : pOption.palette.text().color();
    // anchorAt() insets the cell by the same 3 and 1 pixels; the two must change together or links
    // are hit beside their text.
    const QRect lRect = pOption.rect.adjusted(3, 1, -3, -1);
    const TGridMarkup *lMarkup = s->markup(c, r);
    pPainter->setClipRect(pOption.rect);
    // Turned text is drawn plain and centred, without runs or alignment. A full turn of 360
    // degrees counts as none.
    if (lStyle.Rotation % 360 != 0) {
        pPainter->setFont(StyledFont(pOption.font, lStyle));
        pPainter->setPen(lText);
        pPainter->translate(lRect.center());
        // QPainter turns clockwise for positive angles, so the minus sign makes a positive
        // Rotation turn counter-clockwise.
        pPainter->rotate(-lStyle.Rotation);
        // The cell's area as seen from the turned axes: 20 by 100 at 90 degrees becomes 100 by 20,
        // so the text can run along the cell's long side.
        const QRect lTurned = QTransform().rotate(lStyle.Rotation).mapRect(QRect(QPoint(), lRect.size()));
        pPainter->drawText(QRect(-lTurned.width() / 2, -lTurned.height() / 2, lTurned.width(), lTurned.height()),
                           Qt::AlignCenter, s->displayText(c, r));
    } else if (lMarkup) {
        for (const tyPiece &p : LayoutMarkup(*lMarkup, lStyle, lRect, pOption.font, lText)) {
            pPainter->setFont(p.Font);
            pPainter->setPen(lSelected ? lText : p.Color);
            pPainter->drawText(p.Rect, Qt::AlignLeft | Qt::AlignVCenter, p.Text);
        }
    } else {
        pPainter->setFont(StyledFont(pOption.font, lStyle));
        pPainter->setPen(lText);
        // The text comes from data(), so the covered cells of a merged range stay empty here.
        pPainter->drawText(lRect, int(HAlign(lStyle.Align) | Qt::AlignVCenter), pIndex.data().toString());
    }
    pPainter->restore();
}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem &pOption, const QModelIndex &pIndex) const
{
    const TGridSheet *s = SheetOf(pIndex);
    if (!s) {
        const QVariant lSource = pIndex.data(MarkupRole);
        if (!lSource.isValid())
            return QStyledItemDelegate::sizeHint(pOption, pIndex);
        const TGridMarkup &lMarkup = ParsedMarkup(lSource.toString());
        QFont lBold = pOption.font;
        lBold.setBold(true);
        // A run may be bold, so the whole text is measured in bold; the hint can come out wider
        // than what is drawn.
        const QSize lText = QFontMetrics(lBold).size(0, lMarkup.Plain);
        const QSize lBase = QStyledItemDelegate::sizeHint(pOption, pIndex);
        return QSize(lBase.width() + lText.width(), std::max(lBase.height(), lText.height() + 4));
    }
    const QString lText = s->displayText(pIndex.column(), pIndex.row());
    const QFontMetrics fm(StyledFont(pOption.font, s->style(pIndex.column(), pIndex.row())));
    // Adds the margins that paint() takes off, 3 left and right and 1 above and below: a text of
    // 40 by 16 asks for 46 by 18.
    return fm.size(0, lText) + QSize(6, 2);
}

QString TGridDelegate::anchorAt(const TGridSheet &pSheet, int pCol, int pRow, const QRect &pRect, const QFont &pFont,
                                const QPoint &pPos)
{
    const TGridMarkup *lMarkup = pSheet.markup(pCol, pRow);
    if (!lMarkup)
        return {};
    const TGridStyle &lStyle = pSheet.style(pCol, pRow);
    // paint() draws turned cells without runs, so there is no link piece to hit.
    if (lStyle.Rotation % 360 != 0)
        return {};
    for (const tyPiece &p : LayoutMarkup(*lMarkup, lStyle, pRect.adjusted(3, 1, -3, -1), pFont, QColor()))
        if (!p.Href.isEmpty() && p.Rect.contains(pPos))
            return p.Href;
    return {};
}

bool TGridDelegate::editorEvent(QEvent *pEvent, QAbstractItemModel *pModel, const QStyleOptionViewItem &pOption,
                                const QModelIndex &pIndex)
{
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        const auto *e = static_cast<QMouseEvent *>(pEvent);
        const TGridSheet *s = SheetOf(pIndex);
        if (s && e->button() == Qt::LeftButton) {
            // Null sheets were sorted out above, so links open in sheet cells and not in trees. A
            // release on a link counts as handled even when OpenAnchor() refuses the address.
            const QString lHref =
                anchorAt(*s, pIndex.column(), pIndex.row(), pOption.rect, pOption.font, e->position().toPoint());
            if (!lHref.isEmpty()) {
                TGridView::OpenAnchor(lHref);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(pEvent, pModel, pOption, pIndex);
}

// ---- view ----------------------------------------------------------------------

TGridView::TGridView(QWidget *pParent)
    : QTableView(pParent), FOwnSheet(new TGridSheet(this)), FModel(new TGridModel(this))
{
    InstallTextWidth();
    setItemDelegate(new TGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The delegate and the model are set before the parts are made: MakeFixedPart() hands on both,
    // and also the selection model that setModel() creates.
    setModel(FModel);
    FCorner = MakeFixedPart("FixedCorner");
    FTop = MakeFixedPart("FixedRows");
    FLeft = MakeFixedPart("FixedCols");
    // The fixed rows follow the sideways scrolling, the fixed columns the vertical one.
    ZdkConnect(horizontalScrollBar(), &QScrollBar::valueChanged, FTop->horizontalScrollBar(), &QScrollBar::setValue);
    ZdkConnect(verticalScrollBar(), &QScrollBar::valueChanged, FLeft->verticalScrollBar(), &QScrollBar::setValue);
    // A part shown or resized gets its scroll range late: it takes the grid's position again then.
    ZdkConnect(FTop->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
               [this] { FTop->horizontalScrollBar()->setValue(horizontalScrollBar()->value()); });
    ZdkConnect(FLeft->verticalScrollBar(), &QScrollBar::rangeChanged, this,
               [this] { FLeft->verticalScrollBar()->setValue(verticalScrollBar()->value()); });
    // Sizes a window sets on the grid itself reach the fixed parts too.
    ZdkConnect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int pCol, int, int pWidth) {
        for (QTableView *v : {FTop, FLeft, FCorner})
            v->setColumnWidth(pCol, pWidth);
        // The parts' own sizes are sums of fixed widths and heights, so they are worked out again
        // after a resize.
        LayoutFixedParts();
    });
    ZdkConnect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int pRow, int, int pHeight) {
        for (QTableView *v : {FTop, FLeft, FCorner})
            v->setRowHeight(pRow, pHeight);
        LayoutFixedParts();
    });
    // Connected once the parts exist, since ApplyLayout() uses them unchecked, and before the
    // first setSheet(), whose reset brings the first layout.
    ZdkConnect(FModel, &TGridModel::sheetReset, this, &TGridView::ApplyLayout);
    FModel->setSheet(FOwnSheet);
}

// Makes a view of the whole model, so rows and columns keep their numbers in it. It shows just the
// fixed cells because LayoutFixedParts() makes it no larger than they are.
QTableView *TGridView::MakeFixedPart(const char *pName)
{
    auto *v = new QTableView(this);
    v->setObjectName(QLatin1String(pName));
    v->setModel(FModel);
    // setModel() has just given the part a selection model of its own; sharing the grid's makes a
    // selection in one view show in the others.
    v->setSelectionModel(selectionModel());
    v->setItemDelegate(itemDelegate());
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameShape(QFrame::NoFrame);
    // A click on the part would otherwise take the keyboard focus from the grid.
    v->setFocusPolicy(Qt::NoFocus);
    v->setWordWrap(false);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->hide();
    // A click on a fixed cell is a click on the grid.
    ZdkConnect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex &pIndex) { emit clicked(pIndex); });
    ZdkConnect(v, &QAbstractItemView::doubleClicked, this,
               [this](const QModelIndex &pIndex) { emit doubleClicked(pIndex); });
    ZdkConnect(v, &QAbstractItemView::pressed, this, [this](const QModelIndex &pIndex) { emit pressed(pIndex); });
    return v;
}

void TGridView::SetFixedRowHeight(int pHeight)
{
    FFixedRowHeight = std::max(0, pHeight);
    ApplyLayout();
}

int TGridView::FixedRowsHeight() const
{
    const TGridSheet *s = FModel->sheet();
    int h = 0;
    // The sheet may name more fixed rows than the model has: 3 fixed rows over 2 present ones of
    // 22 pixels give 44. Hidden rows add nothing.
    for (int r = 0; s && r < std::min(s->fixedRows(), FModel->rowCount()); ++r)
        h += isRowHidden(r) ? 0 : rowHeight(r);
    return h;
}

int TGridView::FixedColsWidth() const
{
    const TGridSheet *s = FModel->sheet();
    int w = 0;
    for (int c = 0; s && c < std::min(s->fixedCols(), FModel->columnCount()); ++c)
        w += isColumnHidden(c) ? 0 : columnWidth(c);
    return w;
}

void TGridView::LayoutFixedParts()
{
    // The grid's geometry may be updated while the constructor is still making the parts.
    if (!FTop || !FLeft || !FCorner)
        return;
    const int lHeight = FixedRowsHeight();
    const int lWidth = FixedColsWidth();
    // The parts are children of the view, not of its viewport, so they need the viewport's place
    // within the view.
    const QRect lArea = viewport()->geometry();
    const struct
    {
        QTableView *View;
        QRect Rect;
    } lParts[] = {{FTop, QRect(lArea.left(), lArea.top(), lArea.width(), std::min(lHeight, lArea.height()))},
                  {FLeft, QRect(lArea.left(), lArea.top(), std::min(lWidth, lArea.width()), lArea.height())},
                  {FCorner, QRect(lArea.left(), lArea.top(), std::min(lWidth, lArea.width()),
                                  std::min(lHeight, lArea.height()))}};
    // Each part is raised above the one before, so the corner ends on top where the other two
    // cross. In a viewport of 400 by 300 with fixed rows of 44 and fixed columns of 80, the parts
    // measure 400 by 44, 80 by 300 and 80 by 44.
    for (const auto &p : lParts) {
        // Without fixed rows the height is 0, which hides the top part and the corner but not the
        // left one.
        const bool lShown = p.Rect.width() > 0 && p.Rect.height() > 0;
        if (lShown) {
            p.View->setGeometry(p.Rect);
            p.View->setShowGrid(showGrid());
            p.View->setSelectionBehavior(selectionBehavior());
            p.View->setSelectionMode(selectionMode());
            p.View->setFont(font());
            p.View->raise();
        }
        p.View->setVisible(lShown);
    }
    FTop->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    FLeft->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TGridView::resizeEvent(QResizeEvent *pEvent)
{
    QTableView::resizeEvent(pEvent);
    LayoutFixedParts();
}

void TGridView::updateGeometries()
{
    // The base class goes first: it settles the viewport and the scroll ranges by which the parts
    // are placed.
    QTableView::updateGeometries();
    LayoutFixedParts();
}

void TGridView::scrollTo(const QModelIndex &pIndex, ScrollHint pHint)
{
    // The base class takes a cell behind an overlay for visible, so the loops below scroll back
    // step by step and ask for the cell's place after each one. With 44 pixels of fixed rows, a
    // cell at 22 is clear after one step over a row of 22. The minimum of the scroll bar ends a
    // loop that cannot clear the cell.
    QTableView::scrollTo(pIndex, pHint);
    const TGridSheet *s = FModel->sheet();
    if (!s || !pIndex.isValid())
        return;
    // A cell that scrolls must not end up under the fixed rows or columns.
    if (pIndex.row() >= s->fixedRows())
        while (verticalScrollBar()->value() > verticalScrollBar()->minimum() &&
               visualRect(pIndex).top() < FixedRowsHeight())
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    if (pIndex.column() >= s->fixedCols())
        while (horizontalScrollBar()->value() > horizontalScrollBar()->minimum() &&
               visualRect(pIndex).left() < FixedColsWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
}

TGridView::~TGridView() = default;

TGridSheet *TGridView::Sheet() const
{
    return FModel->sheet();
}

void TGridView::SetSheet(TGridSheet *pSheet)
{
    // Null brings back the view's own sheet. A given sheet is not owned; once it is destroyed the
    // model's guarded pointer reads as null.
    FModel->setSheet(pSheet ? pSheet : FOwnSheet);
}

void TGridView::ApplyLayout()
{
    const TGridSheet *s = FModel->sheet();
    const int lDefault = verticalHeader()->defaultSectionSize();
    for (QTableView *v : {static_cast<QTableView *>(this), FTop, FLeft, FCorner}) {
        // Spans of the previous layout would otherwise stay beside the new ones.
        v->clearSpans();
        if (!s)
            continue;
        for (const QRect &m : s->merges())
            v->setSpan(m.top(), m.left(), m.height(), m.width());
        for (int c = 0; c < s->colCount(); ++c) {
            v->setColumnHidden(c, s->isColumnHidden(c));
            v->setColumnWidth(c, s->colWidth(c));
        }
        v->verticalHeader()->setDefaultSectionSize(lDefault);
        // Rows never lower than the default; the fixed ones as high as the window asks.
        for (int r = 0; r < s->rowCount(); ++r) {
            // With a default of 22 and a fixed height of 40, a fixed row whose own height is 18
            // becomes 40 and one of 50 becomes 50. For a scrolling row of 18 no height is set.
            const int lOwn = s->rowHeight(r);
            const bool lFixed = r < s->fixedRows() && FFixedRowHeight > 0;
            if (lOwn > lDefault || lFixed)
                v->setRowHeight(r, std::max(lOwn, lFixed ? FFixedRowHeight : lDefault));
        }
    }
    // Comes last, since the parts are sized from the row heights and column widths just set.
    LayoutFixedParts();
}

bool TGridView::OpenAnchor(const QString &pUrl)
{
    // Strict parsing makes a malformed address invalid instead of mending it. An address without a
    // scheme fails the test below as well.
    const QUrl lUrl(pUrl, QUrl::StrictMode);
    const QString lScheme = lUrl.scheme().toLower();
    if (!lUrl.isValid() || (lScheme != u"http" && lScheme != u"https"))
        return false;
    // The answer is that of the desktop's opener, so false can also mean that opening failed.
    return QDesktopServices::openUrl(lUrl);
}
