#pragma once
// Where the window's Unicode texts meet the bytes of the chosen code page; the conversions
// themselves are files/codepage's.
#include "files/codepage.h"
#include <QString>
#include <string>
#include <string_view>

namespace linotvor::codec {

QString toWidgetText(CodePage codePage, std::string_view bytes);
// Fails when a character has no code in the code page: it is never replaced by another one.
std::string fromWidgetText(CodePage codePage, const QString& text);
// Every character of the text has a code in the code page.
bool canHold(CodePage codePage, const QString& text);
// The code of one typed character: its byte in a single-byte code page, its code point in UTF-8;
// -1 when the code page has none for it.
int characterCode(CodePage codePage, const QString& character);

} // namespace linotvor::codec
