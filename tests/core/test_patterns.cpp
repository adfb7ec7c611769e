// Patterns in the core: a pattern that is a plain text in disguise takes the plain search's fast
// forms and gives what PCRE2 gives; entries read their groups; a runaway match fails its line in
// the run, and a Stop reaches a line that many matches make long.
#include "common/patternmodel.h"
#include "common/scratch.h"
#include "core/failure.h"
#include "core/linetransformer.h"
#include "core/occurrences.h"
#include "core/pattern.h"
#include "core/replacementtemplate.h"
#include "core/run.h"
#include "core/channels.h"
#include "recordingwindow.h"
#include <gtest/gtest.h>
#include <random>

using namespace linotvor;

namespace {

std::string written(const LineResult& result)
{
    return result.write ? std::string(result.text) + std::string(result.tail) : "<dropped>";
}

// Random lines of a few letters, either case, a blank and the program's search texts; in UTF-8
// with a two-byte letter and a byte outside any character.
std::string randomText(std::mt19937& random, Characters characters, std::size_t most)
{
    static const std::vector<std::string> singleByte{"a", "A", "b", "/", " ", "\xE0", "\xC0", "\xB8", "$"};
    static const std::vector<std::string> utf8{"a", "A", "b", "/", " ", "ж", "Ж", "\xFF", "$"};
    const auto& pieces = characters == Characters::Utf8 ? utf8 : singleByte;
    std::string text;
    for (std::size_t n = random() % (most + 1); n > 0; --n)
        text += pieces[random() % pieces.size()];
    return text;
}

} // namespace

// The plain search finds what the pattern finds wherever a pattern has no metacharacter: the
// run's form (the plain fast paths) against TransformLine, which reads every pattern by PCRE2.
TEST(Patterns, APlainTextInDisguiseGivesWhatPcre2Gives)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        LineSettings s;
        s.regex = true;
        s.convention.characters = round % 2 ? Characters::Utf8 : Characters::SingleByte;
        s.ignoreCase = s.convention.characters == Characters::SingleByte && random() % 2;
        s.everyOccurrence = random() % 2;
        do
            s.searchText = randomText(random, s.convention.characters, 3);
        while (s.searchText.empty() || s.searchText.find('$') != std::string::npos
               || (s.convention.characters == Characters::Utf8 && s.searchText.find('\xFF') != std::string::npos));
        // Dollars of a text without groups: one dollar, and the whole match, which ignoring case
        // is the text as the line has it.
        static const char* const dollars[] = {"$$", "$0", "<${0}>"};
        for (std::size_t n = random() % 4; n > 0; --n)
            s.replacements.push_back(random() % 3 ? randomText(random, s.convention.characters, 3) : dollars[random() % 3]);
        if (random() % 3 == 0) {
            s.FirstSim = static_cast<float>(1 + random() % 4);
            s.LenLine = static_cast<float>(1 + random() % 8);
        }
        const OperationType op = std::array{opReplace, opDeleteContaining, opCutToEnd}[random() % 3];
        const std::string line = randomText(random, s.convention.characters, 12);
        std::string plainWork, fastWork;
        const LineResult plain = TransformLine(op, line, s, plainWork);
        const LineResult fast = LineTransformer(op, s).transform(line, fastWork);
        ASSERT_EQ(written(fast), written(plain)) << "round " << round << " op " << op << " line [" << line << "] S [" << s.searchText << "]";
        ASSERT_EQ(fast.increment, plain.increment) << "round " << round;
    }
}

// Lines where the search and PCRE2's own reading (common/patternmodel.h) once differed, each
// read by the run's LineTransformer and by TransformLine: stray bytes where a window begins or
// where the line ends, the whole match of a text without metacharacters, a UTF-8 case fold.
TEST(Patterns, WhereTheSearchOnceDifferedFromPcre2)
{
    auto fold = std::make_shared<CaseFold>(); // Latin, and Ж ж
    for (unsigned c = 0; c < 256; ++c)
        fold->bytes[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (unsigned c = 0; c < fold->twoBytes.size(); ++c)
        fold->twoBytes[c] = static_cast<char16_t>(c == 0x416 ? 0x436 : c);
    struct Row {
        const char* name;
        OperationType op;
        bool regex;
        const char* pattern;
        std::vector<Text> entries;
        int first, width; // width 0: the whole line
        bool ignoreCase, every, utf8;
        const char* line;
    };
    // clang-format off
    const Row rows[] = {
        {"an empty match where the window begins at a stray continuation byte", opCutToEnd, true, "\\s?", {}, 3, 0,
         false, false, true, "a\xE2\x82 a"},
        {"the same after a letter", opCutToEnd, true, "\\s?", {}, 3, 0, false, false, true, "\xD0\xB6\xE2\x82\xD0\x96"},
        {"^ where the window begins at a stray continuation byte", opDeleteContaining, true, "^", {}, 2, 0, false, false,
         true, "a\x82 b"},
        {"$ past a stray byte at the end", opCutToEnd, true, "\\s*$", {}, 1, 0, false, false, true, "a \xFF"},
        {"\\z past a truncated character", opCutToEnd, true, "\\z", {}, 1, 0, false, false, true, "ab\xE2\x82"},
        {"the whole match of a text without metacharacters, ignoring case", opReplace, true, "ab", {"<$0>"}, 1, 0, true,
         true, false, "Ab aB ab"},
        {"a text without metacharacters among stray bytes", opReplace, true, " ", {"ab$0"}, 1, 0, false, true, true,
         "\xFF\xD0\xB6\xFF 1 b"},
        {"a plain text ignoring case in UTF-8 in a window", opReplace, false, "\xD0\xB6", {""}, 5, 5, true, false, true,
         "b\xD0\x96" "A\xD0\x96" "bb/\xD0\x96 /\xD0\x96 "},
    };
    // clang-format on
    for (const Row& row : rows) {
        LineSettings s;
        s.regex = row.regex;
        s.searchText = row.pattern;
        s.replacements = row.entries;
        s.FirstSim = static_cast<float>(row.first);
        s.LenLine = static_cast<float>(row.width == 0 ? 65535 - row.first : row.width);
        s.ignoreCase = row.ignoreCase;
        s.everyOccurrence = row.every;
        if (row.utf8) {
            s.convention.characters = Characters::Utf8;
            s.convention.caseFold = fold;
        }
        linotvor::testing::ModelSettings m;
        m.operation = row.op;
        m.pattern = row.pattern;
        m.literal = !row.regex;
        m.entries.assign(row.entries.begin(), row.entries.end());
        m.first = row.first;
        m.width = static_cast<int>(s.LenLine);
        m.ignoreCase = row.ignoreCase;
        m.every = row.every;
        m.unicode = row.utf8;
        linotvor::testing::PatternModel model(m);
        ASSERT_TRUE(model.compiled()) << row.name;
        const linotvor::testing::ModelResult expected = model.transform(row.line);
        const std::string expectedText = expected.write ? expected.text : "<dropped>";
        std::string work;
        const LineResult plain = TransformLine(row.op, row.line, s, work);
        EXPECT_EQ(written(plain), expectedText) << row.name;
        EXPECT_EQ(plain.increment, expected.increment) << row.name;
        const LineResult fast = LineTransformer(row.op, s).transform(row.line, work);
        EXPECT_EQ(written(fast), expectedText) << row.name;
        EXPECT_EQ(fast.increment, expected.increment) << row.name;
    }
}

// Each entry read against (?<word>[a-z]+)=(\d+) matched in "key=42".
TEST(Patterns, EntriesReadTheirGroupsAndDollars)
{
    const TextConvention convention;
    const Pattern pattern("(?<word>[a-z]+)=(\\d+)", convention, false);
    const std::string subject = "key=42";
    const std::optional<PatternMatch> match = pattern.find(subject, 0, true);
    ASSERT_TRUE(match);
    struct Row {
        const char* entry;
        const char* expanded;
    };
    const Row rows[] = {
        {"$2:$1", "42:key"},                  // by number
        {"${word}!", "key!"},                 // by name
        {"${2}0", "420"},                     // a number in braces
        {"$10", "key0"},                      // one digit: group 1, then 0
        {"[$0]", "[key=42]"},                 // the whole match
        {"$$1 costs $", "$1 costs $"},        // a dollar by two, a dollar at the end
        {"$x ${", "$x ${"},                   // a dollar before anything else is itself
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        std::string out = "before:";
        ReplacementTemplate(row.entry, pattern).expand(subject, *match, out);
        EXPECT_EQ(out, std::string("before:") + row.expanded) << row.entry;
    }
    for (const char* missing : {"$3", "${9}", "${name}", "a$3b"})
        EXPECT_THROW(ReplacementTemplate(missing, pattern), Failure) << missing;
}

TEST(Patterns, ProblemsAreToldOnlyWhileAPatternIsRead)
{
    LineSettings s;
    s.searchText = "a(";
    s.replacements = {"$1"};
    EXPECT_EQ(patternProblem(opReplace, s), "") << "a plain text is never wrong";
    s.regex = true;
    EXPECT_EQ(patternProblem(opDeleteEmpty, s), "") << "an operation that does not search";
    EXPECT_NE(patternProblem(opCutToEnd, s).find("missing closing parenthesis"), std::string::npos);
    s.searchText = "(a)";
    EXPECT_EQ(patternProblem(opReplace, s), "");
    s.replacements.push_back("$2");
    EXPECT_EQ(patternProblem(opReplace, s), "в регулярном выражении нет группы $2");
    EXPECT_EQ(patternProblem(opDeleteContaining, s), "") << "entries are read only for replacing";
}

// The recording window, with the reasons the run gives for failing.
class ReasonWindow : public linotvor::testing::RecordingWindow {
public:
    std::vector<std::string> failures;
    void runFailed(const Failure& failure) override { failures.emplace_back(reasonOf(failure)); }
};

class PatternRun : public ::testing::Test {
protected:
    linotvor::testing::ScratchFolder scratch;
    ReasonWindow window;
    OpenFiles files;
    int stopAtYield = 0;   // none

    void start(const std::string& text, RunPacing pacing = RunPacing::interactive())
    {
        window.source = scratch.path("in.txt");
        window.result = scratch.path("in.ltv");
        scratch.write("in.txt", text);
        TransformationRun run(window, files, pacing);
        if (stopAtYield > 0)
            window.atYield[stopAtYield] = [&] { run.cmdStop_Click(); };
        run.cmdStart_Click();
    }
};

TEST_F(PatternRun, ARunawayMatchFailsTheRunNamingItsLine)
{
    window.type = opDeleteContaining;
    window.settings.searchText = "(a+)+$";
    window.settings.regex = true;
    start("ab\r\n" + std::string(40, 'a') + "b\r\nab\r\n");
    bool failed = false;
    for (const std::string& call : window.calls)
        failed = failed || call.rfind("message ", 0) == 0;
    EXPECT_TRUE(failed) << "the run's failure message";
    ASSERT_FALSE(window.failures.empty());
    EXPECT_EQ(window.failures.back().rfind("строка 2: поиск по регулярному выражению превысил пределы PCRE2", 0), 0u)
        << window.failures.back();
}

// One line of 200,000 occurrences: the run gives way between matches, and a Stop drops the line.
TEST_F(PatternRun, AStopReachesALineOfManyMatches)
{
    window.type = opReplace;
    window.settings.searchText = "(\\w)/";
    window.settings.replacements = {"$1-"};
    window.settings.regex = true;
    window.settings.everyOccurrence = true;
    stopAtYield = 3;   // after the line's read and its first replacement: among the further ones
    std::string line;
    for (int i = 0; i < 200'000; ++i)
        line += "x/";
    start(line + "\r\n" + line + "\r\n", RunPacing::everyLine());
    // The third yield comes inside the first line: without it, the first line would be written.
    EXPECT_EQ(linotvor::testing::readBytes(window.result).size(), 0u) << "the line being replaced when Stop came is dropped";
    EXPECT_EQ(window.OutNumLine, 0);
}
