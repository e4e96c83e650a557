#pragma once

#include "settings/AppSettings.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pelko {



// The texts, measures and buttons of the smart-line-breaks window. The buttons follow the
// setting live: on, "关闭智能断句" (turns it off) and "完成"; off, "暂不开启" (Escape) and
// "开启智能断句" (turns it on). Return always answers the second. The window closes itself after
// either; closing it otherwise changes nothing.
class SmartLineBreaksExplainer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The AppSettings of the window (a QObject here, as the views' other models take it).
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY settingsChanged)
    Q_PROPERTY(bool isOn READ isOn NOTIFY settingChanged)
    Q_PROPERTY(QString firstButtonTitle READ firstButtonTitle NOTIFY settingChanged)
    Q_PROPERTY(QString secondButtonTitle READ secondButtonTitle NOTIFY settingChanged)
    Q_PROPERTY(bool firstAnswersEscape READ firstAnswersEscape NOTIFY settingChanged)

    Q_PROPERTY(QString windowTitle READ windowTitle CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString lead READ lead CONSTANT)
    Q_PROPERTY(QString howItWorks READ howItWorks CONSTANT)
    Q_PROPERTY(QStringList benefitLabels READ benefitLabels CONSTANT)
    Q_PROPERTY(QStringList benefitLines READ benefitLines CONSTANT)
    Q_PROPERTY(qreal contentWidth READ contentWidth CONSTANT)
    Q_PROPERTY(qreal sideInset READ sideInset CONSTANT)
    Q_PROPERTY(qreal topInset READ topInset CONSTANT)
    Q_PROPERTY(qreal bottomInset READ bottomInset CONSTANT)
    Q_PROPERTY(qreal sectionSpacing READ sectionSpacing CONSTANT)
    Q_PROPERTY(QColor iconTint READ iconTint CONSTANT)
    Q_PROPERTY(QColor strongText READ strongText CONSTANT)
    Q_PROPERTY(QColor quietText READ quietText CONSTANT)

public:
    explicit SmartLineBreaksExplainer(QObject *parent = nullptr) : QObject(parent) {}

    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    bool isOn() const;
    QString firstButtonTitle() const;
    QString secondButtonTitle() const;
    // While the setting is on, no button answers Escape.
    bool firstAnswersEscape() const { return !isOn(); }

    static QString windowTitle();
    static QString title();
    static QString lead();
    // The account of how it works as rich text: the lead-in semibold at 85 %, the rest at 55 %.
    static QString howItWorks();
    static QStringList benefitLabels();
    static QStringList benefitLines();
    static constexpr qreal contentWidth() { return 600; }
    static constexpr qreal sideInset() { return 24; }
    static constexpr qreal topInset() { return 24; }
    static constexpr qreal bottomInset() { return 20; }
    static constexpr qreal sectionSpacing() { return 20; }
    static QColor iconTint();
    static QColor strongText();
    static QColor quietText();

    // "关闭智能断句" turns the setting off; "暂不开启" changes nothing.
    Q_INVOKABLE void chooseFirst();
    // "开启智能断句" turns the setting on; "完成" changes nothing.
    Q_INVOKABLE void chooseSecond();

signals:
    void settingsChanged();
    void settingChanged();

private:
    QPointer<AppSettings> m_settings;
    QMetaObject::Connection m_watch;
};

} // namespace pelko
