// A stand-in of ours for the closed CTranscribe library, with the record layouts the program
// relies on. Its behaviour comes from the JSON file named by PELKO_CTRANSCRIBE_SCRIPT:
//   {"status": 0, "segments": [{"start_ms": 500, "end_ms": 1800, "text": "Hello there.", "speaker": 1}],
//    "chunks": [{"status": 0, "segments": [...]}, ...],   per run, else "status"/"segments" for every run
//    "load_status": 0, "session_status": 0, "context": 32768, "max_audio_ms": 0,
//    "memory_bytes": 0 (at "context"; grows with the context), "wait_for_abort": false,
//    "log": "/path"}                                        JSON lines of the calls with the caller's "pid", also PELKO_CTRANSCRIBE_LOG
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Read anew on each call, so a changed file takes effect at the next library call. A file that
// cannot be opened gives an empty object, and callers then use their defaults.
QJsonObject script()
{
    QFile file(QFile::decodeName(qgetenv("PELKO_CTRANSCRIBE_SCRIPT")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A path in the script goes before the one in the environment; with neither, nothing is logged.
// Entries are appended, so several processes can share one log and are told apart by "pid".
void log(const QJsonObject &entry)
{
    QString path = script().value("log").toString();
    if (path.isEmpty())
        path = QFile::decodeName(qgetenv("PELKO_CTRANSCRIBE_LOG"));
    if (path.isEmpty())
        return;
    QJsonObject line = entry;
    line.insert("pid", int(::getpid()));
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
}

// The file whose mapping holds `address`, empty for memory of the process's own.
QString mappedFileAt(const void *address)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    const quintptr at = quintptr(address);
    // A line holds the address range, permissions, offset, device, inode and, where there is one,
    // a path.
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        if (range.size() != 2)
            continue;
        // The end of a range is exclusive. The path begins at the sixth field and is joined again
        // because it may contain spaces.
        if (at >= range[0].toULongLong(nullptr, 16) && at < range[1].toULongLong(nullptr, 16))
            return fields.size() >= 6 ? QString::fromLocal8Bit(fields.mid(5).join(' ')) : QString();
    }
    return QString();
}

// Writes a field at a byte offset of a caller's record. memcpy makes no demand on alignment; the
// type fixes how many bytes are written, which is why callers spell it out.
template <typename T>
void put(void *record, int offset, T value)
{
    std::memcpy(static_cast<char *>(record) + offset, &value, sizeof value);
}

// The counterpart of put: the type has to match the width of the field in the record.
template <typename T>
T get(const void *record, int offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(record) + offset, sizeof value);
    return value;
}

struct Segment {
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::string text;
    // Tells a missing or null text, handed out as a null pointer, from an empty string.
    bool hasText = true;
    int32_t speaker = 0;
};

struct Session {
    int32_t context = 0;
    // Counts the runs of this session and thereby picks the entry of "chunks".
    int runs = 0;
    std::vector<Segment> segments;
    bool (*abort)(void *) = nullptr;
    void *user = nullptr;
};

// Only its address is used, as a non-null model handle.
int model;

} // namespace

extern "C" {

int32_t transcribe_init_backends_default()
{
    log({{"call", "init_backends"}});
    return 0;
}

void transcribe_model_load_params_init(void *params)
{
    // The caller's record must have room for these 24 bytes.
    std::memset(params, 0, 24);
}

int32_t transcribe_model_load_file(const char *path, const void *, void **handle)
{
    const int status = script().value("load_status").toInt(0);
    log({{"call", "model_load"}, {"path", QString::fromUtf8(path)}});
    *handle = status == 0 ? &model : nullptr;
    return status;
}

void transcribe_model_free(void *)
{
    log({{"call", "model_free"}});
}

void transcribe_session_params_init(void *params)
{
    std::memset(params, 0, 20);
    // The context is the last four bytes of the 20; a caller may change it before it opens the
    // session.
    put<int32_t>(params, 16, script().value("context").toInt(32768));
}

int32_t transcribe_session_init(void *, const void *params, void **handle)
{
    // Taken from the caller's record and not from the script, so the log shows the context that
    // was really requested.
    const int32_t context = get<int32_t>(params, 16);
    const int status = script().value("session_status").toInt(0);
    log({{"call", "session_init"}, {"context", context}});
    if (status != 0) {
        *handle = nullptr;
        return status;
    }
    // Owned by the caller through the handle until transcribe_session_free deletes it.
    auto *session = new Session;
    session->context = context;
    *handle = session;
    return 0;
}

void transcribe_session_limits_init(void *limits)
{
    std::memset(limits, 0, 32);
}

int32_t transcribe_session_get_limits(void *handle, void *limits)
{
    const auto *session = static_cast<Session *>(handle);
    const QJsonObject s = script();
    const double base = s.value("context").toDouble(32768);
    put<int32_t>(limits, 8, session->context);
    put<int64_t>(limits, 16, int64_t(s.value("max_audio_ms").toDouble(0)));
    // Memory scales with the session's context: 1000000 bytes at a base of 32768 become 500000 for
    // a session of 16384.
    put<int64_t>(limits, 24, int64_t(s.value("memory_bytes").toDouble(0) * session->context / base));
    return 0;
}

void transcribe_session_free(void *handle)
{
    log({{"call", "session_free"}});
    delete static_cast<Session *>(handle);
}

void transcribe_set_abort_callback(void *handle, bool (*callback)(void *), void *user)
{
    auto *session = static_cast<Session *>(handle);
    session->abort = callback;
    session->user = user;
}

void transcribe_run_params_init(void *params)
{
    std::memset(params, 0, 104);
}

int32_t transcribe_run(void *handle, const float *samples, int32_t count, const void *params)
{
    auto *session = static_cast<Session *>(handle);
    const QJsonObject s = script();
    const QJsonArray chunks = s.value("chunks").toArray();
    // Runs beyond the list repeat its last entry: with two chunks, a third run gets the second one
    // again.
    const QJsonObject plan = chunks.isEmpty() ? s : chunks.at(std::min<qsizetype>(session->runs, chunks.size() - 1)).toObject();
    ++session->runs;
    // Logged before any waiting, so a test can see that the run has begun and then ask it to stop.
    log({{"call", "run"}, {"count", count}, {"field12", get<int32_t>(params, 12)}, {"field24", get<int32_t>(params, 24)},
         {"samplesIn", mappedFileAt(samples)}});
    // Read from the top level of the script; the same key inside a chunk has no effect.
    if (s.value("wait_for_abort").toBool()) {
        // As a long model run would: look at the abort callback now and then.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // An aborted run returns before the list is cleared, so the segments of the previous
            // run remain. Without an abort the wait ends after 20 seconds and the run completes
            // normally.
            if (session->abort && session->abort(session->user))
                return 13;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    session->segments.clear();
    for (const QJsonValue value : plan.value("segments").toArray()) {
        const QJsonObject o = value.toObject();
        Segment segment;
        segment.startMs = int64_t(o.value("start_ms").toDouble());
        segment.endMs = int64_t(o.value("end_ms").toDouble());
        segment.hasText = !o.value("text").isNull() && o.contains("text");
        segment.text = o.value("text").toString().toStdString();
        segment.speaker = o.value("speaker").toInt(0);
        session->segments.push_back(segment);
    }
    // The segments are stored even when the scripted status is a failure.
    return plan.value("status").toInt(0);
}

int32_t transcribe_n_segments(void *handle)
{
    return int32_t(static_cast<Session *>(handle)->segments.size());
}

void transcribe_segment_init(void *segment)
{
    std::memset(segment, 0, 56);
}

// Fills the four fields below and leaves the rest of the record as it was, so the caller prepares
// it with transcribe_segment_init. An index out of range returns 1 and writes nothing.
int32_t transcribe_get_segment(void *handle, int32_t index, void *record)
{
    const auto *session = static_cast<Session *>(handle);
    if (index < 0 || size_t(index) >= session->segments.size())
        return 1;
    const Segment &segment = session->segments[size_t(index)];
    put<int64_t>(record, 8, segment.startMs);
    put<int64_t>(record, 16, segment.endMs);
    // The pointer refers to the session's own string and is valid until the next run replaces the
    // segments or the session is freed.
    put<const char *>(record, 40, segment.hasText ? segment.text.c_str() : nullptr);
    put<int32_t>(record, 48, segment.speaker);
    return 0;
}

} // extern "C"
