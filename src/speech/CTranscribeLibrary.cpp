/*
 * Locates and opens the speech library and fills a table of function pointers from it. Loading
 * returns a table only when every operation was found, so callers need not test the pointers, and
 * later calls with the same path share that table. Failures are not cached, so a library put in
 * place later can still be loaded.
 */
#include "speech/CTranscribeLibrary.h"

#include "platform/AppDirectories.h"
#include "speech/SpeechConstants.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

namespace pelko {
namespace {

template <typename Fn>
bool bind(void *handle, const char *name, Fn &slot)
{
    // dlsym knows no types: the slot's declared signature is what calls will use, so it must match
    // the library's own.
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    return slot != nullptr;
}

} // namespace

QString CTranscribeLibrary::defaultPath()
{
    const QByteArray configured = qgetenv(SpeechConstants::ctranscribeLibraryVariable());
    // A variable that is set but empty counts as unset.
    if (!configured.isEmpty())
        return QFile::decodeName(configured);
    return AppDirectories::modelsFolder() + QLatin1Char('/') + SpeechConstants::ctranscribeLibraryFileName();
}

std::shared_ptr<const CTranscribeLibrary> CTranscribeLibrary::load(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const CTranscribeLibrary>> loaded;
    // Held through the whole load, so two threads asking for the same path cannot both open it.
    QMutexLocker locker(&mutex);
    if (const auto found = loaded.constFind(path); found != loaded.constEnd())
        return *found;
    if (path.isEmpty() || !QFile::exists(path))
        return nullptr;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded afterwards.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto library = std::make_shared<CTranscribeLibrary>();
    const bool complete = bind(handle, "transcribe_init_backends_default", library->initBackendsDefault)
        && bind(handle, "transcribe_model_load_params_init", library->modelLoadParamsInit)
        && bind(handle, "transcribe_model_load_file", library->modelLoadFile)
        && bind(handle, "transcribe_model_free", library->modelFree)
        && bind(handle, "transcribe_session_params_init", library->sessionParamsInit)
        && bind(handle, "transcribe_session_init", library->sessionInit)
        && bind(handle, "transcribe_session_limits_init", library->sessionLimitsInit)
        && bind(handle, "transcribe_session_get_limits", library->sessionGetLimits)
        && bind(handle, "transcribe_session_free", library->sessionFree)
        && bind(handle, "transcribe_set_abort_callback", library->setAbortCallback)
        && bind(handle, "transcribe_run_params_init", library->runParamsInit)
        && bind(handle, "transcribe_run", library->run)
        && bind(handle, "transcribe_n_segments", library->segmentCount)
        && bind(handle, "transcribe_segment_init", library->segmentInit)
        && bind(handle, "transcribe_get_segment", library->getSegment);
    if (!complete) {
        dlclose(handle);
        return nullptr;
    }
    // The handle is not kept, and nothing closes it after this point, because the table's pointers
    // lead into the loaded code.
    loaded.insert(path, library);
    return library;
}

} // namespace pelko
