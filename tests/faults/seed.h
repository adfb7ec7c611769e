#pragma once
// Seeds of the tests that draw their cases at random: a fresh one each run, or the one given in
// LINOTVOR_TEST_SEED, so that a failure, which names its seed, can be run again as it was.
#include <cstdlib>
#include <random>
#include <string>

namespace faults {

inline unsigned testSeed()
{
    if (const char* given = std::getenv("LINOTVOR_TEST_SEED"); given && *given)
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

// For a SCOPED_TRACE: the seed and how to run the same cases again.
inline std::string seedTrace(unsigned seed)
{
    return "seed " + std::to_string(seed) + " (again with LINOTVOR_TEST_SEED=" + std::to_string(seed) + ")";
}

} // namespace faults
