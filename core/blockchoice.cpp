// Which build of the block forms the run takes: the wide one where the processor has AVX2, BMI1
// and 2 and POPCNT, else the portable one.
#include "core/blockentries.h"
#include "core/forms.h"
#include <cstdlib>
#include <string_view>

namespace linotvor {

const BlockEntries& blockEntries()
{
    static const BlockEntries& chosen = []() -> const BlockEntries& {
        const char* asked = std::getenv("LINOTVOR_FORMS");
        if (asked && std::string_view(asked) == "portable")
            return portableBlockEntries;
#if defined(LINOTVOR_WIDE_FORMS)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
            && __builtin_cpu_supports("popcnt"))
            return wideBlockEntries;
#endif
        return portableBlockEntries;
    }();
    return chosen;
}

namespace inBlocks {

BlockForm replace(const Prepared& p) { return blockEntries().replace(p); }
BlockForm replaceEvery(const Prepared& p) { return blockEntries().replaceEvery(p); }
BlockForm deleteContaining(const Prepared& p) { return blockEntries().deleteContaining(p); }
BlockForm deleteEmpty(const Prepared& p) { return blockEntries().deleteEmpty(p); }
BlockForm append(const Prepared& p) { return blockEntries().append(p); }
BlockForm cutToEnd(const Prepared& p) { return blockEntries().cutToEnd(p); }

} // namespace inBlocks

} // namespace linotvor
