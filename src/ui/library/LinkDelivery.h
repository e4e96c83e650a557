#pragma once

#include <QString>

namespace pelko {

class AppNavigation;
class PipelineCoordinator;

// Sends the links in a text where the library page's link field sends them: one page link of
// a site the downloader does not handle to the built-in browser, others to the download
// dialog. False when the text holds no link. Main thread.
bool deliverLinkText(const QString &text, PipelineCoordinator &pipeline, AppNavigation &navigation);

} // namespace pelko
