/*
 * Translates paths between the window's text and the file system's bytes in the encoding that the
 * environment's locale names. systemEncoding finds that encoding anew for each call, and `encoded`
 * and `decoded` do the strict conversions on which the round-trip checks rest. nativePath throws
 * when a path is not exact, windowPath and trustedChoice return nothing, and displayedPath falls
 * back to replacement characters. The last two functions work on bytes: one steps back over a
 * character, the other completes a relative path.
 */
#include "files/nativepath.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <unistd.h>

namespace linotvor {

QByteArray converterFor(const QByteArray& codeset)
{
    // An empty name comes from systemEncoding when the locale could not be created.
    const bool ascii = codeset.isEmpty() || codeset == "ANSI_X3.4-1968"
                       || codeset.compare("ASCII", Qt::CaseInsensitive) == 0
                       || codeset.compare("US-ASCII", Qt::CaseInsensitive) == 0;
    if (ascii || !QStringDecoder(codeset.constData()).isValid())
        return QByteArrayLiteral("UTF-8");
    return codeset;
}

namespace {

// The converter of the locale's character set as the environment gives it, read without changing
// the process's locale.
QByteArray systemEncoding()
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // Copied into a QByteArray before freelocale, since the returned string may belong to the
    // locale.
    const QByteArray codeset = locale ? QByteArray(::nl_langinfo_l(CODESET, locale)) : QByteArray();
    if (locale)
        ::freelocale(locale);
    return converterFor(codeset);
}

std::optional<std::string> encoded(const QString& text, const QByteArray& encoding)
{
    QStringEncoder encoder(encoding.constData());
    // The conversion runs on this assignment, so hasError says something only after it.
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

std::optional<QString> decoded(const std::string& bytes, const QByteArray& encoding)
{
    QStringDecoder decoder(encoding.constData());
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!decoder.isValid() || decoder.hasError())
        return std::nullopt;
    return text;
}

// Both ways and back: a converter that puts a substitute for what it cannot hold shows it here.
std::optional<std::string> exactBytes(const QString& text, const QByteArray& encoding)
{
    const std::optional<std::string> bytes = encoded(text, encoding);
    // An empty optional never equals a text, so bytes that fail to decode are refused by the same
    // comparison.
    if (!bytes || decoded(*bytes, encoding) != text)
        return std::nullopt;
    return bytes;
}

// Another entry of `folder` that Qt reads as `name` too.
bool twinIn(const std::string& folder, const std::string& name)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return false;
    const QString shown = QFile::decodeName(QByteArray::fromStdString(name));
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string other = entry->d_name;
        // The entry itself is skipped by its bytes. In UTF-8, the names "a" plus byte 0xFE and "a"
        // plus byte 0xFF are twins: both read as "a" plus U+FFFD.
        if (other != name && QFile::decodeName(QByteArray::fromStdString(other)) == shown)
            return true;
    }
    return false;
}

} // namespace

std::string nativePath(const QString& path)
{
    if (std::optional<std::string> bytes = exactBytes(path, systemEncoding()))
        return std::move(*bytes);
    throw Failure(kUnreadableName, "path: not exact in the system's encoding");
}

std::optional<QString> windowPath(const std::string& bytes)
{
    const QByteArray encoding = systemEncoding();
    std::optional<QString> text = decoded(bytes, encoding);
    // Here the bytes are the original, so the trip runs the other way round from exactBytes and
    // compares bytes.
    if (!text || encoded(*text, encoding) != bytes)
        return std::nullopt;
    return text;
}

std::optional<QString> trustedChoice(const QString& path)
{
    const std::optional<std::string> bytes = exactBytes(path, systemEncoding());
    // Qt's own file name decoding is asked besides the locale's converter, and both must agree on
    // the text.
    if (!bytes || QFile::decodeName(QByteArray::fromStdString(*bytes)) != path)
        return std::nullopt;
    // U+FFFD may truly be in the name (EF BF BD in UTF-8) or replace bytes Qt could not read, so
    // the folder is searched for a second candidate.
    if (path.contains(QChar::ReplacementCharacter)) {
        if (twinIn(folderOf(*bytes), namePartOf(*bytes)))
            return std::nullopt;
    }
    return path;
}

QString displayedPath(const std::string& bytes)
{
    if (std::optional<QString> text = windowPath(bytes))
        return std::move(*text);
    // Only bytes without an exact text get here; this decoder's errors are ignored on purpose,
    // leaving U+FFFD in the text.
    QStringDecoder decoder(systemEncoding().constData());
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::size_t characterBefore(const std::string& bytes, std::size_t end)
{
    constexpr std::size_t kLongestCharacter = 4;   // bytes, in UTF-8 and every narrower encoding
    const QByteArray encoding = systemEncoding();
    // Tries the shortest ending first. For C3 A9 in UTF-8, A9 alone fails and both bytes give one
    // character, so the answer is end - 2. Two UTF-16 units count as one character only when they
    // start with a high surrogate. `length <= end` keeps the start from going below 0.
    for (std::size_t length = 1; length <= kLongestCharacter && length <= end; ++length) {
        const std::optional<QString> text = decoded(bytes.substr(end - length, length), encoding);
        if (text && (text->size() == 1 || (text->size() == 2 && text->at(0).isHighSurrogate())))
            return end - length;
    }
    return end - 1;
}

std::string absolutePath(const std::string& bytes)
{
    if (bytes.empty() || bytes.front() == '/')
        return bytes;
    std::string folder(256, '\0');
    // ERANGE means the buffer is too short, so it doubles: 256, 512, 1024. Any other error gives
    // the path back still relative.
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return bytes;
        folder.resize(folder.size() * 2);
    }
    // Cuts the buffer at getcwd's terminator, so back() is the folder's last character: "/" and
    // "a" give "/a", "/home" and "a" give "/home/a".
    folder.resize(folder.find('\0'));
    return folder + (folder.back() == '/' ? "" : "/") + bytes;
}

} // namespace linotvor
