// Subcommands over the LLM client and the subtitle translator.
#include "CommandRegistry.h"

#include "common/AppError.h"
#include "async/BlockingWait.h"
#include "model/SubtitleCue.h"
#include "model/SubtitleLanguage.h"
#include "translation/LLMClient.h"
#include "translation/LLMProviderPreset.h"
#include "translation/ProviderRequestLimiter.h"
#include "translation/StoredTranslationCache.h"
#include "translation/SubtitleTranslator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace pelkoctl {
namespace {

using pelko::AppError;

// --provider ID [--base-url URL] [--model M] [--api-key-env VAR]; the preset fills the rest.
pelko::LLMEndpoint endpointFrom(CommandContext &context)
{
    // A missing --provider becomes an empty id, so it goes through the same lookup and the same
    // error as an unknown one.
    const QString id = context.takeOption(QStringLiteral("provider")).value_or(QString());
    const std::optional<pelko::LLMProviderID> provider = pelko::parseRaw<pelko::LLMProviderID>(id);
    if (!provider)
        throw AppError(QStringLiteral("未知的服务商：%1").arg(id));
    // The provider is settled first because the preset it selects supplies the address and model
    // for options left out.
    const pelko::LLMProviderPreset &preset = pelko::LLMProviderPreset::byID(*provider);
    pelko::LLMEndpoint endpoint;
    endpoint.provider = *provider;
    endpoint.baseURL = context.takeOption(QStringLiteral("base-url")).value_or(preset.defaultBaseURL());
    endpoint.model = context.takeOption(QStringLiteral("model")).value_or(preset.defaultModel());
    // The option names an environment variable, not the key itself, which keeps the key out of the
    // command line. An unset variable gives an empty key without an error here.
    if (const std::optional<QString> variable = context.takeOption(QStringLiteral("api-key-env")))
        endpoint.apiKey = qEnvironmentVariable(variable->toLocal8Bit().constData());
    return endpoint;
}

QJsonArray arrayFromStandardInput(CommandContext &context, const QString &what)
{
    // Text that is not valid JSON parses to a null document, so empty input, broken JSON and a
    // top-level object all end in the error below. An empty array passes.
    const QJsonDocument document = QJsonDocument::fromJson(context.readStandardInput());
    if (!document.isArray())
        throw AppError(QStringLiteral("标准输入不是%1的 JSON 数组").arg(what));
    return document.array();
}

// Order is kept. The role must be text, but which role it is goes unchecked here, and empty
// strings pass.
QList<pelko::ChatMessage> messagesFrom(const QJsonArray &array)
{
    QList<pelko::ChatMessage> messages;
    for (const QJsonValue &value : array) {
        // An element that is not an object turns into an empty one, whose missing role then fails
        // the text check below.
        const QJsonObject object = value.toObject();
        const QJsonValue role = object.value(QLatin1String("role"));
        const QJsonValue content = object.value(QLatin1String("content"));
        if (!role.isString() || !content.isString())
            throw AppError(QStringLiteral("每条消息都需要文本的 \"role\" 和 \"content\""));
        messages.append({role.toString(), content.toString()});
    }
    return messages;
}

// The concurrency the settings give a provider without a stored choice.
int defaultConcurrency(pelko::LLMProviderID provider)
{
    // Custom counts as remote even if its preset asks for no key, since its address may be
    // anywhere. A provider that needs a key gets 3, a keyless one other than Custom gets 1.
    const bool remote = pelko::LLMProviderPreset::byID(provider).needsAPIKey || provider == pelko::LLMProviderID::Custom;
    return remote ? 3 : 1;
}

const RegisterCommand llmComplete({{"llm", "complete"},
    "llm complete --provider ID [--base-url URL] [--model M] [--api-key-env VAR] < MESSAGES_JSON", AppKind::Core,
    [](CommandContext &context) {
        // The endpoint is built before standard input is read, so a wrong provider fails without
        // waiting for the messages.
        const pelko::LLMClient client{endpointFrom(context)};
        const QList<pelko::ChatMessage> messages = messagesFrom(arrayFromStandardInput(context, QStringLiteral("消息")));
        context.print(pelko::blockingWait(client.complete(messages, 0.2, context.interruptToken())));
        return 0;
    }});

const RegisterCommand llmModels({{"llm", "models"},
    "llm models --provider ID [--base-url URL] [--api-key-env VAR]", AppKind::Core,
    [](CommandContext &context) {
        const pelko::LLMClient client{endpointFrom(context)};
        const QStringList ids = pelko::blockingWait(client.listModels(context.interruptToken()));
        context.printJson(QJsonArray::fromStringList(ids));
        return 0;
    }});

const RegisterCommand translate({{"translate"},
    "translate --provider ID [--base-url URL] --model M --target CODE [--full-context] [--no-cache] "
    "[--api-key-env VAR] < CUES_JSON",
    AppKind::Core, [](CommandContext &context) {
        // Checked ahead of the endpoint and the input, so a forgotten target fails at once; a
        // value of spaces counts as forgotten.
        const std::optional<QString> target = context.takeOption(QStringLiteral("target"));
        if (!target || target->trimmed().isEmpty())
            throw AppError(QStringLiteral("请用 --target 指定目标语言代码"));
        pelko::SubtitleTranslator translator;
        translator.configuration.endpoint = endpointFrom(context);
        // The translator is given the language's English name, not the code typed by the user.
        translator.configuration.targetLanguage = pelko::SubtitleLanguage::forCode(target->trimmed()).englishName;
        translator.configuration.batchSize = 30;
        translator.configuration.concurrency = defaultConcurrency(translator.configuration.endpoint.provider);
        translator.configuration.usesFullContext = context.takeFlag(QStringLiteral("full-context"));
        if (!context.takeFlag(QStringLiteral("no-cache")))
            translator.cache = pelko::StoredTranslationCache::shared();
        translator.maxAttempts = 3;
        pelko::ProviderRequestLimiter limiter;
        // The translator keeps just the address, so the limiter must stay alive until the blocking
        // wait below has returned.
        translator.limiter = &limiter;

        QList<pelko::SubtitleCue> cues;
        // Ids seen so far. With ids 1, 2, 2 the third cue ends the command before any translation
        // starts.
        QSet<qint64> ids;
        for (const QJsonValue &value : arrayFromStandardInput(context, QStringLiteral("字幕"))) {
            cues.append(pelko::SubtitleCue::fromJson(value.toObject()));
            // Translations are matched to cues by id.
            if (ids.contains(cues.last().id))
                throw AppError(QStringLiteral("字幕编号 %1 重复").arg(cues.last().id));
            ids.insert(cues.last().id);
        }
        // Progress and notices go through printError, which leaves the JSON array as the sole
        // thing sent through printJson.
        const auto progress = [&context](int done, int total) {
            context.printError(QStringLiteral("%1 / %2").arg(done).arg(total));
        };
        translator.notice = [&context](const pelko::SubtitleTranslator::Notice &notice) {
            if (!notice.text.isEmpty())
                context.printError(notice.text);
        };
        // Blocks until the whole translation is done. An exception leaves from here before
        // anything is printed as a result, and main turns it into the exit status.
        const pelko::SubtitleTranslator::Outcome translated = pelko::blockingWait(
            translator.translate(cues, std::nullopt, std::nullopt, progress, context.interruptToken()));
        // Progress reports still queued belong before the result.
        QCoreApplication::processEvents();
        QJsonArray out;
        for (const pelko::SubtitleCue &cue : translated.cues)
            out.append(cue.toJson());
        context.printJson(out);
        if (translated.untranslatedIDs.isEmpty())
            return 0;
        // The cues still go out whole, so that a script keeps what was translated.
        QStringList left;
        // With cues 4 and 9 left over, the message gives the count 2 and the list 4、9.
        for (qint64 id : translated.untranslatedIDs)
            left << QString::number(id);
        context.printError(QStringLiteral("有 %1 句没有译出（字幕编号 %2），它们保留了原文")
                               .arg(left.size())
                               .arg(left.join(QStringLiteral("、"))));
        // A status of its own lets a script tell a partial translation from success (0), an error
        // (1) and wrong usage (2).
        return 3;
    }});

} // namespace
} // namespace pelkoctl
