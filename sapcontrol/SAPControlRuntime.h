#pragma once
// The small SOAP runtime under the SAP control wire classes: the remotable base
// class, the tables that describe classes, members and enumerations, and the
// codec templates that turn one member into XML and back. Class tables are
// built from SAPControlTypes.def; nothing here knows any single class.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace SAPControl {

inline constexpr const char *Namespace = "urn:SAPControl";

struct TClassInfo;
struct TMemberInfo;

// Base of every wire class. Freeing through any base runs the whole destructor,
// which frees the records the object owns.
class TRemotable
{
public:
    TRemotable() = default;
    TRemotable(const TRemotable &) = delete;
    TRemotable &operator=(const TRemotable &) = delete;
    virtual ~TRemotable() = default;
    virtual const TClassInfo &classInfo() const = 0;
};

enum class TMemberKind {
    Text,
    Int32,
    Int64,
    Double,
    Boolean,
    Enumeration,
    TextArray,
    IntArray,
    Bytes,
    RecordArray,
    Record
};

struct TEnumInfo
{
    QString Name;         // as in the program: STATE_COLOR
    QString XmlName;      // STATE-COLOR
    QString ExternalName; // set only when it differs from Name
    QStringList Values;   // names in ordinal order
    QStringList WireTexts;
};

struct TArrayInfo
{
    QString Name; // ArrayOfOSProcess
    TMemberKind Kind;
    const TClassInfo *(*ElementClass)(); // records only
};

struct TMemberInfo
{
    QString Name;     // as in the program: name_
    QString WireName; // as on the wire: name
    QString TypeName; // as declared: ArrayOfOSProcess, STATE_COLOR, QString
    TMemberKind Kind;
    bool Optional = false;
    const TEnumInfo *Enum = nullptr;
    const TClassInfo *(*ElementClass)() = nullptr; // record arrays and record objects
    void (*Write)(const TRemotable &, QXmlStreamWriter &, const TMemberInfo &) = nullptr;
    void (*Read)(TRemotable &, QXmlStreamReader &, const TMemberInfo &) = nullptr;
    bool (*Specified)(const TRemotable &) = nullptr;

    bool hasItemName() const
    {
        return Kind == TMemberKind::TextArray || Kind == TMemberKind::IntArray || Kind == TMemberKind::RecordArray;
    }
    bool hasExternalName() const { return WireName != Name; }
};

enum class TClassKind { Request, Response, MemberClass, DerivedResponse, Record };

struct TClassInfo
{
    QString Name;         // also the XML name
    QString ExternalName; // member classes: the name of their derived response
    TClassKind Kind;
    const TClassInfo *Base = nullptr; // derived responses: their member class
    std::vector<TMemberInfo> OwnMembers;
    std::unique_ptr<TRemotable> (*Create)() = nullptr;

    // Requests, responses and member classes stand for the operation element
    // itself, not for a parameter inside it.
    bool literalParam() const { return Kind != TClassKind::Record && Kind != TClassKind::DerivedResponse; }
    const std::vector<TMemberInfo> &members() const { return Base ? Base->members() : OwnMembers; }
    // The element name on the wire.
    QString wireName() const { return ExternalName.isEmpty() ? Name : ExternalName; }
    bool ownsObjects() const;
};

struct TOperationInfo
{
    QString Name;
    const TClassInfo *Request;
    const TClassInfo *Response;
};

// Everything the wire model declares, in declaration order.
struct TRegistry
{
    std::vector<const TClassInfo *> Classes;
    std::vector<const TEnumInfo *> Enums;
    std::vector<TArrayInfo> Arrays;
    std::vector<TOperationInfo> Operations;
    const TClassInfo *findClass(const QString &pName) const;
    const TOperationInfo *findOperation(const QString &pName) const;
};
const TRegistry &Registry();

// One trailing "_" removed, every other "_" becomes "-".
QString WireName(const QString &pName);

template <class E> struct TEnumTraits; // specialised for each enumeration

// ---- codec of one value ---------------------------------------------------

// The text of the current element with that of its child elements, collected
// without recursion; children nested deeper than MaxTextDepth raise ESOAPError
// naming the element (a text member holds no children in a sound answer).
inline constexpr int MaxTextDepth = 64;
QString ReadText(QXmlStreamReader &pReader, const QString &pElement);
// Both raise ESOAPError with the element's name when a text cannot be read.
qint64 ReadInteger(QXmlStreamReader &pReader, const TMemberInfo &pMember, qint64 pMin, qint64 pMax);
double ReadDouble(QXmlStreamReader &pReader, const TMemberInfo &pMember);
bool ReadBoolean(QXmlStreamReader &pReader, const TMemberInfo &pMember);
int ReadEnum(QXmlStreamReader &pReader, const TMemberInfo &pMember);
QString DoubleText(double pValue);
void WriteObjectMembers(QXmlStreamWriter &pWriter, const TRemotable &pObject);
void ReadObjectMembers(QXmlStreamReader &pReader, TRemotable &pObject);
// Moves to the next child element of the current one; false at its end.
bool NextChild(QXmlStreamReader &pReader);

template <class T> struct TCodec;

template <> struct TCodec<QString>
{
    static constexpr TMemberKind Kind = TMemberKind::Text;
    static void write(QXmlStreamWriter &w, const QString &n, const QString &v) { w.writeTextElement(n, v); }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, QString &v) { v = ReadText(r, m.WireName); }
};

template <> struct TCodec<qint32>
{
    static constexpr TMemberKind Kind = TMemberKind::Int32;
    static void write(QXmlStreamWriter &w, const QString &n, qint32 v) { w.writeTextElement(n, QString::number(v)); }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, qint32 &v)
    {
        v = static_cast<qint32>(
            ReadInteger(r, m, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    }
};

template <> struct TCodec<qint64>
{
    static constexpr TMemberKind Kind = TMemberKind::Int64;
    static void write(QXmlStreamWriter &w, const QString &n, qint64 v) { w.writeTextElement(n, QString::number(v)); }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, qint64 &v)
    {
        v = ReadInteger(r, m, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    }
};

template <> struct TCodec<double>
{
    static constexpr TMemberKind Kind = TMemberKind::Double;
    static void write(QXmlStreamWriter &w, const QString &n, double v) { w.writeTextElement(n, DoubleText(v)); }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, double &v) { v = ReadDouble(r, m); }
};

template <> struct TCodec<bool>
{
    static constexpr TMemberKind Kind = TMemberKind::Boolean;
    static void write(QXmlStreamWriter &w, const QString &n, bool v)
    {
        w.writeTextElement(n, v ? QStringLiteral("true") : QStringLiteral("false"));
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, bool &v) { v = ReadBoolean(r, m); }
};

template <> struct TCodec<QByteArray>
{
    static constexpr TMemberKind Kind = TMemberKind::Bytes;
    static void write(QXmlStreamWriter &w, const QString &n, const QByteArray &v)
    {
        w.writeTextElement(n, QString::fromLatin1(v.toBase64()));
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &, QByteArray &v)
    {
        v = QByteArray::fromBase64(r.readElementText().toLatin1());
    }
};

template <class E>
requires std::is_enum_v<E>
struct TCodec<E>
{
    static constexpr TMemberKind Kind = TMemberKind::Enumeration;
    static void write(QXmlStreamWriter &w, const QString &n, E v)
    {
        w.writeTextElement(n, TEnumTraits<E>::Info().WireTexts.value(static_cast<int>(v)));
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, E &v) { v = static_cast<E>(ReadEnum(r, m)); }
};

template <class T> struct TCodec<QList<T>>
{
    static constexpr TMemberKind Kind = std::is_same_v<T, QString> ? TMemberKind::TextArray : TMemberKind::IntArray;
    static void write(QXmlStreamWriter &w, const QString &n, const QList<T> &v)
    {
        w.writeStartElement(n);
        for (const T &item : v)
            TCodec<T>::write(w, QStringLiteral("item"), item);
        w.writeEndElement();
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &m, QList<T> &v)
    {
        v.clear();
        while (NextChild(r)) {
            if (r.name() != QLatin1String("item")) {
                r.skipCurrentElement();
                continue;
            }
            T item{};
            TCodec<T>::read(r, m, item);
            v.append(item);
        }
    }
};

template <class R> struct TCodec<std::vector<std::unique_ptr<R>>>
{
    static constexpr TMemberKind Kind = TMemberKind::RecordArray;
    static const TClassInfo *elementClass() { return &R::ClassInfo(); }
    static void write(QXmlStreamWriter &w, const QString &n, const std::vector<std::unique_ptr<R>> &v)
    {
        w.writeStartElement(n);
        for (const auto &item : v) {
            if (!item)
                continue;
            w.writeStartElement(QStringLiteral("item"));
            WriteObjectMembers(w, *item);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &, std::vector<std::unique_ptr<R>> &v)
    {
        v.clear();
        while (NextChild(r)) {
            if (r.name() != QLatin1String("item")) {
                r.skipCurrentElement();
                continue;
            }
            auto item = std::make_unique<R>();
            ReadObjectMembers(r, *item);
            v.push_back(std::move(item));
        }
    }
};

template <class R> struct TCodec<std::unique_ptr<R>>
{
    static constexpr TMemberKind Kind = TMemberKind::Record;
    static const TClassInfo *elementClass() { return &R::ClassInfo(); }
    static void write(QXmlStreamWriter &w, const QString &n, const std::unique_ptr<R> &v)
    {
        if (!v)
            return; // an absent object is not written
        w.writeStartElement(n);
        WriteObjectMembers(w, *v);
        w.writeEndElement();
    }
    static void read(QXmlStreamReader &r, const TMemberInfo &, std::unique_ptr<R> &v)
    {
        v = std::make_unique<R>();
        ReadObjectMembers(r, *v);
    }
};

template <class> struct TMemberPointer;
template <class C, class T> struct TMemberPointer<T C::*>
{
    using Class = C;
    using Type = T;
};

template <auto Flag> bool MemberSpecified(const TRemotable &pObject)
{
    if constexpr (std::is_same_v<decltype(Flag), std::nullptr_t>) {
        return true;
    } else {
        using C = typename TMemberPointer<decltype(Flag)>::Class;
        return static_cast<const C &>(pObject).*Flag;
    }
}

template <auto Member> void MemberWrite(const TRemotable &pObject, QXmlStreamWriter &pWriter, const TMemberInfo &pInfo)
{
    using P = TMemberPointer<decltype(Member)>;
    TCodec<typename P::Type>::write(pWriter, pInfo.WireName, static_cast<const typename P::Class &>(pObject).*Member);
}

template <auto Member, auto Flag>
void MemberRead(TRemotable &pObject, QXmlStreamReader &pReader, const TMemberInfo &pInfo)
{
    using P = TMemberPointer<decltype(Member)>;
    auto &object = static_cast<typename P::Class &>(pObject);
    TCodec<typename P::Type>::read(pReader, pInfo, object.*Member);
    if constexpr (!std::is_same_v<decltype(Flag), std::nullptr_t>)
        object.*Flag = true;
}

template <auto Member, auto Flag> TMemberInfo MakeMember(const char *pName, const char *pTypeName)
{
    using T = typename TMemberPointer<decltype(Member)>::Type;
    using Codec = TCodec<T>;
    TMemberInfo info;
    info.Name = QString::fromLatin1(pName);
    info.WireName = WireName(info.Name);
    info.TypeName = QString::fromLatin1(pTypeName);
    info.Kind = Codec::Kind;
    info.Optional = !std::is_same_v<decltype(Flag), std::nullptr_t>;
    if constexpr (std::is_enum_v<T>)
        info.Enum = &TEnumTraits<T>::Info();
    if constexpr (Codec::Kind == TMemberKind::RecordArray || Codec::Kind == TMemberKind::Record)
        info.ElementClass = &Codec::elementClass;
    info.Write = &MemberWrite<Member>;
    info.Read = &MemberRead<Member, Flag>;
    info.Specified = &MemberSpecified<Flag>;
    return info;
}

TEnumInfo MakeEnumInfo(const char *pName, const char *pValues);

} // namespace SAPControl
