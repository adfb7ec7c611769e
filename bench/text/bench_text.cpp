// The core run in the other conventions beside the default, over the same lines in one
// invocation: LF line ends beside CR LF, and UTF-8 beside Windows-1251 on Cyrillic lines, with
// and without a search window and a cut. Prints per case case=... MBps=... and, for the other
// convention, the default's MBps and ratio=... (the other's lines per second divided by the default's).
#include "bench/benchkit.h"
#include "files/codepage.h"
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
            const std::size_t word = random() % words.size();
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
    fs::remove(result);
    ::sync(); // the disk idle, as in the main benchmark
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
    s.convention = conventionOf(codePage, lineEnds);
    return s;
}

// The best of `rounds` runs, in MB of the source per second.
double speed(const std::string& source, const std::string& result, const Case& c, CodePage codePage, LineEnds lineEnds, int rounds)
{
    const LineSettings settings = settingsOf(c, codePage, lineEnds);
    double best = 1e300;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, runCore(source, result, c.type, settings));
    return static_cast<double>(fs::file_size(source)) / 1e6 / best;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(LINOTVOR_BENCH_DATA);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string result = (folder / "text.ltv").string();
    const std::string crlf1251 = dataFile(folder, "cyrillic-1251-crlf.txt", CodePage::Windows1251, "\r\n");
    const std::string lf1251 = dataFile(folder, "cyrillic-1251-lf.txt", CodePage::Windows1251, "\n");
    const std::string crlfUtf8 = dataFile(folder, "cyrillic-utf8-crlf.txt", CodePage::Utf8, "\r\n");

    const Case lineEndCases[] = {
        {"delete containing", opDeleteContaining, QStringLiteral("/")},
        {"replace", opReplace, QStringLiteral("/"), {"(", ")", "(", ")"}},
        {"append", opAppend, {}, {}, QStringLiteral("XY")},
    };
    const Case characterCases[] = {
        {"delete containing", opDeleteContaining, QStringLiteral("/")},
        {"delete containing, columns 5 to 14", opDeleteContaining, QStringLiteral("/"), {}, {}, 0, 5, 10},
        {"cut to the end, columns 5 to 14", opCutToEnd, QStringLiteral("/"), {}, {}, 0, 5, 10},
        {"delete containing ёлка ignoring case", opDeleteContaining, QStringLiteral("ёлка"), {}, {}, 0, 1, 65534, true},
        {"append, cut to 20", opAppend, {}, {}, QStringLiteral("XY"), 20},
        {"replace", opReplace, QStringLiteral("/"), {"(", ")", "(", ")"}},
        {"replace, columns 5 to 14", opReplace, QStringLiteral("/"), {"(", ")", "(", ")"}, {}, 0, 5, 10},
    };

    runCore(crlf1251, result, opDeleteEmpty, {}); // the sources into the page cache
    runCore(lf1251, result, opDeleteEmpty, {});
    runCore(crlfUtf8, result, opDeleteEmpty, {});
    // The files hold the same lines in more or fewer bytes: the ratio compares whole runs, that is
    // lines per second. A file of other's size at MBps `speed` takes as long as one of standard's
    // size at speed * standard / other.
    auto sameLines = [](double speed, const std::string& other, const std::string& standard) {
        return speed * static_cast<double>(fs::file_size(standard)) / static_cast<double>(fs::file_size(other));
    };
    for (const Case& c : lineEndCases) {
        const double standard = speed(crlf1251, result, c, CodePage::Windows1251, LineEnds::CrLf, rounds);
        const double linux = speed(lf1251, result, c, CodePage::Windows1251, LineEnds::Lf, rounds);
        std::printf("case=\"LF line ends: %s\" MBps=%.1f crlf_MBps=%.1f ratio=%.2f\n", c.name, linux, standard,
                    sameLines(linux, lf1251, crlf1251) / standard);
        std::fflush(stdout);
    }
    for (const Case& c : characterCases) {
        const double standard = speed(crlf1251, result, c, CodePage::Windows1251, LineEnds::CrLf, rounds);
        const double utf8 = speed(crlfUtf8, result, c, CodePage::Utf8, LineEnds::CrLf, rounds);
        std::printf("case=\"UTF-8: %s\" MBps=%.1f windows1251_MBps=%.1f ratio=%.2f\n", c.name, utf8, standard,
                    sameLines(utf8, crlfUtf8, crlf1251) / standard);
        std::fflush(stdout);
    }
    fs::remove(result);
    return 0;
}
