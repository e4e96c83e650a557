#pragma once

#include "MascotModel.h"

#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace pelko {

// What the header at the top of every onboarding step shows: the mascot's prop, mood, gaze and
// bob, the title and the subtitle.
struct OnboardingHeaderLook {
    MascotModel::Prop prop = MascotModel::Prop::Arrow;
    MascotModel::Mood mood = MascotModel::Mood::Looking;
    QPointF gaze{0.25, -1};
    bool busy = false;
    QString title;
    QString subtitle;
    bool operator==(const OnboardingHeaderLook &) const = default;

    // {prop, mood, gaze, busy, title, subtitle} for the views.
    QVariantMap toMap() const;
};

// The sizes of the onboarding's layout, stateless, for the views. The step content is a column
// 500 wide, kept 40 from the window's sides; the steps' buttons are at least 112 wide.
class OnboardingMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal contentWidth READ contentWidth CONSTANT)
    Q_PROPERTY(qreal sideMargin READ sideMargin CONSTANT)
    Q_PROPERTY(qreal indicatorTop READ indicatorTop CONSTANT)
    Q_PROPERTY(qreal bottomMargin READ bottomMargin CONSTANT)
    Q_PROPERTY(qreal minimumGap READ minimumGap CONSTANT)
    Q_PROPERTY(qreal stepSpacing READ stepSpacing CONSTANT)
    Q_PROPERTY(qreal buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(qreal buttonSpacing READ buttonSpacing CONSTANT)
    Q_PROPERTY(qreal mascotWidth READ mascotWidth CONSTANT)
    Q_PROPERTY(qreal slideDistance READ slideDistance CONSTANT)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)
public:
    explicit OnboardingMetrics(QObject *parent = nullptr) : QObject(parent) {}

    static constexpr qreal contentWidth() { return 500; }
    static constexpr qreal sideMargin() { return 40; }
    static constexpr qreal indicatorTop() { return 28; }
    static constexpr qreal bottomMargin() { return 28; }
    static constexpr qreal minimumGap() { return 24; }
    static constexpr qreal stepSpacing() { return 28; }
    static constexpr qreal buttonHeight() { return 38; }
    static constexpr qreal buttonSpacing() { return 12; }
    static constexpr qreal mascotWidth() { return 108; }
    static constexpr qreal slideDistance() { return 24; }
    static constexpr int transitionMs() { return 250; }

    // The step column: 500 wide, narrower where the window leaves less than 40 on each side.
    Q_INVOKABLE static qreal columnWidth(qreal viewWidth);
    // A step's button: its label's width, at least 112.
    Q_INVOKABLE static qreal buttonWidth(qreal labelWidth);
    // Where the step content's top sits: centred in the room below the indicator (or the top),
    // at least 24 below it, and at least 24 above the bottom margin where the room allows.
    Q_INVOKABLE static qreal contentTop(qreal viewHeight, qreal indicatorBottom, qreal contentHeight);
};

} // namespace pelko
