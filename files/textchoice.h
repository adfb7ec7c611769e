#pragma once
// The user's choice of code page and line ends, remembered between starts.
#include "files/codepage.h"

namespace linotvor {

struct TextChoice {
    CodePage codePage = CodePage::Windows1251;
    LineEnds lineEnds = LineEnds::CrLf;
    bool operator==(const TextChoice&) const = default;
    TextConvention convention() const { return conventionOf(codePage, lineEnds); }
};

// The remembered choice; the default on a first start, or for a value this program does not know.
TextChoice rememberedTextChoice();
void rememberTextChoice(const TextChoice& choice);

} // namespace linotvor
