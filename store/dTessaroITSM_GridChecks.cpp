// The checks hierarchy grid.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/GridFill.h"

#include <QUrl>
#include <algorithm>
#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Links into the service's pages, by link mode (1 operators, 2 self-service).
const QString CheckTemplate = QStringLiteral("%INSTANCE%/operators/monitoring/supervisor-settings/check/%ID%");
// Indexed by link mode minus 1, so mode 1 takes the first entry and mode 2 the second. Mode 0 must
// not reach it.
const QString DocumentTemplates[2] = {QStringLiteral("%INSTANCE%/operators/document/%ID%"),
                                      QStringLiteral("%INSTANCE%/ssp/document/%ID%")};

// Link addresses for one kind of equipment. Type is compared exactly with the equipment's _type,
// and one of the two templates is then chosen by link mode.
struct tyNodeTemplate
{
    const char *Type;
    const char *Operators;
    const char *SelfService;
};
// Grid_Fill keeps its prepared links in an array of the same size and order, so a position found
// here is also the position there. An equipment type missing from this table gets its name as
// plain text, with no link.
constexpr tyNodeTemplate NodeTemplates[] = {
    {"Server", "%INSTANCE%/operators/infrastructure/inventory/server/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/server/%ID%/properties"},
    {"Storage", "%INSTANCE%/operators/infrastructure/inventory/storage/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/storage/%ID%/properties"},
    {"Network", "%INSTANCE%/operators/infrastructure/inventory/network/component/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/network/component/%ID%/properties"},
    {"Database", "%INSTANCE%/operators/infrastructure/inventory/database/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/inventory/database/%ID%/properties"},
    {"SAP", "%INSTANCE%/operators/infrastructure/inventory/sap-solution/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/software/sap-solution/%ID%/properties"},
    {"App", "%INSTANCE%/operators/infrastructure/inventory/app/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/app/%ID%/properties"},
    {"Other", "%INSTANCE%/operators/infrastructure/inventory/other/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/inventory/other/%ID%/properties"},
};

// Captions of the columns after the hierarchy: entry i goes to column M + 2 + i, so the 31 entries
// cover M + 2 to M + 32. Grid_Fill writes its cells by fixed offsets from M, so inserting or
// moving a caption means changing those offsets, and the total of M + 33, as well.
const QStringList CheckHeaders = {
    QStringLiteral("GroupCheck"),
    QStringLiteral("Parent Id"),
    QStringLiteral("Dependency"),
    QStringLiteral("Status"),
    QStringLiteral("Display - Counter"),
    QStringLiteral("Organization"),
    QStringLiteral("Environment"),
    QStringLiteral("Infrastructure"),
    QStringLiteral("Node"),
    QStringLiteral("Equipment status"),
    QStringLiteral("Type"),
    QStringLiteral("Subject"),
    QStringLiteral("Details"),
    QStringLiteral("Schedule"),
    QStringLiteral("Service / Application"),
    QStringLiteral("Notes"),
    QStringLiteral("First threshold - Message"),
    QStringLiteral("First threshold - Severity"),
    QStringLiteral("First threshold - Team"),
    QStringLiteral("First threshold - Check notification"),
    QStringLiteral("Second threshold - Message"),
    QStringLiteral("Second threshold - Severity"),
    QStringLiteral("Second threshold - Team"),
    QStringLiteral("Second threshold - Check notification"),
    QStringLiteral("Document describing the action"),
    QStringLiteral("Document describing the escalation procedure"),
    QStringLiteral("Engine"),
    QStringLiteral("Last result"),
    QStringLiteral("Date of last result (Europe/Paris)"),
    QStringLiteral("User"),
    QStringLiteral("Date (Europe/Paris)"),
};

} // namespace

namespace {

// An id is data: encoded, it cannot leave its place in the address. Most ids
// are numbers, which encoding leaves as they are.
QString EncodedId(const QString &pId)
{
    // These are the characters percent-encoding leaves alone, so for such ids the result is
    // already known and the conversion can be skipped. An empty id also counts as plain and comes
    // back empty.
    const bool lPlain = std::all_of(pId.cbegin(), pId.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
               c == u'.' || c == u'_' || c == u'~';
    });
    // For example a/b becomes a%2Fb and stays a single path segment. The encoded form is pure
    // ASCII, so reading it as Latin-1 loses nothing.
    return lPlain ? pId : QString::fromLatin1(QUrl::toPercentEncoding(pId));
}

// Builds an anchor from a finished address and a caption. Both are escaped here, so callers pass
// them raw; escaping them beforehand would do it twice.
QString LinkMarkup(const QString &pUrl, const QString &pText)
{
    const QString lUrl = GridMarkupEscape(pUrl), lText = GridMarkupEscape(pText);
    QString lMarkup;
    // 15 is the length of the fixed pieces: 9 for the opening up to the quote, 2 to close the tag
    // and 4 for the end tag.
    lMarkup.reserve(lUrl.size() + lText.size() + 15);
    lMarkup.append(u"<a href=\"").append(lUrl).append(u"\">").append(lText).append(u"</a>");
    return lMarkup;
}

// Expects markup that is already escaped, from LinkMarkup or TLinkMarkup. The colour and underline
// belong to the cell, so a later style call on the same cell replaces them.
void SetLinkMarkup(TGridSheet *pGrid, int pCol, int pRow, const QString &pMarkup)
{
    pGrid->setMarkup(pCol, pRow, pMarkup);
    // The system highlight colour, underlined.
    pGrid->setFontColor(pCol, pRow, ColorToRGB(TColor(0xFF00000D)));
    pGrid->setFontStyle(pCol, pRow, false, false, true, false);
}

// A link template with the instance put in once and escaped for markup, cut
// at its ids: a large fill builds each link's markup in one string.
class TLinkMarkup
{
public:
    // Leaves a link without parts, for modes that do not use it. Markup must not be called on such
    // an object: its size calculation counts on at least one part.
    TLinkMarkup() = default;
    TLinkMarkup(const QString &pTemplate, const QString &pInstance)
    {
        QString lUrl = pTemplate;
        lUrl.replace(QStringLiteral("%INSTANCE%"), pInstance);
        // Splitting at the id gives one part more than there are ids: a template ending in the id
        // yields an empty last part, which still counts. Each part is escaped once here, leaving
        // only the id and the caption to escape per cell.
        for (const QString &p : lUrl.split(QStringLiteral("%ID%"))) {
            FParts.append(GridMarkupEscape(p));
            FSize += FParts.last().size();
        }
    }
    // LinkMarkup(Grid_LinkAddress(template, pId), pText), built at once.
    QString Markup(const QString &pId, const QString &pText) const
    {
        // The id is percent-encoded for the address first and escaped for markup second, the same
        // order as Grid_LinkAddress followed by LinkMarkup. The caption needs the markup escape
        // only.
        const QString lId = GridMarkupEscape(EncodedId(pId)), lText = GridMarkupEscape(pText);
        // The exact final length: an id stands between parts, hence parts minus 1, and 15 covers
        // the fixed tag pieces. With parts of 30 and 11 characters, an id of 4 and a caption of 4,
        // that is 41 + 4 + 4 + 15 = 64. The buffer starts uninitialised, so the pieces written
        // below must add up to precisely this number.
        QString lMarkup(FSize + lId.size() * (FParts.size() - 1) + lText.size() + 15, Qt::Uninitialized);
        QChar *o = lMarkup.data();
        // Copies a piece and moves the write position past it. It does no bounds check; changing a
        // piece below means changing the length above too.
        const auto lPut = [&o](QStringView pPiece) {
            std::copy(pPiece.begin(), pPiece.end(), o);
            o += pPiece.size();
        };
        lPut(u"<a href=\"");
        for (qsizetype i = 0; i < FParts.size(); ++i) {
            if (i > 0)
                lPut(lId);
            lPut(FParts[i]);
        }
        lPut(u"\">");
        lPut(lText);
        lPut(u"</a>");
        return lMarkup;
    }

private:
    QStringList FParts;
    qsizetype FSize = 0;
};

// The fill writes the reserved cells (some 200 MB for 100,000 checks) for the
// first time: in 2 MB pages that is 500 times fewer page faults, which were
// most of the fill's time. Advice only: nothing changes when it is refused.
void AdviseLargePages(const void *pFrom, size_t pBytes)
{
#ifdef __linux__
    // The rounding masks below work only because this size is a power of two.
    constexpr uintptr_t cHuge = uintptr_t(2) << 20;
    const auto lBegin = reinterpret_cast<uintptr_t>(pFrom);
    // Rounds the start up and the end down, so that only pages lying wholly inside the block are
    // named. A block of 6 MB starting at 3 MB ends at 9 MB and is advised from 4 MB to 8 MB.
    const uintptr_t lFrom = (lBegin + cHuge - 1) & ~(cHuge - 1), lTo = (lBegin + pBytes) & ~(cHuge - 1);
    // A block that holds no whole large page gives an empty or reversed range, and nothing is
    // asked for.
    if (lTo > lFrom)
        madvise(reinterpret_cast<void *>(lFrom), lTo - lFrom, MADV_HUGEPAGE);
#else
    Q_UNUSED(pFrom);
    Q_UNUSED(pBytes);
#endif
}

} // namespace

// Returns a plain address: the id is percent-encoded but nothing is escaped for markup.
// Grid_SetLink does that escaping, so the result can be handed to it directly.
QString TTessaroITSM::Grid_LinkAddress(const QString &pTemplate, const QString &pId) const
{
    QString lUrl = pTemplate;
    lUrl.replace(QStringLiteral("%INSTANCE%"), GetTessaroItsmUrl());
    return lUrl.replace(QStringLiteral("%ID%"), EncodedId(pId));
}

void TTessaroITSM::Grid_SetLink(TGridSheet *pGrid, int pCol, int pRow, const QString &pUrl, const QString &pText)
{
    SetLinkMarkup(pGrid, pCol, pRow, LinkMarkup(pUrl, pText));
}

void TTessaroITSM::Grid_SetHeader(TGridSheet *pGrid, int pCol, int pRow, const QString &pText)
{
    // Null and empty differ here: a null text keeps what the cell holds and only styles it, while
    // an empty one that is not null blanks the cell. The fills use null to style captions written
    // earlier.
    if (!pText.isNull())
        pGrid->setText(pCol, pRow, pText);
    TGridStyle lStyle;
    lStyle.Background = GridBlack;
    lStyle.FontColor = GridWhite;
    lStyle.Bold = true;
    lStyle.Align = tyGridAlign::Center;
    pGrid->setStyle(pCol, pRow, lStyle);
}

void TTessaroITSM::Grid_Fill(const tyChecks &pChecks, IProgressBar *pProgressBar, int pLinksMode, bool pAPI)
{
    // Any other mode counts as no links. This also keeps the mode within 0 to 2 for Modes, and
    // within 1 to 2 where DocumentTemplates is indexed.
    if (pLinksMode != 1 && pLinksMode != 2)
        pLinksMode = 0;
    static const QString Modes[] = {QStringLiteral("NoLink"), QStringLiteral("Oper"), QStringLiteral("SSP")};
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Grid_Fill (Checks/%1)").arg(Modes[pLinksMode]));

    TGridSheet *lGrid = Grid();
    const tyStyles lStyles = Styles_Get();
    // The deepest indentation, which sets the layout. Column 0 is the id, 1 to M + 1 the
    // hierarchy, M + 2 to M + 32 the details. With M = 3 the hierarchy takes columns 1 to 4, the
    // details start at 5 and the grid has 36 columns.
    const int M = Db_GetChecksMaxIndentation(pAPI);

    // The result counts only when pSet comes back true; the 0 returned for an unknown type is a
    // filler and not a colour to apply.
    auto lDependency = [&](const QString &pType, bool &pSet) -> TColor {
        pSet = true;
        if (pType == u"ON_PARENT_SUCCESS")
            return lStyles.dependencyTypeSuccess;
        if (pType == u"ON_PARENT_FAILURE")
            return lStyles.dependencyTypeFailure;
        pSet = false;
        return 0;
    };
    // Same contract as lDependency: an unlisted or empty severity clears pSet, and the cell keeps
    // its background.
    auto lSeverity = [&](const QString &pSeverity, bool &pSet) -> TColor {
        pSet = true;
        if (pSeverity == u"VERY_HIGH")
            return lStyles.severityVeryHigh;
        if (pSeverity == u"HIGH")
            return lStyles.severityHigh;
        if (pSeverity == u"MEDIUM")
            return lStyles.severityMedium;
        if (pSeverity == u"LOW")
            return lStyles.severityLow;
        if (pSeverity == u"INFO")
            return lStyles.severityInfo;
        pSet = false;
        return 0;
    };
    // A cell whose rule sets no background keeps the one it has, and its text
    // still takes the contrasting colour of that background.
    auto lColored = [&](int pCol, int pRow, bool pSet, TColor pColor) {
        if (pSet)
            lGrid->setBackground(pCol, pRow, ColorToRGB(pColor));
        // Must follow the background change, because the contrast is worked out from the colour
        // the cell has by now.
        lGrid->setFontColor(pCol, pRow, GetContrastedColor(lGrid->background(pCol, pRow)));
    };

    const QString lInstance = GetTessaroItsmUrl();
    // Checks have an operators page only, so in self-service mode their ids are written as plain
    // numbers.
    const TLinkMarkup lCheckLink = pLinksMode == 1 ? TLinkMarkup(CheckTemplate, lInstance) : TLinkMarkup();
    // In mode 0 these stay without parts; the cells below test the mode before using them.
    TLinkMarkup lNodeLinks[std::size(NodeTemplates)], lDocLink;
    if (pLinksMode != 0) {
        for (size_t t = 0; t < std::size(NodeTemplates); ++t)
            lNodeLinks[t] = TLinkMarkup(
                QLatin1String(pLinksMode == 1 ? NodeTemplates[t].Operators : NodeTemplates[t].SelfService), lInstance);
        lDocLink = TLinkMarkup(DocumentTemplates[pLinksMode - 1], lInstance);
    }

    TGridFillScope lScope(lGrid, QStringLiteral("Checks"), pProgressBar);
    lScope.Run([&] {
        lGrid->clear();
        lGrid->setColCount(M + 33);
        lGrid->setRowCount(1);
        lGrid->setFixedCols(0);
        Grid_SetHeader(lGrid, 0, 0, QStringLiteral("Check ID"));
        lGrid->setText(1, 0, QStringLiteral("Checks hierarchy"));
        // One caption spans all M + 1 hierarchy columns.
        lGrid->mergeCells(1, 0, M + 1, 1);
        for (int i = 0; i < CheckHeaders.size(); ++i)
            lGrid->setText(M + 2 + i, 0, CheckHeaders[i]);
        // Column 0 was styled together with its text, so this starts at 1. The null text keeps the
        // captions just written.
        for (int c = 1; c < M + 33; ++c)
            Grid_SetHeader(lGrid, c, 0, QString());
        // Comes before the address of the first cell is taken, so that the advice covers the block
        // the rows will be written into. The extra row is the header.
        lGrid->reserveRows(int(pChecks.size()) + 1);
        AdviseLargePages(&lGrid->cell(0, 0), size_t(pChecks.size() + 1) * size_t(M + 33) * sizeof(TGridCell));
        // Positions are indexes from 0, so the last check brings the bar to its maximum.
        lScope.Start(int(pChecks.size()) - 1);

        for (int i = 0; i < pChecks.size(); ++i) {
            const tyCheck &k = pChecks[i];
            lScope.SetPosition(i);
            GridPumpEvents();
            lGrid->addRow();
            // Row 0 holds the headers, so check i is on row i + 1.
            const int r = i + 1;
            lScope.At(0, r);
            if (pLinksMode == 1) {
                const QString lId = QString::number(k.checkId);
                SetLinkMarkup(lGrid, 0, r, lCheckLink.Markup(lId, lId));
            } else
                lGrid->setInteger(0, r, k.checkId);

            // A check whose depth lies outside 0 to M gets no hierarchy cell; written anyway, it
            // would land in another column. The rest of its row is filled as usual.
            if (k.Indentation >= 0 && k.Indentation <= M) {
                const int c = 1 + k.Indentation;
                lScope.At(c, r);
                // The id is repeated in the column of its depth, which draws the tree: depth 0
                // goes to column 1, depth 2 to column 3. The colour tells how the check depends on
                // its parent.
                lGrid->setInteger(c, r, k.checkId);
                bool lSet = false;
                const TColor lColor = lDependency(k.dependencyType, lSet);
                lColored(c, r, lSet, lColor);
            }

            int c = M + 2;
            lScope.At(c, r);
            const QString lGroup = k.GroupCheck;
            // A comma means the value is not a single id, as in 12,15: it is shown whole, in bold
            // and its own colour, and never linked.
            if (lGroup.contains(u',')) {
                lGrid->setText(c, r, lGroup);
                lGrid->setFontColor(c, r, 255);
                lGrid->setFontStyle(c, r, true, false, false, false);
            } else if (lGroup.trimmed().isEmpty()) {
            } else if (pLinksMode == 1)
                SetLinkMarkup(lGrid, c, r, lCheckLink.Markup(lGroup, lGroup));
            else {
                // Without links the group is written as a number, and text that is not an integer
                // shows as -1. A blank group was caught by the branch above and leaves the cell
                // empty.
                bool lOk = false;
                const int lId = lGroup.trimmed().toInt(&lOk);
                lGrid->setInteger(c, r, lOk ? lId : -1);
            }
            // A parent id of 0 leaves the cell empty rather than showing 0.
            if (k.parentId != 0)
                lGrid->setInteger(M + 3, r, k.parentId);
            lGrid->setText(M + 4, r, k.dependencyType);
            lGrid->setText(M + 5, r, k.status);
            lGrid->setInteger(M + 6, r, k.displayCount);
            lGrid->setText(M + 7, r, k.organization.name);
            lGrid->setText(M + 8, r, k.environment.reference);
            lGrid->setText(M + 9, r, k.equipment._type);

            c = M + 10;
            lScope.At(c, r);
            // Stays null when the equipment type is not in NodeTemplates.
            const TLinkMarkup *lNode = nullptr;
            for (size_t t = 0; t < std::size(NodeTemplates); ++t)
                if (k.equipment._type == QLatin1String(NodeTemplates[t].Type))
                    lNode = &lNodeLinks[t];
            // A link needs a real id, a link mode and a known type; if one is lacking, the name is
            // shown as plain text.
            if (k.equipment.id >= 1 && pLinksMode != 0 && lNode)
                SetLinkMarkup(lGrid, c, r, lNode->Markup(QString::number(k.equipment.id), k.equipment.name));
            else
                lGrid->setText(c, r, k.equipment.name);
            lGrid->setText(M + 11, r, k.EquipmentStatus);
            lGrid->setText(M + 12, r, k.CheckType);
            // The subject goes in as markup, so it is escaped to show literally. The empty bold
            // element in front adds no visible text.
            lGrid->setMarkup(M + 13, r, QStringLiteral("<b></b>") + GridMarkupEscape(k.subject));
            lGrid->setText(M + 14, r, k.Details);
            lGrid->setText(M + 15, r, k.schedule.description);
            lGrid->setText(M + 16, r, Names2String(k.applications));
            lGrid->setText(M + 17, r, k.notes);
            const tyCheckThresholdInformation *lThresholds[] = {&k.firstThreshold, &k.secondThreshold};
            for (int t = 0; t < 2; ++t) {
                // Four columns per threshold: the first takes M + 18 to M + 21, the second M + 22
                // to M + 25. The documents then start at M + 26.
                c = M + 18 + 4 * t;
                lScope.At(c, r);
                lGrid->setText(c, r, lThresholds[t]->_message);
                lGrid->setText(c + 1, r, lThresholds[t]->severity);
                bool lSet = false;
                const TColor lColor = lSeverity(lThresholds[t]->severity, lSet);
                lColored(c + 1, r, lSet, lColor);
                lGrid->setText(c + 2, r, lThresholds[t]->team.name);
                lGrid->setText(c + 3, r, lThresholds[t]->notification.description);
            }
            const tyName *lDocs[] = {&k.actionDocument, &k.escalationDocument};
            for (int d = 0; d < 2; ++d) {
                c = M + 26 + d;
                lScope.At(c, r);
                // An id below 1 means there is no document to open, so the name, possibly empty,
                // is written without a link.
                if (lDocs[d]->id >= 1 && pLinksMode != 0)
                    SetLinkMarkup(lGrid, c, r, lDocLink.Markup(QString::number(lDocs[d]->id), lDocs[d]->name));
                else
                    lGrid->setText(c, r, lDocs[d]->name);
            }
            lGrid->setText(M + 28, r, k.engine.description);
            lGrid->setText(M + 29, r, k.lastResultMessage);
            lGrid->setText(M + 30, r, k.lastResult.date);
            lGrid->setText(M + 31, r, k.lastUpdateUser);
            lGrid->setText(M + 32, r, k.lastUpdateTimestamp);

            // The row's status style comes last and overrides every font.
            const bool lTest = k.status == u"TEST";
            if (lTest || k.status == u"INACTIVE") {
                const TColor lColor = ColorToRGB(lTest ? lStyles.statusTestColor : lStyles.statusInactiveColor);
                const tyFontStyles &f = lTest ? lStyles.statusTestStyle : lStyles.statusInactiveStyle;
                // Covers column 0 to the last, link cells included, so their colour and underline
                // give way to the status style. Backgrounds set for dependency and severity
                // remain.
                for (int cc = 0; cc < M + 33; ++cc) {
                    lGrid->setFontColor(cc, r, lColor);
                    lGrid->setFontStyle(cc, r, f.Bold, f.Italic, f.Underline, f.StrikeOut);
                }
            }
            GridPumpEvents();
        }
        lScope.At(-1, -1);
        if (lGrid->rowCount() > 1)
            lGrid->setFixedRows(1);
        lGrid->autoSizeColumns(5);
    });
    lTrace.exit();
}
