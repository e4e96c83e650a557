#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#if defined(PELKO_TEST_APP_GUI) || defined(PELKO_TEST_APP_WEBENGINE)
#include <QGuiApplication>
#endif
#if defined(PELKO_TEST_APP_WEBENGINE)
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#endif
#if defined(PELKO_TEST_APP_SCREEN)
#include "InterfaceFonts.h"
#include "SharedOpenGLContext.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <cstdlib>
#endif

#include <clocale>
#include <memory>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    pelko::test::TestEnvironment::setUp();
    std::setlocale(LC_ALL, "C.UTF-8");
#if defined(PELKO_TEST_APP_SCREEN)
    // Screenshots are taken of real windows on the X display (Xvfb) drawn with OpenGL (Mesa),
    // with animations off so that one frame shows the settled state.
    // Without a display the tests still list (CTest's discovery) and then fail with a clear message.
    if (const char *display = std::getenv("DISPLAY"); display && *display)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("PELKO_REDUCE_MOTION", "1", 1);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
#if defined(PELKO_TEST_WEB_ENGINE)
    // As the program does for the web engine it opens later: a context shared with the windows',
    // installed before any window draws.
    auto sharedContext = std::make_unique<pelko::SharedOpenGLContext>();
    sharedContext->install();
#endif
    pelko::InterfaceFonts::install();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
#elif defined(PELKO_TEST_APP_WEBENGINE)
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    auto app = std::make_unique<QGuiApplication>(argc, argv);
#elif defined(PELKO_TEST_APP_GUI)
    auto app = std::make_unique<QGuiApplication>(argc, argv);
#else
    auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    // As the program does: C numbers, set before any thread starts.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Pelko"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pelko"));
    const int result = RUN_ALL_TESTS();
#if defined(PELKO_TEST_APP_SCREEN) && defined(PELKO_TEST_WEB_ENGINE)
    sharedContext.reset();
#endif
    app.reset();
    pelko::test::TestEnvironment::tearDown();
    return result;
}
