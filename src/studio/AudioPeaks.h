#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

// The waveform of a film's sound: one value per 1/50 s, the largest absolute sample of its
// window of the first audio track decoded as 8 kHz mono float, capped at 1 and divided by the
// largest value when that exceeds 0.01. Users index it by time × perSecond.
struct AudioPeaks {
    static constexpr int sampleRate = 8000;
    static constexpr int windowSamples = 160;
    static constexpr int perSecond = sampleRate / windowSamples;

    QList<float> values;

    friend bool operator==(const AudioPeaks &, const AudioPeaks &) = default;

    // The one-pass reduction of 8 kHz samples into window peaks, windows running across calls.
    class Reducer {
    public:
        void feed(const float *samples, std::size_t count);
        // The windows so far with the last, shorter one, capped but not normalised.
        QList<float> takeWindows();
        // takeWindows, normalised.
        AudioPeaks finish();
        // Divides by the largest value when that exceeds 0.01.
        static AudioPeaks normalised(QList<float> windows);

    private:
        QList<float> m_values;
        float m_maximum = 0;
        int m_count = 0;
    };

    // Called now and then from the decoding threads with the seconds of sound read so far.
    using Progress = std::function<void(double seconds)>;

    // Blocking; any thread. None when the file cannot be read, has no sound, the read stopped
    // early on an error or short of the track's length, or `token` was cancelled. A track
    // that yields no samples gives empty values. Long tracks are read in up to
    // `maximumStretches` stretches at once, each on a thread of its own, all polling `token`.
    static std::optional<AudioPeaks> read(const QString &path, CancelToken token, const Progress &progress = {},
                                          int maximumStretches = 4);
    // The same on a worker; the caller resumes on its own thread.
    static Task<std::optional<AudioPeaks>> load(QString path, CancelToken token);
};

} // namespace pelko
