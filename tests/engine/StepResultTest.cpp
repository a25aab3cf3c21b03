/*
 * Checks that the four install states survive a trip through their raw text, and that near misses
 * in case, ending or spacing are refused.
 */
#include "engine/StepResult.h"

#include <gtest/gtest.h>

TEST(InstallState, RawValuesRoundTripAndNothingElseIsAccepted)
{
    for (InstallState state : {InstallState::Pending, InstallState::Ok, InstallState::Skip, InstallState::Fail})
        EXPECT_EQ(installStateFromRawValue(rawValue(state)), state);
    EXPECT_EQ(rawValue(InstallState::Fail), QStringLiteral("FAIL"));
    for (const char *other : {"ok", "Failed", "", " OK"})
        EXPECT_FALSE(installStateFromRawValue(QString::fromLatin1(other))) << other;
}
