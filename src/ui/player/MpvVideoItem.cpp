#include "MpvVideoItem.h"

#include "MpvEngine.h"
#include "PlaybackEngine.h"

#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <atomic>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace pelko {

struct MpvVideoItem::UpdateTarget {
    QMutex mutex;
    MpvVideoItem *item = nullptr;
    std::atomic<int> renders = 0; // pictures mpv drew, counted on the render thread

    // On mpv's threads.
    void frameReady()
    {
        QMutexLocker lock(&mutex);
        if (item)
            QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        item = nullptr;
    }
};

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Lives on the render thread.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    MpvRenderer(std::shared_ptr<mpv_handle> mpv, QPointer<MpvEngine> engine,
                std::shared_ptr<MpvVideoItem::UpdateTarget> updates)
        : m_mpv(std::move(mpv)), m_engine(std::move(engine)), m_updates(std::move(updates))
    {
    }

    ~MpvRenderer() override
    {
        // Before the core: the shared handle keeps the core alive until here.
        if (m_context)
            mpv_render_context_free(m_context);
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        if (!m_context)
            createContext();
        m_targetIsBlank = true;
        return new QOpenGLFramebufferObject(size);
    }

    // The scene graph asks again whenever the item is marked dirty, for reasons of its own too;
    // mpv draws only a new picture of its own or into a new framebuffer (the item's size
    // changed), and the framebuffer keeps the last picture otherwise.
    void render() override
    {
        if (!m_context)
            return;
        QOpenGLFramebufferObject *target = framebufferObject();
        const bool newPicture = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        if (!newPicture && !m_targetIsBlank)
            return;
        m_targetIsBlank = false;
        ++m_updates->renders;
        mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState(); // mpv leaves its own GL state behind
    }

private:
    void createContext()
    {
        if (!m_mpv)
            return;
        mpv_opengl_init_params gl{procAddress, nullptr};
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_mpv.get(), params) < 0) {
            m_context = nullptr;
            return;
        }
        // mpv's threads ask for a new frame; the item updates on the main thread.
        mpv_render_context_set_update_callback(m_context, [](void *updates) {
            static_cast<MpvVideoItem::UpdateTarget *>(updates)->frameReady();
        }, m_updates.get());
        QPointer<MpvEngine> engine = m_engine;
        QMetaObject::invokeMethod(engine.data(), [engine] {
            if (engine)
                engine->setRenderReady();
        }, Qt::QueuedConnection);
    }

    std::shared_ptr<mpv_handle> m_mpv;
    QPointer<MpvEngine> m_engine;
    std::shared_ptr<MpvVideoItem::UpdateTarget> m_updates; // outlives the render context
    mpv_render_context *m_context = nullptr;
    bool m_targetIsBlank = true;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_updates(std::make_shared<UpdateTarget>())
{
    m_updates->item = this;
}

MpvVideoItem::~MpvVideoItem()
{
    m_updates->clear();
}

int MpvVideoItem::renderCount() const
{
    return m_updates->renders;
}

PlaybackEngine *MpvVideoItem::engine() const
{
    return m_engine.data();
}

void MpvVideoItem::setEngine(PlaybackEngine *engine)
{
    auto *mpv = qobject_cast<MpvEngine *>(engine);
    if (m_engine == mpv)
        return;
    m_engine = mpv;
    emit engineChanged();
    update();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    // Without an engine yet, a renderer that draws nothing; a later engine is not picked up
    // by it, so the window sets the engine before the item is shown.
    return new MpvRenderer(m_engine ? m_engine->handle() : nullptr, m_engine, m_updates);
}

} // namespace pelko
