/*
 * Maps a developing phase plus four condition flags to the blur, saturation and brightness of a
 * cover, one table row per combination. The comparison allows 1e-9 because the values come from
 * floating-point arithmetic.
 */
#include "CoverLook.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pelko;
using Kind = DevelopingPhase::Kind;

namespace {

struct LookCase {
    const char *what;
    DevelopingPhase phase;
    CoverLook::Conditions conditions;
    CoverLook look;
};
class CoverLookOfPhase : public ::testing::TestWithParam<LookCase> {};

TEST_P(CoverLookOfPhase, BlurSaturationAndBrightness)
{
    const LookCase &c = GetParam();
    const CoverLook look = CoverLook::of(c.phase, c.conditions);
    EXPECT_NEAR(look.blurRadius, c.look.blurRadius, 1e-9) << c.what;
    EXPECT_NEAR(look.saturation, c.look.saturation, 1e-9) << c.what;
    EXPECT_NEAR(look.brightness, c.look.brightness, 1e-9) << c.what;
}

// A download clears linearly: at 0.5 the blur is 6 × 0.5 = 3 and the brightness −0.18 × 0.5 =
// −0.09, while NaN counts as 0 and gives the full 6 and −0.18. Pausing takes off another 0.2, so
// −0.09 becomes −0.29. Listening looks the same at 0.1 and 0.7. The first flag, a missing
// original, greys a finished film only.
INSTANTIATE_TEST_SUITE_P(Phases, CoverLookOfPhase, ::testing::Values(
    LookCase{"half downloaded", DevelopingPhase::of(Kind::Downloading, 0.5), {}, {3, 0, -0.09}},
    LookCase{"a download progress that is no number", DevelopingPhase::of(Kind::Downloading, std::nan("")), {}, {6, 0, -0.18}},
    LookCase{"listening", DevelopingPhase::of(Kind::Listening, 0.7), {}, {0, 0.3, -0.08}},
    LookCase{"translating", DevelopingPhase::of(Kind::Translating, 0.5), {}, {0, 0.8, -0.025}},
    LookCase{"reading the link", DevelopingPhase::of(Kind::Reading), {}, {6, 0, -0.18}},
    LookCase{"processing", DevelopingPhase::of(Kind::Processing), {}, {1, 0.25, -0.08}},
    LookCase{"finished", DevelopingPhase::of(Kind::Finished), {}, {0, 1, 0}},
    LookCase{"finished with its original gone", DevelopingPhase::of(Kind::Finished), {true, false, false, false}, {0, 0, -0.3}},
    LookCase{"a broken link does not grey a developing film", DevelopingPhase::of(Kind::Listening, 0.1),
             {true, false, false, false}, {0, 0.3, -0.08}},
    LookCase{"paused download", DevelopingPhase::of(Kind::Downloading, 0.5), {false, false, true, false}, {3, 0, -0.29}},
    LookCase{"needs a fix and importing", DevelopingPhase::of(Kind::Finished), {false, true, false, true}, {0, 1, -0.4}}));

} // namespace
