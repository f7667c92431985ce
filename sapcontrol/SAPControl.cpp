// Tables of the wire model, expanded from SAPControlTypes.def.
#include "sapcontrol/SAPControl.h"

namespace SAPControl {

// Turns a C++ identifier into its name on the wire: one trailing underscore is dropped and the
// others become hyphens, so Get_Item_ gives Get-Item and A__ gives A-.
QString WireName(const QString &pName)
{
    QString name = pName;
    // Must come before the replacement, which would turn the trailing underscore into a hyphen.
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name;
}

// pValues is the enumerator list as one text, such as "A_B, C"; that gives Values A_B and C, and
// WireTexts A-B and C. Both lists are filled together, so one index fits both.
TEnumInfo MakeEnumInfo(const char *pName, const char *pValues)
{
    TEnumInfo info;
    info.Name = QString::fromLatin1(pName);
    info.XmlName = WireName(info.Name);
    if (info.XmlName != info.Name)
        info.ExternalName = info.XmlName;
    const QStringList values = QString::fromLatin1(pValues).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &value : values) {
        info.Values.append(value.trimmed());
        info.WireTexts.append(WireName(value.trimmed()));
    }
    return info;
}

// Looks at the class's own members only. A derived response has an empty list, so it answers false
// whatever its base class holds.
bool TClassInfo::ownsObjects() const
{
    for (const TMemberInfo &member : OwnMembers)
        if (member.Kind == TMemberKind::RecordArray || member.Kind == TMemberKind::Record)
            return true;
    return false;
}

// Compares the C++ class name exactly, case included, not the external name; null when nothing
// matches.
const TClassInfo *TRegistry::findClass(const QString &pName) const
{
    for (const TClassInfo *info : Classes)
        if (info->Name == pName)
            return info;
    return nullptr;
}

// The result points into Operations itself, so it is valid only while that list stays unchanged.
// Null when the name is unknown.
const TOperationInfo *TRegistry::findOperation(const QString &pName) const
{
    for (const TOperationInfo &info : Operations)
        if (info.Name == pName)
            return &info;
    return nullptr;
}

// ---- enumeration tables ---------------------------------------------------------

#define SAPC_ENUM(Name, ...)                                                                                           \
    const TEnumInfo &TEnumTraits<Name>::Info()                                                                         \
    {                                                                                                                  \
        static const TEnumInfo info = MakeEnumInfo(#Name, #__VA_ARGS__);                                               \
        return info;                                                                                                   \
    }
// The .def file is expanded three times, with the macros redefined before each include. Entries a
// pass has no use for expand to nothing, and their member rows vanish with them.
#define SAPC_SIMPLE_ARRAY(...)
#define SAPC_BYTE_ARRAY(...)
#define SAPC_RECORD_ARRAY(...)
#define SAPC_RECORD(...)
#define SAPC_REQUEST(...)
#define SAPC_RESPONSE(...)
#define SAPC_DERIVED_RESPONSE(...)
#define SAPC_OPERATION(...)
#include "sapcontrol/SAPControlTypes.def"

// ---- class tables ---------------------------------------------------------------

#define SAPC_ENUM(...)
#define SAPC_SIMPLE_ARRAY(...)
#define SAPC_BYTE_ARRAY(...)
#define SAPC_RECORD_ARRAY(...)
#define SAPC_OPERATION(...)
// Each member row brings its own comma, so rows need no separator between them, and the last comma
// is allowed inside the braces. A null second argument marks a member without a _Specified flag.
#define SAPC_REQ(Type, Name) MakeMember<&Self::Name, nullptr>(#Name, #Type),
#define SAPC_OBJ(Type, Name) MakeMember<&Self::Name, nullptr>(#Name, #Type),
// Token pasting ties a member Foo to the flag FFoo_Specified, so the class must declare both.
#define SAPC_OPT(Type, Name) MakeMember<&Self::Name, &Self::F##Name##_Specified>(#Name, #Type),
// Self lets the member rows refer to the class without naming it. The table is a function-local
// static built on first use, so it can point to its base's table whatever the order of
// definitions. The lambda creates a new object of the class.
#define SAPC_CLASS_INFO(Name, Kind, External, BaseInfo, ...)                                                           \
    const TClassInfo &Name::ClassInfo()                                                                                \
    {                                                                                                                  \
        using Self = Name;                                                                                             \
        static const TClassInfo info{                                                                                  \
            QStringLiteral(#Name), External, Kind, BaseInfo, {__VA_ARGS__}, []() -> std::unique_ptr<TRemotable> {      \
                return std::make_unique<Self>();                                                                       \
            }};                                                                                                        \
        return info;                                                                                                   \
    }
#define SAPC_RECORD(Name, ...) SAPC_CLASS_INFO(Name, TClassKind::Record, QString(), nullptr, __VA_ARGS__)
#define SAPC_REQUEST(Name, ...) SAPC_CLASS_INFO(Name, TClassKind::Request, QString(), nullptr, __VA_ARGS__)
#define SAPC_RESPONSE(Name, ...) SAPC_CLASS_INFO(Name, TClassKind::Response, QString(), nullptr, __VA_ARGS__)
// One entry makes two tables: Member carries the member rows and the external name, while Name has
// no rows of its own and points to Member as its base.
#define SAPC_DERIVED_RESPONSE(Name, Member, ...)                                                                       \
    SAPC_CLASS_INFO(Member, TClassKind::MemberClass, QStringLiteral(#Name), nullptr, __VA_ARGS__)                      \
    SAPC_CLASS_INFO(Name, TClassKind::DerivedResponse, QString(), &Member::ClassInfo(), )
#include "sapcontrol/SAPControlTypes.def"

// ---- the registry ---------------------------------------------------------------

const TRegistry &Registry()
{
    // Built once, on the first call. The stored table pointers stay good because they refer to
    // function-local statics.
    static const TRegistry registry = [] {
        TRegistry r;
#define SAPC_ENUM(Name, ...) r.Enums.push_back(&TEnumTraits<Name>::Info());
#define SAPC_SIMPLE_ARRAY(Name, Element) r.Arrays.push_back({QStringLiteral(#Name), TCodec<Name>::Kind, nullptr});
#define SAPC_BYTE_ARRAY(Name) r.Arrays.push_back({QStringLiteral(#Name), TMemberKind::Bytes, nullptr});
#define SAPC_RECORD_ARRAY(Name, Element)                                                                               \
    r.Arrays.push_back({QStringLiteral(#Name), TMemberKind::RecordArray, &TCodec<Name>::elementClass});
#define SAPC_RECORD(Name, ...) r.Classes.push_back(&Name::ClassInfo());
#define SAPC_REQUEST(Name, ...) r.Classes.push_back(&Name::ClassInfo());
#define SAPC_RESPONSE(Name, ...) r.Classes.push_back(&Name::ClassInfo());
#define SAPC_DERIVED_RESPONSE(Name, Member, ...)                                                                       \
    r.Classes.push_back(&Member::ClassInfo());                                                                         \
    r.Classes.push_back(&Name::ClassInfo());
// An operation shares its name with its request class, so Name gives both the text and the request
// table.
#define SAPC_OPERATION(Name, Response)                                                                                 \
    r.Operations.push_back({QStringLiteral(#Name), &Name::ClassInfo(), &Response::ClassInfo()});
#include "sapcontrol/SAPControlTypes.def"
        return r;
    }();
    return registry;
}

} // namespace SAPControl
