#pragma once

#include "browser/BrowserModel.h"

#include <functional>

namespace pelko {

class BrowserCookies;
class ToolManager;

// The browser's probe of an undecided page: yt-dlp on the page address with the browser's own
// cookies of the site (and then the web profile's User-Agent), the user's proxy or the
// desktop's. Without yt-dlp or a work folder the page itself is the one video; a failed probe
// finds nothing. The tool manager outlives the probe; the cookies may come later or go.
BrowserModel::PageProbe makeYtDlpPageProbe(ToolManager &tools, std::function<QString()> proxySetting,
                                           std::function<BrowserCookies *()> cookies);

} // namespace pelko
