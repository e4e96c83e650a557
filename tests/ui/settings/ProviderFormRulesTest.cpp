/*
 * Checks the rules behind the settings pages as plain function calls, with no window, network or
 * keyring. Most tests walk a table of inputs and expected results, and print the input on failure
 * so that the broken row can be told from the others. Provider cases start from a preset looked up
 * by identifier, while the address and key checks fill in an endpoint by hand. The tests share no
 * state and can run in any order.
 */
#include "ProviderFormRules.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::ProviderFormRules;

namespace {

using P = LLMProviderID;
using K = MenuEntry::Kind;

TEST(SettingsFrame, PaneTitlesAndTheCentredColumn)
{
    EXPECT_EQ(paneTitle(SettingsPane::General), "通用");
    EXPECT_EQ(paneTitle(SettingsPane::Speech), "语音识别");
    EXPECT_EQ(paneTitle(SettingsPane::AiProviders), "AI 服务");
    EXPECT_EQ(paneTitle(SettingsPane::Translation), "翻译");
    // The column is 680 wide and centred: at 1000 the margin is (1000 - 680) / 2 = 160 on each
    // side. At 680 or less it stays 0 and does not turn negative. The AI services pane uses the
    // full width, so its margin is 0 even at 2000.
    const struct {
        SettingsPane pane;
        double width, margin;
    } cases[] = {{SettingsPane::General, 680, 0},       {SettingsPane::General, 500, 0},
                 {SettingsPane::Speech, 1000, 160},     {SettingsPane::Translation, 1000, 160},
                 {SettingsPane::AiProviders, 1000, 0}, {SettingsPane::AiProviders, 2000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(contentMargin(c.pane, c.width), c.margin) << rawValue(c.pane).toStdString() << " " << c.width;
    // Raw values compare exactly.
    EXPECT_EQ(parseRaw<SettingsPane>("aiProviders"), SettingsPane::AiProviders);
    // Differing only in case gives no value, so such a stored name is not silently mapped to a
    // pane; an empty string gives none either.
    EXPECT_FALSE(parseRaw<SettingsPane>("AIProviders"));
    EXPECT_FALSE(parseRaw<SettingsPane>(""));
}

TEST(ProviderList, ThreeSectionsInCatalogueOrder)
{
    const QList<ProviderSection> sections = providerSections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, "云服务");
    EXPECT_EQ(sections[1].title, "本机");
    EXPECT_EQ(sections[2].title, "其他");
    // Sixteen, two and one make 19 providers in all. For the long section just the count and both
    // ends are pinned, so reordering its middle would not fail here.
    EXPECT_EQ(sections[0].providers.size(), 16);
    EXPECT_EQ(sections[0].providers.first(), P::OpenAI);
    EXPECT_EQ(sections[0].providers.last(), P::Mimo);
    EXPECT_EQ(sections[1].providers, (QList<P>{P::Ollama, P::LmStudio}));
    EXPECT_EQ(sections[2].providers, QList<P>{P::Custom});
}

TEST(ProviderHeader, FormatLineMonogramAndSwitchHelp)
{
    const struct {
        P provider;
        const char *format;
        const char *monogram;
    } cases[] = {
        {P::Custom, "任何兼容 OpenAI 的接口", ""},
        {P::DeepSeek, "OpenAI 兼容接口", "DS"},
        {P::Anthropic, "Anthropic Messages API", "A"},
        {P::Gemini, "Gemini API", "GG"},
        {P::LmStudio, "OpenAI 兼容接口", "LM"},
        {P::Qwen, "OpenAI 兼容接口", "通"},
    };
    for (const auto &c : cases) {
        const LLMProviderPreset &preset = LLMProviderPreset::byID(c.provider);
        EXPECT_EQ(formatLine(preset), QString::fromUtf8(c.format)) << preset.name.toStdString();
        EXPECT_EQ(monogram(preset), QString::fromUtf8(c.monogram)) << preset.name.toStdString();
    }
    EXPECT_EQ(enabledHelp(false), "启用后，翻译时可以选用");
    EXPECT_EQ(enabledHelp(true), "翻译时可以选用");
}

TEST(ConnectionRows, AddressPickerNotesAndKeyRow)
{
    const LLMProviderPreset &deepSeek = LLMProviderPreset::byID(P::DeepSeek);
    // One entry per region plus a final custom one: a single region gives 2 entries, two regions
    // give 3. A preset without regions gets no picker at all, so its list is empty and its index
    // is -1.
    const QList<AddressEntry> entries = addressEntries(deepSeek);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, "官方");
    EXPECT_EQ(entries[1].title, "自定义（代理或网关）");
    EXPECT_EQ(entries[1].value, "custom");
    EXPECT_EQ(addressIndex(deepSeek, deepSeek.regions[0].baseURL, false), 0);
    EXPECT_EQ(addressIndex(deepSeek, deepSeek.regions[0].baseURL, true), 1) << "editing keeps the field";
    // An address that matches no region selects the last entry, the custom one.
    EXPECT_EQ(addressIndex(deepSeek, "https://proxy.example/v1", false), 1);
    const LLMProviderPreset &miniMax = LLMProviderPreset::byID(P::MiniMax);
    EXPECT_EQ(addressEntries(miniMax).size(), 3);
    EXPECT_EQ(addressEntries(miniMax)[0].title, miniMax.regions[0].title);
    EXPECT_EQ(addressIndex(miniMax, miniMax.regions[1].baseURL, false), 1);
    const LLMProviderPreset &custom = LLMProviderPreset::byID(P::Custom);
    EXPECT_TRUE(addressEntries(custom).isEmpty());
    EXPECT_EQ(addressIndex(custom, "", false), -1);

    EXPECT_EQ(addressNote(P::Ollama), "在本机运行模型，不需要 API Key。");
    EXPECT_EQ(addressNote(P::LmStudio), "在本机运行模型，不需要 API Key。");
    EXPECT_TRUE(addressNote(P::Custom).startsWith("任何兼容 OpenAI Chat Completions 的服务都可以"));
    EXPECT_EQ(addressNote(P::OpenAI), "");

    EXPECT_TRUE(showsKeyField(deepSeek));
    EXPECT_TRUE(showsKeyField(custom));
    // A local provider has no key row, whereas the custom one keeps it and marks it as optional
    // through its prompt.
    EXPECT_FALSE(showsKeyField(LLMProviderPreset::byID(P::Ollama)));
    EXPECT_EQ(keyPrompt(deepSeek), "保存在系统钥匙环中");
    EXPECT_EQ(keyPrompt(custom), "可选");
    EXPECT_EQ(reasoningTitle(ReasoningLevel::Automatic), "默认");
    EXPECT_EQ(reasoningTitle(ReasoningLevel::Minimal), "极低");
}

TEST(ConnectionRows, PlainHttpToAnotherHostIsFlagged)
{
    const struct {
        const char *baseURL;
        bool warns;
    } cases[] = {
        {"http://gateway.example.com/v1", true}, {"http://10.0.0.8:8000/v1", true},
        {"https://gateway.example.com/v1", false}, {"http://127.0.0.1:11434/v1", false},
        {"http://localhost:1234/v1", false},       {"http://box.local/v1", false},
        {"not a url", false},
    };
    for (const auto &c : cases) {
        LLMEndpoint endpoint;
        endpoint.provider = P::OpenAI;
        endpoint.baseURL = QString::fromUtf8(c.baseURL);
        EXPECT_EQ(!cleartextWarning(endpoint).isEmpty(), c.warns) << c.baseURL;
    }
}

TEST(ModelMenu, RecommendedAllModelsAndTheRefreshCommand)
{
    // Once a list has been fetched, suggestions missing from it are dropped, which is why "c"
    // disappears in the first case. A current model found in neither list, like "typed-by-hand",
    // is not added and nothing is marked.
    const QStringList suggestions{"b", "c"};
    // Fetched a and b: "推荐" holds b only; "全部模型（2）" lists both; b is in both.
    EXPECT_EQ(modelMenu(suggestions, {"a", "b"}, "b", true),
              (QList<MenuEntry>{{K::Heading, "推荐"}, {K::Model, "b", true}, {K::Heading, "全部模型（2）"},
                                {K::Model, "a"}, {K::Model, "b", true}, {K::Divider, {}}, {K::Refresh, "刷新模型列表"}}));
    // Nothing fetched: every suggestion, no second section, the fetch command.
    EXPECT_EQ(modelMenu(suggestions, {}, "typed-by-hand", true),
              (QList<MenuEntry>{{K::Heading, "推荐"}, {K::Model, "b"}, {K::Model, "c"}, {K::Divider, {}},
                                {K::Refresh, "从服务获取模型列表"}}));
    // Cannot fetch: no command at all.
    EXPECT_EQ(modelMenu(suggestions, {}, "", false),
              (QList<MenuEntry>{{K::Heading, "推荐"}, {K::Model, "b"}, {K::Model, "c"}}));
    EXPECT_EQ(modelMenu({}, {}, "", false), QList<MenuEntry>{});
    EXPECT_EQ(modelPlaceholder(suggestions), "b");
    EXPECT_EQ(modelPlaceholder({}), "输入模型名");

    // A very long list is cut and says how many are left out; the heading counts them all.
    QStringList many;
    // Fifty over the limit: the heading shows the limit plus 50, exactly the limit is listed, and
    // the note reports the 50 left out. The note is third from the end because the divider and the
    // refresh command follow it.
    for (int i = 0; i < maximumListedModels + 50; ++i)
        many << QString("m%1").arg(i);
    const QList<MenuEntry> menu = modelMenu({}, many, "", true);
    EXPECT_EQ(menu.first(), (MenuEntry{K::Heading, QString("全部模型（%1）").arg(many.size())}));
    EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [](const MenuEntry &e) { return e.kind == K::Model; }),
              maximumListedModels);
    EXPECT_EQ(menu[menu.size() - 3], (MenuEntry{K::Note, "还有 50 个模型未列出，可直接输入名称"}));
}

TEST(ModelMenu, WhenTheListMayBeFetched)
{
    // A cloud provider needs a key unless its address is loopback, whatever the path. Local and
    // custom providers can fetch without one, even from another host. A scheme other than HTTP or
    // HTTPS, or an empty address, rules fetching out even where the key would not.
    const struct {
        P provider;
        const char *baseURL;
        const char *key;
        bool canFetch;
    } cases[] = {
        {P::OpenAI, "https://api.openai.com/v1", "", false},
        {P::OpenAI, "https://api.openai.com/v1", "sk", true},
        {P::OpenAI, "http://127.0.0.1:9000/any/path", "", true},
        {P::OpenAI, "ftp://api.openai.com/v1", "sk", false},
        {P::Ollama, "http://192.168.1.2:11434/v1", "", true},
        {P::Custom, "https://gateway.example/v1", "", true},
        {P::Custom, "", "", false},
    };
    for (const auto &c : cases) {
        LLMEndpoint endpoint;
        endpoint.provider = c.provider;
        endpoint.baseURL = QString::fromUtf8(c.baseURL);
        endpoint.apiKey = QString::fromUtf8(c.key);
        EXPECT_EQ(canFetchModels(endpoint), c.canFetch) << c.baseURL << " key=" << c.key;
    }
}

TEST(HeaderRows, LineBreaksNulAndNonTokenNamesAreShownAsNotSent)
{
    // Spaces around a name are tolerated, but a trailing line break is not. Non-ASCII text is
    // accepted in a value and refused in a name, and a row left entirely empty is no problem. The
    // NUL is appended as a QChar because a plain literal would end there.
    const struct {
        QString name, value;
        bool problem;
    } cases[] = {
        {"X-Org", "团队", false},        {"", "", false},          {" Authorization ", "Bearer x", false},
        {"X-A", "a\r\nX-B: b", true},    {"X-A\n", "v", true},     {"X-A", QString("a") + QChar(0) + "b", true},
        {"两个字", "v", true},           {"X A", "v", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!headerProblem(CustomHeader{QUuid::createUuid(), c.name, c.value}).isEmpty(), c.problem)
            << c.name.toStdString() << ":" << c.value.toStdString();
}

} // namespace
