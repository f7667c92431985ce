// Cross-tabs of administration objects: one row per object of one kind, one
// column per object of the other, an "X" where a link joins them.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/GridFill.h"

#include <QHash>

using namespace Qt::StringLiterals;

using tyLabel = QString (*)(const TDbStatement &);

// Reads two object lists and the links between them with SQL and lays them out as a grid matrix.
// Each constant descriptor holds the two list queries with their label functions, the link query
// and the names of its two id fields; the DB_Grid_Fill methods pick a descriptor and hand it to
// Db_FillCrossTab. Both lists are read completely before the grid is cleared, because links are
// placed through the id-to-position maps built from them. Inverting swaps lists, link fields and
// corner text, so one descriptor serves both orientations.
struct tyCrossList
{
    // Must return a column named id plus the columns Label reads; its row order becomes the order
    // of the grid's rows or columns.
    QString SQL;
    tyLabel Label;
};

struct tyCrossTab
{
    QString Sheet;
    tyCrossList First;
    tyCrossList Second;
    // Must return the two fields named below. Its sort order does not decide where a mark lands,
    // since each link is placed by its ids.
    QString LinksSQL;
    const char *FirstField; // the link's field naming an object of the first list
    const char *SecondField;
    QString Corner;         // first list in the rows
    QString CornerInverted; // second list in the rows
};

namespace {

QString NameLabel(const TDbStatement &q)
{
    return q.Value("name").toString();
}

// An enabled value that is missing, zero or not a number gives the suffix; 1 or -1 gives the bare
// name.
QString OrganizationLabel(const TDbStatement &q)
{
    const QVariant lEnabled = q.Value("enabled");
    const bool lOn = lEnabled.isValid() && lEnabled.toLongLong() != 0;
    return q.Value("name").toString() + (lOn ? QString() : u" (disabled)"_s);
}

// Blanks and control characters, as a trim removes them.
bool BlankText(const QString &pText)
{
    for (const QChar c : pText)
        if (c.unicode() > 32)
            return false;
    return true;
}

// The joining space makes the label " " when both names are empty, so the fallback to the
// description tests for blank text, not for an empty string. The suffix is added last and so also
// follows a description.
QString OperatorLabel(const TDbStatement &q)
{
    QString lLabel = q.Value("lastName").toString() + u' ' + q.Value("firstName").toString();
    if (BlankText(lLabel))
        lLabel = q.Value("description").toString();
    if (q.Value("status").toString() == u"INACTIVE")
        lLabel += u" (disabled)"_s;
    return lLabel;
}

// These two texts must stand before the descriptors that copy them: objects at namespace level in
// one source file are initialised in the order they are written.
const QString OrganizationsSQL = u"SELECT id, name, enabled FROM Organizations ORDER BY Upper(name)"_s;
const QString TeamsSQL = u"SELECT id, name FROM Teams ORDER BY Upper(name)"_s;

const tyCrossTab OrganizationTeams = {
    u"Organizations / Teams"_s,
    {OrganizationsSQL, OrganizationLabel},
    {TeamsSQL, NameLabel},
    u"SELECT organization_id, id FROM Organizations_Teams ORDER BY organization_name, name"_s,
    "organization_id",
    "id",
    u"Organization\\Teams"_s,
    u"Teams\\Organization"_s,
};

const tyCrossTab OperatorsTeams = {
    u"Operators / Teams"_s,
    {u"SELECT id, lastName, firstName, description, status FROM Operators ORDER BY Upper(lastName), "
     u"Upper(firstName), Upper(description)"_s,
     OperatorLabel},
    {TeamsSQL, NameLabel},
    u"SELECT Operator_id, Team_id FROM Operators_Teams ORDER BY Upper(Operator_lastName), Upper(Operator_firstName), "
    u"Upper(Team_name)"_s,
    "Operator_id",
    "Team_id",
    u"Operators\\Teams"_s,
    u"Teams\\Operators"_s,
};

// The organisation list here does not read enabled and uses NameLabel, so a disabled organisation
// appears without the suffix it gets in OrganizationTeams.
const tyCrossTab OperatorsOrganizations = {
    u"Operators / Organizations"_s,
    {u"SELECT id, lastName, firstName, description, status FROM Operators ORDER BY Upper(lastName), "
     u"Upper(firstName)"_s,
     OperatorLabel},
    {u"SELECT id, name FROM Organizations ORDER BY Upper(name)"_s, NameLabel},
    u"SELECT operatorId, organizationId FROM vwOperatorsOrganizations ORDER BY Upper(operatorLastName), "
    u"Upper(operatorFirstName), Upper(operatorDescription), Upper(organizationName)"_s,
    "operatorId",
    "organizationId",
    u"Operators\\Organizations"_s,
    u"Organizations\\Operators"_s,
};

struct tyEntries
{
    QStringList Labels;
    QHash<QString, int> Positions; // id as text -> first position
};

} // namespace

void TTessaroITSM::Db_FillCrossTab(const tyCrossTab &pTab, bool pInvert)
{
    TGridSheet *lGrid = Grid();
    auto lRead = [&](const tyCrossList &pList) {
        tyEntries e;
        auto q = DB_CreateQuery();
        q->SetSQL(pList.SQL);
        q->Open();
        while (q->Next()) {
            const QString lId = q->Value("id").toString();
            // A repeated id still gets its own label and grid line, but its marks go to the first
            // one: ids 5, 5, 7 give the positions 5 -> 0 and 7 -> 2.
            if (!e.Positions.contains(lId))
                e.Positions.insert(lId, int(e.Labels.size()));
            e.Labels << pList.Label(*q);
        }
        return e;
    };
    const tyEntries lFirst = lRead(pTab.First);
    const tyEntries lSecond = lRead(pTab.Second);
    const tyEntries &lRows = pInvert ? lSecond : lFirst;
    const tyEntries &lCols = pInvert ? lFirst : lSecond;

    TGridFillScope lScope(lGrid, pTab.Sheet, nullptr);
    lScope.Run([&] {
        lGrid->clear();
        // One extra column and row hold the headers. Two organisations and three teams give 4
        // columns by 3 rows, or 3 by 4 when inverted.
        lGrid->setColCount(int(lCols.Labels.size()) + 1);
        lGrid->setRowCount(int(lRows.Labels.size()) + 1);
        lGrid->setText(0, 0, pInvert ? pTab.CornerInverted : pTab.Corner);
        for (int p = 0; p < lCols.Labels.size(); ++p) {
            lGrid->setText(p + 1, 0, lCols.Labels[p]);
            lGrid->setRotation(p + 1, 0, 90);
            lGrid->setAlignment(p + 1, 0, tyGridAlign::Center);
        }
        for (int p = 0; p < lRows.Labels.size(); ++p)
            lGrid->setText(0, p + 1, lRows.Labels[p]);

        auto q = DB_CreateQuery();
        q->SetSQL(pTab.LinksSQL);
        q->Open();
        const char *lRowField = pInvert ? pTab.SecondField : pTab.FirstField;
        const char *lColField = pInvert ? pTab.FirstField : pTab.SecondField;
        while (q->Next()) {
            // Position 0 is a valid entry, so a missing id needs -1 as its default. Cells are
            // addressed column first and shifted by one for the headers: r = 0, c = 2 marks column
            // 3, row 1.
            const int r = lRows.Positions.value(q->Value(lRowField).toString(), -1);
            const int c = lCols.Positions.value(q->Value(lColField).toString(), -1);
            if (r < 0 || c < 0)
                continue; // a link to an object that is not listed marks nothing
            lScope.At(c + 1, r + 1);
            lGrid->setText(c + 1, r + 1, u"X"_s);
            lGrid->setAlignment(c + 1, r + 1, tyGridAlign::Center);
        }
        lScope.At(-1, -1);
        // An empty list leaves only the header column or row, which is then not fixed.
        if (lGrid->colCount() > 1)
            lGrid->setFixedCols(1);
        if (lGrid->rowCount() > 1)
            lGrid->setFixedRows(1);
        lGrid->autoSizeColumns(0);
        // The turned headers make row 0 tall.
        lGrid->autoSizeRows(true, 0);
    });
}

void TTessaroITSM::DB_Grid_Fill_OrganizationTeams(bool pInvert)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_OrganizationTeams"_s);
    Db_FillCrossTab(OrganizationTeams, pInvert);
    lTrace.exit();
}

void TTessaroITSM::DB_Grid_Fill_OperatorsTeams(bool pInvert)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_OperatorsTeams"_s);
    Db_FillCrossTab(OperatorsTeams, pInvert);
    lTrace.exit();
}

void TTessaroITSM::DB_Grid_Fill_OperatorsOrganizations(bool pInvert)
{
    TDebugMethod lTrace(u"TTessaroITSM.DB_Grid_Fill_OperatorsOrganizations"_s);
    Db_FillCrossTab(OperatorsOrganizations, pInvert);
    lTrace.exit();
}
