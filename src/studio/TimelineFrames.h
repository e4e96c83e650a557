#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace pelko {

// The thumbnail cache of the timeline's video lane. The canvas asks it for the picture at a
// time while it draws; it answers at once with what it has (or a neighbour), loads what is
// missing in the background, at most two pictures at a time and the most recently asked first,
// and calls `onFrame` when one has arrived. Pictures are kept within a byte budget, those
// farthest from the view going first; a time whose picture failed is not asked again before
// a back-off has passed. Main thread.
class TimelineFrames : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    // Loads the picture at a time in seconds; a null image when it cannot be had. The token is
    // cancelled when the cache goes or the one it was made with is.
    using Source = std::function<Task<QImage>(double seconds, CancelToken token)>;

    static constexpr int parallel = 2;
    static constexpr qint64 defaultByteBudget = 64 * 1024 * 1024;
    static constexpr std::chrono::seconds defaultBackOff{10};

    // Pictures of a video file, decoded on workers by decoders kept open (two at most), each
    // request first checking `token`. No path: a cache that never loads anything.
    static TimelineFrames *forFile(const std::optional<QString> &path, CancelToken token, QObject *parent = nullptr);

    // No source: a cache that never loads anything.
    explicit TimelineFrames(std::optional<Source> source, CancelToken token = {}, QObject *parent = nullptr);
    ~TimelineFrames() override;

    // Set by the canvas. Asked for a waiting time just before it is loaded (unset: always
    // wanted); told of every time whose picture has been stored.
    std::function<bool(double seconds)> isWanted;
    std::function<void(double seconds)> onFrame;

    // The picture at `seconds` for tiles `spacing` seconds apart, or a cached one within
    // max(2 s, spacing) while it loads, or none.
    std::optional<QImage> imageAtTime(double seconds, double spacing);
    // The same answer without asking for anything: for a painter that may not start work,
    // and that hands the times it lacked to imageAtTime afterwards. `missing` tells whether
    // the time's own picture is not there yet.
    std::optional<QImage> peek(double seconds, double spacing, bool *missing = nullptr) const;
    // The part of the film in view; eviction keeps what lies nearest to it. Without it the
    // most recently asked time counts as the view.
    void setVisibleRange(double startSeconds, double endSeconds);

    void setByteBudget(qint64 bytes);
    void setBackOff(std::chrono::milliseconds backOff) { m_backOff = backOff; }
    void setClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

    // Inspection, for the canvas and the tests.
    static int keyFor(double seconds, double spacing);
    std::optional<QImage> nearestImage(int key, int distance) const;
    const QList<int> &keys() const { return m_keys; }
    const QList<int> &queue() const { return m_queue; }
    int running() const { return m_running; }
    qint64 byteCount() const { return m_bytes; }

private:
    void enqueue(int key);
    void pump();
    Task<> request(int key);
    void store(int key, QImage image);
    void evict();
    int distanceFromView(int key) const;

    std::optional<Source> m_source;
    CancelSource m_alive;
    QHash<int, QImage> m_images;
    QList<int> m_keys; // of m_images, ascending
    QList<int> m_queue;
    QSet<int> m_queued;
    QHash<int, Clock::time_point> m_failedAt;
    int m_running = 0;
    qint64 m_bytes = 0;
    qint64 m_byteBudget = defaultByteBudget;
    std::chrono::milliseconds m_backOff = defaultBackOff;
    std::function<Clock::time_point()> m_now = [] { return Clock::now(); };
    std::optional<std::pair<int, int>> m_view; // keys
    int m_lastAsked = 0;
};

} // namespace pelko
