/*
 * Presents the speech models of two engines, their download states and the download source to the
 * settings page. Signals from the settings and the model store lead to updateSections, which
 * rebuilds the row maps, hands them to two lasting row models and then works out each section's
 * footer. User actions are passed on to the store or the settings, and the page changes when those
 * signal back. Deletion takes two steps, with the id waiting in m_pendingDelete between
 * askToDelete and confirmDelete. Settings and store may both be null.
 */
#include "SpeechPageModel.h"

#include "common/TextFormat.h"
#include "settings/AppSettings.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QVariantMap>

#include <cmath>

namespace pelko {
namespace {

QString text(const char *source) { return QCoreApplication::translate("Settings", source); }

// Stored when the user picks the custom source. sourceIndex reads an endpoint that is neither the
// default nor the mirror as custom, which makes the address field appear with the scheme already
// in it.
const QString customSource = QStringLiteral("https://");

} // namespace

SpeechPageModel::SpeechPageModel(QObject *parent) : QObject(parent)
{
    // The page hands its row models to QML inside the sections; they stay the page's.
    for (KeyedRows *rows : {&m_whisperRows, &m_mossRows})
        QQmlEngine::setObjectOwnership(rows, QQmlEngine::CppOwnership);
    // Builds both sections before a store or settings object is set, so the page has its rows from
    // the start, each shown as missing.
    updateSections();
}

const QString &SpeechPageModel::mirrorEndpoint()
{
    static const QString mirror = QStringLiteral("https://hf-mirror.com");
    return mirror;
}

// The order of the tests sets the priority: a running download hides partial bytes, and partial
// bytes hide an installed copy. The optional itself is tested, so a partial of 0 bytes still
// counts as paused.
SpeechPageModel::RowLook SpeechPageModel::rowLook(const SpeechModel &model, bool downloading, qint64 received,
                                                  qint64 expected, std::optional<qint64> partialBytes, bool installed)
{
    RowLook look;
    if (downloading) {
        look.state = RowState::Downloading;
        // An expected size of 0 or less gives 0 progress instead of a division by zero. The clamp
        // holds the bar at full if more bytes arrive than were expected.
        look.progress = expected > 0 ? std::clamp(double(received) / double(expected), 0.0, 1.0) : 0.0;
        // Rounded down so that 100% appears only when everything has arrived: 999 of 1000 bytes is
        // 99.9 and shows 99%.
        const qint64 percent = expected > 0 ? qint64(std::floor(double(received) / double(expected) * 100.0)) : 0;
        look.percentText = QString::number(std::clamp<qint64>(percent, 0, 100)) + QLatin1Char('%');
        look.progressText = formatByteCount(received) + QStringLiteral(" / ") + formatByteCount(expected);
    } else if (partialBytes) {
        look.state = RowState::Paused;
        // Without a running download the total is the model's listed size: 500 of 2000 bytes gives
        // 0.25.
        look.progress = model.sizeBytes > 0 ? std::clamp(double(*partialBytes) / double(model.sizeBytes), 0.0, 1.0) : 0.0;
        look.progressText = text("已暂停 · %1 / %2").arg(formatByteCount(*partialBytes), formatByteCount(model.sizeBytes));
    } else {
        look.state = installed ? RowState::Installed : RowState::Missing;
        look.progressText = formatByteCount(model.sizeBytes);
    }
    return look;
}

QString SpeechPageModel::ratingLabel(const QString &label, int value)
{
    return text("%1 %2 分（满分 5）").arg(label).arg(value);
}

void SpeechPageModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // Without this the previous object would go on triggering updates of this page after it was
    // replaced.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (m_settings) {
        // The chosen model is part of the row maps and needs a rebuild. The endpoint is not in the
        // sections, so its change only has to be announced.
        connect(m_settings, &AppSettings::whisperModelIDChanged, this, &SpeechPageModel::updateSections);
        connect(m_settings, &AppSettings::huggingFaceEndpointChanged, this, &SpeechPageModel::changed);
    }
    updateSections();
    emit changed();
}

void SpeechPageModel::setModels(SpeechModelStore *models)
{
    if (m_models == models)
        return;
    if (m_models)
        disconnect(m_models, nullptr, this, nullptr);
    m_models = models;
    if (m_models) {
        // The signals can share one loop because their member pointers have the same type; one
        // with other arguments would need its own connect.
        for (auto signal : {&SpeechModelStore::installedModelIDsChanged, &SpeechModelStore::partialBytesChanged,
                            &SpeechModelStore::downloadsChanged, &SpeechModelStore::lastErrorChanged})
            connect(m_models, signal, this, &SpeechPageModel::updateSections);
    }
    updateSections();
    emit changed();
}

QObject *SpeechPageModel::settingsObject() const { return m_settings; }
// An object of another type casts to null, which detaches the current settings just as passing
// null does.
void SpeechPageModel::setSettingsObject(QObject *settings) { setSettings(qobject_cast<AppSettings *>(settings)); }
QObject *SpeechPageModel::modelsObject() const { return m_models; }
void SpeechPageModel::setModelsObject(QObject *models) { setModels(qobject_cast<SpeechModelStore *>(models)); }

QVariantMap SpeechPageModel::rowMap(const SpeechModel &model) const
{
    const bool downloading = m_models && m_models->downloads().contains(model.id);
    // A model that is not downloading yields a default state here; rowLook does not read its
    // numbers in that case.
    const SpeechModelStore::DownloadState progress = m_models ? m_models->downloads().value(model.id) : SpeechModelStore::DownloadState{};
    std::optional<qint64> partial;
    if (m_models && m_models->partialBytes().contains(model.id))
        partial = m_models->partialBytes().value(model.id);
    const bool installed = m_models && m_models->installedModelIDs().contains(model.id);
    const RowLook look = rowLook(model, downloading, progress.received, progress.expected, partial, installed);
    // Indexed by the numeric value of RowState, so the names must stay in the order of that enum.
    static const char *const states[] = {"downloading", "paused", "installed", "missing"};
    return {{"id", model.id},
            {"name", model.name},
            {"summary", model.summary},
            {"chosen", m_settings && m_settings->whisperModelID() == model.id},
            {"recommended", model.id == QLatin1String(AppSettings::defaultWhisperModelID)},
            {"speakers", model.engine == SpeechModel::Engine::Moss},
            // A model whose engine this build lacks offers no download: it could never run.
            {"canDownload", !m_models || (m_models->engineAvailable(model)
                                          && (model.engine != SpeechModel::Engine::Moss || m_models->mossEngineAvailable()))},
            {"state", QString::fromLatin1(states[int(look.state)])},
            {"progress", look.progress},
            {"progressText", look.progressText},
            {"percentText", look.percentText},
            {"speed", model.speed},
            {"accuracy", model.accuracy},
            {"speedLabel", ratingLabel(text("速度"), model.speed)},
            {"accuracyLabel", ratingLabel(text("准确"), model.accuracy)}};
}

// Brings rows and footers up to date with the store and settings. It reads their full state each
// time rather than a single change, so any signal may call it and repeated calls do no harm.
void SpeechPageModel::updateSections()
{
    QVariantList sections;
    const QString error = m_models ? m_models->lastErrorText() : QString();
    for (SpeechModel::Engine engine : {SpeechModel::Engine::Whisper, SpeechModel::Engine::Moss}) {
        const bool whisper = engine == SpeechModel::Engine::Whisper;
        QVariantList rows;
        for (const SpeechModel &model : SpeechModel::models(engine))
            rows.append(rowMap(model));
        KeyedRows &rowModel = whisper ? m_whisperRows : m_mossRows;
        // A section holds only a pointer to this row model, so a changed row does not make the
        // sections differ in the comparison below. Row changes therefore have to be delivered
        // here.
        rowModel.update(rows);
        const bool engineMissing =
            m_models && (whisper ? !m_models->whisperEngineAvailable() : !m_models->mossEngineAvailable());
        // A failed download is told under its own engine's list.
        QString failure;
        // The first failure in model order wins; failures of further models of the same engine are
        // not shown. If only a MOSS download failed and the last error is that same text, the
        // check against downloadFailures keeps it from showing under Whisper as well.
        for (const SpeechModel &model : SpeechModel::models(engine)) {
            if (const auto text = m_models ? m_models->downloadFailure(model.id) : std::nullopt) {
                failure = *text;
                break;
            }
        }
        // Other errors (a refused download source) stay under Whisper's list, which comes first.
        if (failure.isEmpty() && whisper && m_models && !m_models->downloadFailures().values().contains(error))
            failure = error;
        // A failure comes before the missing-engine text, and the usual hint appears only when
        // neither applies. The first two also set footerIsError.
        QString footer;
        if (!failure.isEmpty())
            footer = failure;
        else if (engineMissing)
            footer = whisper ? WhisperError::engineMissingText() : WhisperError::mossEngineMissingText();
        else
            footer = whisper ? text("自动识别语言，支持智能断句。越大越准，也越慢、越占空间；不确定就用推荐的。")
                             : text("能识别说话人：文稿按人分段，字幕可以标出名字。访谈、播客、会议更准；中文和英文效果最好。");
        sections.append(QVariantMap{{"title", whisper ? QStringLiteral("Whisper") : QStringLiteral("MOSS")},
                                    {"footer", footer},
                                    {"footerIsError", !failure.isEmpty() || engineMissing},
                                    {"rows", QVariant::fromValue<QObject *>(&rowModel)}});
    }
    // While a download merely advances, titles, footers and row pointers stay equal, so
    // sectionsChanged is not emitted for each step.
    if (sections == m_sections)
        return;
    m_sections = std::move(sections);
    emit sectionsChanged();
}

QVariantMap SpeechPageModel::row(const QString &id) const
{
    // Searches the row models, so the answer is as recent as the last updateSections. An unknown
    // id gives an empty map.
    for (const KeyedRows *rows : {&m_whisperRows, &m_mossRows}) {
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QVariantMap entry = rows->data(rows->index(i), KeyedRows::RowRole).toMap();
            if (entry.value(QStringLiteral("id")) == id)
                return entry;
        }
    }
    return {};
}

QStringList SpeechPageModel::sourceTitles() const
{
    return {QStringLiteral("Hugging Face"), QStringLiteral("hf-mirror"), text("自定义")};
}

int SpeechPageModel::sourceIndex() const
{
    const QString value = source();
    if (value == QLatin1String(AppSettings::defaultHuggingFaceEndpoint))
        return 0;
    return value == mirrorEndpoint() ? 1 : 2;
}

void SpeechPageModel::setSourceIndex(int index)
{
    if (!m_settings || index < 0 || index > 2)
        return;
    // Picking custom replaces the stored endpoint at once, even before an address has been typed.
    setSource(index == 0 ? QString::fromLatin1(AppSettings::defaultHuggingFaceEndpoint) : index == 1 ? mirrorEndpoint() : customSource);
}

bool SpeechPageModel::showsSourceField() const { return sourceIndex() == 2; }

QString SpeechPageModel::source() const { return m_settings ? m_settings->huggingFaceEndpoint() : QString(); }

void SpeechPageModel::setSource(const QString &value)
{
    // Emits nothing itself: changed follows from huggingFaceEndpointChanged, connected in
    // setSettings.
    if (m_settings)
        m_settings->setHuggingFaceEndpoint(value);
}

QString SpeechPageModel::sourceFooter() const { return text("国内下载慢时选 %1。").arg(QStringLiteral("hf-mirror")); }

QString SpeechPageModel::deleteQuestion() const
{
    const std::optional<SpeechModel> model = SpeechModel::model(m_pendingDelete);
    return model ? text("删除「%1」？删除后要用时需重新下载（%2）。").arg(model->name, formatByteCount(model->sizeBytes))
                 : QString();
}

QString SpeechPageModel::label(const QString &name) const
{
    // Built on the first call and kept for later ones. A name not in the table gives an empty
    // string.
    static const QVariantMap labels{
        {"use", text("使用此模型")},     {"recommended", text("推荐")},     {"speakers", text("识别说话人")},
        {"pause", text("暂停")},         {"resume", text("继续")},          {"discard", text("放弃已下载部分")},
        {"installed", text("已下载")},   {"delete", text("删除")},          {"download", text("下载")},
        {"source", text("模型下载自")},  {"address", text("地址")},         {"cancel", text("取消")},
        {"speed", text("速度")},         {"accuracy", text("准确")},
    };
    return labels.value(name).toString();
}

void SpeechPageModel::refresh()
{
    if (m_models)
        m_models->refresh();
}

void SpeechPageModel::choose(const QString &id)
{
    // An id outside the model list is ignored. Being installed is not required, so a model can be
    // chosen before it is downloaded.
    if (m_settings && SpeechModel::model(id))
        m_settings->storeWhisperModelID(id);
}

void SpeechPageModel::download(const QString &id)
{
    if (m_models)
        m_models->download(id);
}

void SpeechPageModel::pause(const QString &id)
{
    // To the store a pause is a cancelled download. The row then reads as paused only if the store
    // reports partial bytes for it; otherwise it falls back to installed or missing.
    if (m_models)
        m_models->cancelDownload(id);
}

void SpeechPageModel::discardPartial(const QString &id)
{
    if (m_models)
        m_models->discardPartial(id);
}

void SpeechPageModel::askToDelete(const QString &id)
{
    // Refusing unknown ids means that a pending id names a listed model, so deleteQuestion has a
    // text to show. Asking again for the same model emits nothing.
    if (!SpeechModel::model(id) || m_pendingDelete == id)
        return;
    m_pendingDelete = id;
    emit changed();
}

void SpeechPageModel::confirmDelete()
{
    // The pending id is cleared before the store is called, so anything that reads deleteQuestion
    // during the deletion already finds no open question.
    const QString id = std::exchange(m_pendingDelete, QString());
    if (m_models && !id.isEmpty())
        m_models->deleteModel(id);
    emit changed();
}

void SpeechPageModel::cancelDelete()
{
    if (m_pendingDelete.isEmpty())
        return;
    m_pendingDelete.clear();
    emit changed();
}

} // namespace pelko
