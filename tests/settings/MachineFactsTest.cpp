/*
 * Pins the default thread count for set processor counts; a first argument of 10 replaces the 8
 * otherwise given for 12.
 */
#include "settings/MachineFacts.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(MachineFacts, DefaultThreadsFollowTheProcessors)
{
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 4), 2);
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 2), 1);
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 12), 8);
    EXPECT_EQ(defaultWhisperThreads(10, 12), 10);
    EXPECT_GE(defaultWhisperThreads(), 1);
}
