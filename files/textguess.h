#pragma once
// What a file's first bytes say about its text, and what to offer when that differs from the code
// page and line ends chosen: one decision for the window's hint and the command line's "auto".
#include "files/textchoice.h"
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace linotvor {

struct TextLook {
    // UTF-8 when the bytes are valid UTF-8 with a character beyond ASCII; for any other byte beyond
    // ASCII the single-byte code page its letters read best in; nothing for plain ASCII.
    std::optional<CodePage> codePage;
    // Whether the letters' frequencies told the single-byte code pages apart; when they did not,
    // the code page is Windows-1251.
    bool lettersDecided = false;
    // CR LF when lines end in CR LF or a lone CR and never in a lone LF; LF when they end in a
    // lone LF and never in a lone CR; nothing when no line ends, or both lone ends are seen.
    std::optional<LineEnds> lineEnds;
};

// The parts of a look that differ from the choice, and so are worth switching to.
struct TextOffer {
    std::optional<CodePage> codePage;
    std::optional<LineEnds> lineEnds;
    bool any() const { return codePage || lineEnds; }
};

// From the bytes alone. A sequence cut short by the end of the sample still counts as valid.
TextLook lookOfText(std::string_view sample);
// From the first 64 KiB of the file; nothing seen when it cannot be read or is no regular file.
TextLook lookOfFile(const std::string& path);
TextLook lookOfFile(const QString& path);   // the window's path, in the system's encoding

// A code page is offered across UTF-8 and the single-byte pages always, between two single-byte
// pages only when the letters decided it; line ends whenever they differ.
TextOffer offerFor(const TextLook& look, const TextChoice& chosen);

// What the command line reads a file in when it is not told: what the file looks like, UTF-8 for
// plain ASCII, and LF where no line end tells (LF keeps a last line without an end as it is).
TextChoice choiceFor(const TextLook& look);

// The names the user reads: "UTF-8", "Windows-1251", "KOI8-R", "IBM866"; "LF", "CR LF".
QString codePageTitle(CodePage codePage);
QString lineEndsTitle(LineEnds lineEnds);

} // namespace linotvor
