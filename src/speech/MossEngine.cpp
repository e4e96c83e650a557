// The MOSS engine over the CTranscribe library. Runs on the engine thread only.
#include "speech/MossTranscriber.h"
#include "speech/SpeechConstants.h"
#include "speech/SpeechText.h"
#include "speech/WhisperError.h"

#include <QHash>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace pelko::MossEngine {
namespace {

namespace C = SpeechConstants;

// Copies the bytes out instead of casting the pointer, which keeps clear of the aliasing and
// alignment rules. T must have exactly the width of the library's field at that offset.
template <typename T>
T readAt(const unsigned char *record, int offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(unsigned char *record, int offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// Zeroed storage for one of the library's structs, reached by byte offsets rather than by a
// declared type. The alignment of 8 suits the 64-bit fields and pointers read from it. Each record
// goes through the library's matching init call before use.
template <int Size>
struct Record {
    alignas(8) std::array<unsigned char, Size> bytes{};
    unsigned char *data() { return bytes.data(); }
};

struct Limits {
    int32_t context = 0;
    int64_t longestAudioMs = 0;
    int64_t memoryNeeded = 0;
};

// The limits belong to an open session, so they must be read again after each reopening with
// another context.
Limits readLimits(const CTranscribeLibrary &library, void *session)
{
    Record<CTranscribeLibrary::sessionLimitsSize> limits;
    library.sessionLimitsInit(limits.data());
    library.sessionGetLimits(session, limits.data());
    return {readAt<int32_t>(limits.data(), 8), readAt<int64_t>(limits.data(), 16), readAt<int64_t>(limits.data(), 24)};
}

void *openSession(const CTranscribeLibrary &library, void *model, Record<CTranscribeLibrary::sessionParamsSize> &params)
{
    void *session = nullptr;
    if (library.sessionInit(model, params.data(), &session) != 0)
        return nullptr;
    return session;
}

// Cuts the context until the session's memory fits a quarter of the machine's memory.
void *makeSession(const CTranscribeLibrary &library, void *model, qint64 physical)
{
    Record<CTranscribeLibrary::sessionParamsSize> params;
    library.sessionParamsInit(params.data());
    void *session = openSession(library, model, params);
    const double cap = C::mossMemoryShare * double(physical);
    // The library may need more per unit of context at a shorter one: look again after
    // each cut, and stop once the floor is reached.
    for (int attempt = 0; session && attempt < 3; ++attempt) {
        const Limits limits = readLimits(library, session);
        // A context of zero or less leaves nothing to scale, so such a session is taken as it is.
        if (limits.context <= 0 || double(limits.memoryNeeded) <= cap)
            return session;
        const int32_t context = reducedContext(limits.memoryNeeded, limits.context, physical);
        // After a cut, a context already no larger than the wanted one cannot shrink further. The
        // session is then used even though it still needs more than the cap.
        if (attempt > 0 && limits.context <= context)
            return session;
        // The old session goes before the new one is opened, so the two never hold their memory
        // together.
        library.sessionFree(session);
        writeAt<int32_t>(params.data(), 16, context);
        session = openSession(library, model, params);
    }
    return session;
}

// Frees the handles on every way out of run(), exceptions included. The session goes first because
// it was opened on the model.
struct Cleanup {
    const CTranscribeLibrary &library;
    void *model = nullptr;
    void *session = nullptr;
    ~Cleanup()
    {
        if (session)
            library.sessionFree(session);
        if (model)
            library.modelFree(model);
    }
};

} // namespace

// Without a limit one chunk covers all the samples. With one, a chunk is a share of the limit but
// not below the floor; for a limit of 30 s the floor itself drops from 60 s to 30 s.
qint64 chunkSamples(qint64 limitMs, qint64 total)
{
    if (limitMs <= 0)
        return std::max(total, C::mossMinimumChunkSamples);
    // The comparison by division comes first because the multiplication could overflow 64 bits for
    // a huge limit.
    const qint64 limitSamples = limitMs > LLONG_MAX / C::samplesPerMillisecond ? LLONG_MAX : limitMs * C::samplesPerMillisecond;
    const qint64 share = qint64(double(limitSamples) * C::mossChunkShareOfLimit);
    // The 60 s floor yields to a library that accepts less in one run.
    return std::max(share, std::min(C::mossMinimumChunkSamples, limitSamples));
}

// Assumes memory grows in proportion to context. With 16 GiB of memory and a cap of a quarter, a
// session needing 8 GiB at 32,768 costs 256 KiB per unit, so 4 GiB allows 16,384. A memory size of
// 0 leads to the minimum context.
int32_t reducedContext(qint64 memoryNeeded, qint64 context, qint64 physical)
{
    const double bytesPerUnit = double(memoryNeeded) / double(std::max<qint64>(context, 1));
    const double fitting = bytesPerUnit > 0 ? C::mossMemoryShare * double(physical) / bytesPerUnit : double(INT32_MAX);
    const double chosen = std::max(fitting, double(C::mossMinimumContext));
    // Compared while still a double, since converting a value beyond the range of int32_t is
    // undefined.
    return chosen >= double(INT32_MAX) ? INT32_MAX : int32_t(chosen);
}

qint64 physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * qint64(pageSize) : 0;
}

// Loads the model, opens a session that fits the memory, then feeds the samples chunk by chunk and
// gathers the turns on one time line. The samples must stay valid for the whole call, since the
// library gets pointers straight into them.
QList<MossTranscriber::Turn> run(const CTranscribeLibrary &library, std::span<const float> samples,
                                 const Input &input, EngineRun &engineRun)
{
    Cleanup cleanup{library};
    library.initBackendsDefault();
    Record<CTranscribeLibrary::loadParamsSize> loadParams;
    library.modelLoadParamsInit(loadParams.data());
    if (library.modelLoadFile(input.modelPath.toUtf8().constData(), loadParams.data(), &cleanup.model) != 0 || !cleanup.model) {
        // Whatever a failed load left in the handle must not reach modelFree through Cleanup.
        cleanup.model = nullptr;
        throw WhisperError::modelNotLoaded();
    }
    const qint64 physical = input.physicalMemory > 0 ? input.physicalMemory : physicalMemory();
    cleanup.session = makeSession(library, cleanup.model, physical);
    if (!cleanup.session)
        throw WhisperError::modelNotLoaded();
    // The library keeps the address of engineRun, which therefore has to outlive the session;
    // Cleanup frees the session before this function returns.
    library.setAbortCallback(cleanup.session, &EngineRun::abortRequested, &engineRun);

    const qint64 total = qint64(samples.size());
    // The library takes the sample count as an int32_t, so a chunk may not exceed that range.
    const qint64 chunk = std::min<qint64>(chunkSamples(readLimits(library, cleanup.session).longestAudioMs, total), INT32_MAX);
    Record<CTranscribeLibrary::runParamsSize> runParams;
    library.runParamsInit(runParams.data());
    writeAt<int32_t>(runParams.data(), 12, 2);
    writeAt<int32_t>(runParams.data(), 24, 2);

    QList<MossTranscriber::Turn> turns;
    QHash<QString, qint64> speakers;
    qint64 chunkIndex = 0;
    for (qint64 first = 0; first < total; first += chunk, ++chunkIndex) {
        const int32_t count = int32_t(std::min(chunk, total - first));
        const int32_t status = library.run(cleanup.session, samples.data() + first, count, runParams.data());
        // Reported before the status is looked at, so the caller hears of the chunk even when the
        // run failed or was cancelled.
        if (input.doneWithSamples)
            input.doneWithSamples(first, count);
        // The cancel flag is asked as well as the status, so a cancel that came too late to abort
        // the library still discards the result.
        if (engineRun.isCancelled() || status == 13)
            throw CancelledError();
        // Statuses 18 and 19 do not end the recognition: the segments of that chunk are read as
        // after status 0.
        if (status != 0 && status != 18 && status != 19)
            throw WhisperError::failureCode(status);
        const int32_t segments = std::max(0, library.segmentCount(cleanup.session));
        // Segment times count in milliseconds from the start of their chunk. In a chunk that
        // begins at 600 s, a segment at 1500 ms starts at 601.5 s.
        const double offset = double(first) / C::sampleRate;
        for (int32_t i = 0; i < segments; ++i) {
            Record<CTranscribeLibrary::segmentSize> segment;
            library.segmentInit(segment.data());
            if (library.getSegment(cleanup.session, i, segment.data()) != 0)
                continue;
            const char *raw = readAt<const char *>(segment.data(), 40);
            if (!raw)
                continue;
            const QString text = QString::fromUtf8(raw).trimmed();
            if (text.isEmpty() || SpeechText::isNonSpeechAnnotation(text))
                continue;
            const double start = double(readAt<int64_t>(segment.data(), 8)) / 1000.0 + offset;
            double end = double(readAt<int64_t>(segment.data(), 16)) / 1000.0 + offset;
            // Also catches an end that lies before the start, so every turn has a positive length.
            if (end <= start + C::minimumCueLength)
                end = start + C::minimumCueLength;
            const int32_t label = readAt<int32_t>(segment.data(), 48);
            qint64 speaker = 0;
            if (label >= 1) {
                // A label only means something within its chunk, so the chunk index is part of the
                // key. Label 1 of chunks 0 and 1 gives the keys "0-1" and "1-1", hence speakers 1
                // and 2. Numbers start at 1, which leaves 0 for "no speaker" and for "not yet
                // seen" in the lookup.
                const QString key = QString::number(chunkIndex) + QLatin1Char('-') + QString::number(label);
                speaker = speakers.value(key, 0);
                if (speaker == 0) {
                    speaker = speakers.size() + 1;
                    speakers.insert(key, speaker);
                }
            }
            turns.append({start, end, speaker, text});
        }
    }
    std::stable_sort(turns.begin(), turns.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    return turns;
}

} // namespace pelko::MossEngine
