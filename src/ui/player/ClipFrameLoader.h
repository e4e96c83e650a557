#pragma once

#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The frame of a video at a time, decoded on a worker, for a highlight's preview picture.
// A newer path or time replaces what an older decode brings back. Made in QML, it decodes once
// its properties are all set, not once per property. Main thread.
class ClipFrameLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY requestChanged)
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY requestChanged)
    Q_PROPERTY(int maxSide READ maxSide WRITE setMaxSide NOTIFY requestChanged)
    // A QImage, or nothing while loading, without a path or when the frame cannot be read.
    Q_PROPERTY(QVariant image READ image NOTIFY imageChanged)
    // While a new frame loads the previous one stays, until the new one (or nothing) arrives.
    Q_PROPERTY(bool keepsPreviousFrame READ keepsPreviousFrame WRITE setKeepsPreviousFrame NOTIFY requestChanged)
    // Nothing is decoded while false: a row out of sight asks for its frame once it comes near.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY requestChanged)

public:
    explicit ClipFrameLoader(QObject *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    double time() const { return m_time; }
    void setTime(double time);
    int maxSide() const { return m_maxSide; }
    void setMaxSide(int side);
    bool keepsPreviousFrame() const { return m_keepsPrevious; }
    void setKeepsPreviousFrame(bool keeps);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Decodes started, for the tests of what a view asks for.
    int decodesStarted() const { return m_decodes; }

    // Whether a row from `top` to `bottom` of a scrolled list wants its frame, with the part
    // in sight from `viewTop` to `viewBottom` (same coordinates): within one sight's height of
    // it, so that scrolling finds the next frames ready; a list of hundreds of rows otherwise
    // decodes a frame for every row when it opens.
    Q_INVOKABLE static bool nearSight(double top, double bottom, double viewTop, double viewBottom);

    void classBegin() override { m_complete = false; }
    void componentComplete() override;
    QVariant image() const { return m_image.isNull() ? QVariant() : QVariant::fromValue(m_image); }

signals:
    void requestChanged();
    void imageChanged();

private:
    void load();

    QString m_path;
    double m_time = 0;
    int m_maxSide = 440;
    bool m_keepsPrevious = false;
    bool m_active = true;
    bool m_complete = true;
    int m_decodes = 0;
    QImage m_image;
    quint64 m_generation = 0;
};

} // namespace pelko
