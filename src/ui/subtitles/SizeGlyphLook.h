#pragma once

#include "model/SubtitleChoices.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// One "A" of the subtitle-size picker: its size's type size and name, and whether it is the
// picker's selection (brighter, on a faint fill). SizeGlyphPicker.qml repeats it per size.
class SizeGlyphLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A SubtitleSize value: 0 small, 1 medium, 2 large.
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY lookChanged)
    Q_PROPERTY(int selection READ selection WRITE setSelection NOTIFY lookChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY lookChanged)
    Q_PROPERTY(QString glyph READ glyph CONSTANT)
    Q_PROPERTY(qreal glyphFontSize READ glyphFontSize NOTIFY lookChanged)
    Q_PROPERTY(QString name READ name NOTIFY lookChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY lookChanged)
    Q_PROPERTY(qreal glyphWidth READ glyphWidth CONSTANT)
    Q_PROPERTY(qreal glyphHeight READ glyphHeight CONSTANT)
    Q_PROPERTY(qreal glyphRadius READ glyphRadius CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal padding READ padding CONSTANT)
    Q_PROPERTY(qreal groupRadius READ groupRadius CONSTANT)
    Q_PROPERTY(QColor groupFill READ groupFill CONSTANT)
    Q_PROPERTY(int sizeCount READ sizeCount CONSTANT)

public:
    explicit SizeGlyphLook(QObject *parent = nullptr) : QObject(parent) {}

    int size() const { return m_size; }
    void setSize(int size);
    int selection() const { return m_selection; }
    void setSelection(int selection);

    bool selected() const { return m_size == m_selection; }
    static QString glyph() { return QStringLiteral("A"); }
    qreal glyphFontSize() const;
    // "小", "中", "大": the tooltip and the accessible name.
    QString name() const;
    QColor ink() const;
    QColor fill() const;
    static constexpr qreal glyphWidth() { return 34; }
    static constexpr qreal glyphHeight() { return 24; }
    static constexpr qreal glyphRadius() { return 6; }
    static constexpr qreal spacing() { return 2; }
    static constexpr qreal padding() { return 2; }
    static constexpr qreal groupRadius() { return 8; }
    static QColor groupFill();
    static constexpr int sizeCount() { return 3; }

signals:
    void lookChanged();

private:
    SubtitleSize sizeValue() const;

    int m_size = 0;
    int m_selection = 1;
};

} // namespace pelko
