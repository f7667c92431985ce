// Favourite organisations, grid styles and environment colours.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <algorithm>

namespace {

// Stores favourite organisations and grid styles in ini files and finds the colour for a status or
// an environment. Favourites belong to the instance's file and are skipped without a database;
// styles belong to the global file, whose path EnsureGlobalIni supplies when needed. The table
// cStyleKeys drives both Styles_Get and Styles_Save, so the two agree on keys and members. Status
// colours are added for the status objects that GetObjects returns. Environment colours come from
// FEnvironments, which SetInstance fills from the database or from GetDefaultEnvironments.
const QString cFavOrganizations = QStringLiteral("FavOrganizations");
const QString cStylesCheck = QStringLiteral("StylesCheck");
// The status id is appended to form the key, as in "INFRASTRUCTURE_EQUIPMENT_STATUS_4".
const QString cEquipmentStatus = QStringLiteral("INFRASTRUCTURE_EQUIPMENT_STATUS_");
// In hexadecimal FF0000: a TColor holds blue in the highest of its three bytes and red in the
// lowest, the reverse of the usual web notation.
constexpr TColor cBlue = 16711680;

// Pads with zeros but never shortens: with width 3, 7 gives "007" and 1234 gives "1234".
QString Padded(int pValue, int pWidth)
{
    return QStringLiteral("%1").arg(pValue, pWidth, 10, QLatin1Char('0'));
}

// Default colour of an equipment status, by the id of its status object.
TColor DefaultStatusColor(int pId)
{
    switch (pId) {
    case 1:
        return 8951296;
    case 2:
        return 46079;
    case 4:
        return 12434877;
    case 5:
        return 13679608;
    case 6:
        return 14392755;
    case 7:
        return 9546751;
    // Ids without a case, 3 among them, get 0. These defaults count only while the ini file has no
    // colour for the status.
    default:
        return 0;
    }
}

// The keys of "StylesCheck" in file order: a colour, or one flag of a font style set.
struct tyStyleKey
{
    const char *Key;
    TColor tyStyles::*Color;
    tyFontStyles tyStyles::*Set;
    bool tyFontStyles::*Flag;
    int Default; // a colour, or 1/0 for a flag
};

// A new row is enough to have a style both loaded and saved. Renaming a key makes the value stored
// under the old name go unread, and the default applies again.
const tyStyleKey cStyleKeys[] = {
    {"dependencyTypeSuccess", &tyStyles::dependencyTypeSuccess, nullptr, nullptr, 11854022},
    {"dependencyTypeFailure", &tyStyles::dependencyTypeFailure, nullptr, nullptr, 11389944},
    {"statusTestColor", &tyStyles::statusTestColor, nullptr, nullptr, 8421504},
    {"statusTestStyle_B", nullptr, &tyStyles::statusTestStyle, &tyFontStyles::Bold, 1},
    {"statusTestStyle_I", nullptr, &tyStyles::statusTestStyle, &tyFontStyles::Italic, 1},
    {"statusTestStyle_U", nullptr, &tyStyles::statusTestStyle, &tyFontStyles::Underline, 0},
    {"statusTestStyle_S", nullptr, &tyStyles::statusTestStyle, &tyFontStyles::StrikeOut, 0},
    {"statusInactiveColor", &tyStyles::statusInactiveColor, nullptr, nullptr, 255},
    {"statusInactiveStyle_B", nullptr, &tyStyles::statusInactiveStyle, &tyFontStyles::Bold, 1},
    {"statusInactiveStyle_I", nullptr, &tyStyles::statusInactiveStyle, &tyFontStyles::Italic, 0},
    {"statusInactiveStyle_U", nullptr, &tyStyles::statusInactiveStyle, &tyFontStyles::Underline, 0},
    {"statusInactiveStyle_S", nullptr, &tyStyles::statusInactiveStyle, &tyFontStyles::StrikeOut, 1},
    {"severityVeryHigh", &tyStyles::severityVeryHigh, nullptr, nullptr, 2707442},
    {"severityHigh", &tyStyles::severityHigh, nullptr, nullptr, 3516157},
    {"severityMedium", &tyStyles::severityMedium, nullptr, nullptr, 8904702},
    {"severityLow", &tyStyles::severityLow, nullptr, nullptr, 11002309},
    {"severityInfo", &tyStyles::severityInfo, nullptr, nullptr, 16037479},
    {"statusYes", &tyStyles::statusYes, nullptr, nullptr, 9809716},
    {"statusNo", &tyStyles::statusNo, nullptr, nullptr, 7239660},
};

} // namespace

// Reads back what Favorites_Save wrote. The list has as many entries as the stored count says; one
// whose keys are missing keeps its place with id -1 and an empty name.
tyNames TTessaroITSM::Favorites_Get()
{
    tyNames result;
    if (FWithoutDatabase)
        return result;
    IniFile ini(FFichIni_Instance);
    const int n = IniReadCount(ini, cFavOrganizations, QStringLiteral("Nb"));
    result.resize(n);
    for (int i = 0; i < n; ++i) {
        // Counted from zero, so the first favourite is "O000_Id" and "O000_Name". Favorites_Save
        // must build the key in the same way.
        const QString key = QStringLiteral("O") + Padded(i, 3);
        result[i].id = ini.readInteger(cFavOrganizations, key + QStringLiteral("_Id"), -1);
        result[i].name = ini.readString(cFavOrganizations, key + QStringLiteral("_Name"), QString());
    }
    return result;
}

void TTessaroITSM::Favorites_Save(const tyNames &pFav)
{
    if (FWithoutDatabase)
        return;
    IniFile ini(FFichIni_Instance);
    ini.beginBatch();
    // The count decides how much is read later. After a save of two favourites over five, the keys
    // O002 to O004 stay in the file, but Favorites_Get stops at O001.
    ini.writeInteger(cFavOrganizations, QStringLiteral("Nb"), int(pFav.size()));
    for (int i = 0; i < pFav.size(); ++i) {
        const QString key = QStringLiteral("O") + Padded(i, 3);
        ini.writeInteger(cFavOrganizations, key + QStringLiteral("_Id"), pFav[i].id);
        ini.writeString(cFavOrganizations, key + QStringLiteral("_Name"), pFav[i].name);
    }
    ini.commitBatch();
}

namespace {

// Before the first switch the global settings file is not known yet.
void EnsureGlobalIni(QString &pFichIni)
{
    if (!pFichIni.isEmpty())
        return;
    const QString folder = KnownFolders::settingsFolder();
    SendDebug(QStringLiteral("RepConfig = ") + folder);
    pFichIni = folder + QStringLiteral("TessaroITSM.ini");
}

} // namespace

tyStyles TTessaroITSM::Styles_Get()
{
    EnsureGlobalIni(FFichIni);
    tyStyles styles;
    IniFile ini(FFichIni);
    for (const tyStyleKey &k : cStyleKeys) {
        if (k.Color)
            styles.*k.Color = ini.readInteger(cStylesCheck, QLatin1String(k.Key), k.Default);
        else
            (styles.*k.Set).*k.Flag = ini.readBool(cStylesCheck, QLatin1String(k.Key), k.Default != 0);
    }
    // This list decides which status colours are returned: a listed status without a stored colour
    // gets its default, and a stored colour whose status is not listed is not read.
    const tyObjects statuses = GetObjects(QStringLiteral("INFRASTRUCTURE"), QStringLiteral("EQUIPMENT_STATUS"));
    for (const tyObject &o : statuses) {
        tyReferenceColor rc;
        rc.id = o.id;
        rc._reference = o._reference;
        rc.Color = ini.readInteger(cStylesCheck, cEquipmentStatus + QString::number(o.id), DefaultStatusColor(o.id));
        styles.INFRASTRUCTURE_EQUIPMENT_STATUS.append(rc);
    }
    return styles;
}

void TTessaroITSM::Styles_Save(const tyStyles &pStyles)
{
    EnsureGlobalIni(FFichIni);
    IniFile ini(FFichIni);
    ini.beginBatch();
    for (const tyStyleKey &k : cStyleKeys) {
        if (k.Color)
            ini.writeInteger(cStylesCheck, QLatin1String(k.Key), pStyles.*k.Color);
        else
            ini.writeBool(cStylesCheck, QLatin1String(k.Key), (pStyles.*k.Set).*k.Flag);
    }
    // Writes only the statuses present in pStyles; colours stored for others stay in the file as
    // they were.
    for (const tyReferenceColor &rc : pStyles.INFRASTRUCTURE_EQUIPMENT_STATUS)
        ini.writeInteger(cStylesCheck, cEquipmentStatus + QString::number(rc.id), rc.Color);
    ini.commitBatch();
}

// The first entry with the id wins if it occurs twice.
TColor TTessaroITSM::Get_Color(const tyReferenceColors &pList, int pId)
{
    for (const tyReferenceColor &rc : pList)
        if (rc.id == pId)
            return rc.Color;
    // No entry: white, so the cell reads as unpainted and its text stays black.
    return 16777215;
}

// Used by SetInstance when the database returns no environments, and then written there. A change
// here therefore does not reach a database that already holds its own list.
tyEnvironments TTessaroITSM::GetDefaultEnvironments()
{
    return {
        {QStringLiteral("Production"), 16711680},
        {QStringLiteral("PreProduction"), 32768},
        {QStringLiteral("Integration"), 32768},
        {QStringLiteral("Training"), 32768},
        {QStringLiteral("Staging"), 32768},
        {QStringLiteral("Secours"), 32768},
        {QStringLiteral("Quality"), 255},
        {QStringLiteral("UserAcceptanceTest"), 255},
        {QStringLiteral("Test"), 255},
        {QStringLiteral("Development"), 65535},
        {QStringLiteral("Sandbox"), 8388736},
        {QStringLiteral("Decom"), 8388736},
    };
}

// Names are compared exactly, including case. An unknown name gets blue, the same colour as
// "Production" in the default list; "Staging" gives 32768 there. The loop runs to the end, so with
// duplicate names the last entry wins, unlike in Get_Color.
TColor TTessaroITSM::GetColorEnvironment(const QString &pEnv) const
{
    TColor color = cBlue;
    for (const tyEnvironment &e : FEnvironments)
        if (e.Name == pEnv)
            color = e.Color;
    return color;
}
