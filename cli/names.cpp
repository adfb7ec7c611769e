/*
 * Returns a name without control characters as it is and turns any other into a chain of
 * shell-quoted pieces. The flag inPlain tells whether an ordinary '...' piece is open; a control
 * character closes it and gets a $'...' piece of its own from escaped().
 */
#include "cli/names.h"
#include <QList>
#include <algorithm>

namespace linotvor::cli {
namespace {

bool isControl(char32_t c)
{
    // The range 0x80 to 0x9F counts too, since some terminals take U+009B for ESC [.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// A control character as the shell's $'...' writes it: its usual letter, else its bytes in octal.
QString escaped(char32_t c)
{
    switch (c) {
    case '\a': return QStringLiteral("\\a");
    case '\b': return QStringLiteral("\\b");
    case '\t': return QStringLiteral("\\t");
    case '\n': return QStringLiteral("\\n");
    case '\v': return QStringLiteral("\\v");
    case '\f': return QStringLiteral("\\f");
    case '\r': return QStringLiteral("\\r");
    default: break;
    }
    QString out;
    // Octal goes by UTF-8 byte: ESC gives \033, while U+0085 is the bytes C2 85 and gives
    // \302\205.
    for (const char byte : QString(QChar(static_cast<char16_t>(c))).toUtf8())
        out += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    return out;
}

} // namespace

QString quotedName(const QString& name)
{
    const QList<uint> characters = name.toUcs4();
    if (std::none_of(characters.begin(), characters.end(), [](uint c) { return isControl(c); }))
        return name;
    QString out;
    bool inPlain = false;
    for (const uint c : characters) {
        if (isControl(c)) {
            if (inPlain)
                out += QLatin1Char('\'');
            inPlain = false;
            out += QStringLiteral("$'") + escaped(c) + QLatin1Char('\'');
            continue;
        }
        if (!inPlain)
            out += QLatin1Char('\'');
        inPlain = true;
        // No quote can stand inside '...', so the piece is closed, an escaped quote added and the
        // piece reopened; inPlain stays true.
        if (c == '\'')
            out += QStringLiteral("'\\''");
        else
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    if (inPlain)
        out += QLatin1Char('\'');
    return out;
}

} // namespace linotvor::cli
