#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "translation/LLMClient.h"
#include "translation/LLMProviderID.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace pelko {

class AppSettings;
class HeaderRowsModel;
class ModelListState;
class TranslationProviderSettings;

// The AI services page: the provider list, and the form of the chosen provider (address, key,
// model with its fetched list, reasoning, concurrency, connection test, custom headers). It
// keeps no copy of the settings: every property reads them and every write goes straight to
// them; keys and headers reach the keyring through the settings' secret writer, and the form
// shows the writer's outcome. The model list is kept current by a task keyed by the model-list
// key, restarted whenever the key changes; fetches and tests carry the key or signature they
// were made for and are applied only while that is still current. Main thread.
class AIProviderPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("ModelListState.h")
    Q_MOC_INCLUDE("HeaderRowsModel.h")
    Q_PROPERTY(QObject *settings READ settingsObject WRITE setSettingsObject NOTIFY formChanged)
    Q_PROPERTY(pelko::ModelListState *models READ models CONSTANT)
    // Each entry: kind ("heading"/"row"), title, and for a row id, monogram, enabled, selected.
    Q_PROPERTY(QVariantList providerRows READ providerRows NOTIFY providerRowsChanged)
    Q_PROPERTY(QString provider READ providerRaw WRITE selectProvider NOTIFY formChanged)
    Q_PROPERTY(QString providerName READ providerName NOTIFY formChanged)
    // The tile's letters; empty for the generic symbol.
    Q_PROPERTY(QString providerIcon READ providerIcon NOTIFY formChanged)
    Q_PROPERTY(QString formatLine READ formatLine NOTIFY formChanged)
    Q_PROPERTY(bool providerEnabled READ providerEnabled WRITE setProviderEnabled NOTIFY formChanged)
    Q_PROPERTY(QString enabledHelp READ enabledHelp NOTIFY formChanged)
    // The address picker's entries; empty for a preset without regions (a lone address field).
    Q_PROPERTY(QStringList addressTitles READ addressTitles NOTIFY formChanged)
    Q_PROPERTY(int addressIndex READ addressIndex NOTIFY formChanged)
    Q_PROPERTY(bool showsAddressField READ showsAddressField NOTIFY formChanged)
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL NOTIFY formChanged)
    Q_PROPERTY(QString baseURLPlaceholder READ baseURLPlaceholder NOTIFY formChanged)
    Q_PROPERTY(QString addressNote READ addressNote NOTIFY formChanged)
    Q_PROPERTY(QString cleartextWarning READ cleartextWarning NOTIFY formChanged)
    Q_PROPERTY(bool showsKeyField READ showsKeyField NOTIFY formChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setAPIKey NOTIFY formChanged)
    Q_PROPERTY(QString keyPrompt READ keyPrompt NOTIFY formChanged)
    Q_PROPERTY(QUrl keyURL READ keyURL NOTIFY formChanged)
    Q_PROPERTY(bool hasKeyURL READ hasKeyURL NOTIFY formChanged)
    Q_PROPERTY(QString keyStatus READ keyStatus NOTIFY formChanged)
    Q_PROPERTY(bool keyRefused READ keyRefused NOTIFY formChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY formChanged)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY formChanged)
    // Each entry: kind ("heading"/"model"/"divider"/"refresh"/"note"), text, checked.
    Q_PROPERTY(QVariantList modelMenu READ modelMenu NOTIFY formChanged)
    Q_PROPERTY(QString modelError READ modelError NOTIFY formChanged)
    Q_PROPERTY(bool showsReasoning READ showsReasoning NOTIFY formChanged)
    Q_PROPERTY(QStringList reasoningTitles READ reasoningTitles NOTIFY formChanged)
    Q_PROPERTY(int reasoningIndex READ reasoningIndex WRITE setReasoningIndex NOTIFY formChanged)
    Q_PROPERTY(int concurrency READ concurrency WRITE setConcurrency NOTIFY formChanged)
    // "idle", "running", "success" or "failure".
    Q_PROPERTY(QString testStatus READ testStatus NOTIFY formChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY formChanged)
    Q_PROPERTY(bool canTest READ canTest NOTIFY formChanged)
    // The header rows, kept in place while a row is edited.
    Q_PROPERTY(pelko::HeaderRowsModel *headerRows READ headerRows CONSTANT)
    Q_PROPERTY(QString headersStatus READ headersStatus NOTIFY formChanged)
    Q_PROPERTY(bool headersRefused READ headersRefused NOTIFY formChanged)

public:
    explicit AIProviderPageModel(QObject *parent = nullptr);
    ~AIProviderPageModel() override;

    void classBegin() override {}
    void componentComplete() override;

    // For C++ callers and tests (QML sets `settings`).
    void setSettings(AppSettings *settings);
    // The clock of the model-list cache, and the pause after the last edit before a fetch.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setPause(std::chrono::milliseconds pause) { m_pause = pause; }

    QObject *settingsObject() const;
    void setSettingsObject(QObject *settings);
    ModelListState *models() const { return m_models; }
    // The fixed texts of the page's rows, by name ("model", "headersFooter", …).
    Q_INVOKABLE QString label(const QString &name) const;

    LLMProviderID currentProvider() const;
    QString modelListKey() const;
    QString testSignature() const;
    bool canFetchModels() const;

    QVariantList providerRows() const;
    QString providerRaw() const;
    void selectProvider(const QString &raw);
    QString providerName() const;
    QString providerIcon() const;
    QString formatLine() const;
    bool providerEnabled() const;
    void setProviderEnabled(bool enabled);
    QString enabledHelp() const;
    QStringList addressTitles() const;
    int addressIndex() const;
    bool showsAddressField() const;
    QString baseURL() const;
    void setBaseURL(const QString &baseURL);
    QString baseURLPlaceholder() const;
    QString addressNote() const;
    QString cleartextWarning() const;
    bool showsKeyField() const;
    QString apiKey() const;
    void setAPIKey(const QString &key);
    QString keyPrompt() const;
    QUrl keyURL() const;
    bool hasKeyURL() const { return keyURL().isValid(); }
    QString keyStatus() const;
    bool keyRefused() const;
    QString model() const;
    void setModel(const QString &model);
    QString modelPlaceholder() const;
    QVariantList modelMenu() const;
    QString modelError() const;
    bool showsReasoning() const;
    QStringList reasoningTitles() const;
    int reasoningIndex() const;
    void setReasoningIndex(int index);
    int concurrency() const;
    void setConcurrency(int value);
    QString testStatus() const;
    QString testMessage() const { return m_testMessage; }
    bool canTest() const;
    // Each row: id, name, value, problem ("" when the row can be sent).
    QVariantList headers() const;
    HeaderRowsModel *headerRows() const { return m_headerRows; }
    QString headersStatus() const;
    bool headersRefused() const;

    // The provider `step` rows below (above, when negative) the chosen one in the list's order,
    // across its sections; the list's arrow keys. It stays at the list's ends.
    Q_INVOKABLE void stepProvider(int step);
    Q_INVOKABLE void chooseAddress(int index);
    // A model entry sets the model; the refresh entry fetches the list again.
    Q_INVOKABLE void chooseModelEntry(int index);
    Q_INVOKABLE void loadModels(bool force);
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void addHeader();
    Q_INVOKABLE void removeHeader(int row);
    Q_INVOKABLE void setHeaderName(int row, const QString &name);
    Q_INVOKABLE void setHeaderValue(int row, const QString &value);
    Q_INVOKABLE void openKeyPage() const;
    // The page goes away: waiting keyring writes start now.
    Q_INVOKABLE void close();

signals:
    void formChanged();
    void providerRowsChanged();

private:
    enum class TestState { Idle, Running, Success, Failure };
    void settingsChanged();
    void restartKeyedTask();
    Task<> refreshModelsForKey(CancelToken token);
    Task<> applyFetchedModels(LLMClient client, QString key, LLMProviderID provider, bool force);
    Task<> runTestFor(LLMClient client, QString language, QString signature);
    void setTestState(TestState state, const QString &message = {});
    QString secretStatus(const QString &item, bool deleting) const;
    QByteArray listSecret() const;
    TranslationProviderSettings &providers() const;

    QPointer<AppSettings> m_settings;
    ModelListState *m_models;
    HeaderRowsModel *m_headerRows;
    std::optional<LLMProviderID> m_selection;
    bool m_editingCustomAddress = false;
    TestState m_testState = TestState::Idle;
    QString m_testMessage;
    QString m_lastSignature;
    QString m_taskKey;
    bool m_taskStarted = false;
    CancelSource m_keyedTask;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::milliseconds m_pause{600};
};

} // namespace pelko
