#pragma once

#include <QString>
#include <QUrl>

namespace pelko::platform {

// Whether the desktop names a program for links of this scheme ("mailto"), by its MIME
// association (xdg-mime). Answers within a second; false when it cannot tell.
bool hasLinkHandler(const QString &scheme);

// Hands the link to the desktop's handler (xdg-open), detached. False when no handler is
// known for a mail link or the opener cannot start.
bool openWithDesktop(const QUrl &url);

} // namespace pelko::platform
