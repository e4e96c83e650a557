#pragma once

#include "OnboardingProgress.h"

#include <QObject>
#include <QQmlEngine>

namespace pelko {

// Which onboarding step the view shows and how it moves between them. The library step has no
// buttons of its own: opening a library moves the flow on. There is no way back to it once a
// library is open. Main thread only.
class OnboardingFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ stepValue NOTIFY stepChanged)
    // The last move slides and fades; the first placement does not.
    Q_PROPERTY(bool animatesMove READ animatesMove NOTIFY stepChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY showsProgressChanged)
public:
    explicit OnboardingFlow(QObject *parent = nullptr) : QObject(parent) {}

    OnboardingStep step() const { return m_step; }
    int stepValue() const { return int(m_step); }
    bool animatesMove() const { return m_animatesMove; }
    // The step indicator shows only until the onboarding has been completed once.
    bool showsProgress() const { return !m_completedOnboarding; }

    // The view came on screen: an open library skips the library step without animation.
    Q_INVOKABLE void start(bool libraryOpen, bool completedOnboarding);
    // A change of the library's open state after the start. A returning user goes straight to
    // the library (the root view replaces the onboarding), so the flow stays put.
    Q_INVOKABLE void libraryOpenChanged(bool libraryOpen);
    Q_INVOKABLE void setCompletedOnboarding(bool completed);
    // "继续" or "暂不需要" in the subtitle step.
    Q_INVOKABLE void continueFromSubtitles();
    // "上一步" in the components step.
    Q_INVOKABLE void backFromComponents();

signals:
    void stepChanged();
    void showsProgressChanged();

private:
    void moveTo(OnboardingStep step, bool animated);

    OnboardingStep m_step = OnboardingStep::library;
    bool m_animatesMove = false;
    bool m_completedOnboarding = false;
};

} // namespace pelko
