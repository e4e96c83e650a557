/*
 * Builds the sign-in banner's sentence, promising an automatic new download for sites in
 * loginSites() and asking the user to retry for all others.
 */
#include "SignInBannerText.h"

#include "online/SiteClassification.h"

#include <QCoreApplication>

namespace pelko::SignInBannerText {

QString sentence(const QString &site, const QString &jobTitle)
{
    const QString name = SiteClassification::siteDisplayName(site);
    const char *text = SiteClassification::loginSites().contains(site) ? "登录 %1 后，「%2」会自动重新下载。"
                                                                        : "登录 %1 后点「现在重试」，重新下载「%2」。";
    // Both values go in at once, so a "%2" within the site's name is not taken for a placeholder.
    return QCoreApplication::translate("Browser", text).arg(name, jobTitle);
}

} // namespace pelko::SignInBannerText
