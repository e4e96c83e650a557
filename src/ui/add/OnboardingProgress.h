#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <optional>

namespace pelko {

// The three steps of the first-run onboarding, in order.
enum class OnboardingStep { library = 0, subtitles = 1, components = 2 };

namespace OnboardingSteps {
QList<OnboardingStep> all();
QString title(OnboardingStep step);
std::optional<OnboardingStep> fromRawValue(int raw);

// One marker of the step indicator.
struct Marker {
    enum class Kind { done, current, upcoming };
    Kind kind = Kind::upcoming;
    QString glyph; // "✓" for a done step, else the step's number
    QString title;
    bool operator==(const Marker &) const = default;
};
QList<Marker> markers(OnboardingStep current);
// "第 2 步，共 3 步：字幕"
QString accessibleLabel(OnboardingStep current);
} // namespace OnboardingSteps

// The step indicator above the onboarding's steps, for the views.
class OnboardingProgressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    // [{kind: "done"|"current"|"upcoming", glyph, title}]
    Q_PROPERTY(QVariantList markers READ markers NOTIFY currentChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY currentChanged)
public:
    explicit OnboardingProgressModel(QObject *parent = nullptr) : QObject(parent) {}

    int current() const { return int(m_current); }
    // A value outside the steps is ignored.
    void setCurrent(int raw);
    QVariantList markers() const;
    QString accessibleLabel() const { return OnboardingSteps::accessibleLabel(m_current); }

signals:
    void currentChanged();

private:
    OnboardingStep m_current = OnboardingStep::library;
};

} // namespace pelko
