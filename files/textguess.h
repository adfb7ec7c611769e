#pragma once
// What a file's first bytes suggest about its text, for a file opened in the default convention.
#include <QString>
#include <string_view>

namespace linotvor {

struct TextGuess {
    bool utf8 = false;     // valid UTF-8 with some character beyond ASCII
    bool lfOnly = false;   // lines end in LF, never in CR
    bool any() const { return utf8 || lfOnly; }
};

// From the bytes alone. A sequence cut short by the end of the sample still counts as valid.
TextGuess guessText(std::string_view sample);
// From the first 64 KiB of the file; nothing suggested when it cannot be read or is no regular file.
TextGuess guessFileText(const QString& path);

} // namespace linotvor
