#pragma once
// The one paged-list routine of the data module. A paged call is a
// declaration (tyPagedCall) and the readers of its members; this routine
// owns the loop, the flags, the tail, the cut and the exit trace.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"

#include <new>

template <class R>
QVector<R> TTessaroITSM::Rest_PagedList(const tyPagedCall &pCall, const TJsonFields<R> &pFields, int pPage,
                                        const std::function<void(QVector<R> &)> &pAfterTail)
{
    QVector<R> result;
    // The outcome belongs to the whole call: page 1 resets it, every page adds its failure.
    if (pPage == 1)
        FLastOutcome = tyRestOutcome::Ok;
    tyRestCall call;
    call.Name = pCall.Name;
    if (!pCall.EntryName.isEmpty())
        call.EntryName = pCall.EntryName.contains(QLatin1String("%1")) ? pCall.EntryName.arg(pPage) : pCall.EntryName;
    if (pCall.TraceArguments)
        call.TraceArguments = [&pCall, pPage] { pCall.TraceArguments(pPage); };
    call.BeforeRequest = pCall.BeforePage;
    if (pCall.AnswerFirst)
        call.AnswerFirst = [&pCall, pPage] { return pCall.AnswerFirst(pPage); };
    call.Method = pCall.Method;
    call.Path = pCall.Path;
    call.HasBody = true;
    call.Body = pCall.Body(pPage - 1, pCall.PageSize);
    call.TestStatus = pCall.TestStatus;
    call.LaterPage = true;
    call.ReadTotals = pPage == 1;
    call.Checks = pCall.Checks;
    call.Checks.Kind = tyJsonKind::Page;
    call.Read = [&result, &pFields, &pCall](const TJson &pItems) {
        ReadList(pItems, result, pFields, pCall.PumpPerRecord);
    };
    tyRestTotals totals;
    const tyRestEnd end = Rest_Road(call, &totals);
    if (end == tyRestEnd::Answered) {
        SendMethodExit(pCall.Name);
        return result;
    }
    if (end != tyRestEnd::Done)
        return result;
    if (pPage == 1 && (pCall.TailAfterFailure || !FRestCaught)) {
        try {
            Rest_PagingTail(totals, result, [&](int pLater) { return Rest_PagedList<R>(pCall, pFields, pLater); });
        } catch (const std::bad_alloc &) {
            // The pages read so far do not fit together: the call failed.
            Rest_SetOutcome(tyRestOutcome::Exception);
            SendDebugError(QStringLiteral("Erreur API : ") + OutOfMemoryMessage(-1));
            SendMethodExit(pCall.Name);
            return result;
        }
        if (totals.Read && pAfterTail)
            pAfterTail(result);
    }
    SendMethodExit(pCall.Name);
    return result;
}
