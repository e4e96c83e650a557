// Subcommands over the pipeline's failure classification.
#include "CommandRegistry.h"

#include "common/AppError.h"
#include "pipeline/FailureReasons.h"

#include <QJsonObject>

namespace pelkoctl {
namespace {

// Shows how the pipeline would classify a given error text, printing the code, title and hint as
// JSON. The text is wrapped in an AppError with nothing else set, so the answer rests on the words
// and the chosen browser alone.
const RegisterCommand classifyError({{"classify-error"}, "classify-error TEXT [--browser RAW]", AppKind::Core,
    [](CommandContext &context) {
        const QString browserRaw = context.takeOption("browser").value_or(QString());
        // The word "none" is mapped here before parseRaw is asked; other text must be a raw value
        // that parseRaw knows, or the command ends with exit code 2.
        const auto browser = browserRaw == QLatin1String("none") ? std::optional(pelko::CookieBrowser::None)
                                                                  : pelko::parseRaw<pelko::CookieBrowser>(browserRaw);
        if (!browser) {
            context.printError(QStringLiteral("未知的浏览器：%1").arg(browserRaw));
            return 2;
        }
        const pelko::AppError error(context.args().join(QLatin1Char(' ')));
        const auto hint = pelko::FailureReasons::failureHint(error, *browser, false);
        context.printJson(QJsonObject{{QStringLiteral("code"), pelko::FailureReasons::errorCode(error)},
                                      {QStringLiteral("title"), hint.title},
                                      {QStringLiteral("hint"), hint.detail}});
        return 0;
    }});

} // namespace
} // namespace pelkoctl
