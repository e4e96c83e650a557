#pragma once

#include <QString>

namespace pelko::StudioTransportTexts {

// The transport bar's stepping buttons: single frames for a film with a picture, five
// seconds for a sound-only film.
struct Step {
    QString symbol;
    QString tooltip;
    double seconds = 0; // 0: a frame
    int frames = 0;
};
Step back(bool audioOnly);
Step forward(bool audioOnly);
QString playSymbol(bool playing);
QString playTooltip();
QString inBadge();
QString outBadge();
QString makeClipTitle();

} // namespace pelko::StudioTransportTexts
