// How a benchmark states its target: "(target <= 3: met)" or, so that a miss
// stands out in a long run's output, "(target <= 3: MISSED)". tools/bench.sh
// lists the benchmarks whose output holds a miss once they have all run.
#pragma once

#include <cstdio>
#include <string>

inline std::string Target(double pValue, double pLimit, const char *pUnit = "")
{
    char lText[80];
    std::snprintf(lText, sizeof lText, "(target <= %g%s: %s)", pLimit, pUnit, pValue <= pLimit ? "met" : "MISSED");
    return lText;
}
