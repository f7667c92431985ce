#pragma once
// Field-table entries for members that are records or lists of records.
#include "core/uJsonReaders.h"

// A nested record: its fields read from the member when it is an object, every
// field at its reader's default otherwise.
template <class R, class S> TJsonField<R> JRecord(const char *pMember, S R::*pField, const TJsonFields<S> &pFields)
{
    return {pMember, [pMember, pField, &pFields](const TJson &pObj, R &pRec) {
                static const TJson cNone;
                const TJson *m = nullptr;
                if (pObj.is_object()) {
                    auto it = pObj.find(pMember);
                    if (it != pObj.end())
                        m = &*it;
                }
                ReadRecord(m && m->is_object() ? *m : cNone, pRec.*pField, pFields);
            }};
}

// A list of records: one element per item when the member is an array, empty
// otherwise. pPump: events pumped after each item (long nested lists of an answer).
template <class R, class S>
TJsonField<R> JRecordList(const char *pMember, QVector<S> R::*pField, const TJsonFields<S> &pFields, bool pPump = false)
{
    return {pMember, [pMember, pField, &pFields, pPump](const TJson &pObj, R &pRec) {
                (pRec.*pField).clear();
                if (!pObj.is_object())
                    return;
                auto it = pObj.find(pMember);
                if (it != pObj.end() && it->is_array())
                    ReadList(*it, pRec.*pField, pFields, pPump);
            }};
}
