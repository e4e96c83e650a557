#pragma once

class QQmlEngine;

namespace pelko::ThemeToolTips {

// Makes the theme's tooltip (ThemeToolTip.qml) the one that every item's attached
// `ToolTip.text` shows in `engine`, in place of the style's own; once per engine, before its
// first window. Main thread.
void install(QQmlEngine &engine);

} // namespace pelko::ThemeToolTips
