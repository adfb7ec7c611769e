#pragma once
// What the benchmarks share: the ~500 MB data file, a window that does nothing, the peers run as
// child processes with their results compared byte for byte, and the machine's limits.
#include "core/channels.h"
#include "core/plainrunwindow.h"
#include "core/run.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// Runs a tool in `locale` with its output into `result`; the seconds it took. A failure ends the
// benchmark.
inline double runTool(const std::vector<std::string>& argv, const std::string& result, const char* locale = "C")
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || ::dup2(out, 1) < 0)
            std::_Exit(127);
        ::setenv("LC_ALL", locale, 1);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // grep and ripgrep answer 1 when no line is selected: still a result
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline bool sameBytes(const std::string& a, const std::string& b)
{
    if (std::filesystem::file_size(a) != std::filesystem::file_size(b))
        return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    std::vector<char> x(1 << 20), y(1 << 20);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
            return false;
    }
    return true;
}

// `output` removed and the disk idle: emptying a file whose pages are still being written out,
// or writing while another file is, waits for the disk.
inline const std::string& fresh(const std::string& output)
{
    std::filesystem::remove(output);
    ::sync();
    return output;
}

// A tool doing the same edit; "{}" in its arguments stands for the source.
struct Peer {
    std::string name;
    std::vector<std::string> argv;
};

// The fastest peer's time against ours, "none" where no peer ran (none installed): a ratio
// against a time never measured is no figure.
inline constexpr double kNoPeer = 1e300;
inline std::string vsBestPeer(double oursSeconds, double bestSeconds)
{
    if (bestSeconds >= kNoPeer)
        return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bestSeconds / oursSeconds);
    return text;
}

// Whether a program of this name is found as execvp finds it: a peer that is not is left out
// of the figures, with a line that says so.
inline bool onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        const std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return false;
}

inline std::vector<std::string> commandLine(const Peer& peer, const std::string& source)
{
    std::vector<std::string> argv = peer.argv;
    std::replace(argv.begin(), argv.end(), std::string("{}"), source);
    return argv;
}

// The machine's limits on one source, in seconds, best of `rounds`: measured beside each case,
// so that a load that comes and goes moves both sides of the ratios together.
struct Limits {
    double copy = 1e300; // cat src > dst: as much written as read
    double scan = 1e300; // wc -l src: every byte looked at, nothing written
};

inline Limits measureLimits(const std::string& source, const std::string& scratch, int rounds)
{
    Limits l;
    for (int round = 0; round < rounds; ++round) {
        l.copy = std::min(l.copy, runTool({"cat", source}, fresh(scratch)));
        l.scan = std::min(l.scan, runTool({"wc", "-l", source}, fresh(scratch)));
    }
    std::filesystem::remove(scratch);
    return l;
}

} // namespace linotvor::bench
