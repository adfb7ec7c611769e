#pragma once
// The code pages a file's text may be in, and the conversion of Unicode texts into them.
#include <QString>
#include <optional>
#include <string>

namespace linotvor {

enum class CodePage { Windows1251, Utf8, Koi8R, Ibm866 };

// Qt's converter name of the code page.
const char* converterName(CodePage codePage);
// A code page by one of its usual names ("windows-1251", "cp1251", "utf-8", "koi8-r", "ibm866",
// "cp866"), any case; nothing for another name.
std::optional<CodePage> codePageNamed(const QString& name);
// The text's bytes in the code page, or nothing when a character has no code there: a character
// is never replaced by another one.
std::optional<std::string> encodeExactly(CodePage codePage, const QString& text);

} // namespace linotvor
