/*
 * Keeps thumbnails under integer keys, tenths of a second, and loads the ones it lacks. A lookup
 * that misses queues its key and answers with a near neighbour; `pump` starts queued loads while
 * places are free, and each finished load stores its picture or notes the failure, then pumps
 * again. Storing may evict pictures far from the view. The cache's own state stays on the main
 * thread, while the file's decoders live in a locked pool that workers share.
 */
#include "studio/TimelineFrames.h"

#include "async/MainThread.h"
#include "studio/TimelineFrameDecoder.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace pelko {
namespace {

// Open decoders of one file, lent to one worker at a time and kept for the next picture.
struct DecoderPool {
    explicit DecoderPool(QString path) : path(std::move(path)) {}

    // The lock covers the idle list, not the decoding, so two workers decode side by side with a
    // decoder each. One that didn't open isn't kept, so the next request tries the file again.
    QImage picture(double seconds)
    {
        std::unique_ptr<TimelineFrameDecoder> decoder;
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                decoder = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!decoder)
            decoder = std::make_unique<TimelineFrameDecoder>(path);
        if (!decoder->isOpen())
            return {};
        QImage image = decoder->picture(seconds);
        std::lock_guard lock(mutex);
        idle.push_back(std::move(decoder));
        return image;
    }

    const QString path;
    std::mutex mutex;
    std::vector<std::unique_ptr<TimelineFrameDecoder>> idle;
};

// The shared pointer keeps the pool alive until the worker is done, even if the cache has gone.
// The token is looked at once, before decoding; a picture already begun runs to its end.
Task<QImage> decodeOnWorker(std::shared_ptr<DecoderPool> pool, double seconds, CancelToken token)
{
    co_return co_await runOnWorker([pool, seconds, token] {
        return token.isCancelled() ? QImage() : pool->picture(seconds);
    });
}

} // namespace

TimelineFrames *TimelineFrames::forFile(const std::optional<QString> &path, CancelToken token, QObject *parent)
{
    if (!path)
        return new TimelineFrames(std::nullopt, token, parent);
    auto pool = std::make_shared<DecoderPool>(*path);
    Source source = [pool](double seconds, CancelToken token) { return decodeOnWorker(pool, seconds, token); };
    return new TimelineFrames(std::move(source), token, parent);
}

TimelineFrames::TimelineFrames(std::optional<Source> source, CancelToken token, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_alive(token)
{
}

// Requests in flight see the token cancelled and find the cache gone.
TimelineFrames::~TimelineFrames() = default;

// Rounds the time down to a step of 0.5 s doubled until it reaches the spacing. For 13.7 s and a
// spacing of 3 s the step is 4 s, giving 12 s and key 120. Since each step is a multiple of the
// smaller ones, a picture loaded for a wide spacing can serve a narrower one too.
int TimelineFrames::keyFor(double seconds, double spacing)
{
    double step = 0.5;
    // A spacing that isn't a number fails the comparison and leaves 0.5; the bound ends the loop
    // for an infinite one.
    while (spacing > step && step < 1.0e9)
        step *= 2;
    const double quantised = std::floor(seconds / step) * step;
    const double tenths = std::round(quantised * 10);
    if (!std::isfinite(tenths))
        return 0;
    return int(std::clamp(tenths, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::optional<QImage> TimelineFrames::imageAtTime(double seconds, double spacing)
{
    const int key = keyFor(seconds, spacing);
    // Stands in for the view during eviction until a visible range has been set.
    m_lastAsked = key;
    const auto found = m_images.constFind(key);
    if (found != m_images.constEnd())
        return *found;
    enqueue(key);
    // In tenths of a second like the keys: a spacing of 4 s reaches 40 either way. The cap keeps
    // the conversion to int in range.
    const double reach = std::max(2.0, std::isfinite(spacing) ? spacing : 2.0) * 10;
    return nearestImage(key, int(std::min(reach, 1.0e9)));
}

// Leaves the queue and the last asked key alone, so painting through it neither starts a load nor
// shifts what is evicted.
std::optional<QImage> TimelineFrames::peek(double seconds, double spacing, bool *missing) const
{
    const int key = keyFor(seconds, spacing);
    const auto found = m_images.constFind(key);
    if (missing)
        *missing = found == m_images.constEnd();
    if (found != m_images.constEnd())
        return *found;
    const double reach = std::max(2.0, std::isfinite(spacing) ? spacing : 2.0) * 10;
    return nearestImage(key, int(std::min(reach, 1.0e9)));
}

std::optional<QImage> TimelineFrames::nearestImage(int key, int distance) const
{
    if (m_keys.isEmpty())
        return std::nullopt;
    // The nearest key is either the first one not below the asked key or the one just before it.
    // On a tie the earlier wins: asked for 120 with 100 and 140 cached, it gives 100. The 64-bit
    // differences can't overflow.
    const auto lo = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key);
    std::optional<int> best;
    if (lo != m_keys.cbegin())
        best = *(lo - 1);
    if (lo != m_keys.cend() && (!best || std::abs(qint64(*lo) - key) < std::abs(qint64(*best) - key)))
        best = *lo;
    if (!best || std::abs(qint64(*best) - key) > distance)
        return std::nullopt;
    return m_images.value(*best);
}

// A range that isn't finite leaves the old view in force, and reversed ends are put in order.
// Nothing is evicted until the next store or budget change.
void TimelineFrames::setVisibleRange(double startSeconds, double endSeconds)
{
    if (!std::isfinite(startSeconds) || !std::isfinite(endSeconds))
        return;
    const auto tenths = [](double seconds) { return int(std::clamp(std::round(seconds * 10), -2.0e9, 2.0e9)); };
    m_view = std::pair{tenths(std::min(startSeconds, endSeconds)), tenths(std::max(startSeconds, endSeconds))};
}

void TimelineFrames::setByteBudget(qint64 bytes)
{
    m_byteBudget = bytes;
    evict();
}

// `m_queued` holds the keys that wait and those being loaded, so repeated painting asks for each
// just once. A failed key is refused until the back-off has passed, after which its failure is
// forgotten.
void TimelineFrames::enqueue(int key)
{
    if (!m_source || m_queued.contains(key))
        return;
    const auto failed = m_failedAt.constFind(key);
    if (failed != m_failedAt.constEnd()) {
        if (m_now() - *failed < m_backOff)
            return;
        m_failedAt.erase(failed);
    }
    m_queued.insert(key);
    m_queue.append(key);
    pump();
}

void TimelineFrames::pump()
{
    if (!m_source)
        return;
    while (m_running < parallel) {
        if (m_queue.isEmpty())
            return;
        // Taken from the end, so the newest request goes first. One no longer wanted also leaves
        // `m_queued`, or it could not be asked for again.
        const int key = m_queue.takeLast();
        if (isWanted && !isWanted(key / 10.0)) {
            m_queued.remove(key);
            continue;
        }
        // Counted before the load begins, so the loop's limit already includes it; `request` takes
        // it back when it finishes.
        ++m_running;
        request(key);
    }
}

Task<> TimelineFrames::request(int key)
{
    QPointer<TimelineFrames> self(this);
    // A copy in the coroutine's own frame, so the function outlives the cache if that is destroyed
    // during the wait.
    const Source source = *m_source;
    QImage image;
    try {
        image = co_await source(key / 10.0, m_alive.token());
    } catch (const CancelledError &) {
        // The cache or its owner went; nothing was loaded.
    } catch (...) {
        // A source that failed gave no picture; the back-off keeps it from being asked again soon.
    }
    if (!self)
        co_return;
    // The place and the key are freed before the picture is stored, so that the pump below can
    // fill the place.
    --m_running;
    m_queued.remove(key);
    // An exception leaves the image null as well, so it falls under the same back-off as a source
    // without a picture.
    if (image.isNull())
        m_failedAt.insert(key, m_now());
    else
        store(key, std::move(image));
    pump();
}

// Keeps the sorted keys, the pictures and the byte count in step: a replaced picture gives back
// its bytes, and a new key is inserted in its sorted place.
void TimelineFrames::store(int key, QImage image)
{
    const auto previous = m_images.constFind(key);
    if (previous != m_images.constEnd())
        m_bytes -= previous->sizeInBytes();
    else
        m_keys.insert(std::upper_bound(m_keys.begin(), m_keys.end(), key), key);
    m_bytes += image.sizeInBytes();
    m_images.insert(key, std::move(image));
    evict();
    // The eviction just above may have removed this very picture, in which case there is nothing
    // to announce.
    if (onFrame && m_images.contains(key))
        onFrame(key / 10.0);
}

// In tenths of a second, and 0 within the view; with no view set, the last asked key is a range of
// one point.
int TimelineFrames::distanceFromView(int key) const
{
    const auto [first, last] = m_view.value_or(std::pair{m_lastAsked, m_lastAsked});
    if (key < first)
        return first - key;
    if (key > last)
        return key - last;
    return 0;
}

// One picture is kept even if it alone exceeds the budget. With a view of 300 to 400 and keys from
// 100 to 450, the front is 200 away and the back 50, so 100 goes first; on a tie the front goes.
void TimelineFrames::evict()
{
    // The farthest key from the view is always one of the two ends of the sorted keys.
    while (m_bytes > m_byteBudget && m_keys.size() > 1) {
        const bool front = distanceFromView(m_keys.front()) >= distanceFromView(m_keys.back());
        const int key = front ? m_keys.takeFirst() : m_keys.takeLast();
        m_bytes -= m_images.value(key).sizeInBytes();
        m_images.remove(key);
    }
}

} // namespace pelko
