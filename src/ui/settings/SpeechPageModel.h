#pragma once

#include "KeyedRows.h"
#include "speech/SpeechModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pelko {

class AppSettings;
class SpeechModelStore;

// The speech pane: the catalogue's models by engine with their state (downloading, paused,
// installed, not downloaded) and actions, the chosen model, and where models are downloaded
// from. Deleting a downloaded model asks first. Follows the store and the settings live: a
// progress report changes the values of its row, never the rows themselves, so a row and its
// 暂停 button stay under the pointer while a download runs. Main thread.
class SpeechPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY changed)
    Q_PROPERTY(QObject *models READ modelsObject WRITE setModelsObject NOTIFY changed)
    // Each section: title, footer, footerIsError, rows (a list model of the maps of rowMap
    // under the role "entry", the same object for the life of the page).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(QStringList sourceTitles READ sourceTitles CONSTANT)
    Q_PROPERTY(int sourceIndex READ sourceIndex WRITE setSourceIndex NOTIFY changed)
    Q_PROPERTY(bool showsSourceField READ showsSourceField NOTIFY changed)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString sourceFooter READ sourceFooter CONSTANT)
    // The question while a delete waits for its answer, else "".
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)

public:
    explicit SpeechPageModel(QObject *parent = nullptr);

    enum class RowState { Downloading, Paused, Installed, Missing };
    // What one row shows, from the store's facts about its model.
    struct RowLook {
        RowState state = RowState::Missing;
        double progress = 0;   // 0…1 for the bar
        QString progressText;  // "1 MB / 2 MB", "已暂停 · …"
        QString percentText;   // "99%"
    };
    static RowLook rowLook(const SpeechModel &model, bool downloading, qint64 received, qint64 expected,
                           std::optional<qint64> partialBytes, bool installed);
    // "速度 3 分（满分 5）"
    static QString ratingLabel(const QString &label, int value);

    static const QString &mirrorEndpoint();

    void setSettings(AppSettings *settings);
    void setModels(SpeechModelStore *models);
    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    QObject *modelsObject() const;
    void setModelsObject(QObject *models);

    QVariantList sections() const { return m_sections; }
    // The row of a model as the page shows it; empty for an unknown id.
    QVariantMap row(const QString &id) const;
    QStringList sourceTitles() const;
    int sourceIndex() const;
    void setSourceIndex(int index);
    bool showsSourceField() const;
    QString source() const;
    void setSource(const QString &value);
    QString sourceFooter() const;
    QString deleteQuestion() const;
    Q_INVOKABLE QString label(const QString &name) const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void choose(const QString &id);
    Q_INVOKABLE void download(const QString &id);
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void discardPartial(const QString &id);
    Q_INVOKABLE void askToDelete(const QString &id);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

signals:
    void changed();
    void sectionsChanged();

private:
    QVariantMap rowMap(const SpeechModel &model) const;
    // Brings the rows and the sections' texts to the store and the settings.
    void updateSections();

    QPointer<AppSettings> m_settings;
    QPointer<SpeechModelStore> m_models;
    QString m_pendingDelete;
    KeyedRows m_whisperRows{"entry"};
    KeyedRows m_mossRows{"entry"};
    QVariantList m_sections;
};

} // namespace pelko
