/*
 * Backs the settings page of one selected translation provider. Getters read
 * TranslationProviderSettings directly and setters write to it; its signals come back through
 * settingsChanged(), which refreshes the header rows, drops an outdated test result and restarts
 * the model-list task if the connection changed. That task shows a cached list, pauses, then
 * fetches. Coroutines carry the key or signature they started with and drop their outcome if it no
 * longer matches. The settings pointer can be null, and providers() does not check it, so its
 * callers must.
 */
#include "AIProviderPageModel.h"

#include "HeaderRowsModel.h"
#include "ModelListState.h"
#include "ProviderFormRules.h"
#include "async/Sleep.h"
#include "common/AppError.h"
#include "model/SubtitleLanguage.h"
#include "platform/SecretWriter.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "translation/LLMNetwork.h"
#include "translation/LLMProviderPreset.h"
#include "translation/ModelListCache.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>

namespace pelko {
namespace {

Q_LOGGING_CATEGORY(pageLog, "pelko.settings.providers")

QString text(const char *source) { return QCoreApplication::translate("Settings", source); }

QString menuKind(ProviderFormRules::MenuEntry::Kind kind)
{
    using K = ProviderFormRules::MenuEntry::Kind;
    switch (kind) {
    case K::Heading: return QStringLiteral("heading");
    case K::Model: return QStringLiteral("model");
    case K::Divider: return QStringLiteral("divider");
    case K::Refresh: return QStringLiteral("refresh");
    case K::Note: return QStringLiteral("note");
    }
    return {};
}

// The user-facing text of a failure, whatever was thrown.
QString messageOf(std::exception_ptr failure)
{
    // Rethrowing is the way to look inside an exception_ptr. AppError is caught first so that its
    // user-facing text is used instead of a plain what().
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.userMessage();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        rethrowIfCancelled();
        return text("未知错误");
    }
}

} // namespace

AIProviderPageModel::AIProviderPageModel(QObject *parent)
    : QObject(parent), m_models(new ModelListState(this)), m_headerRows(new HeaderRowsModel(this))
{
    // The menu and the error text are computed from the list state when read, so each change of
    // that state has to be passed on as a change of the form.
    connect(m_models, &ModelListState::idsChanged, this, &AIProviderPageModel::formChanged);
    connect(m_models, &ModelListState::errorChanged, this, &AIProviderPageModel::formChanged);
    connect(m_models, &ModelListState::isLoadingChanged, this, &AIProviderPageModel::formChanged);
}

AIProviderPageModel::~AIProviderPageModel()
{
    close();
}

// The first model-list task waits for QML to finish setting properties. Until then m_taskStarted
// is false, and neither setSettings() nor settingsChanged() starts one.
void AIProviderPageModel::componentComplete()
{
    restartKeyedTask();
}

QObject *AIProviderPageModel::settingsObject() const { return m_settings; }

void AIProviderPageModel::setSettingsObject(QObject *settings)
{
    // An object of another type casts to null, which clears the settings just as passing null
    // does.
    setSettings(qobject_cast<AppSettings *>(settings));
}

void AIProviderPageModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings->providers(), nullptr, this, nullptr);
    m_settings = settings;
    if (!m_settings) {
        emit formChanged();
        return;
    }
    TranslationProviderSettings *providers = m_settings->providers();
    for (auto signal : {&TranslationProviderSettings::enabledProvidersChanged,
                        &TranslationProviderSettings::providerOptionsChanged,
                        &TranslationProviderSettings::providerKeysChanged,
                        &TranslationProviderSettings::providerHeadersChanged,
                        &TranslationProviderSettings::translationProviderChanged})
        connect(providers, signal, this, &AIProviderPageModel::settingsChanged);
    // The enabled signal is connected a second time because the provider list shows that flag on
    // its rows, and those have their own change signal.
    connect(providers, &TranslationProviderSettings::enabledProvidersChanged, this,
            &AIProviderPageModel::providerRowsChanged);
    if (SecretWriter *writer = providers->secretWriter())
        connect(writer, &SecretWriter::stateChanged, this, &AIProviderPageModel::formChanged);
    // Chosen only once: a settings object set later keeps the provider already selected on the
    // page.
    if (!m_selection)
        m_selection = providers->activeTranslationProvider().value_or(LLMProviderID::OpenAI);
    // Sets the baseline for settingsChanged(), which compares later signatures with this one.
    m_lastSignature = testSignature();
    m_headerRows->show(providers->headersForProvider(currentProvider()));
    emit formChanged();
    emit providerRowsChanged();
    // Covers settings that arrive after componentComplete(), when the first call could only note
    // that the task was wanted.
    if (m_taskStarted)
        restartKeyedTask();
}

TranslationProviderSettings &AIProviderPageModel::providers() const { return *m_settings->providers(); }

LLMProviderID AIProviderPageModel::currentProvider() const
{
    if (m_selection)
        return *m_selection;
    return m_settings ? providers().translationProvider() : LLMProviderID::OpenAI;
}

// Joins what identifies a model list: provider, address, API key and headers. The chosen model is
// left out, so picking another one does not fetch the list again.
QString AIProviderPageModel::modelListKey() const
{
    if (!m_settings)
        return {};
    const LLMProviderID p = currentProvider();
    return ModelListCache::listKey(p, providers().baseURLForProvider(p), providers().apiKeyForProvider(p),
                                   providers().headersForProvider(p));
}

// Extends the list key with the model and the reasoning level, since a test result depends on
// those too. Concurrency and the enabled flag are not part of it, so changing them keeps a result
// on screen.
QString AIProviderPageModel::testSignature() const
{
    if (!m_settings)
        return {};
    const LLMProviderID p = currentProvider();
    return modelListKey() + providers().modelForProvider(p) + rawValue(providers().reasoningForProvider(p));
}

bool AIProviderPageModel::canFetchModels() const
{
    return m_settings && ProviderFormRules::canFetchModels(providers().endpointForProvider(currentProvider()));
}

// Runs for each settings signal and is also called by selectProvider(). Comparing the signature
// and the key separately means that a new model clears the test result but leaves the model list
// alone, while a new address does both.
void AIProviderPageModel::settingsChanged()
{
    m_headerRows->show(providers().headersForProvider(currentProvider()));
    const QString signature = testSignature();
    if (signature != m_lastSignature) {
        m_lastSignature = signature;
        setTestState(TestState::Idle);
    }
    emit formChanged();
    if (m_taskStarted && modelListKey() != m_taskKey)
        restartKeyedTask();
}

// ---- The model list ----

QByteArray AIProviderPageModel::listSecret() const { return m_settings->providers()->modelListSecret(); }

void AIProviderPageModel::restartKeyedTask()
{
    // Set before the null check so that setSettings() knows to start the task once there are
    // settings.
    m_taskStarted = true;
    if (!m_settings)
        return;
    // Remembered so that settingsChanged() restarts the task only when the connection differs, not
    // on each signal.
    m_taskKey = modelListKey();
    m_keyedTask = CancelSource{}; // cancels the task of the previous key
    refreshModelsForKey(m_keyedTask.token());
}

// Fills the model list for the current connection in two stages, cache first and network second. A
// key that is already loaded skips the cache, and loadModels(false) then returns without a
// request.
Task<> AIProviderPageModel::refreshModelsForKey(CancelToken token)
{
    QPointer self(this);
    const QString key = modelListKey();
    if (m_models->loadedKey() != key) {
        m_models->setError(std::nullopt);
        const auto cached = ModelListCache::load(currentProvider(), key, listSecret(), m_settings->defaults(), m_clock());
        // A stale list is still shown while a newer one is fetched. With nothing cached the list
        // is emptied, so the models of the previous connection do not linger.
        m_models->setIds(cached ? cached->ids : QStringList());
        // A fresh entry counts as loaded and ends the task without any request.
        if (cached && !cached->isStale) {
            m_models->setLoadedKey(key);
            co_return;
        }
    }
    try {
        // Typing an address or key changes the list key at each stroke, and each change cancels
        // the previous task during this pause. Only the last one goes on to the network.
        co_await sleepFor(m_pause, token);
    } catch (const CancelledError &) {
        co_return;
    }
    // The page may have been destroyed during the pause, so self is tested before any member is
    // touched. The token is tested again for a cancellation that came too late to end the sleep.
    if (!self || token.isCancelled())
        co_return;
    loadModels(false);
}

void AIProviderPageModel::loadModels(bool force)
{
    if (!m_settings)
        return;
    const QString key = modelListKey();
    if (!canFetchModels())
        return;
    // A forced load, from the menu's refresh entry, asks again even for a key already loaded.
    if (!force && m_models->loadedKey() == key)
        return;
    // Paired with fetchEnded() in applyFetchedModels(), which runs for each outcome as long as the
    // page exists.
    m_models->fetchStarted();
    m_models->setError(std::nullopt);
    const LLMProviderID provider = currentProvider();
    applyFetchedModels(LLMClient{providers().endpointForProvider(provider), LLMNetwork::uncachedSession()}, key,
                       provider, force);
}

// Takes its arguments by value, because it outlives the call that started it and references could
// dangle across the co_await. The key is the one the request was made with.
Task<> AIProviderPageModel::applyFetchedModels(LLMClient client, QString key, LLMProviderID provider, bool force)
{
    QPointer self(this);
    std::optional<QStringList> ids;
    std::exception_ptr failure;
    try {
        // Three outcomes follow: a list, a failure, or neither when the request was cancelled.
        ids = co_await client.listModels();
    } catch (const CancelledError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Comes before the key comparison; otherwise an outcome that is dropped would leave its fetch
    // counted as running.
    m_models->fetchEnded();
    if (!m_settings || modelListKey() != key)
        co_return; // another provider or connection by now: the outcome belongs to no one
    if (!ids) {
        if (failure) {
            const QString message = messageOf(failure);
            qCInfo(pageLog) << "model list of" << rawValue(provider) << "failed:" << message;
            // Only a refresh the user asked for shows its error on the page. A failed automatic
            // fetch is just logged.
            if (force)
                m_models->setError(message);
        }
        // Marked as loaded even though it failed, so automatic loads do not repeat the request for
        // this connection. A forced refresh or a changed connection still does.
        m_models->setLoadedKey(key);
        co_return;
    }
    m_models->setIds(*ids);
    m_models->setLoadedKey(key);
    // An empty answer is shown but not stored, so it does not replace a cached list.
    if (!ids->isEmpty())
        ModelListCache::store(provider, key, listSecret(), *ids, m_settings->defaults(), m_clock());
}

QString AIProviderPageModel::label(const QString &name) const
{
    // Built on the first call and kept, so the texts use the translators installed by then. An
    // unknown name gives an empty string.
    static const QVariantMap labels = [] {
        QVariantMap map;
        map.insert(QStringLiteral("value"), text("值"));
        map.insert(QStringLiteral("remove"), text("删除"));
        map.insert(QStringLiteral("name"), text("名称"));
        map.insert(QStringLiteral("enable"), text("启用"));
        map.insert(QStringLiteral("enabled"), text("已启用"));
        map.insert(QStringLiteral("showKey"), text("显示 API Key"));
        map.insert(QStringLiteral("hideKey"), text("隐藏 API Key"));
        map.insert(QStringLiteral("model"), text("模型"));
        map.insert(QStringLiteral("addHeader"), text("添加请求头"));
        map.insert(QStringLiteral("headers"), text("自定义请求头"));
        map.insert(QStringLiteral("getKey"), text("获取 API Key"));
        map.insert(QStringLiteral("chooseModel"), text("选择模型"));
        map.insert(QStringLiteral("headersFooter"), text("随每个请求发送，同名时覆盖默认的认证头。和 API Key 一样保存在系统钥匙环中。"));
        map.insert(QStringLiteral("connection"), text("连接"));
        map.insert(QStringLiteral("address"), text("接口地址"));
        map.insert(QStringLiteral("reasoning"), text("思考强度"));
        map.insert(QStringLiteral("reasoningNote"), text("翻译通常不需要深度思考，选「关闭」或「低」更快、更省钱。"));
        map.insert(QStringLiteral("concurrency"), text("最高并发数"));
        map.insert(QStringLiteral("concurrencyNote"), text("遇到「请求过于频繁」或 429 错误时，调低最高并发数。"));
        map.insert(QStringLiteral("concurrencyTip"), text("同时发给这个服务的请求数，所有正在翻译的视频共用"));
        map.insert(QStringLiteral("test"), text("测试"));
        map.insert(QStringLiteral("available"), text("可用"));
        map.insert(QStringLiteral("failed"), text("失败"));
        return map;
    }();
    return labels.value(name).toString();
}

// ---- The provider list and header ----

QVariantList AIProviderPageModel::providerRows() const
{
    // One flat list in display order, where each heading is followed by the rows of its section;
    // the view tells them apart by "kind".
    QVariantList rows;
    if (!m_settings)
        return rows;
    const LLMProviderID current = currentProvider();
    for (const ProviderFormRules::ProviderSection &section : ProviderFormRules::providerSections()) {
        rows.append(QVariantMap{{"kind", "heading"}, {"title", section.title}});
        for (LLMProviderID id : section.providers) {
            const LLMProviderPreset &preset = LLMProviderPreset::byID(id);
            rows.append(QVariantMap{{"kind", "row"},
                                    {"id", rawValue(id)},
                                    {"title", preset.name},
                                    {"monogram", ProviderFormRules::monogram(preset)},
                                    {"enabled", providers().enabledProviders().count(id) > 0},
                                    {"selected", id == current}});
        }
    }
    return rows;
}

QString AIProviderPageModel::providerRaw() const { return rawValue(currentProvider()); }

// An unknown identifier or the provider already selected changes nothing.
void AIProviderPageModel::selectProvider(const QString &raw)
{
    const std::optional<LLMProviderID> provider = parseRaw<LLMProviderID>(raw);
    if (!provider || provider == m_selection)
        return;
    m_selection = provider;
    // Custom-address editing belongs to the provider being left and must not open the field on the
    // next one.
    m_editingCustomAddress = false;
    // The selection lives in this object and not in the settings, so no settings signal will fire
    // and the slot is called directly.
    settingsChanged();
    emit providerRowsChanged();
}

// Joins the sections into one sequence, so a step crosses from the last provider of one section to
// the first of the next. Steps stop at the ends: from index 4 of 5, a step of 1 lands on 4 again
// and selectProvider() ignores it.
void AIProviderPageModel::stepProvider(int step)
{
    QList<LLMProviderID> order;
    for (const ProviderFormRules::ProviderSection &section : ProviderFormRules::providerSections())
        order.append(section.providers);
    const qsizetype at = order.indexOf(currentProvider());
    if (at < 0 || order.isEmpty())
        return;
    const qsizetype to = std::clamp<qsizetype>(at + step, 0, order.size() - 1);
    selectProvider(rawValue(order[to]));
}

QString AIProviderPageModel::providerName() const { return LLMProviderPreset::byID(currentProvider()).name; }

QString AIProviderPageModel::providerIcon() const
{
    return ProviderFormRules::monogram(LLMProviderPreset::byID(currentProvider()));
}

QString AIProviderPageModel::formatLine() const
{
    return ProviderFormRules::formatLine(LLMProviderPreset::byID(currentProvider()));
}

bool AIProviderPageModel::providerEnabled() const
{
    return m_settings && providers().enabledProviders().count(currentProvider()) > 0;
}

// Like the other setters here, compares before writing, so a control that hands back the value it
// was just given causes no write.
void AIProviderPageModel::setProviderEnabled(bool enabled)
{
    if (m_settings && enabled != providerEnabled())
        providers().setProviderEnabled(enabled, currentProvider());
}

QString AIProviderPageModel::enabledHelp() const { return ProviderFormRules::enabledHelp(providerEnabled()); }

// ---- Connection ----

QStringList AIProviderPageModel::addressTitles() const
{
    QStringList titles;
    for (const ProviderFormRules::AddressEntry &entry :
         ProviderFormRules::addressEntries(LLMProviderPreset::byID(currentProvider())))
        titles.append(entry.title);
    return titles;
}

int AIProviderPageModel::addressIndex() const
{
    return ProviderFormRules::addressIndex(LLMProviderPreset::byID(currentProvider()), baseURL(), m_editingCustomAddress);
}

bool AIProviderPageModel::showsAddressField() const
{
    const LLMProviderPreset &preset = LLMProviderPreset::byID(currentProvider());
    // The custom entry comes right after the regions: with two regions, indexes 0 and 1 are
    // regions and 2 shows the field. A provider without regions always shows it.
    return preset.regions.isEmpty() || addressIndex() == int(preset.regions.size());
}

QString AIProviderPageModel::baseURL() const
{
    return m_settings ? providers().baseURLForProvider(currentProvider()) : QString();
}

void AIProviderPageModel::setBaseURL(const QString &baseURL)
{
    if (m_settings && baseURL != this->baseURL())
        providers().setBaseURLForProvider(baseURL, currentProvider());
}

QString AIProviderPageModel::baseURLPlaceholder() const
{
    const LLMProviderPreset &preset = LLMProviderPreset::byID(currentProvider());
    return preset.regions.isEmpty() ? text("必填") : preset.regions.first().baseURL;
}

QString AIProviderPageModel::addressNote() const { return ProviderFormRules::addressNote(currentProvider()); }

QString AIProviderPageModel::cleartextWarning() const
{
    return m_settings ? ProviderFormRules::cleartextWarning(providers().endpointForProvider(currentProvider())) : QString();
}

void AIProviderPageModel::chooseAddress(int index)
{
    const LLMProviderPreset &preset = LLMProviderPreset::byID(currentProvider());
    if (!m_settings || index < 0 || index > preset.regions.size())
        return;
    // Choosing the custom entry stores nothing; the address in use stays until the user edits it.
    if (index == preset.regions.size()) {
        m_editingCustomAddress = true;
        emit formChanged();
        return;
    }
    // Cleared before the address is written, because the write's signal makes the view read
    // addressIndex() again.
    m_editingCustomAddress = false;
    // Choosing the region whose address is already stored writes nothing, so no signal would come
    // from the settings. The form is then notified here, to leave custom editing.
    if (preset.regions[index].baseURL != baseURL())
        providers().setBaseURLForProvider(preset.regions[index].baseURL, currentProvider());
    else
        emit formChanged();
}

bool AIProviderPageModel::showsKeyField() const
{
    return ProviderFormRules::showsKeyField(LLMProviderPreset::byID(currentProvider()));
}

QString AIProviderPageModel::apiKey() const
{
    return m_settings ? providers().apiKeyForProvider(currentProvider()) : QString();
}

void AIProviderPageModel::setAPIKey(const QString &key)
{
    // The cleaned form is compared with the stored key, so an edit that cleaning removes is not
    // treated as a change.
    if (!m_settings || cleanedAPIKey(key) == apiKey())
        return;
    try {
        providers().setAPIKey(key, currentProvider());
    } catch (const AppError &error) {
        // Only without a secret writer: the key works for this run, the field says why it is not kept.
        qCWarning(pageLog) << "keychain:" << error.detail();
    }
}

QString AIProviderPageModel::keyPrompt() const
{
    return ProviderFormRules::keyPrompt(LLMProviderPreset::byID(currentProvider()));
}

// A provider without a key page, or an address that fails strict parsing, gives an empty URL. That
// is not valid, so openKeyPage() does nothing with it.
QUrl AIProviderPageModel::keyURL() const
{
    const std::optional<QString> &url = LLMProviderPreset::byID(currentProvider()).keyURL;
    const QUrl parsed = url ? QUrl(*url, QUrl::StrictMode) : QUrl();
    return parsed.isValid() ? parsed : QUrl();
}

// Words the writer's state for one stored item. The deleting flag matters only once the write is
// done: callers pass whether the value is now empty, which tells a removal from a save.
QString AIProviderPageModel::secretStatus(const QString &item, bool deleting) const
{
    SecretWriter *writer = m_settings ? providers().secretWriter() : nullptr;
    if (!writer)
        return {};
    switch (writer->state(item)) {
    case SecretWriter::State::Idle: return {};
    case SecretWriter::State::Waiting: return text("正在保存到系统钥匙环…");
    case SecretWriter::State::Written: return deleting ? text("已从系统钥匙环删除") : text("已保存到系统钥匙环");
    case SecretWriter::State::Refused: return writer->failure(item);
    }
    return {};
}

QString AIProviderPageModel::keyStatus() const
{
    return secretStatus(TranslationProviderSettings::apiKeyItem(currentProvider()), apiKey().isEmpty());
}

bool AIProviderPageModel::keyRefused() const
{
    SecretWriter *writer = m_settings ? providers().secretWriter() : nullptr;
    return writer && writer->state(TranslationProviderSettings::apiKeyItem(currentProvider())) == SecretWriter::State::Refused;
}

// ---- Model ----

QString AIProviderPageModel::model() const
{
    return m_settings ? providers().modelForProvider(currentProvider()) : QString();
}

void AIProviderPageModel::setModel(const QString &model)
{
    if (m_settings && model != this->model())
        providers().setModelForProvider(model, currentProvider());
}

QString AIProviderPageModel::modelPlaceholder() const
{
    return ProviderFormRules::modelPlaceholder(LLMProviderPreset::byID(currentProvider()).models);
}

QVariantList AIProviderPageModel::modelMenu() const
{
    // chooseModelEntry() builds its list with the same arguments and looks the chosen index up in
    // it. Both calls must stay alike, or an index would name a different entry.
    QVariantList entries;
    for (const ProviderFormRules::MenuEntry &entry : ProviderFormRules::modelMenu(
             LLMProviderPreset::byID(currentProvider()).models, m_models->ids(), model(), canFetchModels()))
        entries.append(QVariantMap{{"kind", menuKind(entry.kind)}, {"text", entry.text}, {"checked", entry.checked}});
    return entries;
}

QString AIProviderPageModel::modelError() const
{
    return m_models->error() ? text("无法获取模型列表：%1").arg(*m_models->error()) : QString();
}

void AIProviderPageModel::chooseModelEntry(int index)
{
    const QList<ProviderFormRules::MenuEntry> entries = ProviderFormRules::modelMenu(
        LLMProviderPreset::byID(currentProvider()).models, m_models->ids(), model(), canFetchModels());
    if (index < 0 || index >= entries.size())
        return;
    // Headings, dividers and notes take up indexes as well, but choosing one has no effect.
    if (entries[index].kind == ProviderFormRules::MenuEntry::Kind::Model)
        setModel(entries[index].text);
    else if (entries[index].kind == ProviderFormRules::MenuEntry::Kind::Refresh)
        loadModels(true);
}

// ---- Reasoning and concurrency ----

bool AIProviderPageModel::showsReasoning() const
{
    // With fewer than two levels there is nothing to choose between.
    return LLMProviderPreset::byID(currentProvider()).reasoning.supportedLevels().size() >= 2;
}

QStringList AIProviderPageModel::reasoningTitles() const
{
    QStringList titles;
    for (ReasoningLevel level : LLMProviderPreset::byID(currentProvider()).reasoning.supportedLevels())
        titles.append(ProviderFormRules::reasoningTitle(level));
    return titles;
}

int AIProviderPageModel::reasoningIndex() const
{
    if (!m_settings)
        return -1;
    // Gives -1, no selection, when the stored level is not among those the provider supports.
    return int(LLMProviderPreset::byID(currentProvider()).reasoning.supportedLevels().indexOf(
        providers().reasoningForProvider(currentProvider())));
}

void AIProviderPageModel::setReasoningIndex(int index)
{
    const QList<ReasoningLevel> levels = LLMProviderPreset::byID(currentProvider()).reasoning.supportedLevels();
    if (!m_settings || index < 0 || index >= levels.size() || index == reasoningIndex())
        return;
    providers().setReasoningForProvider(levels[index], currentProvider());
}

int AIProviderPageModel::concurrency() const
{
    return m_settings ? providers().maxConcurrencyForProvider(currentProvider()) : 1;
}

void AIProviderPageModel::setConcurrency(int value)
{
    // Clamped before the comparison, so 50 becomes 32 and writes nothing if 32 is already stored.
    value = std::clamp(value, 1, 32);
    if (m_settings && value != concurrency())
        providers().setMaxConcurrencyForProvider(value, currentProvider());
}

// ---- Connection test ----

QString AIProviderPageModel::testStatus() const
{
    switch (m_testState) {
    case TestState::Idle: return QStringLiteral("idle");
    case TestState::Running: return QStringLiteral("running");
    case TestState::Success: return QStringLiteral("success");
    case TestState::Failure: return QStringLiteral("failure");
    }
    return {};
}

bool AIProviderPageModel::canTest() const
{
    // A running test blocks another one. Changing the configuration resets the state to idle, so a
    // new test can start while the old request is still under way.
    return m_settings && m_testState != TestState::Running && providers().endpointForProvider(currentProvider()).isReady();
}

// An unchanged state and message emit nothing.
void AIProviderPageModel::setTestState(TestState state, const QString &message)
{
    if (m_testState == state && m_testMessage == message)
        return;
    m_testState = state;
    m_testMessage = message;
    emit formChanged();
}

void AIProviderPageModel::runTest()
{
    if (!canTest())
        return;
    // Set before the request starts, so canTest() is already false for a second click.
    setTestState(TestState::Running);
    const QString language = SubtitleLanguage::forCode(m_settings->targetLanguageCode()).englishName;
    // The client and the signature are both taken from the settings of this moment, which ties the
    // answer to the configuration it tested.
    runTestFor(LLMClient{providers().endpointForProvider(currentProvider()), LLMNetwork::uncachedSession()}, language,
               testSignature());
}

Task<> AIProviderPageModel::runTestFor(LLMClient client, QString language, QString signature)
{
    QPointer self(this);
    std::exception_ptr failure;
    bool answered = false;
    try {
        co_await client.testConnection(language);
        answered = true;
    } catch (const CancelledError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    // The outcome speaks for the configuration it was made with only.
    if (!self || testSignature() != signature)
        co_return;
    // A cancelled test has neither an answer nor an exception, so it ends as a failure with an
    // empty message.
    if (answered)
        setTestState(TestState::Success);
    else
        setTestState(TestState::Failure, failure ? messageOf(failure) : QString());
}

// ---- Custom headers ----

QVariantList AIProviderPageModel::headers() const
{
    // Rows follow the stored order, and the row numbers given to removeHeader(), setHeaderName()
    // and setHeaderValue() are positions in that order.
    QVariantList rows;
    if (!m_settings)
        return rows;
    for (const CustomHeader &header : providers().headersForProvider(currentProvider()))
        rows.append(QVariantMap{{"id", header.id.toString(QUuid::WithoutBraces)},
                                {"name", header.name},
                                {"value", header.value},
                                {"problem", ProviderFormRules::headerProblem(header)}});
    return rows;
}

QString AIProviderPageModel::headersStatus() const
{
    if (!m_settings)
        return {};
    return secretStatus(TranslationProviderSettings::headersItem(currentProvider()),
                        providers().headersForProvider(currentProvider()).isEmpty());
}

bool AIProviderPageModel::headersRefused() const
{
    SecretWriter *writer = m_settings ? providers().secretWriter() : nullptr;
    return writer && writer->state(TranslationProviderSettings::headersItem(currentProvider())) == SecretWriter::State::Refused;
}

void AIProviderPageModel::addHeader()
{
    if (!m_settings)
        return;
    QList<CustomHeader> list = providers().headersForProvider(currentProvider());
    // The empty header is stored right away under a new id, so the page gets a row to type in. The
    // other header edits work the same way: read the whole list, change it, write it back.
    list.append(CustomHeader{QUuid::createUuid(), {}, {}});
    providers().setHeaders(list, currentProvider());
}

void AIProviderPageModel::removeHeader(int row)
{
    if (!m_settings)
        return;
    QList<CustomHeader> list = providers().headersForProvider(currentProvider());
    if (row < 0 || row >= list.size())
        return;
    // The id is copied out because removeIf() moves elements while it runs, and a reference into
    // the list would change under the comparison.
    const QUuid id = list[row].id;
    list.removeIf([&](const CustomHeader &header) { return header.id == id; });
    providers().setHeaders(list, currentProvider());
}

void AIProviderPageModel::setHeaderName(int row, const QString &name)
{
    if (!m_settings)
        return;
    QList<CustomHeader> list = providers().headersForProvider(currentProvider());
    // Besides a bad row, an unchanged name returns early, which spares writing the whole list
    // again.
    if (row < 0 || row >= list.size() || list[row].name == name)
        return;
    list[row].name = name;
    providers().setHeaders(list, currentProvider());
}

void AIProviderPageModel::setHeaderValue(int row, const QString &value)
{
    if (!m_settings)
        return;
    QList<CustomHeader> list = providers().headersForProvider(currentProvider());
    if (row < 0 || row >= list.size() || list[row].value == value)
        return;
    list[row].value = value;
    providers().setHeaders(list, currentProvider());
}

void AIProviderPageModel::openKeyPage() const
{
    if (const QUrl url = keyURL(); url.isValid())
        QDesktopServices::openUrl(url);
}

// Runs from the destructor too, so it has to work when called twice and without settings.
// Cancelling ends only the pause before a fetch: a request already sent carries no token, and its
// coroutine stops at its own check of self. The writer is flushed last.
void AIProviderPageModel::close()
{
    m_keyedTask.cancel();
    if (m_settings) {
        if (SecretWriter *writer = providers().secretWriter())
            writer->flush();
    }
}

} // namespace pelko
