#include "WhisperLibrary.h"

#include "SharedObjectFile.h"
#include "common/Logging.h"
#include "speech/HelperFailure.h"
#include "speech/WhisperTranscriber.h"

#include <whisper.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dlfcn.h>
#include <link.h>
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
    if (line.isEmpty())
        return;
    WhisperEngine::noteLibraryLog(line);
    // Marked, so that a crash that follows is reported with the error and not a warning.
    if (lastLevel == GGML_LOG_LEVEL_ERROR)
        qCWarning(lcSpeech).noquote() << HelperFailure::errorMark + line;
    else
        qCWarning(lcSpeech).noquote() << line;
}

// Opens the libraries `file` needs that lie in its folder, theirs first, so that the loader
// finds them loaded when it opens `file`. The handles stay open for the process.
void openNeighbours(const QString &file, QSet<QString> &visited)
{
    const std::optional<SharedObjectFile> object = SharedObjectFile::read(file);
    if (!object)
        return;
    const QString folder = QFileInfo(file).absolutePath();
    for (const QString &name : object->needed) {
        const QString neighbour = folder + QLatin1Char('/') + name;
        if (visited.contains(neighbour) || !QFileInfo::exists(neighbour))
            continue;
        visited.insert(neighbour);
        openNeighbours(neighbour, visited);
        if (!::dlopen(QFile::encodeName(neighbour).constData(), RTLD_NOW | RTLD_LOCAL))
            qCWarning(lcSpeech).noquote() << "library beside the whisper library not loaded:" << QString::fromLocal8Bit(::dlerror());
    }
}

// Opens `library`, or returns null with the loader's reason in `why`.
void *load(const QString &library, QString &why)
{
    if (library.contains(QLatin1Char('/'))) {
        QSet<QString> visited;
        openNeighbours(library, visited);
    }
    void *opened = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!opened)
        why = QString::fromLocal8Bit(::dlerror());
    return opened;
}

// Where the opened library lies, for reading its tables.
QString fileOf(void *opened)
{
    link_map *map = nullptr;
    if (::dlinfo(opened, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return QString();
    return QFile::decodeName(map->l_name);
}

// The whisper functions of the library the build saw, when its release had no whisper_version.
QSet<QString> buildFunctions()
{
    QSet<QString> names;
#ifdef PELKO_WHISPER_BUILD_FUNCTIONS
    static constexpr const char *listed[] = {
#include PELKO_WHISPER_BUILD_FUNCTIONS
    };
    for (const char *name : listed)
        names.insert(QString::fromLatin1(name));
#endif
    return names;
}

bool isBuildsRelease(void *opened)
{
    const QString file = fileOf(opened);
    const std::optional<SharedObjectFile> object = SharedObjectFile::read(file);
    if (!object) {
        qCWarning(lcSpeech).noquote() << "cannot read the functions of the whisper library" << file;
        return false;
    }
    QSet<QString> functions;
    for (const QString &name : object->functions)
        if (name.startsWith(QLatin1String("whisper_")))
            functions.insert(name);
    const QSet<QString> expected = buildFunctions();
    if (functions == expected)
        return true;
    QStringList missing = QSet<QString>(expected).subtract(functions).values();
    QStringList extra = QSet<QString>(functions).subtract(expected).values();
    missing.sort();
    extra.sort();
    qCWarning(lcSpeech).noquote() << "whisper library" << file << "is another release than the build's: lacks"
                                  << missing.mid(0, 5).join(QLatin1String(", ")) << "has" << extra.mid(0, 5).join(QLatin1String(", "));
    return false;
}

Opened check(void *opened, const QString &buildVersion)
{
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
    } else if (!isBuildsRelease(opened)) {
        return Opened::OtherVersion;
    }
    for (const char *name : required) {
        if (!::dlsym(opened, name)) {
            qCWarning(lcSpeech).noquote() << "whisper library lacks" << name;
            return Opened::OtherVersion;
        }
    }
    return Opened::Ready;
}

QStringList candidatesFor(const QString &library)
{
    QStringList candidates{library};
    if (library.contains(QLatin1Char('/')))
        return candidates;
#ifdef PELKO_WHISPER_INSTALLED_FILE
    // An installed helper's copy of the library, where the run path does not reach it first.
    const QString installed = QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                        + QStringLiteral(PELKO_WHISPER_INSTALLED_FILE)).absoluteFilePath();
    if (QFileInfo::exists(installed))
        candidates.append(installed);
#endif
#ifdef PELKO_WHISPER_BUILD_FILE
    candidates.append(QStringLiteral(PELKO_WHISPER_BUILD_FILE));
#endif
    return candidates;
}

} // namespace

Opened open(const QString &library, const QString &buildVersion)
{
    if (handle)
        return Opened::Ready;
    // The library's own crash handler would start a debugger on our process.
    ::setenv("GGML_NO_BACKTRACE", "1", 1);
    // The name may find another release first (LD_LIBRARY_PATH, an older install): the build's
    // own files are tried before the helper refuses.
    Opened outcome = Opened::Missing;
    QStringList reasons;
    for (const QString &candidate : candidatesFor(library)) {
        QString why;
        void *opened = load(candidate, why);
        if (!opened) {
            reasons.append(why);
            continue;
        }
        if (check(opened, buildVersion) != Opened::Ready) {
            outcome = Opened::OtherVersion;
            ::dlclose(opened);
            continue;
        }
        handle = opened;
        reinterpret_cast<decltype(&whisper_log_set)>(symbol("whisper_log_set"))(forwardLog, nullptr);
        return Opened::Ready;
    }
    if (outcome == Opened::Missing)
        for (const QString &why : std::as_const(reasons))
            qCWarning(lcSpeech).noquote() << "whisper library not loaded:" << why;
    return outcome;
}

void *symbol(const char *name)
{
    return handle ? ::dlsym(handle, name) : nullptr;
}

} // namespace pelko::WhisperLibrary
