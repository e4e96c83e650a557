#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace pelko {

// The closed CTranscribe speech library, opened with dlopen. Records cross its interface as
// zero-filled byte buffers of the sizes below, set up by the library's own "_init" calls.
class CTranscribeLibrary {
public:
    static constexpr int loadParamsSize = 24;
    static constexpr int sessionParamsSize = 20;
    static constexpr int sessionLimitsSize = 32;
    static constexpr int runParamsSize = 104;
    static constexpr int segmentSize = 56;

    using AbortCallback = bool (*)(void *);

    int32_t (*initBackendsDefault)() = nullptr;
    void (*modelLoadParamsInit)(void *params) = nullptr;
    int32_t (*modelLoadFile)(const char *path, const void *params, void **model) = nullptr;
    void (*modelFree)(void *model) = nullptr;
    void (*sessionParamsInit)(void *params) = nullptr;
    int32_t (*sessionInit)(void *model, const void *params, void **session) = nullptr;
    void (*sessionLimitsInit)(void *limits) = nullptr;
    int32_t (*sessionGetLimits)(void *session, void *limits) = nullptr;
    void (*sessionFree)(void *session) = nullptr;
    void (*setAbortCallback)(void *session, AbortCallback callback, void *user) = nullptr;
    void (*runParamsInit)(void *params) = nullptr;
    int32_t (*run)(void *session, const float *samples, int32_t count, const void *params) = nullptr;
    int32_t (*segmentCount)(void *session) = nullptr;
    void (*segmentInit)(void *segment) = nullptr;
    int32_t (*getSegment)(void *session, int32_t index, void *segment) = nullptr;

    // $PELKO_CTRANSCRIBE_LIBRARY when set, else "libctranscribe.so" in the models folder.
    static QString defaultPath();
    // Null when the file is missing, does not load or lacks an operation. Libraries stay
    // loaded for the life of the process.
    static std::shared_ptr<const CTranscribeLibrary> load(const QString &path);
};

} // namespace pelko
