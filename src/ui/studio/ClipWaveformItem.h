#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "studio/StudioModel.h"

namespace pelko {

// The miniature waveform of a stretch of an audio-only film, drawn from the studio's peaks
// over the raised colour; it draws again when the peaks arrive. Only the background shows
// until then.
class ClipWaveformItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY rangeChanged)
    Q_PROPERTY(double end READ end WRITE setEnd NOTIFY rangeChanged)

public:
    explicit ClipWaveformItem(QQuickItem *parent = nullptr);

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    double start() const { return m_start; }
    void setStart(double start);
    double end() const { return m_end; }
    void setEnd(double end);

    void paint(QPainter *painter) override;

signals:
    void studioChanged();
    void rangeChanged();

private:
    QPointer<StudioModel> m_studio;
    double m_start = 0;
    double m_end = 0;
};

} // namespace pelko
