// Patterns in the core: a pattern that is a plain text in disguise takes the plain search's fast
// forms and gives what PCRE2 gives; entries read their groups; a runaway match fails its line in
// the run, and a Stop reaches a line that many matches make long.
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
