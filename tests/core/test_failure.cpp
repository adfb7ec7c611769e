/*
 * Checks three guards around a piece of work and the words a Failure carries. resumeStep and
 * withFailureExit take in a Failure, the first by returning false and the second by running its
 * other callable, while failOnExhaustion turns exhausted memory into one. The remaining test ties
 * causes to Russian wording and keeps the English detail in systemText.
 */
#include "core/failure.h"
#include <gtest/gtest.h>
#include <vector>

using namespace linotvor;

namespace {

TEST(Failure, ResumeModeSkipsOnlyTheFailedStep)
{
    std::vector<int> done;
    EXPECT_TRUE(resumeStep([&] { done.push_back(1); }));
    // The throw leaves the step before 2 is added and gives false, yet the next step still runs,
    // so done ends as {1, 3}.
    EXPECT_FALSE(resumeStep([&] {
        throw Failure("x");
        done.push_back(2);
    }));
    EXPECT_TRUE(resumeStep([&] { done.push_back(3); }));
    EXPECT_EQ(done, (std::vector<int>{1, 3}));
    // A std::logic_error is not a Failure, so it passes through to the caller instead of becoming
    // false.
    EXPECT_THROW(resumeStep([] { throw std::logic_error("not a failure"); }), std::logic_error);
}

TEST(Failure, FailureExitRunsOnceInsteadOfTheRestOfTheBody)
{
    std::vector<std::string> done;
    withFailureExit(
        [&] {
            done.push_back("step 1");
            throw Failure(Cause::NoSpace, "step 2: ENOSPC");
            done.push_back("step 3");
        },
        [&](const Failure& failure) { done.push_back(failure.what() + std::string(" / ") + failure.systemText()); });
    // This body ends normally, so its exit is not called and "never" stays out of the list.
    withFailureExit([&] { done.push_back("clean"); }, [&] { done.push_back("never"); });
    EXPECT_EQ(done, (std::vector<std::string>{"step 1", "на диске не хватает места / step 2: ENOSPC", "clean"}));
}

TEST(Failure, RunningOutOfMemoryIsAFailure)
{
    EXPECT_THROW(failOnExhaustion([] { throw std::bad_alloc(); }), Failure);
    // Reserving one more than max_size() throws std::length_error, not std::bad_alloc, so both
    // must be turned into a Failure.
    EXPECT_THROW(failOnExhaustion([] { std::string().reserve(std::string().max_size() + 1); }), Failure);
    EXPECT_EQ(failOnExhaustion([] { return 7; }), 7);
    try {
        failOnExhaustion([] { throw std::bad_alloc(); });
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.cause(), Cause::OutOfMemory);
        EXPECT_STREQ(failure.what(), "не хватает памяти");
    }
}

// Whatever throws, the user reads Russian words: a program's own check included, whose English
// account goes only to the log.
TEST(Failure, EveryFailureSpeaksTheUsersWords)
{
    const Failure check("channel not open");
    EXPECT_EQ(check.cause(), Cause::ProgramCheck);
    EXPECT_STREQ(check.systemText(), "channel not open");
    EXPECT_EQ(reasonOf(check), "сбой в работе программы (channel not open)");
    // Russian text is kept as it stands under Refused, while the English text above was filed
    // under ProgramCheck.
    const Failure phrased("в регулярном выражении нет группы $2");
    EXPECT_EQ(phrased.cause(), Cause::Refused);
    EXPECT_STREQ(phrased.what(), "в регулярном выражении нет группы $2");
    // The walk ends at Refused, so a cause added after it in the enumeration would go unchecked.
    for (int cause = 0; cause <= static_cast<int>(Cause::Refused); ++cause) {
        const std::string words = wordsFor(static_cast<Cause>(cause));
        EXPECT_FALSE(words.empty()) << cause;
        EXPECT_EQ(words.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << words;
    }
}

} // namespace
