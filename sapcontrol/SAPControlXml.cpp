// Writing requests and reading answers of the SAP control web service:
// SOAP 1.1, document/literal, driven by the class tables.
#include "core/DbugIntf.h"
#include "platform/Exceptions.h"
#include "sapcontrol/SAPControl.h"

#include <cmath>

namespace SAPControl {

namespace {
// Checked on reading as well as written: an Envelope, Body or Fault element from another
// namespace, such as that of SOAP 1.2, is not recognised.
const QString EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString SchemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString InstanceNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// All three texts go into one arg() call, so a "%1" inside the service's value is not taken for a
// placeholder.
[[noreturn]] void RaiseBadValue(const TMemberInfo &pMember, const QString &pText, const QString &pWhat)
{
    throw ESOAPError(
        QStringLiteral("Unreadable answer of the SAP control service: element \"%1\" holds \"%2\", not %3.")
            .arg(pMember.WireName, pText, pWhat));
}

[[noreturn]] void RaiseUnreadable(const QXmlStreamReader &pReader)
{
    throw ESOAPError(QStringLiteral("Unreadable answer of the SAP control service: %1 (line %2, column %3).")
                         .arg(pReader.errorString())
                         .arg(pReader.lineNumber())
                         .arg(pReader.columnNumber()));
}

// The lookup goes by namespace, so the prefix the service chose for it does not matter. A missing
// attribute gives an empty view and so false.
bool IsNil(const QXmlStreamReader &pReader)
{
    const QStringView nil = pReader.attributes().value(InstanceNs, QStringLiteral("nil"));
    return nil == QLatin1String("true") || nil == QLatin1String("1");
}
} // namespace

// Joins the text of the current element and of everything nested in it, and leaves the reader on
// the element's own end tag. For <detail>a<b>c</b></detail> the depth goes 0, 1, 0 and the result
// is "ac".
QString ReadText(QXmlStreamReader &pReader, const QString &pElement)
{
    QString text;
    int depth = 0;
    while (!pReader.atEnd()) {
        switch (pReader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += pReader.text();
            break;
        case QXmlStreamReader::StartElement:
            // Exactly MaxTextDepth nested levels still pass; one more throws.
            if (++depth > MaxTextDepth)
                throw ESOAPError(QStringLiteral("Unreadable answer of the SAP control service: element \"%1\" nests "
                                                "more than %2 levels of elements (line %3, column %4).")
                                     .arg(pElement)
                                     .arg(MaxTextDepth)
                                     .arg(pReader.lineNumber())
                                     .arg(pReader.columnNumber()));
            break;
        case QXmlStreamReader::EndElement:
            // Tested before the decrement: depth 0 means that no child is open, so this end tag
            // belongs to the element itself.
            if (depth-- == 0)
                return text;
            break;
        default:
            break;
        }
    }
    // atEnd() also turns true after an error, so input that breaks off before the end tag arrives
    // here.
    RaiseUnreadable(pReader);
}

// False means either the parent's end tag or an error, so a loop over children needs a hasError()
// check after it. Each child must be consumed up to its end tag before the next call, or its own
// children would be taken for its siblings.
bool NextChild(QXmlStreamReader &pReader)
{
    return pReader.readNextStartElement();
}

// Both bounds are inclusive. With 0 to 65535, " 12 " gives 12, while "65536", "1.5" and an empty
// element throw.
qint64 ReadInteger(QXmlStreamReader &pReader, const TMemberInfo &pMember, qint64 pMin, qint64 pMax)
{
    const QString text = pReader.readElementText().trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < pMin || value > pMax)
        RaiseBadValue(pMember, text, QStringLiteral("a whole number in range"));
    return value;
}

double ReadDouble(QXmlStreamReader &pReader, const TMemberInfo &pMember)
{
    const QString text = pReader.readElementText().trimmed();
    // XML Schema spells the special values this way, so they are matched by hand before the
    // general conversion.
    if (text == QLatin1String("INF"))
        return HUGE_VAL;
    if (text == QLatin1String("-INF"))
        return -HUGE_VAL;
    if (text == QLatin1String("NaN"))
        return std::nan("");
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        RaiseBadValue(pMember, text, QStringLiteral("a number"));
    return value;
}

// The counterpart of ReadDouble, with the same three special spellings.
QString DoubleText(double pValue)
{
    if (std::isnan(pValue))
        return QStringLiteral("NaN");
    if (std::isinf(pValue))
        return pValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Seventeen significant digits bring back the identical double when read again; 0.1 is written
    // as 0.10000000000000001.
    return QString::number(pValue, 'g', 17);
}

// Case matters, and nothing is taken as false by default: "TRUE" or an empty element throws.
bool ReadBoolean(QXmlStreamReader &pReader, const TMemberInfo &pMember)
{
    const QString text = pReader.readElementText().trimmed();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    RaiseBadValue(pMember, text, QStringLiteral("true or false"));
}

// The result is the position of the text in WireTexts, so the order of that list decides the
// ordinal: its second text gives 1.
int ReadEnum(QXmlStreamReader &pReader, const TMemberInfo &pMember)
{
    const QString text = pReader.readElementText().trimmed();
    const int ordinal = pMember.Enum->WireTexts.indexOf(text);
    if (ordinal >= 0)
        return ordinal;
    // A newer service may know more values; one unknown state must not lose the whole answer.
    SendDebugWarning(QStringLiteral("SAPControl: unknown %1 value \"%2\" in element \"%3\", read as %4")
                         .arg(pMember.Enum->Name, text, pMember.WireName, pMember.Enum->Values.value(0)));
    // The caller cannot tell this 0 from a real match of the first text; only the warning records
    // the difference.
    return 0;
}

// Elements go out in the order of the class table. A member that is not specified gets no element
// at all, not an empty one.
void WriteObjectMembers(QXmlStreamWriter &pWriter, const TRemotable &pObject)
{
    for (const TMemberInfo &member : pObject.classInfo().members())
        if (member.Specified(pObject))
            member.Write(pObject, pWriter, member);
}

// Members are matched by local name and may come in any order. Each Read must leave the reader on
// the end tag of its element, because NextChild goes on from there.
void ReadObjectMembers(QXmlStreamReader &pReader, TRemotable &pObject)
{
    const std::vector<TMemberInfo> &members = pObject.classInfo().members();
    while (NextChild(pReader)) {
        const TMemberInfo *found = nullptr;
        for (const TMemberInfo &member : members)
            if (pReader.name() == member.WireName) {
                found = &member;
                break;
            }
        // Elements the model does not know and nil elements leave the member as it is.
        if (!found || IsNil(pReader)) {
            // Drops the whole subtree, so its children are not mistaken for members of this
            // object.
            pReader.skipCurrentElement();
            continue;
        }
        found->Read(pObject, pReader, *found);
    }
    // The loop ends alike at the parent's end tag and on broken XML; without this check a
    // truncated answer would pass as a complete object.
    if (pReader.hasError())
        RaiseUnreadable(pReader);
}

QByteArray WriteSoapRequest(const TRemotable &pBody)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    // Namespaces declared before a start element are attached to it, so all three land on
    // Envelope, and the two elements written by namespace below pick up the SOAP-ENV prefix.
    writer.writeNamespace(EnvelopeNs, QStringLiteral("SOAP-ENV"));
    writer.writeNamespace(SchemaNs, QStringLiteral("xsd"));
    writer.writeNamespace(InstanceNs, QStringLiteral("xsi"));
    writer.writeStartElement(EnvelopeNs, QStringLiteral("Envelope"));
    writer.writeStartElement(EnvelopeNs, QStringLiteral("Body"));
    // A prefix declared on the operation element, not a default namespace: the
    // member elements must stay unqualified.
    writer.writeStartElement(QStringLiteral("NS1:") + pBody.classInfo().wireName());
    // Declared by hand as an attribute, because the element name above already carries its prefix
    // as plain text.
    writer.writeAttribute(QStringLiteral("xmlns:NS1"), QString::fromLatin1(Namespace));
    WriteObjectMembers(writer, pBody);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

namespace {
// The texts stay empty for parts the fault does not have; FaultMessage relies on that to choose
// what to show.
struct tyFault
{
    bool Present = false;
    QString Code;
    QString Text;
    QString Detail;
};

// Reads a Fault element (the reader stands on it).
tyFault ReadFault(QXmlStreamReader &pReader)
{
    tyFault fault;
    fault.Present = true;
    while (NextChild(pReader)) {
        // A view into the reader's data, valid only until the reader moves on; every comparison
        // below happens before the branch reads.
        const QStringView name = pReader.name();
        if (name == QLatin1String("faultcode"))
            fault.Code = pReader.readElementText().trimmed();
        else if (name == QLatin1String("faultstring"))
            fault.Text = pReader.readElementText().trimmed();
        else if (name == QLatin1String("detail"))
            fault.Detail = ReadText(pReader, QStringLiteral("detail")).trimmed();
        else
            pReader.skipCurrentElement();
    }
    // Broken XML can end the loop too, so both callers check hasError() before they use the
    // result.
    return fault;
}

// The code stands in for a missing text, and a detail that only repeats the text is left out.
// "Denied" with detail "Timeout" gives "SAP control fault: Denied (Timeout)".
QString FaultMessage(const tyFault &pFault)
{
    QString text = pFault.Text.isEmpty() ? pFault.Code : pFault.Text;
    if (!pFault.Detail.isEmpty() && pFault.Detail != text)
        text += QStringLiteral(" (") + pFault.Detail + QLatin1Char(')');
    return QStringLiteral("SAP control fault: ") + text;
}

// Moves the reader onto the first element inside the envelope's Body.
bool EnterBody(QXmlStreamReader &pReader)
{
    // False covers a wrong root, a missing or empty Body and broken XML alike; hasError() tells
    // the last one apart.
    if (!pReader.readNextStartElement() || pReader.name() != QLatin1String("Envelope") ||
        pReader.namespaceUri() != EnvelopeNs)
        return false;
    while (NextChild(pReader)) {
        if (pReader.name() == QLatin1String("Body") && pReader.namespaceUri() == EnvelopeNs)
            return NextChild(pReader);
        // Steps over siblings ahead of the Body, such as a Header, with all they contain.
        pReader.skipCurrentElement();
    }
    return false;
}
} // namespace

// An empty result means that no complete fault was found. ESOAPError can still come from ReadText,
// when the detail nests too deeply or breaks off.
QString SoapFaultText(const QByteArray &pXml)
{
    QXmlStreamReader reader(pXml);
    if (!EnterBody(reader) || reader.name() != QLatin1String("Fault") || reader.namespaceUri() != EnvelopeNs)
        return QString();
    const tyFault fault = ReadFault(reader);
    if (reader.hasError())
        return QString();
    return FaultMessage(fault);
}

std::unique_ptr<TRemotable> ReadSoapResponse(const QByteArray &pXml, const TClassInfo &pResponse)
{
    QXmlStreamReader reader(pXml);
    if (!EnterBody(reader)) {
        if (reader.hasError())
            RaiseUnreadable(reader);
        throw ESOAPError(QStringLiteral("Unreadable answer of the SAP control service: no SOAP envelope with a body."));
    }
    // Looked at before the expected name, so that the service's own message is reported instead of
    // a complaint about an unexpected element.
    if (reader.name() == QLatin1String("Fault") && reader.namespaceUri() == EnvelopeNs) {
        const tyFault fault = ReadFault(reader);
        if (reader.hasError())
            RaiseUnreadable(reader);
        throw ESOAPError(FaultMessage(fault));
    }
    // Only the local name is compared; the namespace of the answer element plays no part.
    if (reader.name() != pResponse.wireName())
        throw ESOAPError(QStringLiteral("Unreadable answer of the SAP control service: element \"%1\" where \"%2\" "
                                        "was expected.")
                             .arg(reader.name().toString(), pResponse.wireName()));
    std::unique_ptr<TRemotable> answer = pResponse.Create();
    // Reading stops at the end tag of the answer element. If it throws, the unique_ptr frees the
    // half-filled object.
    ReadObjectMembers(reader, *answer);
    return answer;
}

// Follows the nesting by counting depth. With service at depth 2 and port at 3, the end tag met at
// depth 3 leaves the port and the one at depth 2 leaves the service.
QString WsdlEndpoint(const QByteArray &pWsdl, const QString &pService, const QString &pPort)
{
    QXmlStreamReader reader(pWsdl);
    QString location;
    bool inService = false;
    bool inPort = false;
    int depth = 0;
    // -1 stands for "not inside"; it matches no end tag, since depth is at least 1 there.
    int serviceDepth = -1;
    int portDepth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const QStringView name = reader.name();
            const QStringView nameAttr = reader.attributes().value(QStringLiteral("name"));
            // Names are compared without their namespace, so an address element counts whatever
            // its prefix.
            if (name == QLatin1String("service") && nameAttr == pService && !inService) {
                inService = true;
                serviceDepth = depth;
            } else if (inService && name == QLatin1String("port") && nameAttr == pPort && !inPort) {
                inPort = true;
                portDepth = depth;
            } else if (inPort && name == QLatin1String("address") && location.isEmpty()) {
                // The first location that is not empty wins; an empty one lets a later address
                // element have its turn.
                location = reader.attributes().value(QStringLiteral("location")).toString().trimmed();
            }
        } else if (reader.isEndElement()) {
            // Compared before depth is lowered, so an element sees the same depth at its end tag
            // as at its start tag.
            if (depth == portDepth)
                inPort = false, portDepth = -1;
            if (depth == serviceDepth)
                inService = false, serviceDepth = -1;
            --depth;
        }
    }
    // A location found before the XML broke is not returned; the error takes precedence.
    if (reader.hasError())
        throw ESOAPError(QStringLiteral("Unreadable service description of the SAP control service: %1 (line %2).")
                             .arg(reader.errorString())
                             .arg(reader.lineNumber()));
    // Empty when the service, the port or its address was not found.
    return location;
}

} // namespace SAPControl
