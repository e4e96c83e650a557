/*
 * Names, labels, stores and hashes the record of one subtitle file. The identifier, file name and
 * variant text are plain string building from the language code, provider and model. Display names
 * are worked out on each call from the language and the variant, and the origin label from the
 * stored or inferred origin. In JSON four keys are required and the rest appear only when set, so
 * an absent value stays distinct from false or zero.
 */
#include "model/SubtitleTrack.h"

#include "common/RecordJson.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace pelko {

QString SubtitleTrack::makeID(const QString &languageCode, const std::optional<QString> &variant)
{
    return variant ? languageCode + QLatin1Char('#') + *variant : languageCode;
}

QString SubtitleTrack::makeFileName(const QString &languageCode, const std::optional<QString> &variant)
{
    if (!variant)
        return QStringLiteral("video.") + languageCode + QStringLiteral(".srt");
    return QStringLiteral("video.") + languageCode + QLatin1Char('.') + *variant + QStringLiteral(".srt");
}

QString SubtitleTrack::makeVariant(const QString &provider, const QString &model)
{
    // Lower-casing comes first because the allowed set holds no capitals. For "My AI" and "v2:x"
    // the joined text is "my ai-v2:x" and the result "my-ai-v2-x".
    const QString joined = (provider + QLatin1Char('-') + model).toLower();
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789.-");
    QString result;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, joined);
    qsizetype start = 0;
    // Steps by grapheme, not by UTF-16 unit, so an emoji or a letter with a combining accent
    // becomes one "-" instead of several.
    while (start < joined.size()) {
        graphemes.setPosition(start);
        qsizetype next = graphemes.toNextBoundary();
        // toNextBoundary gives -1 when there is no further boundary. Taking the end of the text
        // instead keeps start moving forward, so the loop ends.
        if (next < 0)
            next = joined.size();
        const QStringView cluster = QStringView(joined).mid(start, next - start);
        // Only a cluster of one unit can be kept. A plain "e" followed by a combining accent is
        // replaced whole, although "e" itself is allowed.
        if (cluster.size() == 1 && allowed.contains(cluster.at(0)))
            result += cluster.at(0);
        else
            result += QLatin1Char('-');
        start = next;
    }
    return result;
}

SubtitleLanguage SubtitleTrack::language() const { return SubtitleLanguage::forCode(languageCode); }

namespace {

// Shared by the long and the short display name, so both mark a variant in the same way.
QString withVariant(const QString &label, const SubtitleTrack &track)
{
    const std::optional<QString> detail = track.variantDetail();
    return detail ? label + QStringLiteral(" · ") + *detail : label;
}

} // namespace

std::optional<QString> SubtitleTrack::variantDetail() const
{
    // The variant decides first: a track without one shows just its language, even when its source
    // records a model.
    if (!variant)
        return std::nullopt;
    return source && source->model ? *source->model : *variant;
}

QString SubtitleTrack::displayName() const { return withVariant(language().name, *this); }

QString SubtitleTrack::shortDisplayName() const { return withVariant(language().shortName, *this); }

SubtitleOrigin SubtitleTrack::effectiveOrigin() const
{
    // A stored origin wins. Otherwise it is inferred from isOriginal, which can never give
    // Platform. The inferred value is not kept, and toJson writes only a stored one.
    if (origin)
        return *origin;
    return isOriginal ? SubtitleOrigin::Recognized : SubtitleOrigin::Translated;
}

QString SubtitleTrack::originLabel() const
{
    // The Chinese text is both the lookup key and what translate returns when no translation is
    // found. A new origin needs its own case here, or key stays null.
    const char *key = nullptr;
    switch (effectiveOrigin()) {
    case SubtitleOrigin::Recognized: key = "原声 · 语音识别"; break;
    case SubtitleOrigin::Translated: key = "AI 翻译"; break;
    case SubtitleOrigin::Platform: key = isOriginal ? "原声 · 视频自带" : "视频自带"; break;
    }
    return QCoreApplication::translate("Subtitles", key);
}

QJsonObject SubtitleTrack::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("languageCode"), languageCode);
    object.insert(QStringLiteral("fileName"), fileName);
    object.insert(QStringLiteral("isOriginal"), isOriginal);
    object.insert(QStringLiteral("lineCount"), lineCount);
    // From here on a key is written only when its value is set, so needsUpdate set to false is
    // stored as false and not dropped.
    if (variant)
        object.insert(QStringLiteral("variant"), *variant);
    if (origin)
        object.insert(QStringLiteral("origin"), rawValue(*origin));
    if (source)
        object.insert(QStringLiteral("source"), source->toJson());
    if (needsUpdate)
        object.insert(QStringLiteral("needsUpdate"), *needsUpdate);
    if (speakerCount)
        object.insert(QStringLiteral("speakerCount"), *speakerCount);
    if (untranslatedLines)
        object.insert(QStringLiteral("untranslatedLines"), *untranslatedLines);
    if (updatedAt)
        object.insert(QStringLiteral("updatedAt"), RecordJson::formatDate(*updatedAt));
    return object;
}

SubtitleTrack SubtitleTrack::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("subtitles"));
    SubtitleTrack track;
    // These four are read with the required readers, so a record lacking one is refused. The
    // optional ones below may be missing.
    track.languageCode = reader.string(QStringLiteral("languageCode"));
    track.fileName = reader.string(QStringLiteral("fileName"));
    track.isOriginal = reader.boolean(QStringLiteral("isOriginal"));
    track.lineCount = reader.integer(QStringLiteral("lineCount"));
    track.variant = reader.optionalString(QStringLiteral("variant"));
    if (const auto origin = reader.optionalString(QStringLiteral("origin"))) {
        // An unknown origin is refused instead of being read as absent, since effectiveOrigin
        // would then infer one and hide the stored text.
        track.origin = parseRaw<SubtitleOrigin>(*origin);
        if (!track.origin)
            reader.fail(QStringLiteral("origin"), "unknown origin");
    }
    // The nested object has its own reader, and an error thrown there also ends the reading of the
    // track.
    if (const auto source = reader.optionalSubobject(QStringLiteral("source")))
        track.source = SubtitleSource::fromJson(*source);
    track.needsUpdate = reader.optionalBoolean(QStringLiteral("needsUpdate"));
    track.speakerCount = reader.optionalInteger(QStringLiteral("speakerCount"));
    track.untranslatedLines = reader.optionalInteger(QStringLiteral("untranslatedLines"));
    track.updatedAt = reader.optionalDate(QStringLiteral("updatedAt"));
    return track;
}

size_t qHash(const SubtitleTrack &track, size_t seed)
{
    // The enum and the source are first reduced to optional numbers that qHashOptional can take.
    // All fields compared by == go into the hash, so a new field should be added here too.
    const auto origin = track.origin ? std::optional<int>(int(*track.origin)) : std::nullopt;
    const auto source = track.source ? std::optional<size_t>(qHash(*track.source)) : std::nullopt;
    return qHashMulti(seed, track.languageCode, qHashOptional(track.variant), track.isOriginal, track.fileName,
                      track.lineCount, qHashOptional(origin), qHashOptional(source), qHashOptional(track.needsUpdate),
                      qHashOptional(track.speakerCount), qHashOptional(track.untranslatedLines),
                      qHashOptional(track.updatedAt));
}

} // namespace pelko
