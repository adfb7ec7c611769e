// The core run in a Linux user's conventions beside the default, over the same lines in one
// invocation: LF line ends beside CR LF, and UTF-8 with LF beside Windows-1251 with CR LF on
// Cyrillic lines, with and without a search window, a cut, or case ignored. Each case of the
// other convention is measured against the tools a Linux user would pick for it (sed, gawk, grep,
// ripgrep, sd; under LC_ALL=C.UTF-8 on the UTF-8 file, LC_ALL=C on the other), their results compared with ours
// byte for byte, and against the machine's limits (cat src > dst, wc -l src) measured beside it.
// Per peer a comment line; per case one line for scripts:
//   case="..." linotvor_MBps=.. default_MBps=.. vs_default=.. best_peer=NAME best_peer_MBps=..
//   vs_best_peer=.. vs_copy_limit=.. vs_scan_limit=..
// vs_default divides MB of input per second by the default's on its own file: per byte.
// Then per convention the cost of ignoring case, against the exact search that drops the same
// lines: ignoring_case convention=.. vs_exact=..
// Usage: bench_text [DATA_FOLDER [ROUNDS [CASE]]], CASE a part of the names of the cases to run
#include "bench/benchkit.h"
#include "files/codepage.h"
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>

using namespace linotvor;
using namespace linotvor::bench;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kTextBytes = 200'000'000;

// Lines of Cyrillic words with a few slashes, like the main data's, in the code page given and
// with the line end given: the same characters in every file, so that speeds compare.
void generate(const std::string& path, CodePage codePage, const char* lineEnd)
{
    const QStringList words{QStringLiteral("дом"), QStringLiteral("Ёлка"), QStringLiteral("письмо"), QStringLiteral("жук"),
                            QStringLiteral("Москва"), QStringLiteral("счёт"), QStringLiteral("abc"), QStringLiteral("папка"),
                            QStringLiteral("Щука"), QStringLiteral("сорок")};
    std::vector<std::string> encoded;
    for (const QString& word : words)
        encoded.push_back(encodeExactly(codePage, word).value());
    std::mt19937_64 random(42);
    std::ofstream out(path + ".part", std::ios::binary);
    std::string line;
    std::uintmax_t characters = 0;
    while (characters < kTextBytes) {
        line.clear();
        std::uintmax_t length = 0;
        const int slashes = static_cast<int>(random() % 6);
        for (int part = 0; part <= slashes || length < 22; ++part) {
            if (part > 0) {
                line += part <= slashes ? '/' : '.';
                ++length;
            }
            const std::size_t word = random() % static_cast<std::size_t>(words.size());
            line += encoded[word];
            length += static_cast<std::uintmax_t>(words[static_cast<qsizetype>(word)].size());
        }
        line += std::to_string(random() % 1000);
        line += lineEnd;
        out << line;
        characters += length + 5;
    }
    out.close();
    fs::rename(path + ".part", path);
}

std::string dataFile(const fs::path& folder, const char* name, CodePage codePage, const char* lineEnd)
{
    fs::create_directories(folder);
    const std::string path = (folder / name).string();
    if (!fs::exists(path))
        generate(path, codePage, lineEnd);
    return path;
}

double runCore(const std::string& source, const std::string& result, OperationType type, const LineSettings& settings)
{
    NullWindow window;
    prepareRun(window, source, result, type, settings);
    OpenFiles files;
    TransformationRun run(window, files);
    fresh(result); // the disk idle, as in the main benchmark
    const auto start = std::chrono::steady_clock::now();
    run.cmdStart_Click();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
    const char* name;
    OperationType type;
    QString search = {};
    QStringList replacements = {};
    QString append = {};
    int cut = 0;
    int first = 1;
    int width = 65534;
    bool ignoreCase = false;
    std::vector<Peer> peers = {}; // on the other convention's file, in a UTF-8 locale
    bool regex = false;           // the search text a pattern
};

LineSettings settingsOf(const Case& c, CodePage codePage, LineEnds lineEnds)
{
    LineSettings s;
    s.searchText = encodeExactly(codePage, c.search).value();
    for (const QString& R : c.replacements)
        s.replacements.push_back(encodeExactly(codePage, R).value());
    s.appendText = encodeExactly(codePage, c.append).value();
    s.cutEnabled = c.cut > 0;
    s.cutLength = std::to_string(c.cut);
    s.FirstSim = static_cast<float>(c.first);
    s.LenLine = static_cast<float>(c.width);
    s.ignoreCase = c.ignoreCase;
    s.regex = c.regex;
    s.convention = conventionOf(codePage, lineEnds);
    return s;
}

double megabytes(const std::string& path)
{
    return static_cast<double>(fs::file_size(path)) / 1e6;
}

struct Convention {
    const char* name;
    std::string source;
    CodePage codePage;
    LineEnds lineEnds;
    const char* peerLocale; // the locale a user would run the tools in on this file
};

// The best of `rounds` runs, in MB of the source per second; the result stays in `result`.
double speed(const Convention& on, const std::string& result, const Case& c, int rounds)
{
    const LineSettings settings = settingsOf(c, on.codePage, on.lineEnds);
    double best = 1e300;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, runCore(on.source, result, c.type, settings));
    return megabytes(on.source) / best;
}

// The tools each case is measured against; "{}" is the source. Where a case runs on the
// Windows-1251 file with LF too, the tools take its bytes as they are ("(?-u)" for ripgrep, which
// reads UTF-8 whatever the locale; grep -a): the search texts there are ASCII.
std::vector<Case> cases()
{
    const QStringList alternating{"(", ")", "(", ")"};
    const QString yolka = QStringLiteral("ёлка");
    return {
        {"delete containing", opDeleteContaining, "/", {}, {}, 0, 1, 65534, false,
         {{"rg", {"rg", "--no-config", "-v", "-F", "/", "{}"}},
          {"grep", {"grep", "-avF", "/", "{}"}},
          {"sed", {"sed", "/\\//d", "{}"}},
          {"gawk", {"gawk", "!index($0,\"/\")", "{}"}}}},
        {"delete containing \" //\"", opDeleteContaining, " //", {}, {}, 0, 1, 65534, false, // never found: a scan
         {{"rg", {"rg", "--no-config", "-v", "-F", " //", "{}"}},
          {"grep", {"grep", "-avF", " //", "{}"}},
          {"sed", {"sed", "\\| //|d", "{}"}},
          {"gawk", {"gawk", "!index($0,\" //\")", "{}"}}}},
        {"delete containing, columns 5 to 14", opDeleteContaining, "/", {}, {}, 0, 5, 10, false,
         {{"rg", {"rg", "--no-config", "-v", "^.{4,13}/", "{}"}},
          {"grep", {"grep", "-avE", "^.{4,13}/", "{}"}},
          {"sed", {"sed", "-E", "/^.{4,13}\\//d", "{}"}},
          {"gawk", {"gawk", "!index(substr($0,5,10),\"/\")", "{}"}}}},
        // Exactly as the data writes it: the same lines go as ignoring case, the same work done.
        {"delete containing Ёлка", opDeleteContaining, QStringLiteral("Ёлка"), {}, {}, 0, 1, 65534, false,
         {{"rg", {"rg", "--no-config", "-v", "-F", "Ёлка", "{}"}},
          {"grep", {"grep", "-avF", "Ёлка", "{}"}},
          {"sed", {"sed", "/Ёлка/d", "{}"}},
          {"gawk", {"gawk", "!index($0,\"Ёлка\")", "{}"}}}},
        {"delete containing ёлка ignoring case", opDeleteContaining, yolka, {}, {}, 0, 1, 65534, true,
         {{"rg", {"rg", "--no-config", "-v", "-i", "-F", "ёлка", "{}"}},
          {"grep", {"grep", "-aviF", "ёлка", "{}"}},
          {"sed", {"sed", "/ёлка/Id", "{}"}},
          {"gawk", {"gawk", "!index(tolower($0),\"ёлка\")", "{}"}}}},
        {"cut to the end", opCutToEnd, "/", {}, {}, 0, 1, 65534, false,
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "", "(?-u)/.*", "{}"}},
          {"sd", {"sd", "-p", "(?-u)/.*", "", "{}"}},
          {"sed", {"sed", "s|/.*||", "{}"}},
          {"gawk", {"gawk", "{i=index($0,\"/\");if(i)$0=substr($0,1,i-1)}1", "{}"}}}},
        {"cut to the end at \" //\"", opCutToEnd, " //", {}, {}, 0, 1, 65534, false, // never found: a scan
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "", "(?-u) //.*", "{}"}},
          {"sd", {"sd", "-p", "(?-u) //.*", "", "{}"}},
          {"sed", {"sed", "s| //.*||", "{}"}},
          {"gawk", {"gawk", "{i=index($0,\" //\");if(i)$0=substr($0,1,i-1)}1", "{}"}}}},
        {"cut to the end, columns 5 to 14", opCutToEnd, "/", {}, {}, 0, 5, 10, false,
         {{"rg", {"rg", "--passthru", "--no-config", "-r", "$1", "^(.{4}[^/]{0,9})/.*", "{}"}},
          {"sd", {"sd", "-p", "(?m)^(.{4}[^/]{0,9})/.*", "$1", "{}"}},
          {"sed", {"sed", "-E", "s@^(.{4}[^/]{0,9})/.*@\\1@", "{}"}},
          {"gawk", {"gawk", "{i=index(substr($0,5,10),\"/\");if(i)$0=substr($0,1,i+3)}1", "{}"}}}},
        {"append", opAppend, {}, {}, "XY", 0, 1, 65534, false,
         {{"sd", {"sd", "-p", "-s", "\n", "XY\n", "{}"}},
          {"sed", {"sed", "s/$/XY/", "{}"}},
          {"gawk", {"gawk", "{$0=$0 \"XY\"}1", "{}"}}}},
        {"append, cut to 20", opAppend, {}, {}, "XY", 20, 1, 65534, false,
         {{"sed", {"sed", "-E", "s/$/XY/;s/^(.{20}).*/\\1/", "{}"}},
          {"gawk", {"gawk", "{$0=substr($0 \"XY\",1,20)}1", "{}"}}}},
        {"replace", opReplace, "/", alternating, {}, 0, 1, 65534, false,
         {{"sed", {"sed", "s/\\//(/;s/\\//)/;s/\\//(/;s/\\//)/", "{}"}},
          {"gawk", {"gawk", "{sub(/\\//,\"(\");sub(/\\//,\")\");sub(/\\//,\"(\");sub(/\\//,\")\")}1", "{}"}}}},
        {"delete containing, pattern (дом|жук)/", opDeleteContaining, QStringLiteral("(?:дом|жук)/"), {}, {}, 0, 1, 65534, false,
         {{"rg", {"rg", "--no-config", "-v", "(?:дом|жук)/", "{}"}},
          {"grep", {"grep", "-avE", "(дом|жук)/", "{}"}},
          {"sed", {"sed", "-E", "/(дом|жук)\\//d", "{}"}}},
         true},
        {"replace, columns 5 to 14", opReplace, "/", alternating, {}, 0, 5, 10, false,
         {{"gawk", {"gawk", "{w=substr($0,5,10);sub(/\\//,\"(\",w);sub(/\\//,\")\",w);sub(/\\//,\"(\",w);sub(/\\//,\")\",w);"
                            "$0=substr($0,1,4) w substr($0,15)}1", "{}"}}}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(LINOTVOR_BENCH_DATA);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string ours = (folder / "text.ltv").string();
    const std::string theirs = (folder / "text-peer.ltv").string();
    const Convention standard{"Windows-1251 CR LF", dataFile(folder, "cyrillic-1251-crlf.txt", CodePage::Windows1251, "\r\n"),
                              CodePage::Windows1251, LineEnds::CrLf, "C"};
    const Convention others[] = {
        {"LF", dataFile(folder, "cyrillic-1251-lf.txt", CodePage::Windows1251, "\n"), CodePage::Windows1251, LineEnds::Lf, "C"},
        {"UTF-8 LF", dataFile(folder, "cyrillic-utf8-lf.txt", CodePage::Utf8, "\n"), CodePage::Utf8, LineEnds::Lf, "C.UTF-8"},
    };
    runTool({"cat", standard.source}, fresh(theirs)); // the sources into the page cache
    for (const Convention& other : others)
        runTool({"cat", other.source}, fresh(theirs));

    // MB/s of exact and ignoring-case deleting, per convention.
    std::map<std::string, std::pair<double, double>> caseCost;
    auto noteCaseCost = [&](const Case& c, const char* convention, double speed) {
        if (c.type == opDeleteContaining && c.search.toLower() == QStringLiteral("ёлка"))
            (c.ignoreCase ? caseCost[convention].second : caseCost[convention].first) = speed;
    };
    for (const Case& c : cases()) {
        if (std::string(c.name).find(only) == std::string::npos)
            continue;
        const double byDefault = speed(standard, ours, c, rounds);
        noteCaseCost(c, standard.name, byDefault);
        for (const Convention& other : others) {
            // The line end cases on the Windows-1251 file with LF; all of them in UTF-8.
            const bool byLineEnd = c.first == 1 && c.cut == 0 && !c.regex && !c.search.toLower().contains(QStringLiteral("ёлка"));
            if (other.codePage == CodePage::Windows1251 && !byLineEnd)
                continue;
            const std::string label = std::string(other.name) + ": " + c.name;
            const double linotvor = speed(other, ours, c, rounds);
            noteCaseCost(c, other.name, linotvor);
            std::string bestName = "none";
            double best = kNoPeer;
            for (const Peer& peer : c.peers) {
                if (!onPath(peer.argv.front())) {
                    std::printf("# case=\"%s\" peer=%s not_installed\n", label.c_str(), peer.name.c_str());
                    continue;
                }
                double took = 1e300;
                for (int round = 0; round < rounds; ++round)
                    took = std::min(took, runTool(commandLine(peer, other.source), fresh(theirs), other.peerLocale));
                const bool equal = sameBytes(ours, theirs);
                std::printf("# case=\"%s\" peer=%s MBps=%.1f result=%s\n", label.c_str(), peer.name.c_str(),
                            megabytes(other.source) / took, equal ? "same_bytes" : "DIFFERENT");
                if (!equal)
                    return 1;
                if (took < best)
                    best = took, bestName = peer.name;
            }
            const Limits l = measureLimits(other.source, theirs, rounds);
            const double mb = megabytes(other.source);
            std::printf("case=\"%s\" linotvor_MBps=%.1f default_MBps=%.1f vs_default=%.2f best_peer=%s "
                        "best_peer_MBps=%.1f vs_best_peer=%s vs_copy_limit=%.2f vs_scan_limit=%.2f\n",
                        label.c_str(), linotvor, byDefault, linotvor / byDefault, bestName.c_str(), mb / best,
                        vsBestPeer(mb / linotvor, best).c_str(), linotvor / (mb / l.copy), linotvor / (mb / l.scan));
            std::fflush(stdout);
        }
    }
    for (const auto& [convention, speeds] : caseCost)
        std::printf("ignoring_case convention=\"%s\" exact_MBps=%.1f ignoring_MBps=%.1f vs_exact=%.2f\n",
                    convention.c_str(), speeds.first, speeds.second, speeds.second / speeds.first);
    fs::remove(ours);
    fs::remove(theirs);
    return 0;
}
