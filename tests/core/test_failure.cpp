#include "core/failure.h"
#include <gtest/gtest.h>
#include <vector>

using namespace linotvor;

namespace {

TEST(Failure, ResumeModeSkipsOnlyTheFailedStep)
{
    std::vector<int> done;
    EXPECT_TRUE(resumeStep([&] { done.push_back(1); }));
    EXPECT_FALSE(resumeStep([&] {
        throw Failure("x");
        done.push_back(2);
    }));
    EXPECT_TRUE(resumeStep([&] { done.push_back(3); }));
    EXPECT_EQ(done, (std::vector<int>{1, 3}));
    EXPECT_THROW(resumeStep([] { throw std::logic_error("not a failure"); }), std::logic_error);
}

TEST(Failure, FailureExitRunsOnceInsteadOfTheRestOfTheBody)
{
    std::vector<std::string> done;
    withFailureExit(
        [&] {
            done.push_back("step 1");
            throw Failure("step 2 failed");
            done.push_back("step 3");
        },
        [&](const Failure& failure) { done.push_back(failure.what()); });
    withFailureExit([&] { done.push_back("clean"); }, [&] { done.push_back("never"); });
    EXPECT_EQ(done, (std::vector<std::string>{"step 1", "step 2 failed", "clean"}));
}

TEST(Failure, RunningOutOfMemoryIsAFailure)
{
    EXPECT_THROW(failOnExhaustion([] { throw std::bad_alloc(); }), Failure);
    EXPECT_THROW(failOnExhaustion([] { std::string().reserve(std::string().max_size() + 1); }), Failure);
    EXPECT_EQ(failOnExhaustion([] { return 7; }), 7);
}

} // namespace
