#pragma once

#include <QList>

#include <sys/types.h>

namespace pelko::test {

// Makes this process the reaper of its orphaned descendants, so that a grandchild left
// running by a cancelled tool shows up among its children.
void becomeChildSubreaper();

// The living (not zombie) direct children of this process.
QList<pid_t> livingChildren();

// Waits until no child is alive, at most `timeoutMs`; the ones still alive then.
QList<pid_t> childrenLeftAfter(int timeoutMs);

} // namespace pelko::test
