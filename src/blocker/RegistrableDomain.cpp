#include "blocker/RegistrableDomain.h"

#include <libpsl.h>

namespace pelko::RegistrableDomain {

std::string_view of(std::string_view lowerHost)
{
    if (lowerHost.empty())
        return lowerHost;
    // libpsl wants a terminated string; hosts are short, so a copy on the stack side is cheap.
    const std::string host(lowerHost);
    const char *found = psl_registrable_domain(psl_builtin(), host.c_str());
    if (!found)
        return lowerHost;
    return lowerHost.substr(static_cast<size_t>(found - host.c_str()));
}

bool sameSite(std::string_view lowerHostA, std::string_view lowerHostB)
{
    return of(lowerHostA) == of(lowerHostB);
}

} // namespace pelko::RegistrableDomain
