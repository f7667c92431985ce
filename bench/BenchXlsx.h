// The benchmarks' raw workbook baselines: every writer call is checked, so a
// failing baseline stops with the writer's message instead of timing nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <xlsxwriter.h>

namespace BenchXlsx {

inline void Check(lxw_error pErr, const char *pWhat)
{
    if (pErr != LXW_NO_ERROR) {
        std::fprintf(stderr, "baseline: %s: %s\n", pWhat, lxw_strerror(pErr));
        std::exit(1);
    }
}

template <typename T> T *Made(T *pObject, const char *pWhat)
{
    if (!pObject) {
        std::fprintf(stderr, "baseline: %s failed\n", pWhat);
        std::exit(1);
    }
    return pObject;
}

} // namespace BenchXlsx
