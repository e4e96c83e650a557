/*
 * Puts links found in a text to work: route() picks the target, and the result goes either to the
 * pipeline as one page to browse or to the navigation as a pending download.
 */
#include "LinkDelivery.h"

#include "LinkExtraction.h"
#include "pipeline/PipelineCoordinator.h"
#include "shell/AppNavigation.h"

namespace pelko {

bool deliverLinkText(const QString &text, PipelineCoordinator &pipeline, AppNavigation &navigation)
{
    const LinkExtraction::Route route = LinkExtraction::route(text);
    switch (route.kind) {
    case LinkExtraction::Route::Kind::Nothing:
        return false;
    case LinkExtraction::Route::Kind::Browser:
        pipeline.setLinkToBrowse(route.browserURL);
        return true;
    case LinkExtraction::Route::Kind::Download:
        // The referer and page are cleared before the links are set, so values left from an
        // earlier request cannot accompany these links.
        navigation.setPendingDownloadReferer(std::nullopt);
        navigation.setPendingDownloadPage(std::nullopt, std::nullopt);
        navigation.setPendingDownload(route.links);
        return true;
    }
    return false;
}

} // namespace pelko
