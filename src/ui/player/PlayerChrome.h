#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelko {

// The chrome of one player window and its theater mode: whether the controls show, the timer
// that hides them while the film plays, the interactions that hold them up, and the stage's
// measures in either presentation. Main thread only.
class PlayerChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(bool chromeVisible READ chromeVisible NOTIFY chromeChanged)
    Q_PROPERTY(bool isTheater READ isTheater NOTIFY theaterChanged)
    Q_PROPERTY(bool windowFullScreen READ windowFullScreen WRITE setWindowFullScreen NOTIFY theaterChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing WRITE setScrubbing NOTIFY chromeChanged)
    Q_PROPERTY(int hideDelay READ hideDelay WRITE setHideDelay NOTIFY chromeChanged)
    // A control of the chrome holds the keyboard focus (reached with Tab): the chrome stays.
    Q_PROPERTY(bool keysInside READ keysInside WRITE setKeysInside NOTIFY chromeChanged)
    Q_PROPERTY(double band READ band NOTIFY theaterChanged)
    Q_PROPERTY(double gradientHeight READ gradientHeight NOTIFY theaterChanged)
    Q_PROPERTY(double bigPlaySize READ bigPlaySize NOTIFY theaterChanged)
    Q_PROPERTY(double bigPlayLift READ bigPlayLift NOTIFY theaterChanged)
    Q_PROPERTY(double controlsSpacing READ controlsSpacing NOTIFY theaterChanged)
    Q_PROPERTY(double controlsSideInset READ controlsSideInset NOTIFY theaterChanged)
    Q_PROPERTY(double controlsBottomInset READ controlsBottomInset NOTIFY theaterChanged)
    Q_PROPERTY(QString fullScreenLabel READ fullScreenLabel NOTIFY theaterChanged)

public:
    // `isPlaying` says whether the film plays: only then does the chrome hide by itself.
    explicit PlayerChrome(std::function<bool()> isPlaying, QObject *parent = nullptr);

    bool chromeVisible() const { return m_chromeVisible; }
    bool isTheater() const { return m_isTheater; }
    bool isScrubbing() const { return m_isScrubbing; }
    bool windowFullScreen() const { return m_windowFullScreen; }
    // The window's own state; leaving full screen by other means also ends theater mode.
    void setWindowFullScreen(bool fullScreen);
    void setScrubbing(bool scrubbing);
    bool keysInside() const { return m_keysInside; }
    void setKeysInside(bool inside);
    int hideDelay() const { return m_hideTimer.interval(); }
    void setHideDelay(int ms);

    double band() const { return m_isTheater ? 0 : 64; }
    double gradientHeight() const { return m_isTheater ? 280 : 140; }
    double bigPlaySize() const { return m_isTheater ? 72 : 56; }
    double bigPlayLift() const { return m_isTheater ? 40 : 16; }
    double controlsSpacing() const { return m_isTheater ? 14 : 10; }
    double controlsSideInset() const { return m_isTheater ? 32 : 16; }
    double controlsBottomInset() const { return m_isTheater ? 28 : 14; }
    QString fullScreenLabel() const;

    Q_INVOKABLE void showChrome();
    // Open menus and popovers hold the chrome up while they count above zero.
    Q_INVOKABLE void beginInteraction();
    Q_INVOKABLE void endInteraction();
    Q_INVOKABLE void toggleTheater();
    Q_INVOKABLE void enterTheater();
    Q_INVOKABLE void exitTheater();
    // The window left full screen by other means.
    Q_INVOKABLE void fullScreenEnded();
    // The window closes: nothing hides any more.
    void stop() { m_hideTimer.stop(); }

signals:
    void chromeChanged();
    void theaterChanged();
    // The view carries these out on its window.
    void fullScreenRequested(bool fullScreen);
    void cursorHidden(bool hidden);

private:
    void hideIfIdle();
    void setChromeVisible(bool visible);

    std::function<bool()> m_isPlaying;
    bool m_chromeVisible = true;
    bool m_isTheater = false;
    bool m_enteredFullScreen = false;
    bool m_windowFullScreen = false;
    bool m_isScrubbing = false;
    bool m_keysInside = false;
    int m_interactions = 0;
    QTimer m_hideTimer;
};

} // namespace pelko
