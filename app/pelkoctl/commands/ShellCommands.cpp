// Subcommands over the settings, the URL scheme, cookie browsers and the provider table.
#include "CommandRegistry.h"

#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/ProviderChoice.h"
#include "online/CookieBrowserAccess.h"
#include "shell/URLScheme.h"
#include "settings/UserDefaults.h"
#include "translation/LLMProviderPreset.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace pelkoctl {
namespace {

// The Secret Service when a session bus exists; without one, an empty keychain so the command
// neither hangs nor touches another store.
std::unique_ptr<pelko::KeychainStore> openKeychain()
{
    // A variable that is set but empty counts as no session bus. The bus itself is not contacted
    // here.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return std::make_unique<pelko::InMemoryKeychain>();
    return std::make_unique<pelko::SecretServiceKeychain>();
}

QString reasoningKind(pelko::ReasoningStyle::Kind kind)
{
    using K = pelko::ReasoningStyle::Kind;
    // These strings are the "reasoning" values in the output of the providers command, so changing
    // one changes what its readers see. With no default case, compilers that check enum switches
    // can warn about a new kind.
    switch (kind) {
    case K::ReasoningEffort: return "reasoningEffort";
    case K::ThinkingType: return "thinkingType";
    case K::None: return "none";
    case K::OpenRouter: return "openRouter";
    case K::EnableThinking: return "enableThinking";
    case K::AnthropicEffort: return "anthropicEffort";
    case K::GeminiThinking: return "geminiThinking";
    }
    return {};
}

const RegisterCommand settingsDump({{"settings", "dump"}, "settings dump", AppKind::Core,
    [](CommandContext &context) {
        // The settings take the keychain by reference, so it must be declared first: locals are
        // destroyed in reverse order, and the keychain then outlives them.
        const auto keychain = openKeychain();
        pelko::AppSettings settings(pelko::UserDefaults::standard(), *keychain);
        context.printJson(settings.persistedValues());
        return 0;
    }});

const RegisterCommand settingsSet({{"settings", "set"}, "settings set KEY JSON", AppKind::Core,
    [](CommandContext &context) {
        // The value has to arrive as one argument, so JSON with spaces needs quotes in the shell.
        // The count is tested exactly, so that stray words are refused instead of being ignored.
        if (context.args().size() != 2) {
            context.printError("usage: pelkoctl settings set KEY JSON");
            return 2;
        }
        // Wrapped in an array so that a bare value ("x264", 4, true) parses too.
        QJsonParseError error;
        // The argument 4 is parsed as [4]. The size test catches what the brackets would let
        // through: "1,2" parses as two elements and an empty argument as none, and both are
        // refused.
        const QJsonDocument document = QJsonDocument::fromJson("[" + context.arg(1).toUtf8() + "]", &error);
        if (error.error != QJsonParseError::NoError || document.array().size() != 1)
            throw pelko::AppError(QStringLiteral("“%1”不是 JSON 值。").arg(context.arg(1)));
        // Opened after the value has been checked, so bad JSON ends the command before the
        // keychain or the settings are touched.
        const auto keychain = openKeychain();
        pelko::AppSettings settings(pelko::UserDefaults::standard(), *keychain);
        // The element is stored without the array around it. The key is passed on as typed, with
        // no test of its name in this command.
        settings.assignPersistedValue(context.arg(0), document.array().first());
        return 0;
    }});

const RegisterCommand urlParse({{"url", "parse"}, "url parse URL", AppKind::Core,
    [](CommandContext &context) {
        const std::optional<pelko::URLScheme::Request> request = pelko::URLScheme::parse(context.arg(0));
        // A URL that does not parse is a normal answer here: the action stays "none" and the
        // command still returns 0.
        QJsonObject result{{"action", "none"}};
        if (request) {
            // The else branch takes anything that is not OpenFile to be OpenFilm. std::get throws
            // for another alternative, so a new kind of request needs its own branch here. The
            // film id is printed in upper case without braces.
            if (const auto *file = std::get_if<pelko::URLScheme::OpenFile>(&*request))
                result = {{"action", "openFile"}, {"path", file->file.toLocalFile()}};
            else
                result = {{"action", "openFilm"},
                          {"id", std::get<pelko::URLScheme::OpenFilm>(*request).id.toString(QUuid::WithoutBraces).toUpper()}};
        }
        context.printJson(result);
        return 0;
    }});

// Prints one raw value per line, and nothing at all when no browser is found; the command returns
// 0 in both cases.
const RegisterCommand browsers({{"browsers"}, "browsers", AppKind::Core, [](CommandContext &context) {
        for (pelko::CookieBrowser browser : pelko::CookieBrowserAccess::installed())
            context.print(pelko::rawValue(browser));
        return 0;
    }});

const RegisterCommand providers({{"providers"}, "providers", AppKind::Core, [](CommandContext &context) {
        QJsonArray list;
        // Walks the built-in presets without opening the settings or the keychain, so the result
        // does not depend on what the user has stored.
        for (const pelko::LLMProviderPreset &preset : pelko::LLMProviderPreset::all()) {
            // Built anew for each preset. A preset whose reasoning style supports no levels still
            // gets the key, with an empty array.
            QJsonArray levels;
            for (pelko::ReasoningLevel level : preset.reasoning.supportedLevels())
                levels.append(pelko::rawValue(level));
            list.append(QJsonObject{{"id", pelko::rawValue(preset.id)},
                                    {"name", preset.name},
                                    {"baseURL", preset.defaultBaseURL()},
                                    {"format", pelko::rawValue(preset.format)},
                                    {"needsAPIKey", preset.needsAPIKey},
                                    {"reasoning", reasoningKind(preset.reasoning.kind)},
                                    {"reasoningLevels", levels}});
        }
        context.printJson(list);
        return 0;
    }});

// The providers the stored settings make usable, with their models, as every menu lists them.
const RegisterCommand usableProviders({{"providers", "usable"}, "providers usable", AppKind::Core,
    [](CommandContext &context) {
        // The same order as in the other settings commands: the keychain first, because the
        // settings refer to it until they are destroyed.
        const auto keychain = openKeychain();
        pelko::AppSettings settings(pelko::UserDefaults::standard(), *keychain);
        QJsonArray list;
        // The array keeps the order in which usableProviders returns the entries, and the model
        // lists are copied without sorting or filtering.
        for (const pelko::ProviderChoice::UsableProvider &entry : pelko::ProviderChoice::usableProviders(*settings.providers()))
            list.append(QJsonObject{{"provider", pelko::rawValue(entry.provider)},
                                    {"models", QJsonArray::fromStringList(entry.models)}});
        context.printJson(list);
        return 0;
    }});

} // namespace
} // namespace pelkoctl
