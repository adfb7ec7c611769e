#pragma once
// The one place where the program's Windows-1251 bytes meet Qt's Unicode texts.
#include <QString>
#include <string>
#include <string_view>

namespace linotvor::codec {

QString toWidgetText(std::string_view bytes);
// Fails when a character has no Windows-1251 code: it is never replaced by another one.
std::string fromWidgetText(const QString& text);
// Every character of the text has a Windows-1251 code.
bool canHold(const QString& text);
// The Windows-1251 code of one typed character (0 to 255), or -1 when it has none.
int characterCode(const QString& character);

} // namespace linotvor::codec
