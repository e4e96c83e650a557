/*
 * Sends arbitrary text through the SRT parser, cleaner, time reader and writer. Any time read from
 * a line must be finite and within the maximum, each cue time must survive formatting, and written
 * cues must be stable when read again.
 */
#include "FuzzSupport.h"

#include "model/SRTCodec.h"

#include <algorithm>
#include <cmath>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    const QList<SubtitleCue> cues{
        {1, 0.5, 2.25, QStringLiteral("第一行\n第二行")},
        {2, 3600.001, 3601, QStringLiteral("<i>Hello</i> &amp; {\\an8}bye&nbsp;")},
    };
    return {SRTCodec::write(cues).toUtf8(),
            QByteArrayLiteral("\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500\r\nA\r\n\r\n"
                              "x\n01:02.5 --> 01:03,000 X1:1\nB\n\n\n3\n1:2:3.4 --> 5:6:7.8\n\nC\n"),
            QByteArrayLiteral("2\n99999999999:00:00,000 --> 00:00:00,000\nlate\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzz::text(data, size);
    const QList<SubtitleCue> first = SRTCodec::parse(input);
    SRTCodec::clean(first);
    for (const QString &line : input.split(QLatin1Char('\n')))
        if (const std::optional<double> time = SRTCodec::parseTime(line))
            FUZZ_CHECK(std::isfinite(*time) && std::abs(*time) <= SRTCodec::maximumTime);
    // A written time reads back as the time, to the millisecond (negative times write as 0,
    // the largest ones are clamped).
    for (const SubtitleCue &cue : first) {
        for (double time : {cue.start, cue.end}) {
            const std::optional<double> back = SRTCodec::parseTime(SRTCodec::formatTime(time));
            FUZZ_CHECK(back.has_value());
            const double expected = std::clamp(time, 0.0, SRTCodec::maximumTime);
            // Rounding to milliseconds can shift a time by 0.0005, so 0.0006 leaves a little room.
            // The relative term takes over above 6e8 seconds.
            FUZZ_CHECK(std::abs(*back - expected) <= std::max(0.0006, expected * 1e-12));
        }
    }
    // What the writer gives reads back as itself.
    const QList<SubtitleCue> second = SRTCodec::parse(SRTCodec::write(first));
    // The comparison starts from the second parse, because the first write may still round or
    // clamp what the input held.
    FUZZ_CHECK(SRTCodec::parse(SRTCodec::write(second)) == second);
    return 0;
}
