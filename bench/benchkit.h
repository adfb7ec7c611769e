#pragma once
// What the benchmarks share: the ~500 MB data file and a window that does nothing.
#include "core/channels.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace linotvor::bench {

inline constexpr std::uintmax_t kDataBytes = 500'000'000;

// A window that shows nothing: the run alone is measured. A failure ends the benchmark.
class NullWindow : public PlainRunWindow {
public:
    void ShowMessage(std::string_view text, MessageIcon, std::string_view) override
    {
        std::fprintf(stderr, "run failed: %.*s\n", static_cast<int>(text.size()), text.data());
        std::exit(1);
    }
};

// Sets the window for a run of `type` with `settings` from `source` into `result`.
inline void prepareRun(PlainRunWindow& window, std::string source, std::string result, OperationType type,
                       LineSettings settings)
{
    window.source = std::move(source);
    window.result = std::move(result);
    window.type = type;
    window.settings = std::move(settings);
}

// Lines of about 30 bytes, most with a few slashes, some without, all ending in CR LF; with
// emptyEvery > 0, every so many lines is empty.
inline void generate(const std::string& path, int emptyEvery = 0)
{
    std::mt19937_64 random(42);
    const std::string words[] = {"usr", "lib", "home", "doc", "x86_64", "share", "tmp", "var", "src", "include"};
    std::ofstream out(path + ".part", std::ios::binary);
    std::string line;
    std::uintmax_t written = 0;
    for (std::uintmax_t number = 1; written < kDataBytes; ++number) {
        line.clear();
        if (emptyEvery > 0 && number % static_cast<std::uintmax_t>(emptyEvery) == 0) {
            out << "\r\n";
            written += 2;
            continue;
        }
        const int slashes = static_cast<int>(random() % 6);
        for (int part = 0; part <= slashes || line.size() < 22; ++part) {
            if (part > 0)
                line += part <= slashes ? '/' : '.';
            line += words[random() % std::size(words)];
        }
        line += std::to_string(random() % 1000);
        line += "\r\n";
        out << line;
        written += line.size();
    }
    out.close();
    std::filesystem::rename(path + ".part", path);
}

// The data file in `folder`, made on first use and kept for later runs; with emptyEvery > 0 the
// same kind of file with every so many lines empty.
inline std::string dataFile(const std::filesystem::path& folder, int emptyEvery = 0)
{
    std::filesystem::create_directories(folder);
    const std::string name = emptyEvery > 0 ? "lines-empty" + std::to_string(emptyEvery) + ".txt" : "lines.txt";
    const std::string source = (folder / name).string();
    if (!std::filesystem::exists(source) || std::filesystem::file_size(source) < kDataBytes)
        generate(source, emptyEvery);
    return source;
}

} // namespace linotvor::bench
