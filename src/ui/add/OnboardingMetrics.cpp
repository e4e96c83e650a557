/*
 * Computes the onboarding's layout from the view's measurements and packs a header's look into a
 * map, with its enums as plain integers.
 */
#include "OnboardingMetrics.h"

#include <algorithm>

namespace pelko {

QVariantMap OnboardingHeaderLook::toMap() const
{
    return {{QStringLiteral("prop"), int(prop)},     {QStringLiteral("mood"), int(mood)},
            {QStringLiteral("gaze"), gaze},          {QStringLiteral("busy"), busy},
            {QStringLiteral("title"), title},        {QStringLiteral("subtitle"), subtitle}};
}

qreal OnboardingMetrics::columnWidth(qreal viewWidth)
{
    // A view 460 wide gives 380; below 80 the width stops at 0 instead of going negative.
    return std::max<qreal>(0, std::min(contentWidth(), viewWidth - 2 * sideMargin()));
}

qreal OnboardingMetrics::buttonWidth(qreal labelWidth) { return std::max<qreal>(112, labelWidth); }

qreal OnboardingMetrics::contentTop(qreal viewHeight, qreal indicatorBottom, qreal contentHeight)
{
    const qreal top = indicatorBottom + minimumGap();
    // With a view 700 high, the indicator ending at 60 and content of 400, the room runs from 84
    // to 648 and the content starts at 166.
    const qreal bottom = viewHeight - bottomMargin() - minimumGap();
    // Too little room: the content keeps its gap below the indicator and runs on downwards.
    return std::max(top, top + (bottom - top - contentHeight) / 2);
}

} // namespace pelko
