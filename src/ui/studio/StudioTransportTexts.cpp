/*
 * Supplies the transport bar's symbols, tooltips and labels, and the distance its step buttons
 * move. `back` and `forward` return look and distance together, so that a button's tooltip and its
 * action agree.
 */
#include "StudioTransportTexts.h"

#include <QCoreApplication>

namespace pelko::StudioTransportTexts {
namespace {

QString studioText(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Studio", text, comment);
}

} // namespace

Step back(bool audioOnly)
{
    if (audioOnly)
        return {QStringLiteral("gobackward.5"), studioText("后退 5 秒 (←)"), -5, 0};
    // Exactly one of the two distances is nonzero, and the caller picks the player call by testing
    // `frames`.
    return {QStringLiteral("backward.frame.fill"), studioText("上一帧 (←)"), 0, -1};
}

Step forward(bool audioOnly)
{
    if (audioOnly)
        return {QStringLiteral("goforward.5"), studioText("前进 5 秒 (→)"), 5, 0};
    return {QStringLiteral("forward.frame.fill"), studioText("下一帧 (→)"), 0, 1};
}

QString playSymbol(bool playing)
{
    return playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString playTooltip()
{
    return studioText("播放 / 暂停 (空格)");
}

QString inBadge()
{
    // The second argument is part of Qt's translation lookup, so changing it detaches existing
    // translations.
    return studioText("入", "In point badge");
}

QString outBadge()
{
    return studioText("出", "Out point badge");
}

QString makeClipTitle()
{
    return studioText("建片段");
}

} // namespace pelko::StudioTransportTexts
