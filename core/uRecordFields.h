#pragma once
// A large record described once: per field its name, the JSON member it is
// read from, the column stem it is stored under and how to get at it. Calls
// take their reading order from it (a list of members), saves their binding
// (a list of columns, in statement order and spelling), grids their columns.
//
// A column resolves to a field by its stem, without regard to case: "name" is
// the field name, "department_id" and "department_name" the two parts of the
// reference field department. The statement keeps the column's own spelling.
#include "core/uJsonNested.h"
#include "core/uJsonReaders.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

enum class tyFieldKind : unsigned char {
    Integer,
    Boolean,
    Float, // also day counts
    Text,
    Name,        // tyName: _id, _name
    Description, // tyDescription: _id, _description
    Reference,   // tyReference: _id, _reference
    NameType,    // tyNameType: _id, _name, _type
    List,        // tyNames and other nested lists: child rows, no column
};

// One value of a field part, pointing into the record (no copy of texts).
struct tyFieldValue
{
    enum tyType : unsigned char { Integer, Boolean, Float, Text } Type = Integer;
    qint64 Int = 0;
    double Real = 0;
    const QString *Str = nullptr;
};

namespace FieldKinds {
template <class T> constexpr tyFieldKind KindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return tyFieldKind::Boolean;
    else if constexpr (std::is_same_v<T, int>)
        return tyFieldKind::Integer;
    else if constexpr (std::is_same_v<T, double>)
        return tyFieldKind::Float;
    else if constexpr (std::is_same_v<T, QString>)
        return tyFieldKind::Text;
    else if constexpr (std::is_same_v<T, tyName>)
        return tyFieldKind::Name;
    else if constexpr (std::is_same_v<T, tyDescription>)
        return tyFieldKind::Description;
    else if constexpr (std::is_same_v<T, tyReference>)
        return tyFieldKind::Reference;
    else if constexpr (std::is_same_v<T, tyNameType>)
        return tyFieldKind::NameType;
    else
        return tyFieldKind::List;
}

// Part 0 is the scalar or the id of a reference, part 1 the reference's text.
template <class T> tyFieldValue ValueOf(const T &pValue, int pPart)
{
    tyFieldValue v;
    if constexpr (std::is_same_v<T, bool>) {
        v.Type = tyFieldValue::Boolean;
        v.Int = pValue ? 1 : 0;
    } else if constexpr (std::is_same_v<T, int>) {
        v.Int = pValue;
    } else if constexpr (std::is_same_v<T, double>) {
        v.Type = tyFieldValue::Float;
        v.Real = pValue;
    } else if constexpr (std::is_same_v<T, QString>) {
        v.Type = tyFieldValue::Text;
        v.Str = &pValue;
    } else if constexpr (std::is_same_v<T, tyName> || std::is_same_v<T, tyDescription> ||
                         std::is_same_v<T, tyReference>) {
        if (pPart == 0) {
            v.Int = pValue.id;
        } else {
            v.Type = tyFieldValue::Text;
            if constexpr (std::is_same_v<T, tyName>)
                v.Str = &pValue.name;
            else if constexpr (std::is_same_v<T, tyDescription>)
                v.Str = &pValue.description;
            else
                v.Str = &pValue.reference;
        }
    } else if constexpr (std::is_same_v<T, tyNameType>) {
        if (pPart == 0) {
            v.Int = pValue.id;
        } else {
            v.Type = tyFieldValue::Text;
            v.Str = pPart == 1 ? &pValue.name : &pValue._type;
        }
    } else {
        (void)pValue;
        (void)pPart;
    }
    return v;
}

// Stores a stored value (NULL: invalid) into part pPart of a field: NULL reads
// as 0, false or the empty text; a Boolean is true when its integer is not 0.
template <class T> void SetFrom(T &pTarget, int pPart, const QVariant &pValue)
{
    if constexpr (std::is_same_v<T, bool>) {
        pTarget = pValue.toLongLong() != 0;
    } else if constexpr (std::is_same_v<T, int>) {
        pTarget = pValue.toInt();
    } else if constexpr (std::is_same_v<T, double>) {
        pTarget = pValue.toDouble();
    } else if constexpr (std::is_same_v<T, QString>) {
        pTarget = pValue.toString();
    } else if constexpr (std::is_same_v<T, tyName> || std::is_same_v<T, tyDescription> ||
                         std::is_same_v<T, tyReference>) {
        if (pPart == 0)
            pTarget.id = pValue.toInt();
        else if constexpr (std::is_same_v<T, tyName>)
            pTarget.name = pValue.toString();
        else if constexpr (std::is_same_v<T, tyDescription>)
            pTarget.description = pValue.toString();
        else
            pTarget.reference = pValue.toString();
    } else if constexpr (std::is_same_v<T, tyNameType>) {
        if (pPart == 0)
            pTarget.id = pValue.toInt();
        else if (pPart == 1)
            pTarget.name = pValue.toString();
        else
            pTarget._type = pValue.toString();
    } else {
        (void)pTarget;
        (void)pPart;
        (void)pValue;
    }
}

// The suffix of a reference's text column.
inline const char *TextPart(tyFieldKind pKind)
{
    switch (pKind) {
    case tyFieldKind::Name:
        return "name";
    case tyFieldKind::Description:
        return "description";
    case tyFieldKind::Reference:
        return "reference";
    case tyFieldKind::NameType:
        return "name";
    default:
        return nullptr;
    }
}
} // namespace FieldKinds

template <class R> struct TRecordField
{
    QString Field;      // as the record spells it; "Accounting.invoiceAmount" for a nested record's field
    const char *Member; // JSON member; nullptr: not read from the service
    QString Column;     // column stem; empty: never stored
    tyFieldKind Kind;
    std::function<void(const TJson &, R &)> Read;
    std::function<tyFieldValue(const R &, int)> Value;
    std::function<void(R &, int, const QVariant &)> Set;
    bool TopLevel() const { return !Field.contains(QLatin1Char('.')); }
};

// A field whose member or column differs from its name; pMember nullptr: not
// read. R is the described record; the field may be declared in a base of R.
template <class R, class B, class T>
TRecordField<R> RField(const char *pField, const char *pMember, T B::*pBasePtr, const QString &pColumn)
{
    T R::*pPtr = pBasePtr;
    TRecordField<R> f;
    f.Field = QString::fromLatin1(pField);
    f.Member = pMember;
    f.Column = pColumn;
    f.Kind = FieldKinds::KindOf<T>();
    if constexpr (requires(const TJson &j, T &x) { ParseJSON(j, "", x); }) {
        if (pMember)
            f.Read = [pMember, pPtr](const TJson &pObj, R &pRec) { ParseJSON(pObj, pMember, pRec.*pPtr); };
    }
    f.Value = [pPtr](const R &pRec, int pPart) { return FieldKinds::ValueOf(pRec.*pPtr, pPart); };
    f.Set = [pPtr](R &pRec, int pPart, const QVariant &pValue) { FieldKinds::SetFrom(pRec.*pPtr, pPart, pValue); };
    return f;
}

// A field read from the member of its own name and stored under that name
// (a leading underscore is not part of the member or the column).
template <class R, class B, class T> TRecordField<R> RField(const char *pField, T B::*pPtr)
{
    const char *lMember = pField[0] == '_' ? pField + 1 : pField;
    return RField<R>(pField, lMember, pPtr, QString::fromLatin1(lMember));
}

// A field of a nested record, read from a top-level member of the same name.
template <class R, class N, class T>
TRecordField<R> RFieldIn(const char *pOuter, N R::*pNested, const char *pField, T N::*pPtr)
{
    TRecordField<R> f;
    f.Field = QString::fromLatin1(pOuter) + QLatin1Char('.') + QString::fromLatin1(pField);
    f.Member = pField;
    f.Column = QString::fromLatin1(pField);
    f.Kind = FieldKinds::KindOf<T>();
    f.Read = [pField, pNested, pPtr](const TJson &pObj, R &pRec) { ParseJSON(pObj, pField, pRec.*pNested.*pPtr); };
    f.Value = [pNested, pPtr](const R &pRec, int pPart) { return FieldKinds::ValueOf(pRec.*pNested.*pPtr, pPart); };
    f.Set = [pNested, pPtr](R &pRec, int pPart, const QVariant &pValue) {
        FieldKinds::SetFrom(pRec.*pNested.*pPtr, pPart, pValue);
    };
    return f;
}

// A field that is neither read nor stored (kept for its place in the record).
template <class R> TRecordField<R> RFieldKept(const char *pField, tyFieldKind pKind)
{
    TRecordField<R> f;
    f.Field = QString::fromLatin1(pField);
    f.Member = nullptr;
    f.Kind = pKind;
    return f;
}

// A list of nested records, read with their own field table; stored as child rows.
template <class R, class S>
TRecordField<R> RFieldRecords(const char *pField, QVector<S> R::*pPtr, TJsonFields<S> pFields)
{
    TRecordField<R> f;
    f.Field = QString::fromLatin1(pField);
    f.Member = pField;
    f.Kind = tyFieldKind::List;
    auto lFields = std::make_shared<const TJsonFields<S>>(std::move(pFields));
    f.Read = [pField, pPtr, lFields](const TJson &pObj, R &pRec) {
        JRecordList(pField, pPtr, *lFields).Read(pObj, pRec);
    };
    return f;
}

template <class R> class TRecordDescription
{
public:
    explicit TRecordDescription(std::vector<TRecordField<R>> pFields) : FFields(std::move(pFields)) {}

    const std::vector<TRecordField<R>> &Fields() const { return FFields; }
    int TopLevelCount() const
    {
        int n = 0;
        for (const auto &f : FFields)
            n += f.TopLevel() ? 1 : 0;
        return n;
    }

    const TRecordField<R> *ByMember(const char *pMember) const
    {
        for (const auto &f : FFields)
            if (f.Member && qstrcmp(f.Member, pMember) == 0)
                return &f;
        return nullptr;
    }

    // The readers of the listed members, in the order given. An unknown member
    // is a fault of the program: it raises at once.
    TJsonFields<R> Members(std::initializer_list<const char *> pMembers) const
    {
        TJsonFields<R> out;
        for (const char *m : pMembers) {
            const TRecordField<R> *f = ByMember(m);
            if (!f)
                throw std::logic_error(std::string("no field reads member ") + m);
            out.push_back({f->Member, f->Read});
        }
        return out;
    }
    // Every member read, in field order or in alphabetical order of the members.
    TJsonFields<R> AllMembers(bool pAlphabetical = false) const
    {
        std::vector<const TRecordField<R> *> lRead;
        for (const auto &f : FFields)
            if (f.Member && f.Read)
                lRead.push_back(&f);
        if (pAlphabetical)
            std::stable_sort(lRead.begin(), lRead.end(),
                             [](const auto *a, const auto *b) { return qstrcmp(a->Member, b->Member) < 0; });
        TJsonFields<R> out;
        for (const auto *f : lRead)
            out.push_back({f->Member, f->Read});
        return out;
    }

    // The field and part a column takes; nullptr when no field gives it.
    const TRecordField<R> *Column(const QString &pColumn, int *pPart) const
    {
        for (const auto &f : FFields) {
            if (f.Column.isEmpty() || !f.Value || f.Kind == tyFieldKind::List)
                continue;
            const char *text = FieldKinds::TextPart(f.Kind);
            if (!text) {
                if (f.Column.compare(pColumn, Qt::CaseInsensitive) == 0) {
                    *pPart = 0;
                    return &f;
                }
                continue;
            }
            if (pColumn.size() <= f.Column.size() + 1 || pColumn[f.Column.size()] != QLatin1Char('_') ||
                !pColumn.startsWith(f.Column, Qt::CaseInsensitive))
                continue;
            const QString lSuffix = pColumn.mid(f.Column.size() + 1);
            if (lSuffix.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
                *pPart = 0;
                return &f;
            }
            if (lSuffix.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
                *pPart = 1;
                return &f;
            }
            if (f.Kind == tyFieldKind::NameType && lSuffix.compare(QLatin1String("type"), Qt::CaseInsensitive) == 0) {
                *pPart = 2;
                return &f;
            }
        }
        return nullptr;
    }

private:
    std::vector<TRecordField<R>> FFields;
};
