#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The "双语" capsule on the selected translation row: amber while the original line shows
// under the subtitle, faint otherwise; its tooltip names the original language.
class BilingualChipLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY lookChanged)
    Q_PROPERTY(QString originalName READ originalName WRITE setOriginalName NOTIFY lookChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY lookChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY lookChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY lookChanged)
    Q_PROPERTY(qreal chipHeight READ chipHeight CONSTANT)
    Q_PROPERTY(qreal horizontalPadding READ horizontalPadding CONSTANT)

public:
    explicit BilingualChipLook(QObject *parent = nullptr) : QObject(parent) {}

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on);
    QString originalName() const { return m_originalName; }
    void setOriginalName(const QString &name);

    static QString title();
    QString tooltip() const;
    QColor ink() const;
    QColor fill() const;
    static constexpr qreal chipHeight() { return 22; }
    static constexpr qreal horizontalPadding() { return 8; }

signals:
    void lookChanged();

private:
    bool m_isOn = false;
    QString m_originalName;
};

} // namespace pelko
