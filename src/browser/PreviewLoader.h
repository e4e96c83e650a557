#pragma once

#include "browser/BrowserModel.h"

#include <functional>

namespace pelko {

class BrowserCookies;
class ToolManager;

// The browser's preview of a found video: the probe's thumbnail, or for sniffed media a frame
// by FFmpeg with the frame as Referer, the browser's cookies of the media address and the
// web profile's User-Agent; the proxy setting, else the desktop's. Nothing for the page video.
BrowserModelServices::PreviewLoader makePreviewLoader(ToolManager &tools, std::function<QString()> proxySetting,
                                                      std::function<BrowserCookies *()> cookies);

} // namespace pelko
