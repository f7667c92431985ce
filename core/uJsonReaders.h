#pragma once
// Typed readers of the service's answers. A reader first sets its target to the
// default and then takes the member when it is present and convertible; it never
// fails on a missing member, a null or a member of another kind. Only list
// readers raise, for an element that cannot be converted.
//
// Records are described once, as a field table (JSON member -> field); the
// element loop and the record readers are driven from these tables.
#include "core/uTypesService.h"
#include "platform/Exceptions.h"
#include "platform/Progress.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

using TJson = nlohmann::json;

// Scalars and the shared small records. pObj may be anything: a value that is
// not an object reads as "member missing".
void ParseJSON(const TJson &pObj, const char *pName, bool &pValue);
void ParseJSON(const TJson &pObj, const char *pName, int &pValue);
void ParseJSON(const TJson &pObj, const char *pName, QString &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyName &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyReference &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyDescription &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyNameType &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyArrayInteger &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyArrayString &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyNames &pValue);
void ParseJSON(const TJson &pObj, const char *pName, tyDescriptions &pValue);

// Conversions of one JSON value (used by the readers and the list readers).
bool JsonToText(const TJson &pValue, QString &pText);
bool JsonToInteger(const TJson &pValue, int &pInt);
bool JsonToBoolean(const TJson &pValue, bool &pBool);

// One field of a record: the JSON member and how to read it into the record.
template <class R> struct TJsonField
{
    const char *Member;
    std::function<void(const TJson &, R &)> Read;
};
template <class R> using TJsonFields = std::vector<TJsonField<R>>;

// A field read by the reader of its type from the member of the given name.
template <class R, class T> TJsonField<R> JField(const char *pMember, T R::*pField)
{
    return {pMember, [pMember, pField](const TJson &pObj, R &pRec) { ParseJSON(pObj, pMember, pRec.*pField); }};
}

// Reads the listed members of one JSON object, in table order.
template <class R> void ReadRecord(const TJson &pObj, R &pRec, const TJsonFields<R> &pFields)
{
    for (const auto &f : pFields)
        f.Read(pObj, pRec);
}

// The element loop: each element must be an object, events are pumped once per
// element of an answer (pPump; not for lists nested in a record). The list grows
// by the records read, not by the element count the answer claims: millions of
// tiny elements must not size a list of large records up front. A bad element
// raises; the list then holds the records read before it.
[[noreturn]] void RaiseNotAnObject();
template <class R>
void ReadList(const TJson &pArray, QVector<R> &pList, const TJsonFields<R> &pFields, bool pPump = true)
{
    pList.clear();
    for (const auto &el : pArray) {
        if (!el.is_object())
            RaiseNotAnObject();
        R lRecord{};
        ReadRecord(el, lRecord, pFields);
        pList.append(std::move(lRecord));
        if (pPump)
            PumpEvents();
    }
}

// Field tables of the records read in several places.
const TJsonFields<tyName> &NameFields();
const TJsonFields<tyConfigurationParameter> &ConfigurationParameterFields();
const TJsonFields<tyObject> &ObjectFields();
// The subset of organisation fields that the organisation list reads.
const TJsonFields<tyOrganization> &OrganizationListFields();
// Every organisation field, in record order.
const TJsonFields<tyOrganization> &OrganizationFields();

// Parses a text as JSON; false when it is not JSON.
bool ParseJsonText(const QByteArray &pText, TJson &pValue);

// A JSON text as the service is sent it: every character below 32 and above 127
// written as a \u escape of four hexadecimal digits, members in insertion order.
// pEscapeNonAscii false: characters above 127 go out as UTF-8, the control
// characters are still escaped (the vault's creation call reads them so).
QByteArray JsonBodyText(const nlohmann::ordered_json &pValue, bool pEscapeNonAscii = true);
