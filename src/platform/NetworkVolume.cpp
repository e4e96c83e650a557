/*
 * Asks the kernel for the file-system type under a path and looks it up in a fixed list of network
 * types.
 */
#include "platform/NetworkVolume.h"

#include <sys/vfs.h>

#include <array>
#include <cstdint>

namespace pelko {

bool isOnNetworkVolume(const QString &path)
{
    struct statfs info {};
    if (::statfs(path.toUtf8().constData(), &info) != 0)
        return false;
    static constexpr std::array<std::uint32_t, 10> networkTypes = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x5346414F, // AFS
        0x6B414653, // kAFS
        0x00C36400, // Ceph
        0x01021997, // 9P
        0x73757245, // Coda
        0x564C,     // NCP
    };
    // The type of f_type differs between platforms and may be signed; as 32 unsigned bits, a value
    // such as 0xFF534D42 still compares equal.
    const auto type = static_cast<std::uint32_t>(info.f_type);
    for (std::uint32_t network : networkTypes) {
        if (type == network)
            return true;
    }
    return false;
}

} // namespace pelko
