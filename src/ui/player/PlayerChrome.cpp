/*
 * Keeps the controls and the cursor in view while they are in use, and ties theater mode to the
 * window's full screen. Signs of use end in showChrome(), which restarts one countdown; when it
 * runs out, hideIfIdle() decides whether something still holds the controls up. Full screen is
 * only requested by signal; the window's real state comes back through setWindowFullScreen(),
 * which can itself end theater mode.
 */
#include "PlayerChrome.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace pelko {

PlayerChrome::PlayerChrome(std::function<bool()> isPlaying, QObject *parent)
    : QObject(parent), m_isPlaying(std::move(isPlaying))
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(2500);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerChrome::hideIfIdle);
}

QString PlayerChrome::fullScreenLabel() const
{
    return m_isTheater ? QCoreApplication::translate("Player", "退出全屏") : QCoreApplication::translate("Player", "全屏");
}

void PlayerChrome::setScrubbing(bool scrubbing)
{
    if (m_isScrubbing == scrubbing)
        return;
    m_isScrubbing = scrubbing;
    emit chromeChanged();
    showChrome();
}

void PlayerChrome::setKeysInside(bool inside)
{
    if (m_keysInside == inside)
        return;
    m_keysInside = inside;
    emit chromeChanged();
    // Shown while the focus is inside; hidden the usual while after it left.
    showChrome();
}

void PlayerChrome::setHideDelay(int ms)
{
    if (m_hideTimer.interval() == ms)
        return;
    // Qt restarts a running countdown with the new interval.
    m_hideTimer.setInterval(ms);
    emit chromeChanged();
}

void PlayerChrome::setChromeVisible(bool visible)
{
    if (m_chromeVisible == visible)
        return;
    m_chromeVisible = visible;
    emit chromeChanged();
}

void PlayerChrome::showChrome()
{
    emit cursorHidden(false);
    setChromeVisible(true);
    m_hideTimer.start();
}

void PlayerChrome::beginInteraction()
{
    ++m_interactions;
    showChrome();
}

void PlayerChrome::endInteraction()
{
    // Held at 0 so that a stray end cannot cancel a later begin: from -1, the next
    // beginInteraction() would give 0 and the chrome could hide under an open menu.
    m_interactions = std::max(0, m_interactions - 1);
    showChrome();
}

void PlayerChrome::hideIfIdle()
{
    // A refused hide does not restart the single-shot timer. The next attempt needs another
    // showChrome(), which the end of scrubbing, of key focus or of an interaction brings.
    if (!m_isPlaying() || m_isScrubbing || m_keysInside || m_interactions > 0)
        return;
    setChromeVisible(false);
    if (m_isTheater)
        emit cursorHidden(true);
}

void PlayerChrome::enterTheater()
{
    if (m_isTheater)
        return;
    m_isTheater = true;
    // A window the user had already put into full screen stays so when theater mode ends.
    m_enteredFullScreen = !m_windowFullScreen;
    emit theaterChanged();
    if (m_enteredFullScreen)
        emit fullScreenRequested(true);
    showChrome();
}

void PlayerChrome::exitTheater()
{
    if (!m_isTheater)
        return;
    m_isTheater = false;
    // Asked for whatever the window reports now: its state may still be on its way.
    if (std::exchange(m_enteredFullScreen, false))
        emit fullScreenRequested(false);
    emit theaterChanged();
    showChrome();
}

void PlayerChrome::fullScreenEnded()
{
    // Cleared so that a later exitTheater() does not ask for an end to full screen that has
    // already come.
    m_enteredFullScreen = false;
    if (m_isTheater) {
        m_isTheater = false;
        emit theaterChanged();
        showChrome();
    }
}

void PlayerChrome::setWindowFullScreen(bool fullScreen)
{
    if (m_windowFullScreen == fullScreen)
        return;
    m_windowFullScreen = fullScreen;
    if (!fullScreen)
        fullScreenEnded();
    emit theaterChanged();
}

void PlayerChrome::toggleTheater()
{
    m_isTheater ? exitTheater() : enterTheater();
}

} // namespace pelko
