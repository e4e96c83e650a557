/*
 * Creates an OpenGL context on a worker thread and later makes it the application's global share
 * context. The application object must exist first, as the constructor reads its thread.
 * `m_context` has no lock: install() and the destructor join the worker before they read it.
 */
#include "SharedOpenGLContext.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGui/private/qopenglcontext_p.h>

namespace pelko {

SharedOpenGLContext::SharedOpenGLContext()
{
    if (qt_gl_global_share_context())
        return; // Qt made one (Qt::AA_ShareOpenGLContexts)
    m_maker = std::thread([this, owner = QCoreApplication::instance()->thread()] {
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (!context->create())
            return;
        // Only its own thread may hand an object on; the context stays with the application.
        context->moveToThread(owner);
        m_context = std::move(context);
    });
}

SharedOpenGLContext::~SharedOpenGLContext()
{
    if (m_maker.joinable())
        m_maker.join();
    // Cleared only while it is still ours, or the global pointer would dangle.
    if (m_installed && qt_gl_global_share_context() == m_context.get())
        qt_gl_set_global_share_context(nullptr);
}

bool SharedOpenGLContext::install()
{
    if (m_maker.joinable())
        m_maker.join();
    // Another share context also counts as success; ours then stays uninstalled.
    if (m_installed || qt_gl_global_share_context())
        return true;
    // Empty when create() failed or no worker was started.
    if (!m_context)
        return false;
    qt_gl_set_global_share_context(m_context.get());
    m_installed = true;
    return true;
}

bool SharedOpenGLContext::installed()
{
    return QOpenGLContext::globalShareContext() != nullptr;
}

} // namespace pelko
