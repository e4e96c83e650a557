#pragma once

#include <QString>
#include <QStringList>

namespace pelko::test {

// Media files made by the real ffmpeg from lavfi sources, once per test run: they are cached
// in $PELKO_TEST_FIXTURE_CACHE (set by scripts/test) or else in the test's own folder.
class MediaFixtures {
public:
    enum class Kind {
        VideoWithSound,  // 2 s, 320×240, H.264 + AAC, MP4
        SilentVideo,     // 2 s, 320×240, H.264, no audio stream
        AudioOnly,       // 2 s sine, AAC in M4A
        AudioWithCover,  // 2 s MP3 with an attached cover picture
        Rotated,         // 2 s, 1920×1080 stored, display matrix rotated by 90°
        Portrait,        // 2 s, 360×640
        LongVideo,       // 10 s, 320×240, H.264 + AAC, MP4
        Speech,          // espeak-ng "Hello there. This is a test." as a 16-bit WAV
        // 4 s, 640×360 black, H.264 in MKV with two SubRip streams: "eng" saying
        // "HELLO ENGLISH" and "chi" saying "你好中文", each from 0.5 s to 3.5 s
        TwoEmbeddedSubtitles,
        // 3 s, 320×240 black, H.264 in MKV with an "eng" SubRip stream ("HELLO" 0.5–1.5 s, "BYE"
        // 2.0–2.8 s), a "fre" ASS stream marked default ("Bonjour\Nle monde" 1–2 s, in italics)
        // and a picture (PGS) stream
        MixedSubtitles,
    };

    static QString path(Kind kind);

    // Any other fixture: `ffmpegArguments` between "-y" and the output path.
    static QString make(const QString &fileName, const QStringList &ffmpegArguments);
};

} // namespace pelko::test
