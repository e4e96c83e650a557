// Subcommands of the sharing vocabulary: the request paths and the comparison code, so that a
// phone app's implementation can be checked against them.
#include "CommandRegistry.h"

#include "common/RecordJson.h"
#include "sync/PairingMessages.h"
#include "sync/SyncWire.h"

#include <QJsonObject>

namespace pelkoctl {
namespace {

const RegisterCommand syncPath({{"sync", "path"}, "sync path cover|video|playback|pair UUID | sync path file UUID NAME",
    AppKind::Core, [](CommandContext &context) {
        const QString kind = context.arg(0);
        const std::optional<QUuid> id = pelko::RecordJson::parseUuid(context.arg(1));
        if (!id) {
            context.printError("usage: pelkoctl sync path cover|video|playback|pair UUID | sync path file UUID NAME");
            return 2;
        }
        if (kind == QLatin1String("cover"))
            context.print(pelko::SyncPath::cover(*id));
        else if (kind == QLatin1String("video"))
            context.print(pelko::SyncPath::video(*id));
        else if (kind == QLatin1String("playback"))
            context.print(pelko::SyncPath::playback(*id));
        else if (kind == QLatin1String("pair"))
            context.print(pelko::SyncPairPath::pairing(*id));
        else if (kind == QLatin1String("file") && context.args().size() == 3)
            context.print(pelko::SyncPath::file(*id, context.arg(2)));
        else {
            context.printError("usage: pelkoctl sync path cover|video|playback|pair UUID | sync path file UUID NAME");
            return 2;
        }
        return 0;
    }});

// HEX: a SHA-256 digest (at least its first four bytes); prints the code both screens show.
const RegisterCommand syncCode({{"sync", "code"}, "sync code HEX", AppKind::Core, [](CommandContext &context) {
        const QByteArray hex = context.arg(0).toLatin1();
        const QByteArray digest = QByteArray::fromHex(hex);
        if (hex.size() < 8 || hex.size() % 2 != 0 || digest.toHex() != hex.toLower()) {
            context.printError("usage: pelkoctl sync code HEX (a digest of at least four bytes in hexadecimal)");
            return 2;
        }
        const QString code = pelko::PairingCrypto::codeOfDigest(digest);
        context.printJson(QJsonObject{{"code", code}, {"shown", pelko::PairingCrypto::formatComparisonCode(code)}});
        return 0;
    }});

} // namespace
} // namespace pelkoctl
