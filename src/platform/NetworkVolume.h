#pragma once

#include <QString>

namespace pelko {

// Whether a path lies on a network file system (NFS, SMB/CIFS, AFS, Ceph, 9P and the like),
// told by the statfs file-system type. A path that cannot be examined counts as local.
bool isOnNetworkVolume(const QString &path);

} // namespace pelko
