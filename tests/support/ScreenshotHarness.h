#pragma once

// Screenshot tests of views: a real window under X (Xvfb in test runs) drawn by the OpenGL
// scene graph, grabbed to build/screens/<Suite>_<Test>[_<suffix>].png.
//
//   pelko_add_tests(ui_library SOURCES WallTest.cpp APP screen)      // APP screen: X, OpenGL, Pelko.Ui
//
//   TEST(LibraryWall, ShowsPlaceholders) {
//       pelko::test::ScreenshotHarness screen;
//       FakeWallModel model;                                        // any QObject fixture
//       QQuickItem *wall = screen.showComponent("LibraryWall", {{"model", QVariant::fromValue<QObject *>(&model)}},
//                                               QSize(960, 600));  // a type of Pelko.Ui, centred
//       ASSERT_TRUE(wall);                                           // null = load error, already reported
//       screen.grab();                                               // renders and writes the PNG
//       EXPECT_TRUE(screen.pixelNear(screen.centreOf("emptyLabel"), Darkroom::base()));
//       EXPECT_GT(screen.countPixels(screen.sceneRect("title"), Darkroom::text(), 60), 20);
//   }
//
// attach() takes a window that the WindowRouter (or anything else) made, to grab it.
// showQml() takes inline QML (QtQuick, QtQuick.Controls and Pelko.Ui are imported for you) and
// showWindow() a whole Window or ApplicationWindow by URL (e.g. "qrc:/Pelko/Ui/Main.qml"). Initial
// properties fill `required` properties. Any QML warning fails the test unless ignoreWarnings()
// is called. Animations are off (PELKO_REDUCE_MOTION=1) so that one grab shows the settled state.
// Use waitUntil() for asynchronous images; never sleep.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pelko::test {

class ScreenshotHarness {
public:
    ScreenshotHarness();
    ~ScreenshotHarness();
    ScreenshotHarness(const ScreenshotHarness &) = delete;
    ScreenshotHarness &operator=(const ScreenshotHarness &) = delete;

    // A type of Pelko.Ui (e.g. "AmberButton") centred in a window of `size` on Darkroom.base.
    QQuickItem *showComponent(const QString &type, const QVariantMap &properties = {},
                              QSize size = QSize(480, 320));
    // Inline QML whose root is an Item; placed like showComponent.
    QQuickItem *showQml(const QByteArray &qml, const QVariantMap &properties = {},
                        QSize size = QSize(480, 320));
    // A file whose root is a Window; shown at `size` when given, else at its own size.
    QQuickWindow *showWindow(const QUrl &url, const QVariantMap &properties = {}, QSize size = {});

    // A window made elsewhere (e.g. by the WindowRouter); it stays its maker's.
    QQuickWindow *attach(QQuickWindow *window);

    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow *window() const { return m_window; }
    QQuickItem *root() const { return m_root; }

    // The first item below the window's content with this objectName, or null.
    QQuickItem *find(const QString &objectName) const;
    // The first one below `item` (e.g. inside one of several instances of a component).
    static QQuickItem *find(const QString &objectName, QQuickItem *item);
    // An item's bounds and centre in window coordinates (empty when not found).
    QRectF sceneRect(const QString &objectName) const;
    QRectF sceneRect(const QQuickItem *item) const;
    QPointF centreOf(const QString &objectName) const { return sceneRect(objectName).center(); }

    // Renders the window now and writes the PNG; later pixel reads use this picture.
    QImage grab(const QString &suffix = {});
    const QImage &image() const { return m_image; }
    QString lastScreenshotPath() const { return m_lastPath; }

    QColor pixel(QPointF windowPoint) const;
    // Each channel within `tolerance` of the expected colour; the message names both colours.
    ::testing::AssertionResult pixelNear(QPointF windowPoint, const QColor &expected, int tolerance = 4) const;
    // Pixels of the rectangle within `tolerance` (per channel) of `colour`.
    int countPixels(const QRectF &windowRect, const QColor &colour, int tolerance = 8) const;

    // Runs the event loop until the predicate holds (true) or the timeout passes (false). The
    // default is long: a loaded CI machine is slow, and only a failing wait lasts that long.
    bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 15000);
    // Waits until the window has drawn `frames` more frames, so a grab after a resize, a layout
    // change or a polish shows the settled picture (false when a frame does not come).
    bool settle(int frames = 3);
    // Asks until the window holds the focus, so keys reach it: other tests' windows on the
    // display may take it meanwhile.
    bool activate(int timeoutMs = 10000);
    // The same for any window of the test.
    static bool drawFrames(QQuickWindow *window, int frames);

    void ignoreWarnings() { m_ignoreWarnings = true; }
    QStringList warnings() const { return m_warnings; }

private:
    QQuickItem *place(QQmlComponent &component, const QVariantMap &properties, QSize size);
    bool expose();

    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_ownsWindow = false;
    QPointer<QQuickItem> m_root;
    QImage m_image;
    QString m_lastPath;
    QStringList m_warnings;
    bool m_ignoreWarnings = false;
};

// Where the screenshots go (build/screens).
QString screenshotFolder();

} // namespace pelko::test
