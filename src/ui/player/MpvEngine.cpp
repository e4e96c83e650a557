#include "MpvEngine.h"

#include "common/ToolOutputReason.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cmath>

namespace pelko {

Q_LOGGING_CATEGORY(lcMpv, "pelko.player.mpv")

namespace {

enum Observed : uint64_t { TimePos = 1, PausedForCache, Duration, EofReached, CurrentAudioOutput };

void setOption(mpv_handle *mpv, const char *name, const char *value)
{
    if (const int error = mpv_set_option_string(mpv, name, value); error < 0)
        qCWarning(lcMpv) << "option" << name << mpv_error_string(error);
}

} // namespace

MpvEngine::MpvEngine(Options options, QObject *parent) : PlaybackEngine(parent), m_options(std::move(options))
{
    // mpv parses numbers with the C library and refuses to start under a comma locale. The
    // program sets "C" before its threads start; changing the locale later, while the web
    // engine's threads run, is not safe, so it is done here only where nobody did.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
    m_mpv = std::shared_ptr<mpv_handle>(mpv_create(), [](mpv_handle *mpv) {
        if (mpv)
            mpv_terminate_destroy(mpv);
    });
    if (!m_mpv)
        qFatal("mpv could not be created");
    mpv_handle *mpv = m_mpv.get();
    setOption(mpv, "vo", m_options.video ? "libmpv" : "null");
    if (!m_options.audioOutput.isEmpty())
        setOption(mpv, "ao", m_options.audioOutput.toUtf8().constData());
    // No sound device: a film plays on silently rather than not at all (a film of sound alone
    // would otherwise end at once with an error).
    setOption(mpv, "audio-fallback-to-null", "yes");
    setOption(mpv, "idle", "yes");
    setOption(mpv, "keep-open", "yes");
    setOption(mpv, "pause", "yes");
    setOption(mpv, "hr-seek", "yes");
    setOption(mpv, "input-default-bindings", "no");
    setOption(mpv, "input-vo-keyboard", "no");
    setOption(mpv, "osc", "no");
    setOption(mpv, "terminal", "no");
    setOption(mpv, "audio-display", "no");
    setOption(mpv, "ytdl", "no");
    setOption(mpv, "load-scripts", "no");
    setOption(mpv, "config", "no");
    // Subtitles are drawn by our overlay, from the film's tracks (the streams inside the file
    // among them): mpv loads no subtitle file and picks no stream of its own, so the picture
    // never shows one the subtitle menu does not show chosen.
    setOption(mpv, "sub-auto", "no");
    setOption(mpv, "sid", "no");
    setOption(mpv, "secondary-sid", "no");
    // The decoders of the machine's video hardware where mpv knows them to be safe; software otherwise.
    if (m_options.video)
        setOption(mpv, "hwdec", "auto-safe");
    if (const int error = mpv_initialize(mpv); error < 0)
        qFatal("mpv could not start: %s", mpv_error_string(error));

    // The reason a file does not play, for the user, comes from mpv's error messages; its
    // warnings show a file that stops decoding while it plays.
    mpv_request_log_messages(mpv, "warn");
    m_silent = m_options.audioOutput == QLatin1String("null");
    mpv_observe_property(mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, CurrentAudioOutput, "current-ao", MPV_FORMAT_STRING);
    // Called on mpv's threads: only post to the main thread, never touch state.
    mpv_set_wakeup_callback(mpv, [](void *context) {
        QMetaObject::invokeMethod(static_cast<MpvEngine *>(context), &MpvEngine::drainEvents, Qt::QueuedConnection);
    }, this);

    m_ticker.setInterval(100);
    connect(&m_ticker, &QTimer::timeout, this, &MpvEngine::report);
}

QString MpvEngine::failureReason(const QString &lastMessage, const QString &errorString)
{
    if (const std::optional<QString> cause = toolOutputReason(lastMessage + QLatin1Char('\n') + errorString))
        return *cause;
    return QCoreApplication::translate("Player", "播放器打不开这个文件");
}

bool MpvEngine::endsEarly(double time, double duration)
{
    if (!std::isfinite(time) || !std::isfinite(duration) || duration <= 0)
        return false;
    return time < duration - std::max(2.0, duration * 0.05);
}

void MpvEngine::failWhilePlaying()
{
    if (m_failed)
        return;
    m_failed = true;
    qCWarning(lcMpv).noquote() << "the file failed while playing at" << m_time << "of" << m_duration << m_lastError;
    // The play head stops where the file failed, as a pause the user can see.
    if (!m_paused) {
        m_paused = true;
        setFlag("pause", true);
        m_ticker.stop();
    }
    report();
    const std::optional<QString> cause = toolOutputReason(m_lastError);
    emit itemFailed(cause ? *cause
                          : QCoreApplication::translate("Player", "播放中读取文件出错：文件已损坏，或在打开后被改动"));
}

MpvEngine::~MpvEngine()
{
    // Queued wakeups for this object die with it; no new ones may be posted.
    mpv_set_wakeup_callback(m_mpv.get(), nullptr, nullptr);
}

void MpvEngine::setRenderReady()
{
    m_renderReady = true;
    if (m_heldSource)
        issueLoad(*std::exchange(m_heldSource, std::nullopt));
}

void MpvEngine::load(const PlaybackSource &source)
{
    m_hasItem = true;
    m_loading = true;
    m_pendingSeek.reset();
    m_eof = false;
    m_duration = qQNaN();
    m_heldSource = source;
    // Issued from the event loop, so that a seek asked for right after load() becomes the
    // start position: the engine then never reports the new source at 0.
    if (!m_options.video || m_renderReady)
        QMetaObject::invokeMethod(this, [this] {
            if (m_heldSource)
                issueLoad(*std::exchange(m_heldSource, std::nullopt));
        }, Qt::QueuedConnection);
}

void MpvEngine::issueLoad(const PlaybackSource &source)
{
    mpv_handle *mpv = m_mpv.get();
    m_source = source;
    m_lastError.clear();
    m_decodeErrorsInPlace = 0;
    m_failed = false;
    m_fileLoaded = false;
    m_seeking = false;
    m_queuedSteps = 0;
    QStringList fields;
    QString userAgent;
    QString referrer;
    for (auto it = source.headers.cbegin(); it != source.headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0)
            userAgent = it.value();
        else if (it.key().compare(QLatin1String("Referer"), Qt::CaseInsensitive) == 0)
            referrer = it.value();
        else
            fields << it.key() + QStringLiteral(": ") + it.value();
    }
    // A list option set as a node list: a header value may hold commas.
    QList<QByteArray> bytes;
    for (const QString &field : fields)
        bytes << field.toUtf8();
    std::vector<mpv_node> nodes(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        nodes[i].format = MPV_FORMAT_STRING;
        nodes[i].u.string = bytes[i].data();
    }
    mpv_node_list list{int(nodes.size()), nodes.data(), nullptr};
    mpv_node value;
    value.format = MPV_FORMAT_NODE_ARRAY;
    value.u.list = &list;
    mpv_set_property(mpv, "http-header-fields", MPV_FORMAT_NODE, &value);
    mpv_set_property_string(mpv, "user-agent", userAgent.toUtf8().constData());
    mpv_set_property_string(mpv, "referrer", referrer.toUtf8().constData());
    const std::optional<double> start = std::exchange(m_pendingSeek, std::nullopt);
    if (const int error = mpv_set_property_string(mpv, "start", start ? QByteArray::number(*start, 'f', 6).constData() : "none"); error < 0)
        qCWarning(lcMpv) << "start" << mpv_error_string(error);
    command({QStringLiteral("loadfile"), source.url.isLocalFile() ? source.url.toLocalFile() : source.url.toString(QUrl::FullyEncoded),
             QStringLiteral("replace")});
}

void MpvEngine::command(const QStringList &arguments)
{
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes << argument.toUtf8();
    std::vector<const char *> args;
    for (const QByteArray &argument : bytes)
        args.push_back(argument.constData());
    args.push_back(nullptr);
    if (const int error = mpv_command_async(m_mpv.get(), 0, args.data()); error < 0)
        qCWarning(lcMpv) << arguments.first() << mpv_error_string(error);
}

void MpvEngine::setFlag(const char *name, bool value)
{
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_mpv.get(), 0, name, MPV_FORMAT_FLAG, &flag);
    if (!value)
        m_eof = false;
}

void MpvEngine::setDouble(const char *name, double value)
{
    mpv_set_property_async(m_mpv.get(), 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvEngine::setRate(double rate)
{
    // Reverse play is not offered: a negative rate plays forwards at that speed.
    const bool pause = rate == 0;
    const double speed = pause ? m_speed : std::abs(rate);
    const bool changed = pause != m_paused || speed != m_speed;
    if (speed != m_speed) {
        m_speed = speed;
        setDouble("speed", speed);
    }
    if (pause != m_paused) {
        m_paused = pause;
        setFlag("pause", pause);
        if (pause)
            m_ticker.stop();
        else
            m_ticker.start();
    }
    if (changed)
        report();
}

void MpvEngine::seekExact(double seconds)
{
    if (m_loading) {
        m_pendingSeek = seconds;
        return;
    }
    m_eof = false;
    m_seeking = true;
    command({QStringLiteral("seek"), QString::number(seconds, 'f', 6), QStringLiteral("absolute+exact")});
}

void MpvEngine::stepFrames(int frames)
{
    setRate(0);
    // mpv drops a step asked for while a seek lands: it waits for the landing.
    m_queuedSteps += frames;
    if (!m_seeking && !m_loading)
        issueSteps();
}

void MpvEngine::issueSteps()
{
    const int frames = std::exchange(m_queuedSteps, 0);
    for (int i = 0; i < std::abs(frames); ++i)
        command({frames > 0 ? QStringLiteral("frame-step") : QStringLiteral("frame-back-step")});
}

void MpvEngine::report()
{
    if (!m_loading)
        emit timeReported(m_time);
}

void MpvEngine::drainEvents()
{
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool has = property->format != MPV_FORMAT_NONE && property->data;
        const double number = has && property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : qQNaN();
        const bool flag = has && property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data);
        switch (event.reply_userdata) {
        case TimePos:
            if (has) {
                if (number != m_time)
                    m_decodeErrorsInPlace = 0;
                m_time = number;
                // A step landed. While a seek is on its way, a position from before it is no
                // news: the seek's landing reports.
                if (m_paused && !m_seeking)
                    report();
            }
            break;
        case PausedForCache:
            if (flag != m_pausedForCache) {
                m_pausedForCache = flag;
                emit bufferingChanged();
            }
            break;
        case Duration:
            m_duration = number;
            // The length may come after the load's own report: the model learns it from a
            // report, not only once playback ticks.
            if (has && !m_seeking)
                report();
            break;
        case CurrentAudioOutput:
            if (has && property->format == MPV_FORMAT_STRING && !m_silent &&
                std::strcmp(*static_cast<char **>(property->data), "null") == 0) {
                qCInfo(lcMpv) << "no audio output; playing without sound";
                m_silent = true;
            }
            break;
        case EofReached:
            m_eof = flag;
            // Pause and speed change only on our request, except that mpv pauses by itself
            // at the end of a film (keep-open). Observing "pause" would also replay our own
            // earlier requests after newer ones.
            if (flag && !m_paused) {
                m_paused = true;
                m_ticker.stop();
                report();
            }
            // The end of a local file well before its duration: the file was cut or changed
            // since it was opened.
            if (flag && m_fileLoaded && m_source && m_source->url.isLocalFile()
                && endsEarly(m_time, m_duration))
                failWhilePlaying();
            break;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The first restart of a new source stands at its start position.
        // The time-pos change of the landing may come after this event: read it now.
        if (double now = 0; mpv_get_property(m_mpv.get(), "time-pos", MPV_FORMAT_DOUBLE, &now) >= 0)
            m_time = now;
        m_seeking = false;
        if (m_loading && m_fileLoaded) {
            m_loading = false;
            if (m_pendingSeek) {
                seekExact(*std::exchange(m_pendingSeek, std::nullopt));
                break;
            }
        }
        report();
        if (m_queuedSteps != 0 && !m_loading)
            issueSteps();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->reason != MPV_END_FILE_REASON_ERROR)
            break;
        const QString errorString = QString::fromUtf8(mpv_error_string(end->error));
        qCWarning(lcMpv).noquote() << "playback failed:" << errorString << m_lastError;
        m_loading = false;
        emit itemFailed(failureReason(m_lastError, errorString));
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<const mpv_event_log_message *>(event.data);
        const QByteArray prefix(message->prefix);
        // Messages about the audio device are not about the file.
        const QString text = QString::fromUtf8(message->text).trimmed();
        if (message->log_level <= MPV_LOG_LEVEL_ERROR && !prefix.startsWith("ao")
            && !text.contains(QLatin1String("audio device")))
            m_lastError = text;
        if ((prefix == "vd" || prefix == "ad") && text.startsWith(QLatin1String("Error while decoding frame"))
            && m_fileLoaded && !m_loading && !m_paused && ++m_decodeErrorsInPlace >= decodeErrorsToFail)
            failWhilePlaying();
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.error < 0)
            qCWarning(lcMpv) << "command failed:" << mpv_error_string(event.error);
        break;
    default:
        break;
    }
}

} // namespace pelko
