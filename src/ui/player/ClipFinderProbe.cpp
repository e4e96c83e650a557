/*
 * Waits until a player window is ready, clicks its find button by code and prints a line to
 * standard output. Each player window that opens gets its own frame handler, which looks for the
 * button after a frame and removes itself once it has clicked.
 */
#include "ClipFinderProbe.h"

#include "PlayerOpenProbe.h"
#include "WindowRouter.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace pelko::ClipFinderProbe {
namespace {

// Searches the visual tree depth first and gives null when no item bears the name, which the
// caller treats as not ready yet.
QQuickItem *findButton(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == QLatin1String("clipFinderFind"))
            return child;
        if (QQuickItem *found = findButton(child))
            return found;
    }
    return nullptr;
}

} // namespace

void install(WindowRouter &router)
{
    QObject::connect(&router, &WindowRouter::windowOpened, &router, [&router](const QString &scene, const QString &key) {
        QQuickWindow *window = scene == QLatin1String("player") ? router.window(scene, key) : nullptr;
        if (!window)
            return;
        // Checked on the main thread after each frame; until then every frame asks for the next.
        auto *reported = new QMetaObject::Connection;
        *reported = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, reported] {
            QQuickItem *button = PlayerOpenProbe::isReady(window) ? findButton(window->contentItem()) : nullptr;
            if (!button || !button->isVisible() || !button->isEnabled() || button->width() <= 0) {
                // An idle window swaps no frames, so without this request the handler might not
                // run again.
                window->update();
                return;
            }
            QMetaObject::invokeMethod(button, "clicked");
            std::fprintf(stdout, "pelko: clip finder asked\n");
            // Flushed at once, since output to a pipe is buffered and the program keeps running.
            std::fflush(stdout);
            // The handle lives on the heap so that the handler can reach its own connection; it
            // must be disconnected before it is freed.
            QObject::disconnect(*reported);
            delete reported;
        }, Qt::QueuedConnection);
    });
}

} // namespace pelko::ClipFinderProbe
