/*
 * Turns provider presets, endpoints and model lists into the texts, entries and verdicts shown on
 * the settings pages. The functions work from their arguments and the provider catalogue and keep
 * no state, so calls may come in any order. Some must agree with each other: addressIndex returns
 * positions in the list that addressEntries builds, and modelMenu takes its first group from
 * recommendedModels. Texts are looked up in the Settings translation table, but the reasoning
 * levels use Subtitles.
 */
#include "ProviderFormRules.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace pelko::ProviderFormRules {
namespace {

QString text(const char *source) { return QCoreApplication::translate("Settings", source); }

bool isLocalProvider(LLMProviderID id) { return id == LLMProviderID::Ollama || id == LLMProviderID::LmStudio; }

// Spaces and tabs, as the client trims a header name before it sends it.
QString trimSpaces(const QString &value)
{
    qsizetype first = 0;
    qsizetype last = value.size();
    // Separator_Space also covers the no-break and ideographic spaces. Line breaks are control
    // characters, so they are not trimmed. For an all-blank value first runs up to last and the
    // result is empty.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (first < last && blank(value.at(first)))
        ++first;
    while (last > first && blank(value.at(last - 1)))
        --last;
    return value.mid(first, last - first);
}

} // namespace

QString paneTitle(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::General: return text("通用");
    case SettingsPane::Speech: return text("语音识别");
    case SettingsPane::AiProviders: return text("AI 服务");
    case SettingsPane::Translation: return text("翻译");
    }
    return {};
}

double contentMargin(SettingsPane pane, double width)
{
    if (pane == SettingsPane::AiProviders)
        return 0;
    // A width of 1000 gives 160 on each side; a width of 600 would give -40 and is raised to 0.
    return std::max(0.0, (width - 680) * 0.5);
}

QList<ProviderSection> providerSections()
{
    // The loop below addresses these sections by position, so their order must match its 0, 1 and
    // 2. A section stays in the result even when no provider falls into it.
    QList<ProviderSection> sections{{text("云服务"), {}}, {text("本机"), {}}, {text("其他"), {}}};
    for (LLMProviderID id : allLLMProviders())
        sections[id == LLMProviderID::Custom ? 2 : isLocalProvider(id) ? 1 : 0].providers.append(id);
    return sections;
}

QString formatLine(const LLMProviderPreset &preset)
{
    switch (preset.format) {
    case LLMAPIFormat::OpenAI:
        return preset.id == LLMProviderID::Custom ? text("任何兼容 OpenAI 的接口") : text("OpenAI 兼容接口");
    case LLMAPIFormat::Anthropic: return QStringLiteral("Anthropic Messages API");
    case LLMAPIFormat::Gemini: return QStringLiteral("Gemini API");
    }
    return {};
}

QString monogram(const LLMProviderPreset &preset)
{
    // The test is on the preset's icon, not on its id.
    if (!preset.icon)
        return {};
    // The capitals of the name ("DeepSeek" → "DS", "LM Studio" → "LS"), else its first letter.
    QString letters;
    // Stops collecting at two capitals: "ABC" gives "AB", while "abc" has none and falls back to
    // "A".
    for (const QChar c : preset.name) {
        if (c.isUpper() && letters.size() < 2)
            letters.append(c);
    }
    return letters.isEmpty() ? preset.name.left(1).toUpper() : letters;
}

QString enabledHelp(bool enabled)
{
    return enabled ? text("翻译时可以选用") : text("启用后，翻译时可以选用");
}

QList<AddressEntry> addressEntries(const LLMProviderPreset &preset)
{
    QList<AddressEntry> entries;
    if (preset.regions.isEmpty())
        return entries;
    for (const ProviderRegion &region : preset.regions)
        entries.append({preset.regions.size() == 1 ? text("官方") : region.title, region.baseURL});
    // Must stay last: addressIndex takes the number of regions as this entry's position.
    entries.append({text("自定义（代理或网关）"), QStringLiteral("custom")});
    return entries;
}

int addressIndex(const LLMProviderPreset &preset, const QString &baseURL, bool editingCustom)
{
    if (preset.regions.isEmpty())
        return -1;
    // With two regions this is 2, the entry after both. The stored address must equal a region's
    // text exactly, so a differing trailing slash already selects the custom entry.
    const qsizetype custom = preset.regions.size();
    if (editingCustom)
        return int(custom);
    for (qsizetype i = 0; i < preset.regions.size(); ++i) {
        if (preset.regions[i].baseURL == baseURL)
            return int(i);
    }
    return int(custom);
}

QString addressNote(LLMProviderID provider)
{
    if (isLocalProvider(provider))
        return text("在本机运行模型，不需要 API Key。");
    if (provider == LLMProviderID::Custom)
        return text("任何兼容 OpenAI Chat Completions 的服务都可以，例如 One API、New API、vLLM 或公司内部网关。");
    return {};
}

QString cleartextWarning(const LLMEndpoint &endpoint)
{
    // An address that cannot be normalized gets no warning here. The scheme is tested on the
    // normalized form, not on the text as typed.
    const std::optional<QString> base = normalizedBaseURL(endpoint.baseURL);
    if (!base || !base->startsWith(QLatin1String("http://")) || endpoint.isLocal())
        return {};
    return text("这个地址不加密：API Key 和字幕会以明文经过网络。请改用 https://。");
}

bool showsKeyField(const LLMProviderPreset &preset)
{
    // The custom provider shows the field even when its preset needs no key; keyPrompt then marks
    // the key as optional.
    return preset.needsAPIKey || preset.id == LLMProviderID::Custom;
}

QString keyPrompt(const LLMProviderPreset &preset)
{
    return preset.needsAPIKey ? text("保存在系统钥匙环中") : text("可选");
}

QString reasoningTitle(ReasoningLevel level)
{
    switch (level) {
    case ReasoningLevel::Automatic: return QCoreApplication::translate("Subtitles", "默认");
    case ReasoningLevel::Off: return QCoreApplication::translate("Subtitles", "关闭");
    case ReasoningLevel::Minimal: return QCoreApplication::translate("Subtitles", "极低");
    case ReasoningLevel::Low: return QCoreApplication::translate("Subtitles", "低");
    case ReasoningLevel::Medium: return QCoreApplication::translate("Subtitles", "中");
    case ReasoningLevel::High: return QCoreApplication::translate("Subtitles", "高");
    }
    return {};
}

QStringList recommendedModels(const QStringList &suggestions, const QStringList &ids)
{
    if (ids.isEmpty())
        return suggestions;
    QStringList shown;
    // Keeps the order of the suggestions, not that of the fetched list. When none of them was
    // fetched the result is empty, and modelMenu leaves out the whole recommended group.
    for (const QString &name : suggestions) {
        if (ids.contains(name))
            shown.append(name);
    }
    return shown;
}

// A recommended model that was also fetched appears in both groups, and both copies are checked
// when it is the current one. With 250 fetched models the heading says 250, 200 rows follow and
// the note counts 50. A current model beyond the first 200 has no checked row in the full list.
QList<MenuEntry> modelMenu(const QStringList &suggestions, const QStringList &ids, const QString &model,
                           bool canFetch)
{
    using K = MenuEntry::Kind;
    QList<MenuEntry> entries;
    const QStringList recommended = recommendedModels(suggestions, ids);
    if (!recommended.isEmpty()) {
        entries.append({K::Heading, text("推荐")});
        for (const QString &name : recommended)
            entries.append({K::Model, name, name == model});
    }
    if (!ids.isEmpty()) {
        entries.append({K::Heading, text("全部模型（%1）").arg(ids.size())});
        for (const QString &name : ids.mid(0, maximumListedModels))
            entries.append({K::Model, name, name == model});
        if (ids.size() > maximumListedModels)
            entries.append({K::Note, text("还有 %1 个模型未列出，可直接输入名称").arg(ids.size() - maximumListedModels)});
    }
    if (canFetch) {
        entries.append({K::Divider, {}});
        entries.append({K::Refresh, ids.isEmpty() ? text("从服务获取模型列表") : text("刷新模型列表")});
    }
    return entries;
}

QString modelPlaceholder(const QStringList &suggestions)
{
    return suggestions.isEmpty() ? text("输入模型名") : suggestions.first();
}

bool canFetchModels(const LLMEndpoint &endpoint)
{
    // A usable address is required in any case. After that one reason is enough: a key is present,
    // the provider needs none, the host is local, or the provider is custom, whose service may or
    // may not ask for a key.
    if (!normalizedBaseURL(endpoint.baseURL))
        return false;
    return !endpoint.apiKey.isEmpty() || !LLMProviderPreset::byID(endpoint.provider).needsAPIKey
        || endpoint.isLocal() || endpoint.provider == LLMProviderID::Custom;
}

QString headerProblem(const CustomHeader &header)
{
    const auto breaks = [](const QString &value) { return !isSendableHeaderValue(value); };
    // Runs before the blank-name case, so a row without a name still reports a line break in its
    // value.
    if (breaks(header.name) || breaks(header.value))
        return text("名称和值里不能有换行或空字符，这一行不会发送");
    const QString name = trimSpaces(header.name);
    // The name is judged after trimming: " X-Team " passes as "X-Team", while "X Team" fails
    // because of its inner space.
    if (!name.isEmpty() && !isSendableHeaderName(name))
        return text("名称只能用英文字母、数字和 - _ . 等符号，这一行不会发送");
    return {};
}

} // namespace pelko::ProviderFormRules
