#include "SharedOpenGLContext.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

namespace pelko {
namespace {

// The web engine draws into the windows only through a context they share: a window shown after
// the made-on-a-thread context is installed gets a context of the same share group, and the
// installed context belongs to the main thread, where the web engine reaches it.
TEST(SharedOpenGLContext, AWindowShownAfterTheInstallSharesItsContext)
{
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "the screen tests' application makes none";
    {
        SharedOpenGLContext shared;
        ASSERT_TRUE(shared.install());
        ASSERT_TRUE(SharedOpenGLContext::installed());
        QOpenGLContext *global = QOpenGLContext::globalShareContext();
        ASSERT_NE(global, nullptr);
        EXPECT_TRUE(global->isValid());
        EXPECT_EQ(global->thread(), QThread::currentThread());
        EXPECT_TRUE(shared.install()) << "a second install keeps the first";
        EXPECT_EQ(QOpenGLContext::globalShareContext(), global);

        std::atomic<bool> sharing = false;
        {
            QQuickWindow window;
            window.resize(160, 100);
            QObject::connect(
                &window, &QQuickWindow::sceneGraphInitialized, &window,
                [&] {
                    auto *own = static_cast<QOpenGLContext *>(window.rendererInterface()->getResource(
                        &window, QSGRendererInterface::OpenGLContextResource));
                    sharing = own && QOpenGLContext::areSharing(own, global);
                },
                Qt::DirectConnection);
            QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
            window.show();
            ASSERT_TRUE(drawn.wait(10000));
        }
        EXPECT_TRUE(sharing);
    }
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "taken out with its owner";
}

} // namespace
} // namespace pelko
