#include "WhisperLibrary.h"

#include "common/Logging.h"

#include <whisper.h>

#include <QFile>

#include <dlfcn.h>
#include <stdlib.h>

#include <type_traits>

// Found beside whisper.h's own whisper_version, which wins over a template when the header has one.
namespace pelko_whisper_header {
struct NoVersion {};
template <typename = void>
NoVersion whisper_version();
} // namespace pelko_whisper_header

namespace pelko::WhisperLibrary {
namespace {

// Whether the release this helper was built against reports its version: a library without
// whisper_version is then an older release.
constexpr bool buildReportsVersion()
{
    using namespace ::pelko_whisper_header;
    return !std::is_same_v<decltype(whisper_version()), pelko_whisper_header::NoVersion>;
}

void *handle = nullptr;

// Every function the engine calls (WhisperForwarding.cpp).
constexpr const char *required[] = {
    "whisper_context_default_params", "whisper_init_from_file_with_params", "whisper_free", "whisper_full_default_params",
    "whisper_lang_max_id", "whisper_lang_id", "whisper_lang_str", "whisper_pcm_to_mel", "whisper_lang_auto_detect",
    "whisper_full", "whisper_full_n_segments", "whisper_full_get_segment_text", "whisper_full_get_segment_t0",
    "whisper_full_get_segment_t1", "whisper_token_eot", "whisper_full_n_tokens", "whisper_full_get_token_data",
    "whisper_full_get_token_text", "whisper_full_lang_id", "whisper_log_set",
};

// A continued line keeps the level of the line it continues (on the thread that logs both).
thread_local ggml_log_level lastLevel = GGML_LOG_LEVEL_NONE;

void forwardLog(ggml_log_level level, const char *text, void *)
{
    if (level != GGML_LOG_LEVEL_CONT)
        lastLevel = level;
    if (!text || (lastLevel != GGML_LOG_LEVEL_WARN && lastLevel != GGML_LOG_LEVEL_ERROR))
        return;
    const QString line = QString::fromUtf8(text).trimmed();
    if (!line.isEmpty())
        qCWarning(lcSpeech).noquote() << line;
}

} // namespace

Opened open(const QString &path, const QString &buildVersion)
{
    if (handle)
        return Opened::Ready;
    // The library's own crash handler would start a debugger on our process.
    ::setenv("GGML_NO_BACKTRACE", "1", 1);
    void *opened = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
        qCWarning(lcSpeech).noquote() << "whisper library not loaded:" << QString::fromLocal8Bit(::dlerror());
        return Opened::Missing;
    }
    using VersionFunction = const char *(*)();
    if (auto version = reinterpret_cast<VersionFunction>(::dlsym(opened, "whisper_version"))) {
        const char *reported = version();
        if (!reported || QString::fromUtf8(reported) != buildVersion) {
            qCWarning(lcSpeech).noquote() << "whisper library" << (reported ? reported : "(no version)") << "is not" << buildVersion;
            return Opened::OtherVersion;
        }
    } else if (buildReportsVersion()) {
        qCWarning(lcSpeech).noquote() << "whisper library reports no version; this helper was built for" << buildVersion;
        return Opened::OtherVersion;
    }
    for (const char *name : required) {
        if (!::dlsym(opened, name)) {
            qCWarning(lcSpeech).noquote() << "whisper library lacks" << name;
            return Opened::OtherVersion;
        }
    }
    handle = opened;
    reinterpret_cast<decltype(&whisper_log_set)>(symbol("whisper_log_set"))(forwardLog, nullptr);
    return Opened::Ready;
}

void *symbol(const char *name)
{
    return handle ? ::dlsym(handle, name) : nullptr;
}

} // namespace pelko::WhisperLibrary
