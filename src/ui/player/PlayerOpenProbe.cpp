/*
 * Times the opening of a player window and ends the process once it is ready. install starts a
 * clock and follows the router's windowOpened; for a "player" scene it tests isReady after swapped
 * frames, asking for another frame until the test holds. isReady reads the window's model and, for
 * the studio, searches the item tree.
 */
#include "PlayerOpenProbe.h"

#include "PlayerWindowModel.h"
#include "WindowRouter.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>

namespace pelko::PlayerOpenProbe {
namespace {

// Searches the descendants depth first; the item passed in is not compared itself.
bool holds(const QQuickItem *item, const QString &name)
{
    for (const QQuickItem *child : item->childItems()) {
        if (child->objectName() == name || holds(child, name))
            return true;
    }
    return false;
}

} // namespace

bool isReady(QQuickWindow *window)
{
    auto *vm = window->findChild<PlayerWindowModel *>();
    if (!vm || !vm->player() || vm->engine()->isLoading())
        return false;
    return vm->mode() != QLatin1String("studio") || (vm->isStudioActive() && holds(window->contentItem(), QStringLiteral("studioView")));
}

void install(WindowRouter &router)
{
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(&router, &WindowRouter::windowOpened, &router, [&router, clock](const QString &scene, const QString &key) {
        QQuickWindow *window = scene == QLatin1String("player") ? router.window(scene, key) : nullptr;
        if (!window)
            return;
        // Checked on the main thread after each frame; until then every frame asks for the next.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, clock] {
            if (!isReady(window)) {
                window->update();
                return;
            }
            std::fprintf(stdout, "pelko: player ready after %lld ms\n", static_cast<long long>(clock->elapsed()));
            // _Exit does not promise to flush stdio buffers, so the line must be pushed out by
            // hand first.
            std::fflush(stdout);
            std::_Exit(0);
        }, Qt::QueuedConnection);
    });
}

} // namespace pelko::PlayerOpenProbe
