#pragma once

#include <string>
#include <string_view>

// The site a host belongs to: its registrable domain by the public suffix list (libpsl's
// built-in copy), so "a.co.uk" and "b.co.uk" are different sites. A host that is itself a
// public suffix, an address or has no dot stands for itself. Any thread.
namespace pelko::RegistrableDomain {

std::string_view of(std::string_view lowerHost);
bool sameSite(std::string_view lowerHostA, std::string_view lowerHostB);

} // namespace pelko::RegistrableDomain
