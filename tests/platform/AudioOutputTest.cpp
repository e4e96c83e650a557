/*
 * Checks which one mpv output name is picked for the sound servers and devices a session offers,
 * and that the pick then holds for the whole process. The table rows feed a single parameterised
 * test, so another rule needs just another row.
 */
#include "platform/AudioOutput.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct OutputCase {
    const char *what;
    AudioOutput::Session session;
    const char *output;
};

class AudioOutputRule : public ::testing::TestWithParam<OutputCase> {};

} // namespace

// One named output for every player; never mpv's own list, which ends in SDL.
TEST_P(AudioOutputRule, EveryPlayerGetsTheOneOutputTheSessionOffers)
{
    const OutputCase &c = GetParam();
    EXPECT_EQ(AudioOutput::choose(c.session), QString::fromUtf8(c.output)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Sessions, AudioOutputRule, ::testing::Values(
    OutputCase{"nothing at all: silent",           {{}, false, false, false}, "null"},
    OutputCase{"a PulseAudio server",              {{}, true, false, true}, "pulse"},
    OutputCase{"PipeWire serving PulseAudio too",  {{}, true, true, true}, "pulse"},
    OutputCase{"PipeWire alone",                   {{}, false, true, true}, "pipewire"},
    OutputCase{"a sound card and no server",       {{}, false, false, true}, "alsa"},
    OutputCase{"asked for, whatever is there",     {"jack", true, true, true}, "jack"}));

TEST(AudioOutput, IsChosenOnceForTheProgram)
{
    const QString &first = AudioOutput::forProgram();
    // The variable gets a name that differs from the one already chosen: "alsa" if that was
    // "null", otherwise "null". A choice made afresh from it could then not pass by coming out the
    // same.
    qputenv("PELKO_AUDIO_OUTPUT", first == QLatin1String("null") ? "alsa" : "null");
    EXPECT_EQ(&AudioOutput::forProgram(), &first);
    EXPECT_EQ(AudioOutput::forProgram(), first);
    qunsetenv("PELKO_AUDIO_OUTPUT");
}
