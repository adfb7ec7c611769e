#pragma once
// The code pages a file's text may be in: the one place where their bytes and Unicode texts are
// converted into each other, through Qt's converters.
#include "core/convention.h"
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace linotvor {

enum class CodePage { Windows1251, Utf8, Koi8R, Ibm866 };
// How many code pages there are, from the last one: a new code page goes last and is named here.
// Tables indexed by a code page are this long; a table of every code page holds this many rows.
inline constexpr std::size_t kCodePageCount = static_cast<std::size_t>(CodePage::Ibm866) + 1;

// Qt's converter name of the code page.
const char* converterName(CodePage codePage);
// A code page by one of its usual names ("windows-1251", "cp1251", "utf-8", "koi8-r", "ibm866",
// "cp866"), any case; nothing for another name.
std::optional<CodePage> codePageNamed(const QString& name);
// The text's bytes in the code page, or nothing when a character has no code there: a character
// is never replaced by another one.
std::optional<std::string> encodeExactly(CodePage codePage, const QString& text);
// The bytes as text; a byte sequence the code page does not hold shows as U+FFFD.
QString decodeText(CodePage codePage, std::string_view bytes);

// The line ends by their names on the command line and in the settings: "crlf" and "lf".
std::optional<LineEnds> lineEndsNamed(const QString& name);
const char* lineEndsName(LineEnds lineEnds);

// The case rules of the code page as the core takes them: each character's lower-case partner by
// Unicode's rules, wherever the code page holds the partner in as many bytes.
std::shared_ptr<const CaseFold> caseFoldFor(CodePage codePage);
// Everything the core needs to know of the text's layout.
TextConvention conventionOf(CodePage codePage, LineEnds lineEnds);

} // namespace linotvor
