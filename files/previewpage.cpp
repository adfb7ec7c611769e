#include "files/previewpage.h"
#include "core/channels.h"
#include <algorithm>
#include "core/failure.h"
#include "files/log.h"
#include "files/nativepath.h"

namespace linotvor {

namespace {

// The text box lays out about 2 MB of text a second: a longer line shows only its beginning,
// still far wider than the box, so that a page of any file appears at once.
constexpr std::size_t kShownLineBytes = std::size_t{16} << 10;

// In UTF-8 the cut falls where a character begins. A line longer than the buffer came as its
// head alone: the rest, never shown, is read past.
void keep(PageLine& kept, OpenFiles& files, std::string_view line, const TextConvention& convention)
{
    std::size_t end = std::min(line.size(), kShownLineBytes);
    if (convention.characters == Characters::Utf8 && end < line.size()) // back to where the character the cut falls in begins
        for (int back = 0; back < 3 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80; ++back)
            --end;
    kept.bytes.assign(line.substr(0, end));
    kept.cut = line.size() > end;
    for (std::string_view lineEnd; files.lineContinues(kReadChannel);)
        kept.cut = !files.readLineRest(kReadChannel, convention.lineEnds, lineEnd).empty() || kept.cut;
}

void readPageLines(OpenFiles& files, const std::string& path, double firstLine, YieldPacer& pacer,
                   const std::function<void(const Page&)>& show, const TextConvention& convention)
{
    constexpr int kLinesAfterFirst = 4;
    files.CloseAllFiles();
    show({});
    files.OpenForReading(kReadChannel, path);
    files.setLongLineHead(kReadChannel, kShownLineBytes);

    // Up to the first line of the page: each read is followed by its yield.
    Page page(1);
    for (double line = 1; line <= firstLine; ++line) {
        const std::string_view read = files.readLineViewIn(kReadChannel, convention.lineEnds);
        keep(page.front(), files, read, convention);
        pacer.yield(read.size());
        if (files.AtEndOfFile(kReadChannel)) {
            show(page);
            return;
        }
    }
    show(page);

    // The rest of the page: each yield comes before its read.
    for (int line = 0; line < kLinesAfterFirst; ++line) {
        pacer.yield(0);
        const std::string_view next = files.readLineViewIn(kReadChannel, convention.lineEnds);
        keep(page.emplace_back(), files, next, convention);
        show(page);
        if (files.AtEndOfFile(kReadChannel))
            return;
    }
}

} // namespace

void readPage(OpenFiles& files, const QString& path, double firstLine, EventPump& pump, RunPacing pacing,
              const std::function<void(const Page&)>& show, const TextConvention& convention)
{
    YieldPacer pacer(pump, pacing);
    try {
        readPageLines(files, nativePath(path), firstLine, pacer, show, convention);
        files.CloseAllFiles();
    } catch (const Failure& failure) {
        files.closeAllFilesQuietly();
        logFailed(lcFiles(), QStringLiteral("reading the page of ") + path, failure);
        throw;
    }
}

} // namespace linotvor
