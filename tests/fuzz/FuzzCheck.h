#pragma once
// What a fuzz target asserts: a broken expectation ends the run like a crash,
// with the input saved by libFuzzer.
#include <cstdlib>

namespace fuzz {
inline void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace fuzz
