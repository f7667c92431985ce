#pragma once
// Every handler is connected through ZdkConnect: an exception thrown in it
// stops at the slot and goes to the default exception box (or the log of an
// unattended run). Qt's event dispatch must never be unwound by one.
//
//   ZdkConnect(ui->bbtSave, &QPushButton::clicked, this, &TfrmX::bbtSaveClick);
//   ZdkConnect(timer, &QTimer::timeout, this, [this] { Refresh(); });
//
// The slot may take fewer arguments than the signal, as with QObject::connect.
// ZdkSlot(...) gives the guarded callable alone (for QTimer::singleShot and the like).
#include "app/ZdkApplication.h"

#include <QObject>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ZdkSlotDetail {

template <class F, class Tuple, std::size_t... I> constexpr bool InvocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<const F &, std::tuple_element_t<I, Tuple>...>;
}

// Calls pCall with the first N of the signal's arguments, N as large as it takes.
template <std::size_t N, class F, class Tuple> void CallPrefix(const F &pCall, Tuple &pArgs)
{
    if constexpr (InvocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            std::invoke(pCall, std::get<I>(pArgs)...);
        }
        (std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot cannot be called with this signal's arguments");
        if constexpr (N > 0)
            CallPrefix<N - 1>(pCall, pArgs);
    }
}

template <class R, class M> struct TMemberCall
{
    R *FReceiver;
    M FMethod;
    template <class... A>
    auto operator()(A &&...pArgs) const -> decltype(std::invoke(FMethod, FReceiver, std::forward<A>(pArgs)...))
    {
        return std::invoke(FMethod, FReceiver, std::forward<A>(pArgs)...);
    }
};

template <class F> struct TGuarded
{
    F FCall;
    template <class... A> void operator()(A &&...pArgs) const
    {
        try {
            auto args = std::forward_as_tuple(std::forward<A>(pArgs)...);
            CallPrefix<sizeof...(A)>(FCall, args);
        } catch (...) {
            TZdkApplication::HandleCurrentException();
        }
    }
};

} // namespace ZdkSlotDetail

template <class F> auto ZdkSlot(F pCall)
{
    return ZdkSlotDetail::TGuarded<F>{std::move(pCall)};
}

template <class R, class M>
requires std::is_member_function_pointer_v<M>
auto ZdkSlot(R *pReceiver, M pMethod)
{
    return ZdkSlot(ZdkSlotDetail::TMemberCall<R, M>{pReceiver, pMethod});
}

// pContext ends the connection when destroyed; a member function is called on it.
template <class S, class Signal, class R, class Slot>
QMetaObject::Connection ZdkConnect(const S *pSender, Signal pSignal, R *pContext, Slot pSlot,
                                   Qt::ConnectionType pType = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return QObject::connect(pSender, pSignal, pContext, ZdkSlot(pContext, pSlot), pType);
    else
        return QObject::connect(pSender, pSignal, pContext, ZdkSlot(std::move(pSlot)), pType);
}
