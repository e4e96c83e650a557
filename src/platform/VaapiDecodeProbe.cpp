/*
 * Builds one answer for the machine by visiting the render nodes in turn and letting each add what
 * its driver decodes. A node that cannot be opened or initialised adds nothing, so the result
 * stays false rather than reporting an error.
 */
#include "platform/VaapiDecodeProbe.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <va/va.h>
#include <va/va_drm.h>

#include <algorithm>
#include <vector>

namespace pelko::platform {
namespace {

bool decodes(VADisplay display, VAProfile profile)
{
    // At least one slot, so data() points to real storage even if the reported maximum is 0.
    std::vector<VAEntrypoint> entrypoints(std::max(vaMaxNumEntrypoints(display), 1));
    int count = 0;
    if (vaQueryConfigEntrypoints(display, profile, entrypoints.data(), &count) != VA_STATUS_SUCCESS)
        return false;
    return std::find(entrypoints.begin(), entrypoints.begin() + count, VAEntrypointVLD) != entrypoints.begin() + count;
}

void probeDevice(const QString &path, VaapiDecodeSupport &support)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (VADisplay display = vaGetDisplayDRM(fd)) {
        // Silenced before vaInitialize, which would otherwise print driver messages.
        vaSetErrorCallback(display, nullptr, nullptr);
        vaSetInfoCallback(display, nullptr, nullptr);
        int major = 0;
        int minor = 0;
        if (vaInitialize(display, &major, &minor) == VA_STATUS_SUCCESS) {
            // A codec found on an earlier node stays true: VP9 on one and AV1 on another give
            // both.
            support.vp9 = support.vp9 || decodes(display, VAProfileVP9Profile0);
            support.av1 = support.av1 || decodes(display, VAProfileAV1Profile0);
            vaTerminate(display);
        }
    }
    ::close(fd);
}

} // namespace

VaapiDecodeSupport probeVaapiDecode()
{
    VaapiDecodeSupport support;
    const QDir folder(QStringLiteral("/dev/dri"));
    for (const QString &node : folder.entryList({QStringLiteral("renderD*")}, QDir::System, QDir::Name))
        probeDevice(folder.filePath(node), support);
    return support;
}

} // namespace pelko::platform
