// The core run against the fastest tools doing the same edit of the same ~500 MB file, and
// against the two limits of the machine, all in one invocation:
//   the copy limit: cat src > dst (as much written as read);
//   the scan limit: wc -l src (every byte looked at, nothing written), both measured beside each
//   operation;
//   peers: ripgrep, sd, grep, mawk and GNU sed, each doing the same edit; their results are
//   compared with ours byte for byte. A peer that is not installed is named so and left out.
// Per peer a comment line; per operation one line for scripts:
//   op=N [variant] linotvor_MBps=.. best_peer=NAME best_peer_MBps=.. vs_best_peer=..
//   vs_copy_limit=.. vs_scan_limit=.. vs_sed=..
// Then the replacement lists whose cost once grew with the list (list_*), the longest time the
// run went without a yield inside one very long line (long_line_*), and peak_rss_MB of this
// process, which makes all the runs of the core (the peers run in child processes).
// Usage: bench_run [DATA_FOLDER [ROUNDS [ONLY]]]; with ONLY, just the operations whose label
// (op=N and its variant) holds that text, and none of the runs after them.
#include "bench/benchkit.h"
#include "core/channels.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace linotvor;
using namespace linotvor::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Lines of the data file with an empty one among them, for deleting empty lines.
constexpr int kEmptyEvery = 7;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A null window that notes the longest time between two real yields.
class TimingWindow final : public NullWindow {
public:
    Clock::time_point last = Clock::now();
    double longestGapMs = 0;
    std::size_t yields = 0;
    void YieldToEvents() override
    {
        const Clock::time_point now = Clock::now();
        longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++yields;
    }
};

struct CoreRun {
    double seconds;
    double longestGapMs; // between two yields, from the start to the end of the run
};

CoreRun runCore(const std::string& source, const std::string& result, OperationType type, const LineSettings& settings)
{
    TimingWindow window;
    prepareRun(window, source, result, type, settings);
    OpenFiles files;
    TransformationRun run(window, files);
    const auto start = Clock::now();
    window.last = start;
    run.cmdStart_Click();
    const auto end = Clock::now();
    window.longestGapMs = std::max(window.longestGapMs, std::chrono::duration<double, std::milli>(end - window.last).count());
    return {seconds(end - start), window.longestGapMs};
}

struct Edit {
    OperationType type;
    std::string variant; // printed after op=N when one operation is measured several ways
    LineSettings settings;
    bool emptyLines;     // on the data file with empty lines
    std::vector<Peer> peers;
};

LineSettings searchFor(std::string search, std::vector<Text> replacements = {})
{
    LineSettings s;
    s.searchText = std::move(search);
    s.replacements = std::move(replacements);
    return s;
}

// A search by pattern; with `every`, the last entry also for every further occurrence.
LineSettings pattern(std::string regex, std::vector<Text> replacements = {}, bool every = false)
{
    LineSettings s = searchFor(std::move(regex), std::move(replacements));
    s.regex = true;
    s.everyOccurrence = every;
    return s;
}

LineSettings everySearch(std::string search, Text replacement)
{
    LineSettings s = searchFor(std::move(search), {std::move(replacement)});
    s.everyOccurrence = true;
    return s;
}

LineSettings appending(std::string text, std::string cut)
{
    LineSettings s;
    s.appendText = std::move(text);
    s.cutEnabled = !cut.empty();
    s.cutLength = std::move(cut);
    return s;
}

// rg and sd replacing every `search` by `entry` as fixed texts, and sed's script for the same.
std::vector<Peer> everyOccurrencePeers(const std::string& search, const std::string& entry, const std::string& sedScript)
{
    return {{"rg", {"rg", "--passthru", "--no-config", "-F", "-r", entry, search, "{}"}},
            {"sd", {"sd", "-p", "-s", search, entry, "{}"}},
            {"sed", {"sed", sedScript, "{}"}}};
}

std::vector<Edit> edits()
{
    // The data holds at most five slashes a line: six entries replace every one.
    const std::vector<Text> everySlash(6, "(");
    // clang-format off
    return {
        {opReplace, "", searchFor("/", {"(", ")", "(", ")"}), false,
         {{"sed", {"sed", "s/\\//(/;s/\\//)/;s/\\//(/;s/\\//)/", "{}"}},
          {"mawk", {"mawk", "{sub(/\\//,\"(\");sub(/\\//,\")\");sub(/\\//,\"(\");sub(/\\//,\")\")}1", "{}"}}}},
        {opReplace, "every=1", searchFor("/", everySlash), false,
         {{"rg", {"rg", "--passthru", "--no-config", "-F", "-r", "(", "/", "{}"}},
          {"sd", {"sd", "-p", "-s", "/", "(", "{}"}}, // -p: to the output, not in place
          {"sed", {"sed", "s/\\//(/g", "{}"}},
          {"mawk", {"mawk", "{gsub(/\\//,\"(\")}1", "{}"}}}},
        {opDeleteContaining, "", searchFor("/"), false,
         {{"rg", {"rg", "--no-config", "-v", "-F", "/", "{}"}},
          {"grep", {"grep", "-vF", "/", "{}"}},
          {"sed", {"sed", "/\\//d", "{}"}},
          {"mawk", {"mawk", "!/\\//", "{}"}}}},
        {opDeleteContaining, "at=\" //\"", searchFor(" //"), false, // never found in this data: a scan
         {{"rg", {"rg", "--no-config", "-v", "-F", " //", "{}"}},
          {"grep", {"grep", "-vF", " //", "{}"}},
          {"sed", {"sed", "\\| //|d", "{}"}},
          {"mawk", {"mawk", "!index($0,\" //\")", "{}"}}}},
        {opDeleteEmpty, "", {}, true,
         {{"rg", {"rg", "--no-config", "-v", "-x", "-F", "\r", "{}"}},
          {"grep", {"grep", "-vxF", "\r", "{}"}},
          {"sed", {"sed", "/^\\r$/d", "{}"}},
          {"mawk", {"mawk", "$0!=\"\\r\"", "{}"}}}},
        {opAppend, "", appending("XY", ""), false,
         {{"sd", {"sd", "-p", "-s", "\r\n", "XY\r\n", "{}"}},
          {"rg", {"rg", "--passthru", "--no-config", "-r", "XY\r", "\r$", "{}"}},
          {"sed", {"sed", "s/\\r$/XY\\r/", "{}"}},
          {"mawk", {"mawk", "{sub(/\\r$/,\"XY\\r\")}1", "{}"}}}},
        {opAppend, "cut=25", appending("XY", "25"), false,
         {{"sed", {"sed", "s/\\r$/XY/;s/^\\(.\\{25\\}\\).*/\\1/;s/$/\\r/", "{}"}},
          {"mawk", {"mawk", "{sub(/\\r$/,\"\");$0=substr($0 \"XY\",1,25) \"\\r\"}1", "{}"}}}},
        {opCutToEnd, "", searchFor("/"), false,
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "", "/[^\\r]*", "{}"}},
          {"sd", {"sd", "-p", "/[^\\r]*", "", "{}"}},
          {"sed", {"sed", "s|/.*\\r$|\\r|", "{}"}},
          {"mawk", {"mawk", "{i=index($0,\"/\");if(i)$0=substr($0,1,i-1) \"\\r\"}1", "{}"}}}},
        // Every occurrence with one entry, and patterns: the peers' own fields.
        {opReplace, "all=1", everySearch("/", "("), false, everyOccurrencePeers("/", "(", "s/\\//(/g")},
        {opReplace, "all=1 entry=\", \"", everySearch("/", ", "), false, everyOccurrencePeers("/", ", ", "s/\\//, /g")},
        {opReplace, "all=1 entry=\"\"", everySearch("/", ""), false, everyOccurrencePeers("/", "", "s/\\///g")},
        {opReplace, "all=1 at=lib", everySearch("lib", "LIBRARY"), false,
         everyOccurrencePeers("lib", "LIBRARY", "s/lib/LIBRARY/g")},
        {opReplace, "regex=(\\w+)/(\\w+) all=1", pattern("(\\w+)/(\\w+)", {"$2-$1"}, true), false,
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "$2-$1", "(\\w+)/(\\w+)", "{}"}},
          {"sd", {"sd", "-p", "(\\w+)/(\\w+)", "$2-$1", "{}"}},
          {"sed", {"sed", "-E", "s/(\\w+)\\/(\\w+)/\\2-\\1/g", "{}"}}}},
        {opDeleteContaining, "regex=(?:usr|tmp)/lib", pattern("(?:usr|tmp)/lib"), false,
         {{"rg", {"rg", "--no-config", "-v", "(?:usr|tmp)/lib", "{}"}},
          {"grep", {"grep", "-vE", "(usr|tmp)/lib", "{}"}},
          {"sed", {"sed", "-E", "/(usr|tmp)\\/lib/d", "{}"}}}},
        {opDeleteContaining, "regex=^[a-z]+\\.", pattern("^[a-z]+\\."), false,
         {{"rg", {"rg", "--no-config", "-v", "^[a-z]+\\.", "{}"}},
          {"grep", {"grep", "-vE", "^[a-z]+\\.", "{}"}},
          {"sed", {"sed", "-E", "/^[a-z]+\\./d", "{}"}}}},
        {opCutToEnd, "regex=/[a-z]+\\d", pattern("/[a-z]+\\d"), false,
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "", "/[a-z]+\\d[^\r]*", "{}"}},
          {"sd", {"sd", "-p", "/[a-z]+\\d[^\r]*", "", "{}"}},
          {"sed", {"sed", "-E", "s|/[a-z]+[0-9].*\r$|\r|", "{}"}}}},
        {opCutToEnd, "at=\" //\"", searchFor(" //"), false, // never found in this data: a scan
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "", " //[^\\r]*", "{}"}},
          {"sed", {"sed", "s| //.*\\r$|\\r|", "{}"}},
          {"mawk", {"mawk", "{i=index($0,\" //\");if(i)$0=substr($0,1,i-1) \"\\r\"}1", "{}"}}}},
    };
    // clang-format on
}

// "[i]": an entry longer than S and without a character of it. Built in steps, which keeps
// GCC 12 from a false -Wrestrict warning on "[" + text + "]".
Text bracketed(std::size_t i)
{
    Text entry = "[";
    entry += std::to_string(i);
    entry += ']';
    return entry;
}

// Lines of one slash each; the cost of a replacement list of `entries` entries longer than S.
double listCost(const std::string& folder, std::size_t entries)
{
    const std::string source = folder + "/one-slash.txt";
    if (!fs::exists(source)) {
        std::ofstream out(source + ".part", std::ios::binary);
        for (int i = 0; i < 1'000'000; ++i)
            out << "usr/lib" << i % 1000 << "\r\n";
        out.close();
        fs::rename(source + ".part", source);
    }
    std::vector<Text> list;
    for (std::size_t i = 0; i < entries; ++i)
        list.push_back(bracketed(i));
    const std::string result = folder + "/one-slash.ltv";
    const double s = runCore(source, result, opReplace, searchFor("/", list)).seconds;
    fs::remove(result);
    return s;
}

// One line of `megabytes` of the data's kind; the run with `entries` replacement entries.
CoreRun longLine(const std::string& folder, int megabytes, const std::vector<Text>& entries, const LineSettings& base)
{
    const std::string source = folder + "/long-line.txt";
    if (!fs::exists(source) || fs::file_size(source) != static_cast<std::uintmax_t>(megabytes) * 1'000'000 + 2) {
        std::string line;
        for (int i = 0; line.size() < static_cast<std::size_t>(megabytes) * 1'000'000; ++i)
            line += "usr/lib/x86_64/" + std::to_string(i % 1000) + ".";
        line.resize(static_cast<std::size_t>(megabytes) * 1'000'000);
        std::ofstream(source, std::ios::binary) << line << "\r\n";
    }
    LineSettings settings = base;
    settings.replacements = entries;
    const std::string result = folder + "/long-line.ltv";
    const CoreRun run = runCore(source, result, opReplace, settings);
    fs::remove(result);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(LINOTVOR_BENCH_DATA);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string only = argc > 3 ? argv[3] : "";
    const std::map<bool, std::string> sources{{false, dataFile(folder)}, {true, dataFile(folder, kEmptyEvery)}};
    const std::string ours = (folder / "ours.ltv").string();
    const std::string theirs = (folder / "peer.ltv").string();

    for (const auto& [emptyLines, source] : sources)
        runTool({"cat", source}, fresh(theirs)); // brings the sources into the page cache
    for (const Edit& op : edits()) {
        const std::string& source = sources.at(op.emptyLines);
        const double megabytes = static_cast<double>(fs::file_size(source)) / 1e6;
        const std::string label = "op=" + std::to_string(op.type) + (op.variant.empty() ? "" : " " + op.variant);
        if (label.find(only) == std::string::npos)
            continue;
        double core = 1e300;
        for (int round = 0; round < rounds; ++round)
            core = std::min(core, runCore(source, fresh(ours), op.type, op.settings).seconds);
        std::string bestName = "none";
        double best = kNoPeer, sed = 0;
        for (const Peer& peer : op.peers) {
            if (!onPath(peer.argv.front())) { // measured where it is installed (bench/packages.txt)
                std::printf("# %s peer=%s not_installed\n", label.c_str(), peer.name.c_str());
                continue;
            }
            double took = 1e300;
            for (int round = 0; round < rounds; ++round)
                took = std::min(took, runTool(commandLine(peer, source), fresh(theirs)));
            const bool equal = sameBytes(ours, theirs);
            std::printf("# %s peer=%s MBps=%.1f result=%s\n", label.c_str(), peer.name.c_str(), megabytes / took,
                        equal ? "same_bytes" : "DIFFERENT");
            if (!equal)
                return 1;
            if (took < best)
                best = took, bestName = peer.name;
            if (peer.name == "sed")
                sed = took;
        }
        const Limits l = measureLimits(source, theirs, rounds);
        std::printf("%s linotvor_MBps=%.1f best_peer=%s best_peer_MBps=%.1f vs_best_peer=%s vs_copy_limit=%.2f "
                    "vs_scan_limit=%.2f vs_sed=%.2f\n",
                    label.c_str(), megabytes / core, bestName.c_str(), megabytes / best,
                    vsBestPeer(core, best).c_str(), l.copy / core, l.scan / core, sed / core);
        std::fflush(stdout);
    }
    fs::remove(ours);
    fs::remove(theirs);
    if (!only.empty())
        return 0;

    // A replacement list costs in proportion to the line, not to the list.
    const std::string small = (folder / "small").string();
    fs::create_directories(small);
    const double one = listCost(small, 1), many = listCost(small, 5000);
    std::printf("list_1_entry_s=%.3f list_5000_entries_s=%.3f list_cost_ratio=%.2f\n", one, many, many / one);
    // One 10 MB line with 30,000 entries: the run still yields inside it (a Stop is seen).
    std::vector<Text> apart, holding;
    for (int i = 0; i < 30'000; ++i) {
        apart.push_back(bracketed(static_cast<std::size_t>(i)));
        holding.push_back(i % 2 ? "(" : "(/"); // holds the search text: every search in the changed line
    }
    const LineSettings slash = searchFor("/");
    for (const auto& [name, entries] : {std::pair{"apart", apart}, std::pair{"holding_search_text", holding}}) {
        const CoreRun run = longLine(small, 10, entries, slash);
        std::printf("long_line_MB=10 entries=30000 kind=%s seconds=%.3f longest_without_yield_ms=%.1f\n", name,
                    run.seconds, run.longestGapMs);
        std::fflush(stdout);
    }
    fs::remove_all(small);

    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_MB=%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
