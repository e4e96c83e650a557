#pragma once

#include <mutex>

namespace pelko {

// A shared library opened at its first use instead of at launch. The player's and the media
// probes' libraries (mpv, FFmpeg's, VA-API) bring some two hundred further objects with them;
// linked directly, loading them and the symbol look-ups across them took a large part of every
// start, although the first window needs none of them. The functions the program calls are
// defined in this folder's *Forwarding.cpp files under their own names, so callers include the
// libraries' headers and call them as usual. Opened with RTLD_LOCAL: what the library brings stays
// out of the program's global symbol scope. Any thread.
class LazyLibrary {
public:
    // `soname` is the run-time name the build found (for example "libmpv.so.2").
    explicit constexpr LazyLibrary(const char *soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // The address of `name`, or null when the library or the symbol is missing (the first
    // failure is written to the log). The library is opened on the first call and stays open.
    void *symbol(const char *name) const;

    template <class Function>
    Function *function(const char *name) const
    {
        return reinterpret_cast<Function *>(symbol(name));
    }

private:
    const char *m_soname;
    mutable std::once_flag m_opened;
    mutable void *m_handle = nullptr;
};

} // namespace pelko

// Inside a forwarding definition: `real` is the library's own function of the same name and
// type (null when it could not be loaded), resolved once.
#define PELKO_LAZY_REAL(library, name)                                                              \
    static auto *const real = (library).function<decltype(name)>(#name)
