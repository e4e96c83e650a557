#pragma once

#include <QOpenGLContext>

#include <memory>
#include <thread>

namespace pelko {

// The OpenGL context that every window's context and the web engine's share. Qt makes it in the
// application object's constructor when Qt::AA_ShareOpenGLContexts is set, and loading the OpenGL
// driver there holds the start up for about a tenth of a second before any QML can load. This one
// is made on a thread of its own while the first window's QML loads, and installed before that
// window draws: a window's context shares with the installed one only if it is made after it.
class SharedOpenGLContext {
public:
    // Starts making the context; needs the QGuiApplication.
    SharedOpenGLContext();
    // Takes the context out again; after every window and web view has gone.
    ~SharedOpenGLContext();
    SharedOpenGLContext(const SharedOpenGLContext &) = delete;
    SharedOpenGLContext &operator=(const SharedOpenGLContext &) = delete;

    // Waits for the context and makes it the application's shared one, unless the application
    // has one already. Main thread, before any window draws its first frame. False when no
    // OpenGL context could be made.
    bool install();

    // Whether the application has a shared context: installed here, or made by Qt.
    static bool installed();

private:
    std::thread m_maker;
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_installed = false;
};

} // namespace pelko
