// Subcommands over the shared text and JSON helpers.
#include "CommandRegistry.h"

#include "common/FileNames.h"
#include "common/RecordJson.h"
#include "common/TextFormat.h"

namespace pelkoctl {
namespace {

// Puts the shared text and JSON helpers behind small commands: input comes from the arguments or
// standard input, passes through one helper and is printed, with no state kept between calls.
const RegisterCommand formatTime({{"format-time"}, "format-time SECONDS…", AppKind::Core,
    [](CommandContext &context) {
        for (const QString &arg : context.args()) {
            bool ok = false;
            const double seconds = arg.toDouble(&ok);
            context.print(pelko::formatPlaybackTime(ok ? seconds : qQNaN()));
        }
        return 0;
    }});

const RegisterCommand sanitize({{"sanitize"}, "sanitize TEXT", AppKind::Core,
    [](CommandContext &context) {
        // A text of several unquoted words is joined again with single spaces.
        context.print(pelko::sanitizeFileName(context.args().join(QLatin1Char(' '))));
        return 0;
    }});

const RegisterCommand jsonNormalize({{"json-normalize"}, "json-normalize < JSON", AppKind::Core,
    [](CommandContext &context) {
        const QJsonValue value = pelko::RecordJson::decode(context.readStandardInput());
        context.print(QString::fromUtf8(pelko::RecordJson::encode(value)));
        return 0;
    }});

} // namespace
} // namespace pelkoctl
