/*
 * Opens a shared library at the first symbol request and looks up names in it.
 */
#include "platform/LazyLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace pelko {

void *LazyLibrary::symbol(const char *name) const
{
    // A failed open also uses up the flag, so it is not tried again.
    std::call_once(m_opened, [this] {
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            qWarning("pelko: cannot load %s: %s", m_soname, ::dlerror());
    });
    if (!m_handle)
        return nullptr;
    void *address = ::dlsym(m_handle, name);
    if (!address)
        qWarning("pelko: %s has no %s", m_soname, name);
    return address;
}

} // namespace pelko
