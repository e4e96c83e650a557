/*
 * Walks the render nodes in name order and stops at the first whose driver lists an H.264 encode
 * entry point. Each candidate is opened, initialised, queried and closed again before its path is
 * returned, so the caller receives a path and no open handle.
 */
#include "platform/VaapiEncoderProbe.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>
#include <va/va.h>
#include <va/va_drm.h>

#include <algorithm>
#include <vector>

namespace pelko::platform {
namespace {

bool offersH264Encode(VADisplay display)
{
    // One of these profiles is enough; a failed query only moves on to the next.
    const VAProfile profiles[] = {VAProfileH264High, VAProfileH264Main, VAProfileH264ConstrainedBaseline};
    std::vector<VAEntrypoint> entrypoints(std::max(vaMaxNumEntrypoints(display), 1));
    for (VAProfile profile : profiles) {
        int count = 0;
        if (vaQueryConfigEntrypoints(display, profile, entrypoints.data(), &count) != VA_STATUS_SUCCESS)
            continue;
        for (int i = 0; i < count; ++i)
            if (entrypoints[i] == VAEntrypointEncSlice || entrypoints[i] == VAEntrypointEncSliceLP)
                return true;
    }
    return false;
}

bool deviceEncodesH264(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Held in a variable so that the display is terminated, then its descriptor closed, before
    // returning.
    bool found = false;
    if (VADisplay display = vaGetDisplayDRM(fd)) {
        vaSetErrorCallback(display, nullptr, nullptr);
        vaSetInfoCallback(display, nullptr, nullptr);
        int major = 0;
        int minor = 0;
        if (vaInitialize(display, &major, &minor) == VA_STATUS_SUCCESS) {
            found = offersH264Encode(display);
            vaTerminate(display);
        }
    }
    ::close(fd);
    return found;
}

} // namespace

std::optional<QString> findVaapiH264EncodeDevice()
{
    const QDir folder(QStringLiteral("/dev/dri"));
    // Device nodes are special files, which the listing includes only with the System filter.
    const QStringList nodes = folder.entryList({QStringLiteral("renderD*")}, QDir::System, QDir::Name);
    for (const QString &node : nodes) {
        const QString path = folder.filePath(node);
        if (deviceEncodesH264(path))
            return path;
    }
    return std::nullopt;
}

} // namespace pelko::platform
