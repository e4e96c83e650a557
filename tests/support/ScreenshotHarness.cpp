/*
 * Shows QML in a real X11 window, waits until it is exposed, and saves pictures of it named after
 * the running test. A test first shows or attaches a window, then calls grab(), and only then
 * checks colours: the pixel methods read the last grabbed image, not the live window. Failures are
 * recorded with ADD_FAILURE, which does not stop the test, so callers must still check for null
 * results. QML warnings are gathered over the harness's whole life and fail the test at its end
 * unless they are ignored.
 */
#include "support/ScreenshotHarness.h"

#include "common/Darkroom.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstdlib>

namespace pelko::test {
namespace {

// Used as a file name, so the slashes of parameterised tests are replaced: suite "Sizes/Screen"
// with test "Fits/0" gives "Sizes_Screen_Fits_0". Outside a running test the name is "screen".
QString currentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return QStringLiteral("screen");
    QString name = QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_') + QString::fromUtf8(info->name());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

// Searches depth first, the item itself before its children, so the first match wins when names
// repeat. It follows visual children only; plain QObject children are not found.
QQuickItem *findBelow(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findBelow(child, objectName))
            return found;
    }
    return nullptr;
}

QByteArray withImports(const QByteArray &qml)
{
    return QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport Pelko.Ui\n") + qml;
}

} // namespace

QString screenshotFolder()
{
#ifdef PELKO_SCREENS_DIR
    return QStringLiteral(PELKO_SCREENS_DIR);
#else
    return QDir::currentPath() + QStringLiteral("/screens");
#endif
}

// The import path lets the engine find QML modules compiled into the resources.
ScreenshotHarness::ScreenshotHarness()
    : m_engine(std::make_unique<QQmlEngine>())
{
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->setOutputWarningsToStandardError(true);
    // The handler captures `this` and writes to m_warnings, so the engine must be gone before that
    // list is.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &error : list)
            m_warnings.append(error.toString());
    });
}

// The order matters: the window goes first because its items still use the engine, then the
// engine, and the warnings are read last so that those raised during teardown count too. An
// attached window is left to its owner.
ScreenshotHarness::~ScreenshotHarness()
{
    if (m_ownsWindow)
        delete m_window.data();
    m_engine.reset();
    if (!m_ignoreWarnings && !m_warnings.isEmpty())
        ADD_FAILURE() << "QML warnings:\n" << m_warnings.join(QLatin1Char('\n')).toStdString();
}

QQuickItem *ScreenshotHarness::showComponent(const QString &type, const QVariantMap &properties, QSize size)
{
    return showQml(type.toUtf8() + QByteArrayLiteral(" {}\n"), properties, size);
}

// The made-up URL names the test in error messages, and relative URLs in the snippet resolve
// against it.
QQuickItem *ScreenshotHarness::showQml(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    QQmlComponent component(m_engine.get());
    component.setData(withImports(qml), QUrl(QStringLiteral("qrc:/screenshot/%1.qml").arg(currentTestName())));
    return place(component, properties, size);
}

// `size` is the window's size; the item keeps its own and is centred over the base colour.
QQuickItem *ScreenshotHarness::place(QQmlComponent &component, const QVariantMap &properties, QSize size)
{
    if (component.isError()) {
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return nullptr;
    }
    auto *window = new QQuickWindow;
    // Stored before the item is created, so the destructor also frees the window when creation
    // fails.
    m_window = window;
    m_ownsWindow = true;
    window->setColor(Darkroom::base());
    window->resize(size);
    window->setTitle(currentTestName());
    // Initial properties are set before creation completes, which is what `required` properties
    // need.
    QObject *object = component.createWithInitialProperties(properties, m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        ADD_FAILURE() << "root is not an Item: " << component.errorString().toStdString();
        delete object;
        return nullptr;
    }
    // The first parent owns the item and deletes it with the window; the second puts it in the
    // visual tree, without which it would not be drawn.
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    // `anchors` is a grouped property, which QObject::setProperty() cannot reach by a dotted name.
    // The visual parent must be set by now, since an item can anchor only to its parent or a
    // sibling.
    QQmlProperty(item, QStringLiteral("anchors.centerIn")).write(QVariant::fromValue(window->contentItem()));
    m_root = item;
    if (!expose())
        return nullptr;
    return item;
}

// For QML whose root is itself a window. An invalid `size` keeps the size the QML gives.
QQuickWindow *ScreenshotHarness::showWindow(const QUrl &url, const QVariantMap &properties, QSize size)
{
    QQmlComponent component(m_engine.get(), url);
    if (component.isError()) {
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties, m_engine->rootContext());
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        ADD_FAILURE() << "root is not a Window: " << component.errorString().toStdString();
        delete object;
        return nullptr;
    }
    m_window = window;
    m_ownsWindow = true;
    m_root = window->contentItem();
    if (size.isValid())
        window->resize(size);
    if (!expose())
        return nullptr;
    return window;
}

// Works on a window that stays the caller's. A window made by the harness is deleted first, so
// `window` must not be that one. Null only lets go of the current window.
QQuickWindow *ScreenshotHarness::attach(QQuickWindow *window)
{
    if (m_ownsWindow)
        delete m_window.data();
    m_window = window;
    m_ownsWindow = false;
    m_root = window ? window->contentItem() : nullptr;
    return window && expose() ? window : nullptr;
}

bool ScreenshotHarness::expose()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ADD_FAILURE() << "screenshot tests need an X display (run them through scripts/test-session, "
                         "which starts Xvfb); platform is "
                      << QGuiApplication::platformName().toStdString();
        return false;
    }
    m_window->show();
    // Processes events while waiting, so the window system's answer can arrive.
    if (!QTest::qWaitForWindowExposed(m_window)) {
        ADD_FAILURE() << "the window was never exposed";
        return false;
    }
    return true;
}

QQuickItem *ScreenshotHarness::find(const QString &objectName) const
{
    return m_window ? findBelow(m_window->contentItem(), objectName) : nullptr;
}

QQuickItem *ScreenshotHarness::find(const QString &objectName, QQuickItem *item)
{
    return findBelow(item, objectName);
}

// A missing item fails the test and gives an empty rectangle.
QRectF ScreenshotHarness::sceneRect(const QString &objectName) const
{
    const QQuickItem *item = find(objectName);
    if (!item)
        ADD_FAILURE() << "no item named " << objectName.toStdString();
    return sceneRect(item);
}

// The result is in scene coordinates, the ones pixel() and countPixels() take. For a rotated or
// scaled item it is the bounding box.
QRectF ScreenshotHarness::sceneRect(const QQuickItem *item) const
{
    if (!item)
        return {};
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QImage ScreenshotHarness::grab(const QString &suffix)
{
    if (!m_window)
        return {};
    m_image = m_window->grabWindow();
    if (m_image.isNull()) {
        ADD_FAILURE() << "grabbing the window gave no picture";
        return m_image;
    }
    // RGB32 has no alpha, so the colour checks compare opaque values.
    m_image = m_image.convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(screenshotFolder());
    QString name = currentTestName();
    if (!suffix.isEmpty())
        name += QLatin1Char('_') + suffix;
    // A second grab in the same test needs its own suffix, or it overwrites the first picture.
    m_lastPath = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!m_image.save(m_lastPath))
        ADD_FAILURE() << "cannot write " << m_lastPath.toStdString();
    // Checked after saving, so the picture is there to look at even when this fails.
    const auto api = m_window->rendererInterface()->graphicsApi();
    if (api != QSGRendererInterface::OpenGL)
        ADD_FAILURE() << "the scene graph does not draw with OpenGL (" << int(api) << ")";
    return m_image;
}

QColor ScreenshotHarness::pixel(QPointF windowPoint) const
{
    // A point lies in the pixel whose square holds it.
    const qreal ratio = m_image.devicePixelRatio();
    // At ratio 2 the point (10.6, 4.2) becomes (21.2, 8.4) and reads pixel (21, 8). Rounding down
    // matters left of the picture: a cast alone would turn -0.5 into 0 and accept the point, while
    // floor gives -1 and an invalid colour.
    const QPoint p(int(std::floor(windowPoint.x() * ratio)), int(std::floor(windowPoint.y() * ratio)));
    if (!m_image.valid(p))
        return {};
    return m_image.pixelColor(p);
}

::testing::AssertionResult ScreenshotHarness::pixelNear(QPointF windowPoint, const QColor &expected, int tolerance) const
{
    const QColor actual = pixel(windowPoint);
    // Validity is tested first because an invalid QColor reads as black and could match a dark
    // colour. The tolerance is inclusive and per channel: 100 within 3 accepts 97 to 103.
    const bool near = actual.isValid() && std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "pixel at (" << windowPoint.x() << ", " << windowPoint.y() << ") is "
        << (actual.isValid() ? actual.name().toStdString() : std::string("outside the picture")) << ", expected "
        << expected.name().toStdString() << " within " << tolerance << " (" << m_lastPath.toStdString() << ")";
}

int ScreenshotHarness::countPixels(const QRectF &windowRect, const QColor &colour, int tolerance) const
{
    const qreal ratio = m_image.devicePixelRatio();
    // Rounds outwards, so partly covered pixels count: at ratio 1, x from 1.5 to 3.5 takes columns
    // 1 to 3. Parts outside the picture are cut off, and with no picture the count is 0.
    const QRect area = QRectF(windowRect.topLeft() * ratio, windowRect.size() * ratio).toAlignedRect() & m_image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = m_image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

bool ScreenshotHarness::waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

// Lets the scene draw `frames` more frames, so that changes just made are on screen before a grab.
bool ScreenshotHarness::settle(int frames)
{
    return m_window && drawFrames(m_window.data(), frames);
}

// Asks again at each check while the window is inactive, since a single request may go unanswered.
bool ScreenshotHarness::activate(int timeoutMs)
{
    return m_window && waitUntil([this] {
        if (!m_window->isActive())
            m_window->requestActivate();
        return m_window->isActive();
    }, timeoutMs);
}

// The time limit is shared by all frames: three frames get 15 s together. Zero frames succeed at
// once.
bool ScreenshotHarness::drawFrames(QQuickWindow *window, int frames)
{
    // Connected before the first request, so no swap that follows is missed.
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    QDeadlineTimer deadline(5000 * frames);
    for (int frame = 0; frame < frames; ++frame) {
        // Counts from the swaps seen so far, so earlier ones do not pass for this frame.
        const qsizetype target = drawn.size() + 1;
        // An idle scene draws nothing, so each frame has to be asked for.
        window->requestUpdate();
        // The render thread can swap before a wait begins, and a wait counts only what comes
        // during it: the frames are counted, and each wait is short.
        while (drawn.size() < target) {
            if (deadline.hasExpired())
                return false;
            drawn.wait(50);
        }
    }
    return true;
}

} // namespace pelko::test
