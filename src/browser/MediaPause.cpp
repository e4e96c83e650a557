#include "browser/MediaPause.h"

namespace pelko::MediaPause {
namespace {

// The message's one key; a page that posts it too can only pause media.
constexpr char messageKey[] = "__pelkoPauseMedia";

} // namespace

const QString &frameScript()
{
    static const QString script = QStringLiteral(
        "(function () {\n"
        "  if (window.__pelkoMediaPause) return;\n"
        "  window.__pelkoMediaPause = true;\n"
        "  window.addEventListener('message', function (event) {\n"
        "    const data = event.data;\n"
        "    if (!data || typeof data !== 'object' || data['%1'] !== true) return;\n"
        "    try { for (const m of document.querySelectorAll('video, audio')) m.pause(); } catch (e) {}\n"
        "    for (let i = 0; i < window.frames.length; ++i) {\n"
        "      try { window.frames[i].postMessage(data, '*'); } catch (e) {}\n"
        "    }\n"
        "  }, true);\n"
        "})();\n")
                                      .arg(QLatin1String(messageKey));
    return script;
}

const QString &pauseScript()
{
    // The main frame pauses at once (even where no listener was injected), then the message
    // goes down the frames.
    static const QString script = QStringLiteral(
        "(function () {\n"
        "  try { for (const m of document.querySelectorAll('video, audio')) m.pause(); } catch (e) {}\n"
        "  window.postMessage({'%1': true}, '*');\n"
        "  return true;\n"
        "})()")
                                      .arg(QLatin1String(messageKey));
    return script;
}

} // namespace pelko::MediaPause
