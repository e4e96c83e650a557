#pragma once

#include "MpvEngine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pelko {


// Shows the picture of an MpvEngine through mpv's OpenGL render API. The render context is
// made and freed on the scene graph's render thread; the engine loads its first source only
// once the context exists.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    PlaybackEngine *engine() const;
    void setEngine(PlaybackEngine *engine);
    MpvEngine *mpvEngine() const { return m_engine; }
    // How many pictures mpv has drawn into the item so far.
    int renderCount() const;

    Renderer *createRenderer() const override;

    // What mpv's threads call for a new frame: the item while it lives, shared with the
    // renderer, which the render thread frees after the item is gone.
    struct UpdateTarget;

signals:
    void engineChanged();

private:
    QPointer<MpvEngine> m_engine;
    std::shared_ptr<UpdateTarget> m_updates;
};

} // namespace pelko
