#pragma once
// What the benchmarks share: the ~500 MB data file and a window that does nothing.
#include "core/run.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace linotvor::bench {

inline constexpr std::uintmax_t kDataBytes = 500'000'000;

// A window that does nothing: the run alone is measured. A failure ends the benchmark.
class NullWindow : public RunWindow {
public:
    std::string source, result;
    int type = opNone;
    LineSettings settings;
    double lines = 0;
    std::string tag = "0";
    std::string sourcePath() const override { return source; }
    std::string resultPath() const override { return result; }
    int operationType() const override { return type; }
    LineSettings lineSettings() const override { return settings; }
    double outNumLine() const override { return lines; }
    void setOutNumLine(double n) override { lines = n; }
    std::string startTag() const override { return tag; }
    void setStartTag(std::string_view t) override { tag = t; }
    void setCaption(RunLabel, std::string_view) override {}
    void setControlVisible(Control, bool) override {}
    void setControlEnabled(Control, bool) override {}
    void focusStop() override {}
    void setScrollMaximum(int) override {}
    void View(int) override {}
    void ShowPage() override {}
    void ShowMessage(std::string_view text, MessageIcon, std::string_view) override
    {
        std::fprintf(stderr, "run failed: %.*s\n", static_cast<int>(text.size()), text.data());
        std::exit(1);
    }
    void YieldToEvents() override {}
};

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
