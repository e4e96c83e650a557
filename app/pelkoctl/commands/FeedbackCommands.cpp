// Subcommands of feedback: sending a report through the program's own sender.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "feedback/FeedbackSender.h"


namespace pelkoctl {
namespace {

const RegisterCommand feedbackSend({{"feedback", "send"}, "feedback send --message M [--email E]", AppKind::Core,
    [](CommandContext &context) {
        const std::optional<QString> message = context.takeOption(QStringLiteral("message"));
        if (!message || message->trimmed().isEmpty()) {
            context.printError("usage: pelkoctl feedback send --message M [--email E]");
            return 2;
        }
        const QString email = context.takeOption(QStringLiteral("email")).value_or(QString()).trimmed();
        // A sender failure reaches the helper's error text (FeedbackFailure is an AppError).
        pelko::blockingWait(pelko::FeedbackSender::send(pelko::FeedbackSender::configuredEndpoint(), message->trimmed(),
                                                        email, pelko::FeedbackContext::generalContext(), false));
        context.print(QStringLiteral("{\"ok\":true}"));
        return 0;
    }});

} // namespace
} // namespace pelkoctl
