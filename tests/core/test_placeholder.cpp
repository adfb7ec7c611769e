/*
 * Checks that a step throwing Failure yields false and a later step still runs.
 */
#include "core/failure.h"
#include <gtest/gtest.h>

TEST(Failure, ResumeStepSkipsAFailedStep)
{
    bool after = false;
    EXPECT_FALSE(linotvor::resumeStep([] { throw linotvor::Failure("x"); }));
    EXPECT_TRUE(linotvor::resumeStep([&] { after = true; }));
    EXPECT_TRUE(after);
}
