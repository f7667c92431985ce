// JSON readers.
#include "core/uJsonReaders.h"

#include <QDate>
#include <limits>

namespace {

// The result points into pObj and is good only while pObj lives unchanged. A member that is
// present but null gives a pointer to a null value, not nullptr, so the caller's conversion
// decides what null means.
const TJson *Member(const TJson &pObj, const char *pName)
{
    if (!pObj.is_object())
        return nullptr;
    auto it = pObj.find(pName);
    return it == pObj.end() ? nullptr : &*it;
}

// A whole number in decimal; a fraction in the library's shortest form.
QString NumberText(const TJson &pValue)
{
    // A float keeps its mark: 12 gives "12", but 2.0 gives "2.0".
    return QString::fromStdString(pValue.dump());
}

// What an unreadable element is, for error texts: the kind, never the value,
// whose text may be huge or nested deeper than a recursive dump survives.
QString KindText(const TJson &pValue)
{
    switch (pValue.type()) {
    case TJson::value_t::array:
        return QStringLiteral("un tableau");
    case TJson::value_t::object:
        return QStringLiteral("un objet");
    case TJson::value_t::string:
        return QStringLiteral("un texte");
    case TJson::value_t::boolean:
        return QStringLiteral("un booléen");
    case TJson::value_t::number_float:
        return QStringLiteral("un nombre décimal");
    // Whole numbers get here only from the integer list, when they don't fit an int: the text list
    // accepts every number.
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
        return QStringLiteral("un nombre hors limites");
    case TJson::value_t::null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("une valeur illisible");
    }
}

// Third element 2.5 of a list "ids" gives: Élément 3 de "ids" : un nombre décimal n'est pas une
// valeur entière correcte. pIndex counts from 0, the message from 1.
[[noreturn]] void RaiseBadElement(const char *pName, qsizetype pIndex, const TJson &pValue, const QString &pWhat)
{
    throw EConvertError(QStringLiteral("Élément %1 de \"%2\" : %3 n'est pas %4")
                            .arg(pIndex + 1)
                            .arg(QString::fromUtf8(pName), KindText(pValue), pWhat));
}

// pInt is written only on success, since toInt returns 0 on failure and would overwrite the
// caller's default. "12" gives 12; "1.5" and "2147483648" are refused.
bool TextToInteger(const QString &pText, int &pInt)
{
    bool ok = false;
    const int v = pText.toInt(&ok);
    if (ok)
        pInt = v;
    return ok;
}

} // namespace

// Null counts as a text, the empty one, so only arrays and objects are refused. On refusal pText
// keeps its value.
bool JsonToText(const TJson &pValue, QString &pText)
{
    if (pValue.is_string()) {
        pText = QString::fromStdString(pValue.get_ref<const std::string &>());
        return true;
    }
    if (pValue.is_number()) {
        pText = NumberText(pValue);
        return true;
    }
    if (pValue.is_boolean()) {
        pText = pValue.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    }
    if (pValue.is_null()) {
        pText.clear();
        return true;
    }
    return false;
}

// Refuses null, arrays, objects and every float, even 3.0; pInt then keeps its value.
bool JsonToInteger(const TJson &pValue, int &pInt)
{
    // The library's is_number_integer is also true for unsigned values, which must go to the next
    // branch: read as int64, 18446744073709551615 would turn into -1 and pass the range check.
    if (pValue.is_number_integer() && !pValue.is_number_unsigned()) {
        const auto v = pValue.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        pInt = int(v);
        return true;
    }
    if (pValue.is_number_unsigned()) {
        const auto v = pValue.get<std::uint64_t>();
        // 2147483647 is the last value accepted; 2147483648 is refused rather than wrapped to a
        // negative number.
        if (v > std::uint64_t(std::numeric_limits<int>::max()))
            return false;
        pInt = int(v);
        return true;
    }
    if (pValue.is_string())
        return TextToInteger(QString::fromStdString(pValue.get_ref<const std::string &>()), pInt);
    if (pValue.is_boolean()) {
        pInt = pValue.get<bool>() ? 1 : 0;
        return true;
    }
    return false;
}

// Numbers and texts share one path: 0, "0" and "0.0" are false, 2 and "-1" are true, then the
// words true and false in any case. Null and other texts are refused with pBool untouched.
bool JsonToBoolean(const TJson &pValue, bool &pBool)
{
    if (pValue.is_boolean()) {
        pBool = pValue.get<bool>();
        return true;
    }
    QString text;
    if (pValue.is_string())
        text = QString::fromStdString(pValue.get_ref<const std::string &>());
    else if (pValue.is_number())
        text = NumberText(pValue);
    else
        return false;
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok) {
        pBool = d != 0;
        return true;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        pBool = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        pBool = false;
        return true;
    }
    return false;
}

void ParseJSON(const TJson &pObj, const char *pName, bool &pValue)
{
    pValue = false;
    if (const TJson *m = Member(pObj, pName); m && !JsonToBoolean(*m, pValue))
        pValue = false;
}

void ParseJSON(const TJson &pObj, const char *pName, int &pValue)
{
    // -1 marks an absent or unreadable number, so 0 stays a real value. "12" gives 12; null, 2.5
    // and an out-of-range number give -1.
    pValue = -1;
    if (const TJson *m = Member(pObj, pName); m && !JsonToInteger(*m, pValue))
        pValue = -1;
}

void ParseJSON(const TJson &pObj, const char *pName, QString &pValue)
{
    pValue.clear();
    if (const TJson *m = Member(pObj, pName); m && !JsonToText(*m, pValue))
        pValue.clear();
}

namespace {

// Record readers: every field to its default, then the members of an object.
template <class R> void ReadNested(const TJson &pObj, const char *pName, R &pValue, const TJsonFields<R> &pFields)
{
    // A null value has no members, so running the field table over it puts each field at its
    // reader's default. That way a reused record keeps nothing from an earlier read.
    static const TJson cNone;
    const TJson *m = Member(pObj, pName);
    ReadRecord(m && m->is_object() ? *m : cNone, pValue, pFields);
}

// The table is built at the first call and lives until the program ends. Readers such as JRecord
// keep a reference to it, so it must not become a temporary.
const TJsonFields<tyReference> &ReferenceFields()
{
    static const TJsonFields<tyReference> f{JField("id", &tyReference::id),
                                            JField("reference", &tyReference::reference)};
    return f;
}

const TJsonFields<tyDescription> &DescriptionFields()
{
    static const TJsonFields<tyDescription> f{JField("id", &tyDescription::id),
                                              JField("description", &tyDescription::description)};
    return f;
}

const TJsonFields<tyNameType> &NameTypeFields()
{
    static const TJsonFields<tyNameType> f{JField("id", &tyNameType::id), JField("name", &tyNameType::name),
                                           JField("type", &tyNameType::_type)};
    return f;
}

template <class R>
void ReadRecordList(const TJson &pObj, const char *pName, QVector<R> &pValue, const TJsonFields<R> &pFields)
{
    // Cleared first because ReadList, which clears too, runs only for an array. An array element
    // that is not an object still raises there.
    pValue.clear();
    const TJson *m = Member(pObj, pName);
    if (m && m->is_array())
        ReadList(*m, pValue, pFields, false);
}

} // namespace

void ParseJSON(const TJson &pObj, const char *pName, tyName &pValue)
{
    ReadNested(pObj, pName, pValue, NameFields());
}

void ParseJSON(const TJson &pObj, const char *pName, tyReference &pValue)
{
    ReadNested(pObj, pName, pValue, ReferenceFields());
}

void ParseJSON(const TJson &pObj, const char *pName, tyDescription &pValue)
{
    ReadNested(pObj, pName, pValue, DescriptionFields());
}

void ParseJSON(const TJson &pObj, const char *pName, tyNameType &pValue)
{
    ReadNested(pObj, pName, pValue, NameTypeFields());
}

// Stricter than the single integer reader: an element that can't be converted, null included,
// raises instead of becoming -1.
void ParseJSON(const TJson &pObj, const char *pName, tyArrayInteger &pValue)
{
    pValue.clear();
    const TJson *m = Member(pObj, pName);
    if (!m || !m->is_array())
        return;
    // Sized before the loop so that pValue[i] exists for each element. If an element raises, the
    // list therefore already has its full length, unlike a record list, which holds just the
    // records read so far.
    pValue = tyArrayInteger(qsizetype(m->size()));
    qsizetype i = 0;
    for (const auto &el : *m) {
        if (!JsonToInteger(el, pValue[i]))
            RaiseBadElement(pName, i, el, QStringLiteral("une valeur entière correcte"));
        ++i;
    }
}

// Only a nested array or object raises here: [1, null, true] gives "1", an empty text and "true".
void ParseJSON(const TJson &pObj, const char *pName, tyArrayString &pValue)
{
    pValue.clear();
    const TJson *m = Member(pObj, pName);
    if (!m || !m->is_array())
        return;
    pValue = tyArrayString(qsizetype(m->size()));
    qsizetype i = 0;
    for (const auto &el : *m) {
        if (!JsonToText(el, pValue[i]))
            RaiseBadElement(pName, i, el, QStringLiteral("convertible en texte"));
        ++i;
    }
}

void ParseJSON(const TJson &pObj, const char *pName, tyNames &pValue)
{
    ReadRecordList(pObj, pName, pValue, NameFields());
}

void ParseJSON(const TJson &pObj, const char *pName, tyDescriptions &pValue)
{
    ReadRecordList(pObj, pName, pValue, DescriptionFields());
}

// Kept out of the ReadList template, so every record type shares one throw. The type differs from
// the EConvertError raised for bad integers and texts.
void RaiseNotAnObject()
{
    throw EInvalidCast(QStringLiteral("Transtypage de classe incorrect : objet JSON attendu"));
}

const TJsonFields<tyName> &NameFields()
{
    static const TJsonFields<tyName> f{JField("id", &tyName::id), JField("name", &tyName::name)};
    return f;
}

const TJsonFields<tyConfigurationParameter> &ConfigurationParameterFields()
{
    using P = tyConfigurationParameter;
    static const TJsonFields<P> f{JField("id", &P::id),
                                  JField("data", &P::data),
                                  JField("description", &P::description),
                                  JField("value", &P::value),
                                  JField("lastUpdateTimestamp", &P::lastUpdateTimestamp),
                                  JField("lastUpdateUser", &P::lastUpdateUser)};
    return f;
}

// The type of each field picks its ParseJSON overload, so a nested record needs no special entry.
// Members are found by name, so their order in the answer doesn't matter.
const TJsonFields<tyObject> &ObjectFields()
{
    using O = tyObject;
    static const TJsonFields<O> f{JField("id", &O::id),
                                  JField("module", &O::module),
                                  JField("organization", &O::organization),
                                  JField("reference", &O::_reference),
                                  JField("subType", &O::subType),
                                  JField("type", &O::_type)};
    return f;
}

bool ParseJsonText(const QByteArray &pText, TJson &pValue)
{
    // The last argument turns parse exceptions off: bad text, or extra text after the value,
    // yields a discarded value. pValue is overwritten even then.
    pValue = TJson::parse(pText.constBegin(), pText.constEnd(), nullptr, false);
    return !pValue.is_discarded();
}

QByteArray JsonBodyText(const nlohmann::ordered_json &pValue, bool pEscapeNonAscii)
{
    // The library escapes non-ASCII as \u but keeps the short escapes (\n, \t, ...)
    // for control characters; the service is sent \u00XX for those too.
    const std::string raw = pValue.dump(-1, ' ', pEscapeNonAscii);
    QByteArray out;
    // Each rewritten escape grows from two bytes to six, so the spare 16 cover four of them;
    // beyond that the buffer grows by itself.
    out.reserve(qsizetype(raw.size()) + 16);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\' || i + 1 >= raw.size()) {
            out.append(c);
            continue;
        }
        // The character after a backslash is consumed with it. Otherwise an escaped backslash
        // followed by the letter n would have its second backslash taken for the start of a
        // newline escape.
        const char n = raw[++i];
        switch (n) {
        case 'b':
            out.append("\\u0008");
            break;
        case 't':
            out.append("\\u0009");
            break;
        case 'n':
            out.append("\\u000a");
            break;
        case 'f':
            out.append("\\u000c");
            break;
        case 'r':
            out.append("\\u000d");
            break;
        default:
            out.append(c);
            out.append(n);
        }
    }
    return out;
}
