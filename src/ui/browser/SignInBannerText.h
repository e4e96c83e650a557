#pragma once

#include <QString>

namespace pelko {

// The sentence of the banner over a page opened to sign in for a download.
namespace SignInBannerText {

// A site whose sign-in the cookies tell: the job downloads again by itself; any other site:
// the user retries from the banner.
QString sentence(const QString &site, const QString &jobTitle);

} // namespace SignInBannerText
} // namespace pelko
