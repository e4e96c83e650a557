#pragma once

#include <QString>

namespace pelko::test {

// Every test process runs with HOME, the XDG folders and TMPDIR inside one fresh folder,
// removed when the process ends.
class TestEnvironment {
public:
    static void setUp();
    static void tearDown();
    static QString root();
    // A new empty folder inside the root.
    static QString makeFolder(const QString &name);
    // The build's bin folder (pelkoctl, stand-in libraries).
    static QString binFolder();
};

} // namespace pelko::test
