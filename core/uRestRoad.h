#pragma once
// The pieces every service call hands to the one REST road of the data module
// (TTessaroITSM::Rest_Road): what to send, what to check on a status-200
// answer with the texts to trace, and how to read it.
#include "core/uTypesService.h"
#include "platform/HttpTransport.h"
#include "platform/Progress.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <nlohmann/json_fwd.hpp>

// What a status-200 answer must be.
enum class tyJsonKind {
    Array,  // a JSON array of objects
    Object, // one JSON object
    Page,   // an object with "content" (array) and the paging totals
};

// The shape checks of a call, in the order they are made. An empty text means
// the call does not make that check; the fault then raises where it shows and
// ends in the exception trace.
struct tyRestChecks
{
    QString EmptyBody; // the trimmed content is empty
    QString NotJson;   // the content does not parse (empty: WrongKind's text covers it)
    tyJsonKind Kind = tyJsonKind::Array;
    QString WrongKind;  // the value is not of Kind
    QString NoContent;  // Page: no "content" array (empty: that fault ends in the exception trace)
    QString EmptyList;  // the array has no element (empty: an empty list is read as such)
    QString CountTrace; // identifier of the element-count trace (SendInteger), empty: none
    // The trimmed content shorter than this many characters is "empty" (traced
    // with SendDebugInformation first when above 1).
    int EmptyBodyBelow = 1;
    bool NoContentIsEmpty = false; // Page: no "content" array reads as an empty page
};

// "totalNumberOfPages" and "totalNumberOfElements" of a first page.
struct tyRestTotals
{
    bool Read = false;
    int Pages = -1;
    int Elements = -1;
};

struct tyRestCall
{
    QString Name;                         // class-qualified, for the exit traces: "TTessaroITSM.ListOrganizations"
    QString EntryName;                    // entry trace when it differs from Name ("... (Page 2)")
    std::function<void()> TraceArguments; // traces after the entry (arguments of the call)
    std::function<void()> BeforeRequest;  // after the entry traces, before the request (a cache filled by a call)
    // After BeforeRequest: true when the call ends there without a request (an
    // answer found elsewhere, or arguments refused and traced by it).
    std::function<bool()> AnswerFirst;
    QByteArray Method = "GET";
    QString Path; // after the base URL, starting with "/api/"; values already encoded
    bool HasBody = false;
    QByteArray Body; // JSON text, "application/json"
    QByteArray ContentType = "application/json";
    bool TestStatus = true;  // false: the answer is read whatever its status (below 500)
    bool LaterPage = false;  // a page after the first, or a page of a call that set its outcome itself: kept
    bool ReadTotals = false; // first page of a paged call
    tyRestChecks Checks;
    // Traces after the method and address (the arguments some calls show there).
    std::function<void()> TraceRequest;
    // Pass-through mode: a failure (transport, status 500 and above, an answer
    // that cannot be read) reaches the caller instead of the exception trace.
    bool PassThrough = false;
    // False: the road stops after the status trace; the caller reads the
    // status and content itself (calls with their own status rules).
    bool ReadAnswer = true;
    // A status other than 200 that the call handles itself (no failure trace):
    // returns true when it did.
    std::function<bool(int)> OnStatus;
    // Reads the array (Array, Page) or the object (Object) once the checks passed.
    std::function<void(const nlohmann::json &)> Read;
};

// How the road ended the call for its caller.
enum class tyRestEnd {
    NoAccess, // API access off: nothing was sent or traced
    Ended,    // a shape check ended the call: no exit trace, no further pages
    Done,     // the caller runs the paging tail and traces the exit
    Answered, // AnswerFirst ended the call: nothing was sent; the caller decides the exit
};

// A paged list call, declared once; TTessaroITSM::Rest_PagedList runs it:
// entry, request, checks, records, the later pages, the cut and the exit.
struct tyPagedCall
{
    QString Name;      // exit trace (without the page): "TTessaroITSM.ListEndUsers"
    QString EntryName; // entry trace, "%1" standing for the page number; empty: Name
    std::function<void(int pPage)> TraceArguments;
    QByteArray Method = "POST";
    QString Path; // after the base URL; values already encoded
    // The body of one page (wire page counted from 0).
    std::function<QByteArray(int pWirePage, int pPageSize)> Body;
    int PageSize = 200;
    bool TestStatus = true;
    tyRestChecks Checks; // Kind is Page
    // A failure while reading page 1's records still leads to the later pages
    // (false: one failure guard around the page and its tail).
    bool TailAfterFailure = true;
    std::function<void()> BeforePage; // at every page, after the entry traces
    // At every page after BeforePage: true when the page is answered without a
    // request; the routine then traces the exit and returns what it has.
    std::function<bool(int pPage)> AnswerFirst;
    bool PumpPerRecord = true; // events pumped after each record read
};

// The page bodies, exactly as the service expects them (member order kept,
// every character below 32 and above 127 as a \u escape).
QByteArray PageRequestBody(int pWirePage, int pPageSize);
QByteArray SearchBeanPageBody(int pWirePage, int pPageSize);
// pKindKey empty: no object member; pSearch null: no "search" member.
QByteArray BeanPageBody(int pWirePage, int pPageSize, const QString &pKindKey, int pId, const QString *pSearch);
QByteArray FlatPageBody(int pOrganizationId, int pWirePage, int pPageSize, const QString &pSearch);

// The paging tail of a first page: fetches pages 2 and on and appends them,
// then cuts to the total element count. Nothing happens when the first page's
// totals were not read. A service may serve fewer records per page than asked,
// so the pages are bounded by what they bring, not by the page size asked: the
// tail goes on while pages bring records, up to the announced page count, and
// stops once the announced element count is reached; a lying total still ends
// at the first page that brings nothing (empty or failed).
template <class R, class F>
void Rest_PagingTail(const tyRestTotals &pTotals, QVector<R> &pResult, F pFetchPage)
{
    if (!pTotals.Read)
        return;
    for (qint64 q = 2; q <= pTotals.Pages; ++q) {
        if (pTotals.Elements >= 0 && pResult.size() >= pTotals.Elements)
            break;
        const QVector<R> page = pFetchPage(int(q));
        if (page.isEmpty())
            break;
        pResult.append(page);
    }
    if (pTotals.Elements >= 0 && pResult.size() > pTotals.Elements)
        pResult.resize(pTotals.Elements);
}

// Percent-encodes a value put into a URL query or path (UTF-8; letters, digits
// and "-._~" stay as they are).
QString UrlValue(const QString &pValue);
// application/x-www-form-urlencoded value: blanks as "+", the rest percent-encoded.
QByteArray FormValue(const QString &pValue);

// The current local date and time as a day count since 30 December 1899.
double NowDayCount();
