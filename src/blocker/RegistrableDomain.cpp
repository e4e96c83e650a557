#include "blocker/RegistrableDomain.h"

#include <libpsl.h>

#include <array>
#include <cstdint>
#include <string>

namespace pelko::RegistrableDomain {
namespace {

// Where the registrable domain of `lowerHost` starts, by libpsl.
size_t lookUp(std::string_view lowerHost)
{
    // libpsl wants a terminated string: hosts fit a buffer on the stack.
    char buffer[256];
    std::string longHost;
    const char *host = buffer;
    if (lowerHost.size() < sizeof buffer) {
        lowerHost.copy(buffer, lowerHost.size());
        buffer[lowerHost.size()] = '\0';
    } else {
        longHost.assign(lowerHost);
        host = longHost.c_str();
    }
    const char *found = psl_registrable_domain(psl_builtin(), host);
    return found ? static_cast<size_t>(found - host) : 0;
}

// The last answers of this thread: a page's requests ask about the same few hosts again and
// again, and a lookup in the suffix list costs more than the rest of a decision.
class RecentHosts {
public:
    size_t start(std::string_view host)
    {
        uint64_t hash = 1469598103934665603ull;
        for (const char c : host) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        Entry &entry = m_entries[(hash ^ (hash >> 32)) % m_entries.size()];
        if (!entry.known || entry.host != host) {
            entry.host.assign(host);
            entry.start = lookUp(host);
            entry.known = true;
        }
        return entry.start;
    }

private:
    struct Entry {
        std::string host;
        size_t start = 0;
        bool known = false;
    };
    std::array<Entry, 512> m_entries;
};

thread_local RecentHosts recentHosts;

} // namespace

std::string_view of(std::string_view lowerHost)
{
    if (lowerHost.empty())
        return lowerHost;
    return lowerHost.substr(recentHosts.start(lowerHost));
}

bool sameSite(std::string_view lowerHostA, std::string_view lowerHostB)
{
    if (lowerHostA == lowerHostB)
        return true;
    const std::string_view siteB = of(lowerHostB);
    // Another site unless A is B's site or lies under it; only then is A's own site looked up.
    if (!lowerHostA.ends_with(siteB) ||
        (lowerHostA.size() > siteB.size() && lowerHostA[lowerHostA.size() - siteB.size() - 1] != '.'))
        return false;
    return of(lowerHostA) == siteB;
}

} // namespace pelko::RegistrableDomain
