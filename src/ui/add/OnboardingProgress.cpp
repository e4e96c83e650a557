/*
 * Turns the current onboarding step into the indicator's markers and its spoken label. The
 * functions in OnboardingSteps do the work from the step's number, and the model holds the current
 * step and converts the markers to maps for the views. One signal covers all its properties, since
 * they all derive from that step.
 */
#include "OnboardingProgress.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace pelko {

namespace OnboardingSteps {

QList<OnboardingStep> all() { return {OnboardingStep::library, OnboardingStep::subtitles, OnboardingStep::components}; }

QString title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::library: return QCoreApplication::translate("Onboarding", "资料库");
    case OnboardingStep::subtitles: return QCoreApplication::translate("Onboarding", "字幕");
    case OnboardingStep::components: return QCoreApplication::translate("Onboarding", "组件");
    }
    return {};
}

std::optional<OnboardingStep> fromRawValue(int raw)
{
    // The upper bound must follow the enum: a step added there would be refused here until it is
    // raised.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return OnboardingStep(raw);
}

// At the subtitles step the glyphs are "✓", "2", "3": steps before the current one are done, and
// the others show their number counted from 1.
QList<Marker> markers(OnboardingStep current)
{
    QList<Marker> result;
    for (OnboardingStep step : all()) {
        const int number = int(step) + 1;
        if (int(step) < int(current))
            result << Marker{Marker::Kind::done, QStringLiteral("✓"), title(step)};
        else
            result << Marker{step == current ? Marker::Kind::current : Marker::Kind::upcoming, QString::number(number),
                             title(step)};
    }
    return result;
}

QString accessibleLabel(OnboardingStep current)
{
    return QCoreApplication::translate("Onboarding", "第 %1 步，共 %2 步：%3")
        .arg(int(current) + 1)
        .arg(all().size())
        .arg(title(current));
}

} // namespace OnboardingSteps

void OnboardingProgressModel::setCurrent(int raw)
{
    const auto step = OnboardingSteps::fromRawValue(raw);
    // An invalid number leaves the previous step in place and emits nothing.
    if (!step || *step == m_current)
        return;
    m_current = *step;
    emit currentChanged();
}

QVariantList OnboardingProgressModel::markers() const
{
    // Indexed by Marker::Kind, so the order must match that enum's.
    static const char *kinds[] = {"done", "current", "upcoming"};
    QVariantList result;
    for (const auto &marker : OnboardingSteps::markers(m_current)) {
        result << QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(marker.kind)])},
                              {QStringLiteral("glyph"), marker.glyph},
                              {QStringLiteral("title"), marker.title}};
    }
    return result;
}

} // namespace pelko
