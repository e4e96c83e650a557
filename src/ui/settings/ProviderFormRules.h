#pragma once

#include "shell/SidebarItem.h"
#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderPreset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// The texts and rules of the settings pages that depend on no live object: pane titles and
// margins, the provider list's sections, the header's format line, the address picker, the
// model menu and the header rows' checks. Every text is Chinese, from the "Settings" table.
namespace ProviderFormRules {

// ---- The page frame ----
QString paneTitle(SettingsPane pane);
// Centres the form in a column 680 wide once the area is wider; the AI services page lays
// itself out and gets no margin.
double contentMargin(SettingsPane pane, double width);

// ---- The provider list and header ----
struct ProviderSection {
    QString title;
    QList<LLMProviderID> providers;
};
// "云服务", "本机", "其他", each in catalogue order.
QList<ProviderSection> providerSections();
QString formatLine(const LLMProviderPreset &preset);
// The letters drawn on a provider's tile where no logo is bundled ("AI", "DS", "Z"); empty for
// the custom provider, whose tile shows the generic connection symbol.
QString monogram(const LLMProviderPreset &preset);
QString enabledHelp(bool enabled);

// ---- The connection rows ----
struct AddressEntry {
    QString title;
    QString value; // a region's base URL, or "custom"
};
// One entry per region ("官方" for a single one), then "自定义（代理或网关）" valued "custom".
QList<AddressEntry> addressEntries(const LLMProviderPreset &preset);
// The picker's entry for the stored address: the matching region unless the user is editing
// an address of their own or none matches; -1 when the preset has no regions.
int addressIndex(const LLMProviderPreset &preset, const QString &baseURL, bool editingCustom);
QString addressNote(LLMProviderID provider);
// Set when requests would carry the key unencrypted: http:// to a host that is not local.
QString cleartextWarning(const LLMEndpoint &endpoint);
bool showsKeyField(const LLMProviderPreset &preset);
QString keyPrompt(const LLMProviderPreset &preset);
QString reasoningTitle(ReasoningLevel level);

// ---- The model field ----
// The recommended models shown: all suggestions while nothing was fetched, else those fetched.
QStringList recommendedModels(const QStringList &suggestions, const QStringList &ids);
// The model menu, in order. A long list is cut, with a line saying how many are left out.
struct MenuEntry {
    enum class Kind { Heading, Model, Divider, Refresh, Note };
    Kind kind;
    QString text;
    bool checked = false;
    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};
inline constexpr int maximumListedModels = 200;
QList<MenuEntry> modelMenu(const QStringList &suggestions, const QStringList &ids, const QString &model,
                           bool canFetch);
QString modelPlaceholder(const QStringList &suggestions);
// Whether the page may ask the provider for its models at all.
bool canFetchModels(const LLMEndpoint &endpoint);

// ---- Custom headers ----
// Why a header row cannot be sent ("" when it can): a line break or NUL in its name or value,
// or a name that is not an HTTP token. A blank name is a row not filled in yet, not a fault.
QString headerProblem(const CustomHeader &header);

} // namespace ProviderFormRules
} // namespace pelko
