#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace pelko {

class AppSettings;
class SpeechModelStore;

// The subtitle step for the views: its header, the two rows over the download subtitle plan and
// the target-language menu of the translation row. Every click is stored at once; the rows
// follow the stored plan, also when it changes elsewhere. Main thread only.
class SubtitleStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/AppSettings.h")
    Q_MOC_INCLUDE("speech/SpeechModelStore.h")
    Q_PROPERTY(pelko::AppSettings *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    // Where the chosen model's engine is not in this build, the rows say so and take no click.
    Q_PROPERTY(pelko::SpeechModelStore *models READ models WRITE setModels NOTIFY settingsChanged)
    // {header, rows: [{systemImage, title, caption, selected, hasMenu, available}], languages: [names],
    //  languageIndex, languageLabel, continueTitle, skipTitle}
    Q_PROPERTY(QVariantMap view READ view NOTIFY viewChanged)
public:
    explicit SubtitleStepModel(QObject *parent = nullptr) : QObject(parent) {}

    AppSettings *settings() const;
    void setSettings(AppSettings *settings);
    SpeechModelStore *models() const;
    void setModels(SpeechModelStore *models);
    QVariantMap view() const { return m_view; }

    // 0: transcription, 1: translation.
    Q_INVOKABLE void clickRow(int row);
    Q_INVOKABLE void chooseTargetLanguage(int index);
    // "暂不需要": no subtitles; the view moves on after it.
    Q_INVOKABLE void skip();

signals:
    void settingsChanged();
    void viewChanged();

private:
    void refresh();
    bool recognitionAvailable() const;

    QPointer<AppSettings> m_settings;
    QPointer<SpeechModelStore> m_models;
    QList<QMetaObject::Connection> m_connections;
    QVariantMap m_view;
};

} // namespace pelko
