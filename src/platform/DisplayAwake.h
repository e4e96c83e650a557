#pragma once

#include <QString>

#include <memory>

namespace pelko {

// Keeps the display from going to sleep while held. begin() and end() pair up; calling
// begin() twice holds once.
class DisplayAwake {
public:
    virtual ~DisplayAwake() = default;
    virtual void begin(const QString &reason) = 0;
    virtual void end() = 0;
    virtual bool isHeld() const = 0;

    // The desktop's org.freedesktop.ScreenSaver over the session bus; silent when no
    // service answers.
    static std::unique_ptr<DisplayAwake> screenSaver();
};

} // namespace pelko
