/*
 * Ties the folder's life to the object: construction makes it and destruction removes it.
 */
#include "platform/TemporaryWorkFolder.h"

#include "platform/AppDirectories.h"

#include <QDir>

namespace pelko {

TemporaryWorkFolder::TemporaryWorkFolder() : m_path(AppDirectories::makeTemporaryWorkFolder()) {}

TemporaryWorkFolder::~TemporaryWorkFolder() { AppDirectories::removeTemporaryWorkFolder(m_path); }

} // namespace pelko
