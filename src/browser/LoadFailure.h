#pragma once

#include <optional>

namespace pelko {

// The web engine's load failures in the error codes the browser shows its error view for:
// −1009 offline, −1003 host not found, −1004 cannot connect (also to a port the engine
// refuses, such as 9), −1001 timed out, −1005
// connection lost, −1006 name lookup failed, −1200 secure connection failed (−1018, roaming
// off, has no counterpart here), −1202 the site's certificate is not trusted. Every other failure — an aborted load (−3) above all, and
// HTTP status codes — shows none.
namespace LoadFailure {

// The browser's code for one of Chromium's net errors, or nothing when no error view is due.
std::optional<int> browserCode(int engineCode);

// A crashed or killed render process. No network error: the page itself stopped working, and
// the error view says so.
inline constexpr int renderProcessGone = -9000;
// A certificate the engine does not trust (self-signed, expired, another host's): the page
// is never shown, whatever the user answers.
inline constexpr int untrustedCertificate = -1202;

} // namespace LoadFailure
} // namespace pelko
