#include "files/previewpage.h"
#include "core/channels.h"

namespace linotvor {

void readPage(const std::string& path, double firstLine, EventPump& pump, RunPacing pacing,
              const std::function<void(const std::string&)>& show)
{
    constexpr int kLinesAfterFirst = 4;
    YieldPacer pacer(pump, pacing);
    CloseAllFiles();
    show({});
    OpenForReading(kReadChannel, path);

    // Up to the first line of the page: each read is followed by its yield.
    Text page;
    for (double line = 1; line <= firstLine; ++line) {
        page = ReadLine(kReadChannel);
        pacer.yield(page.size());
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
        page.append("\r\n").append(next);
        show(page);
        if (AtEndOfFile(kReadChannel))
            return;
    }
}

} // namespace linotvor
