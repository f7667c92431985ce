// Favourite organisations, grid styles and environment colours.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"

#include <algorithm>

namespace {

const QString cFavOrganizations = QStringLiteral("FavOrganizations");
const QString cStylesCheck = QStringLiteral("StylesCheck");
const QString cEquipmentStatus = QStringLiteral("INFRASTRUCTURE_EQUIPMENT_STATUS_");
constexpr TColor cBlue = 16711680;

QString Padded(int pValue, int pWidth)
{
    return QStringLiteral("%1").arg(pValue, pWidth, 10, QLatin1Char('0'));
}

// Default colour of an equipment status, by the id of its status object.
TColor DefaultStatusColor(int pId)
{
    switch (pId) {
    case 1: return 8951296;
    case 2: return 46079;
    case 4: return 12434877;
    case 5: return 13679608;
    case 6: return 14392755;
    case 7: return 9546751;
    default: return 0;
    }
}

// The colour keys of "StylesCheck" with their defaults, in file order.
struct tyStyleColor
{
    const char *Key;
    TColor tyStyles::*Field;
    TColor Default;
};
struct tyStyleFlag
{
    const char *Key;
    tyFontStyles tyStyles::*Set;
    bool tyFontStyles::*Flag;
    bool Default;
};

// Keys are written in this order: colours and flags interleaved as in the file.
struct tyStyleKey
{
    const tyStyleColor *Color = nullptr;
    const tyStyleFlag *Flag = nullptr;
};

const tyStyleColor cColors[] = {
    {"dependencyTypeSuccess", &tyStyles::dependencyTypeSuccess, 11854022},
    {"dependencyTypeFailure", &tyStyles::dependencyTypeFailure, 11389944},
    {"statusTestColor", &tyStyles::statusTestColor, 8421504},
    {"statusInactiveColor", &tyStyles::statusInactiveColor, 255},
    {"severityVeryHigh", &tyStyles::severityVeryHigh, 2707442},
    {"severityHigh", &tyStyles::severityHigh, 3516157},
    {"severityMedium", &tyStyles::severityMedium, 8904702},
    {"severityLow", &tyStyles::severityLow, 11002309},
    {"severityInfo", &tyStyles::severityInfo, 16037479},
    {"statusYes", &tyStyles::statusYes, 9809716},
    {"statusNo", &tyStyles::statusNo, 7239660},
};

const tyStyleFlag cFlags[] = {
    {"statusTestStyle_B", &tyStyles::statusTestStyle, &tyFontStyles::Bold, true},
    {"statusTestStyle_I", &tyStyles::statusTestStyle, &tyFontStyles::Italic, true},
    {"statusTestStyle_U", &tyStyles::statusTestStyle, &tyFontStyles::Underline, false},
    {"statusTestStyle_S", &tyStyles::statusTestStyle, &tyFontStyles::StrikeOut, false},
    {"statusInactiveStyle_B", &tyStyles::statusInactiveStyle, &tyFontStyles::Bold, true},
    {"statusInactiveStyle_I", &tyStyles::statusInactiveStyle, &tyFontStyles::Italic, false},
    {"statusInactiveStyle_U", &tyStyles::statusInactiveStyle, &tyFontStyles::Underline, false},
    {"statusInactiveStyle_S", &tyStyles::statusInactiveStyle, &tyFontStyles::StrikeOut, true},
};

const tyStyleKey cKeyOrder[] = {
    {&cColors[0]}, {&cColors[1]}, {&cColors[2]}, {nullptr, &cFlags[0]}, {nullptr, &cFlags[1]},
    {nullptr, &cFlags[2]}, {nullptr, &cFlags[3]}, {&cColors[3]}, {nullptr, &cFlags[4]}, {nullptr, &cFlags[5]},
    {nullptr, &cFlags[6]}, {nullptr, &cFlags[7]}, {&cColors[4]}, {&cColors[5]}, {&cColors[6]},
    {&cColors[7]}, {&cColors[8]}, {&cColors[9]}, {&cColors[10]},
};

} // namespace

tyNames TTessaroITSM::Favorites_Get()
{
    tyNames result;
    if (FWithoutDatabase)
        return result;
    IniFile ini(FFichIni_Instance);
    const int n = std::max(0, ini.readInteger(cFavOrganizations, QStringLiteral("Nb"), 0));
    result.resize(n);
    for (int i = 0; i < n; ++i) {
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
    ini.writeInteger(cFavOrganizations, QStringLiteral("Nb"), int(pFav.size()));
    for (int i = 0; i < pFav.size(); ++i) {
        const QString key = QStringLiteral("O") + Padded(i, 3);
        ini.writeInteger(cFavOrganizations, key + QStringLiteral("_Id"), pFav[i].id);
        ini.writeString(cFavOrganizations, key + QStringLiteral("_Name"), pFav[i].name);
    }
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
    for (const tyStyleColor &c : cColors)
        styles.*c.Field = ini.readInteger(cStylesCheck, QLatin1String(c.Key), c.Default);
    for (const tyStyleFlag &f : cFlags)
        (styles.*f.Set).*f.Flag = ini.readBool(cStylesCheck, QLatin1String(f.Key), f.Default);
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
    for (const tyStyleKey &k : cKeyOrder) {
        if (k.Color)
            ini.writeInteger(cStylesCheck, QLatin1String(k.Color->Key), pStyles.*k.Color->Field);
        else
            ini.writeBool(cStylesCheck, QLatin1String(k.Flag->Key), (pStyles.*k.Flag->Set).*k.Flag->Flag);
    }
    for (const tyReferenceColor &rc : pStyles.INFRASTRUCTURE_EQUIPMENT_STATUS)
        ini.writeInteger(cStylesCheck, cEquipmentStatus + QString::number(rc.id), rc.Color);
}

TColor TTessaroITSM::Get_Color(const tyReferenceColors &pList, int pId)
{
    for (const tyReferenceColor &rc : pList)
        if (rc.id == pId)
            return rc.Color;
    // No entry: white, so the cell reads as unpainted and its text stays black.
    return 16777215;
}

tyEnvironments TTessaroITSM::GetDefaultEnvironments()
{
    return {
        {QStringLiteral("Production"), 16711680},   {QStringLiteral("PreProduction"), 32768},
        {QStringLiteral("Integration"), 32768},     {QStringLiteral("Training"), 32768},
        {QStringLiteral("Staging"), 32768},         {QStringLiteral("Secours"), 32768},
        {QStringLiteral("Quality"), 255},           {QStringLiteral("UserAcceptanceTest"), 255},
        {QStringLiteral("Test"), 255},              {QStringLiteral("Development"), 65535},
        {QStringLiteral("Sandbox"), 8388736},       {QStringLiteral("Decom"), 8388736},
    };
}

TColor TTessaroITSM::GetColorEnvironment(const QString &pEnv) const
{
    TColor color = cBlue;
    for (const tyEnvironment &e : FEnvironments)
        if (e.Name == pEnv)
            color = e.Color;
    return color;
}
