#pragma once

namespace pelko::platform {

// Which optional codecs some DRM render node decodes in hardware through VA-API (a working
// driver offering the VLD entry point for VP9 profile 0 or AV1 profile 0). Without a working
// device both are false. Opens and closes the devices each call; any thread.
struct VaapiDecodeSupport {
    bool vp9 = false;
    bool av1 = false;
};

VaapiDecodeSupport probeVaapiDecode();

} // namespace pelko::platform
