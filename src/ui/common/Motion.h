#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class UserDefaults;

// Whether the views animate. Linux desktops give no reduce-motion signal, so it is a setting of
// ours ("reduceMotion" in the user defaults), forced on by PELKO_REDUCE_MOTION=1 (the screenshot
// tests set it so that every frame shows a settled state). QML: `Motion.reduced`. Main thread.
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
    Q_PROPERTY(bool forcedByEnvironment READ forcedByEnvironment CONSTANT)

public:
    static constexpr const char *settingKey = "reduceMotion";

    explicit Motion(QObject *parent = nullptr);
    // Over a store of its own (tests); the QML singleton uses the standard user defaults.
    explicit Motion(UserDefaults &defaults, QObject *parent = nullptr);

    bool reduced() const { return m_forced || m_setting; }
    void setReduced(bool reduced);
    bool forcedByEnvironment() const { return m_forced; }

    // The environment's answer alone, for code that has no instance.
    static bool forcedByEnvironmentVariable();

signals:
    void reducedChanged();

private:
    UserDefaults &m_defaults;
    bool m_forced = false;
    bool m_setting = false;
};

} // namespace pelko
