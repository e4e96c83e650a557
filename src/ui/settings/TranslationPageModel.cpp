/*
 * Backs the translation settings pane by reading straight from the application settings and
 * writing edits straight back, so it holds no copy of them. Three settings signals are passed on
 * as one changed(), which makes bound controls read again. The cache part runs apart from this:
 * its summary and error are stored texts, renewed by refreshCacheSummary() and clearCache() and
 * announced by cacheChanged(). Without settings the getters fall back to defaults and the setters
 * write nothing.
 */
#include "TranslationPageModel.h"

#include "common/TextFormat.h"
#include "model/SubtitleLanguage.h"
#include "settings/AppSettings.h"
#include "translation/StoredTranslationCache.h"
#include "translation/SubtitleTranslator.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace pelko {
namespace {
QString text(const char *source) { return QCoreApplication::translate("Settings", source); }
}

TranslationPageModel::TranslationPageModel(QObject *parent) : QObject(parent) {}

QObject *TranslationPageModel::settingsObject() const { return m_settings; }

void TranslationPageModel::setSettingsObject(QObject *settings) { setSettings(qobject_cast<AppSettings *>(settings)); }

void TranslationPageModel::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // Drops the connections from the old settings to this page, so that they no longer trigger
    // changed() after the swap.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (m_settings) {
        connect(m_settings, &AppSettings::targetLanguageCodeChanged, this, &TranslationPageModel::changed);
        connect(m_settings, &AppSettings::translationUsesFullContextChanged, this, &TranslationPageModel::changed);
        connect(m_settings, &AppSettings::translationPromptChanged, this, &TranslationPageModel::changed);
    }
    emit changed();
}

void TranslationPageModel::setCache(std::shared_ptr<StoredTranslationCache> cache) { m_cache = std::move(cache); }

QStringList TranslationPageModel::languageNames() const
{
    QStringList names;
    for (const SubtitleLanguage &language : SubtitleLanguage::all())
        names.append(language.name);
    return names;
}

int TranslationPageModel::languageIndex() const
{
    if (!m_settings)
        return -1;
    const QList<SubtitleLanguage> &all = SubtitleLanguage::all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].code == m_settings->targetLanguageCode())
            return int(i);
    }
    return -1;
}

void TranslationPageModel::setLanguageIndex(int index)
{
    const QList<SubtitleLanguage> &all = SubtitleLanguage::all();
    // An index of -1, which languageIndex() gives for no match, is ignored here and leaves the
    // stored code alone.
    if (m_settings && index >= 0 && index < all.size())
        m_settings->setTargetLanguageCode(all[index].code);
}

bool TranslationPageModel::usesFullContext() const { return m_settings && m_settings->translationUsesFullContext(); }

void TranslationPageModel::setUsesFullContext(bool on)
{
    if (m_settings)
        m_settings->setTranslationUsesFullContext(on);
}

QString TranslationPageModel::shownPrompt() const
{
    const QString stored = m_settings ? m_settings->translationPrompt() : QString();
    return stored.isEmpty() ? SubtitleTranslator::defaultPrompt() : stored;
}

void TranslationPageModel::setShownPrompt(const QString &value)
{
    if (!m_settings)
        return;
    // Storing the built-in text as empty keeps the setting at "use the default", so the page
    // follows that text if it changes.
    const QString stored = value == SubtitleTranslator::defaultPrompt() ? QString() : value;
    if (stored != m_settings->translationPrompt())
        m_settings->setTranslationPrompt(stored);
    else if (stored.isEmpty() && value.isEmpty())
        emit changed(); // an emptied editor shows the built-in prompt again
}

QString TranslationPageModel::promptStatus() const
{
    const bool builtIn = !m_settings || m_settings->translationPrompt().trimmed().isEmpty();
    return builtIn ? text("正在使用默认提示词") : text("已自定义");
}

bool TranslationPageModel::canRestorePrompt() const
{
    // Not trimmed, unlike promptStatus(): a stored "  " reads as the default there yet can still
    // be cleared.
    return m_settings && !m_settings->translationPrompt().isEmpty();
}

QString TranslationPageModel::promptFooter() const
{
    // The user sees {{language}} where the text has %1, so a translated text must keep its %1.
    return text("用 %1 代表目标语言。可以加上风格要求，例如口语化、人名保留英文、专有名词对照。返回格式由 Pelko 自动附加，不用写在这里。")
        .arg(QStringLiteral("{{language}}"));
}

QString TranslationPageModel::label(const QString &name) const
{
    static const QVariantMap labels{
        {"target", text("默认翻译为")},
        {"fullContext", text("智能翻译")},
        {"fullContextNote", text("翻译时参考全片上下文")},
        {"fullContextHelp", text("看看开启前后的区别")},
        {"fullContextAbout", text("关于智能翻译")},
        {"prompt", text("提示词")},
        {"restore", text("恢复默认")},
        {"cache", text("缓存")},
        {"cacheFooter", text("相同的句子、模型、语言和提示词不会重复请求。")},
        {"cached", text("已缓存")},
        {"clear", text("清除")},
    };
    return labels.value(name).toString();
}

void TranslationPageModel::restorePrompt()
{
    if (m_settings)
        m_settings->setTranslationPrompt(QString());
}

QString TranslationPageModel::summaryText(bool hasStore, qint64 entries, qint64 bytes)
{
    if (!hasStore || entries <= 0)
        return text("暂无");
    return text("%1 句 · %2").arg(entries).arg(formatByteCount(bytes));
}

void TranslationPageModel::refreshCacheSummary()
{
    if (!m_cache)
        m_cache = StoredTranslationCache::shared();
    // The counts are asked for only when a store exists; otherwise both are 0 and the summary
    // reads 暂无.
    const bool hasStore = m_cache && m_cache->hasStore();
    m_cacheSummary = summaryText(hasStore, hasStore ? m_cache->entryCount() : 0, hasStore ? m_cache->sizeInBytes() : 0);
    emit cacheChanged();
}

void TranslationPageModel::clearCache()
{
    if (!m_cache)
        m_cache = StoredTranslationCache::shared();
    // Clearing the old error first lets a successful retry remove it, and refreshing last lets one
    // cacheChanged() announce error and summary together. Having no store is not a failure and
    // sets no error.
    m_cacheError.clear();
    if (m_cache && m_cache->hasStore() && !m_cache->removeAll())
        m_cacheError = text("无法清除缓存，请稍后再试。");
    refreshCacheSummary();
}

} // namespace pelko
