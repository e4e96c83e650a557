/*
 * Converts stage ids to text and back, carrying a translation's track id after the prefix.
 */
#include "pipeline/StageID.h"

namespace pelko {
namespace {
constexpr QLatin1String translationPrefix("translate-");
} // namespace

StageID StageID::translation(const QString &trackID)
{
    StageID id(StageKind::Translate);
    id.trackID = trackID;
    return id;
}

bool StageID::isDownload() const
{
    return kind == StageKind::Video || kind == StageKind::Audio || kind == StageKind::Process;
}

QString StageID::rawValue() const
{
    if (kind == StageKind::Translate)
        return translationPrefix + trackID;
    return pelko::rawValue(kind);
}

std::optional<StageID> StageID::parse(const QString &text)
{
    if (text.startsWith(translationPrefix))
        return translation(text.mid(translationPrefix.size()));
    const std::optional<StageKind> kind = parseRaw<StageKind>(text);
    // A bare "translate" lacks the dash, misses the prefix branch and is refused here, because a
    // translation stage without its track cannot be told from another.
    if (!kind || *kind == StageKind::Translate)
        return std::nullopt;
    return StageID(*kind);
}

} // namespace pelko
