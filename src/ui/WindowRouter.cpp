/*
 * Turns a scene identifier and an optional key into a live QML window and tracks it until it is
 * hidden. Scenes and shared objects have to be registered first; open() then looks in the window
 * table and either raises what it finds or builds a window from a cached component. Building runs
 * in two phases, so that the offered properties can be filtered and set before the root's bindings
 * run. A window leaves the table when it becomes invisible or when destroyAll() runs.
 */
#include "WindowRouter.h"

#include "SecondClickFilter.h"
#include "ThemeToolTips.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcWindows, "pelko.ui.windows")

// Film identifiers arrive with and without braces; both name one window.
QString normalisedKey(const QString &key)
{
    // Text that is no UUID parses to the null UUID and is kept as it stands. A real one comes out
    // in lower case without braces, so differences in case name one window too.
    const QUuid uuid(key);
    return uuid.isNull() ? key : uuid.toString(QUuid::WithoutBraces);
}
} // namespace

WindowRouter::WindowRouter(QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    m_shared.insert(QStringLiteral("router"), QVariant::fromValue<QObject *>(this));
}

WindowRouter::~WindowRouter()
{
    destroyAll();
}

void WindowRouter::destroyAll()
{
    // The table is emptied before any window is deleted. If a dying window reports that it became
    // invisible, the handler set in create() no longer finds it there and leaves it alone.
    const auto windows = std::exchange(m_windows, {});
    for (const QPointer<QQuickWindow> &window : windows)
        delete window.data();
    if (!windows.isEmpty())
        emit windowsChanged();
}

QQuickWindow *WindowRouter::openPlayer(const QUuid &mediaID)
{
    if (mediaID.isNull())
        return nullptr;
    return open(QStringLiteral("player"), mediaID.toString(QUuid::WithoutBraces));
}

std::vector<WindowScene> WindowRouter::standardScenes()
{
    return {
        {QStringLiteral("main"), QUrl(QStringLiteral("qrc:/Pelko/Ui/Main.qml")), {}},
        {QStringLiteral("player"), QUrl(QStringLiteral("qrc:/Pelko/Ui/player/PlayerWindow.qml")), QStringLiteral("mediaID")},
        {QStringLiteral("smart-line-breaks"), QUrl(QStringLiteral("qrc:/Pelko/Ui/subtitles/SmartLineBreaksWindow.qml")), {}},
        {QStringLiteral("smart-translation"), QUrl(QStringLiteral("qrc:/Pelko/Ui/settings/SmartTranslationWindow.qml")), {}},
    };
}

void WindowRouter::addScene(const WindowScene &scene)
{
    // Registering an identifier again replaces its scene, and dropping the cached component makes
    // the next open load the new source. Windows already open stay as they are.
    std::erase_if(m_scenes, [&](const WindowScene &s) { return s.id == scene.id; });
    m_components.remove(scene.id);
    m_scenes.push_back(scene);
}

void WindowRouter::addScenes(const std::vector<WindowScene> &scenes)
{
    for (const WindowScene &scene : scenes)
        addScene(scene);
}

void WindowRouter::setSharedObject(const QString &name, QObject *object)
{
    m_shared.insert(name, QVariant::fromValue(object));
}

void WindowRouter::setSharedObjects(const QVariantMap &objects)
{
    // An entry that holds no QObject pointer is stored as null under its name.
    for (auto it = objects.begin(); it != objects.end(); ++it)
        setSharedObject(it.key(), it.value().value<QObject *>());
}

const WindowScene *WindowRouter::scene(const QString &id) const
{
    // The result points into m_scenes, so it holds only until the next addScene().
    for (const WindowScene &s : m_scenes) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

QString WindowRouter::windowKey(const WindowScene &scene, const QString &key)
{
    // A scene without a key property ignores the key: "main" stays "main" whatever is passed,
    // while a player gets "player/" and the normalised UUID.
    return scene.keyProperty.isEmpty() ? scene.id : scene.id + QLatin1Char('/') + normalisedKey(key);
}

QQuickWindow *WindowRouter::window(const QString &sceneId, const QString &key) const
{
    const WindowScene *s = scene(sceneId);
    return s ? m_windows.value(windowKey(*s, key)).data() : nullptr;
}

QQuickWindow *WindowRouter::open(const QString &sceneId, const QString &key, const QVariantMap &properties)
{
    const WindowScene *s = scene(sceneId);
    if (!s) {
        qCWarning(lcWindows) << "no window scene" << sceneId;
        return nullptr;
    }
    if (!s->keyProperty.isEmpty() && key.isEmpty())
        return nullptr; // a keyed window without its value shows nothing
    // The properties serve only a new window; one that is already open keeps its values. A window
    // destroyed elsewhere reads as null here, so a new one is made.
    if (QQuickWindow *open = m_windows.value(windowKey(*s, key))) {
        bringForward(open);
        return open;
    }
    return create(*s, key, properties);
}

void WindowRouter::close(const QString &sceneId, const QString &key)
{
    // This only asks the window to close, and its QML may refuse. The table entry goes once the
    // window is really hidden.
    if (QQuickWindow *open = window(sceneId, key))
        open->close();
}

QQmlComponent *WindowRouter::component(const WindowScene &scene)
{
    std::shared_ptr<QQmlComponent> &slot = m_components[scene.id];
    if (!slot)
        slot = std::make_shared<QQmlComponent>(&m_engine, scene.source, QQmlComponent::PreferSynchronous);
    return slot.get();
}

QQuickWindow *WindowRouter::create(const WindowScene &scene, const QString &key, const QVariantMap &properties)
{
    QQmlComponent *made = component(scene);
    if (made->isError()) {
        qCWarning(lcWindows).noquote() << "window" << scene.id << "cannot load:" << made->errorString();
        m_components.remove(scene.id); // a later try loads it again
        return nullptr;
    }
    QVariantMap offered = m_shared;
    // Later inserts win: a caller's property replaces a shared object of the same name, and the
    // key replaces both.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        offered.insert(it.key(), it.value());
    if (!scene.keyProperty.isEmpty())
        offered.insert(scene.keyProperty, normalisedKey(key));

    ThemeToolTips::install(m_engine);
    // beginCreate() leaves the root unfinished, which is the moment to set required properties;
    // after completeCreate() it would be too late.
    QObject *object = made->beginCreate(m_engine.rootContext());
    if (!object) {
        qCWarning(lcWindows).noquote() << "window" << scene.id << "cannot be made:" << made->errorString();
        return nullptr;
    }
    QVariantMap declared;
    for (auto it = offered.begin(); it != offered.end(); ++it) {
        // Inherited properties are found as well, so a caller can also set a window's title.
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            declared.insert(it.key(), it.value());
    }
    made->setInitialProperties(object, declared);
    made->completeCreate();
    auto *window = qobject_cast<QQuickWindow *>(object);
    // A required property left unset shows up as an error only now. The object exists by then and
    // is owned here, so it has to be deleted.
    if (!window || made->isError()) {
        qCWarning(lcWindows).noquote() << "window" << scene.id << "is not a window or failed:" << made->errorString();
        delete object;
        return nullptr;
    }
    // Without this the QML engine could garbage-collect a window that open() returned to a script.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    new SecondClickFilter(window);

    const QString slot = windowKey(scene, key);
    m_windows.insert(slot, window);
    // Closing hides a window; a hidden window is done with, and the next open makes a fresh one.
    connect(window, &QWindow::visibleChanged, this, [this, slot, window](bool visible) {
        // The comparison with the table keeps a window that is hidden late from removing its
        // successor in the same slot.
        if (visible || m_windows.value(slot) != window)
            return;
        m_windows.remove(slot);
        // The signal comes from the window itself, so deleting it at once would pull it away
        // beneath its own code.
        window->deleteLater();
        emit windowsChanged();
    });
    bringForward(window);
    emit windowsChanged();
    emit windowOpened(scene.id, scene.keyProperty.isEmpty() ? QString() : normalisedKey(key));
    return window;
}

void WindowRouter::bringForward(QQuickWindow *window)
{
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace pelko
