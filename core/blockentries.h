#pragma once
// The block forms of each build of core/blockforms.cpp (see core/isa.h): for any x86-64, and,
// where the build has it, for processors with AVX2, BMI1 and 2 and POPCNT. inBlocks (core/forms.h)
// takes the build the processor runs.
#include "core/operation.h"

namespace linotvor {

struct BlockEntries {
    BlockForm (*replace)(const Prepared& prepared);
    BlockForm (*replaceEvery)(const Prepared& prepared);
    BlockForm (*deleteContaining)(const Prepared& prepared);
    BlockForm (*deleteEmpty)(const Prepared& prepared);
    BlockForm (*append)(const Prepared& prepared);
    BlockForm (*cutToEnd)(const Prepared& prepared);
};

extern const BlockEntries portableBlockEntries;
extern const BlockEntries wideBlockEntries; // only where LINOTVOR_WIDE_FORMS is defined

// The build of the block forms the processor can run; the portable one when LINOTVOR_FORMS is
// "portable" in the environment, as the tests run both.
const BlockEntries& blockEntries();

} // namespace linotvor
