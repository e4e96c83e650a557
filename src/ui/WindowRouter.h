#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace pelko {

// One kind of window: "main" and the explainers exist once, "player" once per film.
struct WindowScene {
    QString id;
    QUrl source;         // a QML file whose root is a Window or ApplicationWindow
    QString keyProperty; // empty: a single window; else one window per key, handed to the root under this name
};

// Every window of the program opens through here, by scene identifier (and key): the router
// creates the window, or brings the one already open to the front. The URL scheme, the menu
// commands and the views (as `router.open("smart-line-breaks")`, `router.openPlayer(id)`) all
// call it.
//
// A window's root receives the shared objects (setSharedObject: settings, library, navigation,
// commands, router, …) and the caller's properties as initial properties, but only those its
// root declares, so each window declares just what it uses, by its type (`required property LibraryService
// library`). A window that is closed is destroyed; opening its scene again makes a new one.
// Main thread only.
class WindowRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")
    Q_PROPERTY(int windowCount READ windowCount NOTIFY windowsChanged)

public:
    explicit WindowRouter(QQmlEngine &engine, QObject *parent = nullptr);
    ~WindowRouter() override;

    // The program's four scenes: "main", "player" (keyed by the film's UUID as "mediaID"),
    // "smart-line-breaks", "smart-translation".
    static std::vector<WindowScene> standardScenes();

    void addScene(const WindowScene &scene);
    void addScenes(const std::vector<WindowScene> &scenes);
    void setSharedObject(const QString &name, QObject *object);
    // Each entry's object under its name (the environment's view objects).
    void setSharedObjects(const QVariantMap &objects);

    // The window of the scene (and key), created or brought forward; null when the scene is
    // unknown, a keyed scene gets no key, or the window cannot be made (logged).
    Q_INVOKABLE QQuickWindow *open(const QString &sceneId, const QString &key = {},
                                   const QVariantMap &properties = {});
    // Null for the null UUID: a player window without a film shows nothing.
    Q_INVOKABLE QQuickWindow *openPlayer(const QUuid &mediaID);
    Q_INVOKABLE QQuickWindow *openMain() { return open(QStringLiteral("main")); }
    // The open window of the scene (and key), or null.
    Q_INVOKABLE QQuickWindow *window(const QString &sceneId, const QString &key = {}) const;
    Q_INVOKABLE void close(const QString &sceneId, const QString &key = {});
    // Destroys every window now; the program calls it before the shared objects go away.
    void destroyAll();

    int windowCount() const { return int(m_windows.size()); }

signals:
    void windowsChanged();
    void windowOpened(const QString &sceneId, const QString &key);

private:
    const WindowScene *scene(const QString &id) const;
    QQmlComponent *component(const WindowScene &scene);
    QQuickWindow *create(const WindowScene &scene, const QString &key, const QVariantMap &properties);
    static QString windowKey(const WindowScene &scene, const QString &key);
    static void bringForward(QQuickWindow *window);

    QQmlEngine &m_engine;
    std::vector<WindowScene> m_scenes;
    QHash<QString, std::shared_ptr<QQmlComponent>> m_components;
    QVariantMap m_shared;
    QHash<QString, QPointer<QQuickWindow>> m_windows; // "scene" or "scene/key"
};

} // namespace pelko
