#pragma once

#include <QString>

#include <optional>

namespace pelko::platform {

// The first DRM render node ("/dev/dri/renderD128", …) whose VA-API driver initialises and
// offers an H.264 encode entry point; absent when there is none. Opens and closes the devices
// each call; any thread.
std::optional<QString> findVaapiH264EncodeDevice();

} // namespace pelko::platform
