#include "browser/LoadFailure.h"

#include <array>
#include <utility>

namespace pelko::LoadFailure {

std::optional<int> browserCode(int engineCode)
{
    // Chromium's net errors (its net_error_list) → the browser's codes.
    static constexpr std::array<std::pair<int, int>, 12> table{{
        {-106, -1009}, // INTERNET_DISCONNECTED
        {-105, -1003}, // NAME_NOT_RESOLVED
        {-137, -1006}, // NAME_RESOLUTION_FAILED
        {-102, -1004}, // CONNECTION_REFUSED
        {-104, -1004}, // CONNECTION_FAILED
        {-109, -1004}, // ADDRESS_UNREACHABLE
        {-312, -1004}, // UNSAFE_PORT: a port the engine never connects to (9, 25, 6000, …)
        {-7, -1001},   // TIMED_OUT
        {-118, -1001}, // CONNECTION_TIMED_OUT
        {-100, -1005}, // CONNECTION_CLOSED
        {-101, -1005}, // CONNECTION_RESET
        {-21, -1005},  // NETWORK_CHANGED
    }};
    for (const auto &[engine, browser] : table) {
        if (engine == engineCode)
            return browser;
    }
    // Certificate errors fill −200…−299: the site's certificate is not trusted.
    if (engineCode <= -200 && engineCode >= -299)
        return untrustedCertificate;
    // −107 is a failed TLS handshake.
    if (engineCode == -107)
        return -1200;
    return std::nullopt;
}

} // namespace pelko::LoadFailure
