#pragma once

#include <QString>

namespace pelko {

// The browser has one tab: a form the user sends to a new window (target "_blank", a named
// window, or its button's formtarget) is sent in the tab instead, once and as itself, with its
// method and body. A window opened for it would only get its address, as a GET without body.
namespace PageForms {

// Injected at document creation in every frame, in a world of its own.
QString sameTabScript();

} // namespace PageForms
} // namespace pelko
