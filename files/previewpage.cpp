#include "files/previewpage.h"
#include "core/channels.h"
#include "core/failure.h"
#include "files/log.h"
#include "files/nativepath.h"

namespace linotvor {

namespace {

// The text box lays out about 2 MB of text a second: a longer line shows only its beginning,
// still far wider than the box, so that a page of any file appears at once.
constexpr std::size_t kShownLineBytes = std::size_t{16} << 10;

void keep(PageLine& kept, std::string_view line)
{
    kept.bytes.assign(line.substr(0, kShownLineBytes));
    kept.cut = line.size() > kShownLineBytes;
}

void readPageLines(const std::string& path, double firstLine, YieldPacer& pacer,
                   const std::function<void(const Page&)>& show)
{
    constexpr int kLinesAfterFirst = 4;
    CloseAllFiles();
    show({});
    OpenForReading(kReadChannel, path);

    // Up to the first line of the page: each read is followed by its yield.
    Page page(1);
    for (double line = 1; line <= firstLine; ++line) {
        const std::string_view read = readLineView(kReadChannel);
        keep(page.front(), read);
        pacer.yield(read.size());
        if (AtEndOfFile(kReadChannel)) {
            show(page);
            return;
        }
    }
    show(page);

    // The rest of the page: each yield comes before its read.
    for (int line = 0; line < kLinesAfterFirst; ++line) {
        pacer.yield(0);
        const std::string_view next = readLineView(kReadChannel);
        keep(page.emplace_back(), next);
        show(page);
        if (AtEndOfFile(kReadChannel))
            return;
    }
}

} // namespace

void readPage(const QString& path, double firstLine, EventPump& pump, RunPacing pacing,
              const std::function<void(const Page&)>& show)
{
    YieldPacer pacer(pump, pacing);
    try {
        readPageLines(nativePath(path), firstLine, pacer, show);
        CloseAllFiles();
    } catch (const Failure& failure) {
        closeAllFilesQuietly();
        logFailed(lcFiles(), QStringLiteral("reading the page of ") + path, failure);
        throw;
    }
}

} // namespace linotvor
