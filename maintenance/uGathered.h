#pragma once
// What a reload gathers from the service before it saves.
#include "core/dTessaroITSM.h"
#include "platform/Progress.h"

// Everything the refresh gathers before it saves: a kind is saved only when
// every request for it ended well, so a failed answer never replaces what is stored.
template <class C> struct tyGathered
{
    C Items;
    bool Ok = true;
    void Take(const C &pItems)
    {
        if (!TessaroITSM->LastCallOk())
            Ok = false;
        Items += pItems;
    }
    // A list whose records are each replaced by the full record of one more request.
    template <class G> void TakeDetailed(C pItems, G pGet)
    {
        bool lOk = TessaroITSM->LastCallOk();
        for (auto &lItem : pItems) {
            lItem = pGet(lItem.id);
            lOk = lOk && TessaroITSM->LastCallOk();
            PumpEvents();
        }
        Ok = Ok && lOk;
        Items += pItems;
    }
};
