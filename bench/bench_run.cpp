// The core run against GNU sed doing the same edit of the same ~500 MB file, in one invocation.
// Prints per operation a comment saying whether both results are the same, byte for byte, and
// op=N linotvor_MBps=... sed_MBps=... ratio=... (ours divided by sed's); then peak_rss_MB=...
// for this process, which makes all the runs of the core (sed runs in child processes).
#include "bench/benchkit.h"
#include "core/channels.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace linotvor;
using namespace linotvor::bench;
namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double runCore(const std::string& source, const std::string& result, int type, const LineSettings& settings)
{
    NullWindow window;
    window.source = source;
    window.result = result;
    window.type = type;
    window.settings = settings;
    TransformationRun run(window);
    const auto start = std::chrono::steady_clock::now();
    run.cmdStart_Click();
    return seconds(std::chrono::steady_clock::now() - start);
}

double runSed(const std::string& script, const std::string& source, const std::string& result)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen(result.c_str(), "wb", stdout))
            std::_Exit(127);
        ::setenv("LC_ALL", "C", 1);
        ::execlp("sed", "sed", script.c_str(), source.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sed failed\n");
        std::exit(1);
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

bool sameBytes(const std::string& a, const std::string& b)
{
    if (fs::file_size(a) != fs::file_size(b))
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

struct Operation {
    int type;
    LineSettings settings;
    std::string sed;
};

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(LINOTVOR_BENCH_DATA);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string source = dataFile(folder);
    const std::string ours = (folder / "ours.ltv").string();
    const std::string theirs = (folder / "sed.ltv").string();
    const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;

    LineSettings replace;
    replace.searchText = "/";
    replace.replacements = {"(", ")", "(", ")"};
    LineSettings remove;
    remove.searchText = "/";
    LineSettings append;
    append.appendText = "XY";
    const Operation operations[] = {
        {opReplace, replace, "s/\\//(/;s/\\//)/;s/\\//(/;s/\\//)/"},
        {opDeleteContaining, remove, "/\\//d"},
        {opAppend, append, "s/\\r$/XY\\r/"},
    };

    runCore(source, ours, opDeleteEmpty, {}); // brings the source into the page cache
    // Each run writes a new file with the disk idle: emptying a file whose pages are still being
    // written out, or writing while another file is, waits for the disk.
    auto fresh = [](const std::string& output) {
        fs::remove(output);
        ::sync();
        return output;
    };
    for (const Operation& op : operations) {
        double core = 1e300, sed = 1e300;
        for (int round = 0; round < rounds; ++round) {
            core = std::min(core, runCore(source, fresh(ours), op.type, op.settings));
            sed = std::min(sed, runSed(op.sed, source, fresh(theirs)));
        }
        const bool equal = sameBytes(ours, theirs);
        std::printf("# op=%d: our result and sed's are %s\n", op.type, equal ? "the same, byte for byte" : "DIFFERENT");
        std::printf("op=%d linotvor_MBps=%.1f sed_MBps=%.1f ratio=%.2f\n", op.type, megabytes / core, megabytes / sed,
                    sed / core);
        std::fflush(stdout);
        fs::remove(ours);
        fs::remove(theirs);
        if (!equal)
            return 1;
    }
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_MB=%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
