#pragma once

#include "PlaybackEngine.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace pelko {

// The player engine over libmpv. Property changes arrive through mpv's wakeup callback and
// are handled on the main thread. With video, mpv draws through its render API into an
// MpvVideoItem, and sources are held back until that item's render context exists (mpv
// plays without a picture otherwise).
class MpvEngine : public PlaybackEngine {
    Q_OBJECT
public:
    struct Options {
        bool video = true;      // false: vo=null, for probes and tests
        QString audioOutput;    // empty: mpv's choice; "null" plays silently
    };

    explicit MpvEngine(Options options, QObject *parent = nullptr);
    ~MpvEngine() override;

    // Shared with the render context, which must go before the core.
    std::shared_ptr<mpv_handle> handle() const { return m_mpv; }
    bool rendersVideo() const { return m_options.video; }
    // Called once the render context exists: held-back sources load now.
    void setRenderReady();

    void load(const PlaybackSource &source) override;
    bool hasItem() const override { return m_hasItem; }
    bool isLoading() const override { return m_loading; }
    double rate() const override { return m_paused ? 0 : m_speed; }
    void setRate(double rate) override;
    void setDefaultRate(double rate) override { m_defaultRate = rate; }
    void play() override { setRate(m_defaultRate); }
    void pause() override { setRate(0); }
    void seekExact(double seconds) override;
    void stepFrames(int frames) override;
    double itemDuration() const override { return m_duration; }
    double itemTime() const override { return m_time; }
    bool isBuffering() const override { return m_pausedForCache && !m_paused; }
    bool endReached() const { return m_eof; }
    // The audio output in use once mpv has had to fall back to its silent one (no sound device).
    bool playsSilently() const { return m_silent; }

    // Why a file does not play, for the user: from mpv's last error message and its error
    // string, the cause they name in Chinese, else a plain Chinese sentence; the log keeps mpv's
    // own words.
    static QString failureReason(const QString &lastMessage, const QString &errorString);
    // Whether playback that ended at `time` stopped short of the file's duration: more than
    // 2 s or 5 % before it.
    static bool endsEarly(double time, double duration);

private:
    // Decoding errors in a row, with the play head standing, that make a playing file failed.
    static constexpr int decodeErrorsToFail = 48;
    // The file stopped reading or decoding while it played: the play head stops and the
    // failure is said as at opening, once.
    void failWhilePlaying();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void issueLoad(const PlaybackSource &source);
    void command(const QStringList &arguments);
    void setFlag(const char *name, bool value);
    void setDouble(const char *name, double value);
    void report();
    void issueSteps();

    Options m_options;
    std::shared_ptr<mpv_handle> m_mpv;
    QTimer m_ticker;
    bool m_renderReady = false;
    std::optional<PlaybackSource> m_heldSource;
    std::optional<PlaybackSource> m_source; // the one loaded last
    QString m_lastError;                    // mpv's last error message since that load
    bool m_silent = false;
    std::optional<double> m_pendingSeek;
    bool m_hasItem = false;
    bool m_loading = false;
    bool m_fileLoaded = false;
    bool m_seeking = false;
    int m_queuedSteps = 0;
    bool m_paused = true;
    bool m_pausedForCache = false;
    bool m_eof = false;
    double m_speed = 1;
    double m_defaultRate = 1;
    double m_time = 0;
    double m_duration = qQNaN();
    // Decoding errors since the play head last moved: a file that went bad under a playing
    // film makes mpv fail every frame while the clock stands.
    int m_decodeErrorsInPlace = 0;
    bool m_failed = false; // said once per load
};

} // namespace pelko
