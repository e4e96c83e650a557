#include "platform/TemporaryWorkFolder.h"

#include "platform/AppDirectories.h"

#include <QDir>

namespace pelko {

TemporaryWorkFolder::TemporaryWorkFolder() : m_path(AppDirectories::makeTemporaryWorkFolder()) {}

TemporaryWorkFolder::~TemporaryWorkFolder() { QDir(m_path).removeRecursively(); }

} // namespace pelko
