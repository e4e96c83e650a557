/*
 * Builds, edits, stores and reads the look of two-line subtitles. Presets are complete styles made
 * by forPreset, and applyPreset compares the current style with the old one to tell which values
 * the user changed. arrange and lineLanguages work as a pair: the first orders the texts of a cue,
 * the second says whose line style goes with each position. Reading takes the nested form when
 * both lines are complete and otherwise falls back to flat keys.
 */
#include "model/SubtitleStyle.h"

#include "model/HashSupport.h"
#include "common/RecordJson.h"

#include <cmath>

namespace pelko {
namespace {

template <class Enum>
std::optional<Enum> fromRaw(const QList<Enum> &cases, const QString &text)
{
    // The comparison is exact, including letter case, and a text that fits no case gives nullopt.
    for (const Enum value : cases) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

QJsonObject lineToJson(const SubtitleStyle::Line &line)
{
    return QJsonObject{{QStringLiteral("fontName"), line.fontName},
                       {QStringLiteral("size"), line.size},
                       {QStringLiteral("color"), line.color},
                       {QStringLiteral("isBold"), line.isBold}};
}

// A line needs all four keys with the right kinds; anything else makes it unreadable.
std::optional<SubtitleStyle::Line> readLine(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    try {
        const RecordReader reader(value.toObject(), key);
        return SubtitleStyle::Line{reader.string(QStringLiteral("fontName")), reader.integer(QStringLiteral("size")),
                                   reader.string(QStringLiteral("color")), reader.boolean(QStringLiteral("isBold"))};
    } catch (const RecordJsonError &) {
        // The error is swallowed so that fromJson can go on to the flat keys instead of failing.
        return std::nullopt;
    }
}

// A value of the wrong kind or an unknown text reads as absent, silently.
template <class Enum>
std::optional<Enum> lenientEnum(const QJsonObject &object, const char *key, const QList<Enum> &cases)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return fromRaw(cases, value.toString());
}

} // namespace

QString SubtitleStyle::systemFontFamily(const QString &fontName)
{
    // Just these two names are mapped. Other names go through unchanged.
    if (fontName == defaultFontName() || fontName == QLatin1String("STHeiti"))
        return QStringLiteral("Noto Sans CJK SC");
    return fontName;
}

SubtitleStyle SubtitleStyle::forPreset(Preset preset)
{
    // Starts from the member defaults, which already are the outlined look, so each case sets only
    // what differs. Margin and arrangement are therefore the same in every preset.
    SubtitleStyle style;
    style.preset = preset;
    switch (preset) {
    case Preset::Outlined:
        break;
    case Preset::Boxed:
        style.background = Background::Box;
        break;
    case Preset::Large:
        style.translation = {defaultFontName(), 84, QStringLiteral("#F7D154"), true};
        style.original = {defaultFontName(), 48, QStringLiteral("#D8D8D8"), true};
        break;
    }
    return style;
}

void SubtitleStyle::applyPreset(Preset next)
{
    // The old preset is the yardstick: a value equal to it counts as untouched and may follow the
    // new preset. A style without a preset is measured against the outlined one.
    const SubtitleStyle before = forPreset(preset.value_or(Preset::Outlined));
    const SubtitleStyle after = forPreset(next);
    if (background == before.background)
        background = after.background;
    for (const Language language : allCases<SubtitleStyle::Language>()) {
        Line &current = line(language);
        const Line &oldLine = before.line(language);
        const Line &newLine = after.line(language);
        if (current.isBold == oldLine.isBold)
            current.isBold = newLine.isBold;
        if (current.color == oldLine.color)
            current.color = newLine.color;
        // Sizes scale by the ratio of the presets, so a user's own size keeps its proportion.
        // Going from outlined to large, a translation size of 70 becomes 70 * 84 / 62 = 94.8,
        // rounded to 95. Clamping can lose that proportion: 160 stays 160 on the way up and
        // returns as 118. The divisor is a preset size, so it is not zero.
        current.size = clampedSize(double(current.size) * (double(newLine.size) / double(oldLine.size)));
    }
    preset = next;
}

QList<ComposedCue> SubtitleStyle::arrange(const QList<ComposedCue> &cues) const
{
    QList<ComposedCue> arranged = cues;
    switch (arrangement) {
    case Arrangement::TranslationAbove:
        break;
    case Arrangement::OriginalAbove:
        for (ComposedCue &cue : arranged) {
            // A cue with a single text keeps it as primary, so there is still something to show.
            // lineLanguages tests the same condition and must change together with this.
            if (cue.secondary)
                std::swap(cue.primary, *cue.secondary);
        }
        break;
    case Arrangement::TranslationOnly:
        for (ComposedCue &cue : arranged)
            cue.secondary.reset();
        break;
    }
    return arranged;
}

std::pair<SubtitleStyle::Language, SubtitleStyle::Language> SubtitleStyle::lineLanguages(const ComposedCue &cue) const
{
    // Says which language's style the primary and the secondary text take after arrange. Without a
    // secondary nothing was swapped, so the single text keeps the translation style. With
    // TranslationOnly the second value has no text to go with.
    if (arrangement == Arrangement::OriginalAbove && cue.secondary)
        return {Language::Original, Language::Translation};
    return {Language::Translation, Language::Original};
}

qint64 SubtitleStyle::maxMarginVertical() const
{
    const bool single = arrangement == Arrangement::TranslationOnly;
    const double lines = double(translation.size) + (single ? 0 : double(original.size));
    // The gap between the lines grows with the translation size and vanishes when there is one
    // line. With the default sizes, room is 1058.4 - 1.25 * 104 - 13.64 = 914.76, so the result is
    // 914. With TranslationOnly it is 1058.4 - 77.5 = 980.9, so 980.
    const double gap = single ? 0 : 0.22 * double(translation.size);
    const double room = 1058.4 - 1.25 * lines - gap;
    // Cutting off the fraction keeps the margin within the room. Sizes read from JSON are not
    // clamped, so the room can be negative, and then the margin is zero.
    return room > 0 ? static_cast<qint64>(room) : 0;
}

qint64 SubtitleStyle::clampedSize(double size)
{
    // NaN has to be caught first: std::clamp would hand it back, and converting it to an integer
    // is undefined.
    if (std::isnan(size))
        return minimumSize;
    const double rounded = std::round(size);
    // Clamped while still a double, so that infinity or a huge value is in range before the
    // conversion. A size of 23.4 rounds to 23 and comes out as 24.
    return static_cast<qint64>(std::clamp(rounded, double(minimumSize), double(maximumSize)));
}

QJsonObject SubtitleStyle::toJson() const
{
    QJsonObject object{{QStringLiteral("translation"), lineToJson(translation)},
                       {QStringLiteral("original"), lineToJson(original)},
                       {QStringLiteral("background"), rawValue(background)},
                       {QStringLiteral("marginVertical"), marginVertical},
                       {QStringLiteral("arrangement"), rawValue(arrangement)}};
    if (preset)
        object.insert(QStringLiteral("preset"), rawValue(*preset));
    return object;
}

SubtitleStyle SubtitleStyle::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw RecordJsonError(QStringLiteral("字幕样式格式不正确"), QStringLiteral("decode"),
                              QStringLiteral("subtitleStyle is not an object"));
    const QJsonObject object = value.toObject();
    const RecordReader reader(object, QStringLiteral("subtitleStyle"));
    SubtitleStyle style;

    // The nested form counts only when both lines are readable. If one is not, neither is used, so
    // nested and flat values are never mixed.
    const auto translationLine = readLine(object, QStringLiteral("translation"));
    const auto originalLine = translationLine ? readLine(object, QStringLiteral("original")) : std::nullopt;
    if (translationLine && originalLine) {
        style.translation = *translationLine;
        style.original = *originalLine;
    } else {
        // The flat form has one font and one weight for both lines, while size and colour have a
        // key for each. Missing keys take the outlined values, and sizes are kept as stored.
        const QString font = reader.optionalString(QStringLiteral("fontName")).value_or(defaultFontName());
        const bool bold = reader.optionalBoolean(QStringLiteral("isBold")).value_or(false);
        style.translation = {font, reader.optionalInteger(QStringLiteral("primarySize")).value_or(62),
                             reader.optionalString(QStringLiteral("primaryColor")).value_or(QStringLiteral("#FFFFFF")),
                             bold};
        style.original = {font, reader.optionalInteger(QStringLiteral("secondarySize")).value_or(42),
                          reader.optionalString(QStringLiteral("secondaryColor")).value_or(QStringLiteral("#D8D8D8")),
                          bold};
    }
    // An unknown background or arrangement falls back to its default, whereas a margin of the
    // wrong kind throws through the reader.
    style.background = lenientEnum(object, "background", allCases<SubtitleStyle::Background>()).value_or(Background::Outline);
    style.marginVertical = reader.optionalInteger(QStringLiteral("marginVertical")).value_or(56);
    style.arrangement = lenientEnum(object, "arrangement", allCases<SubtitleStyle::Arrangement>()).value_or(Arrangement::TranslationAbove);
    style.preset = lenientEnum(object, "preset", allCases<SubtitleStyle::Preset>());
    // Without a readable preset one is inferred from the look, and the box is tested first: a
    // boxed style with bold text becomes Boxed, not Large.
    if (!style.preset) {
        if (style.background == Background::Box)
            style.preset = Preset::Boxed;
        else if (style.translation.isBold)
            style.preset = Preset::Large;
        else
            style.preset = Preset::Outlined;
    }
    return style;
}

size_t qHash(const SubtitleStyle::Line &line, size_t seed)
{
    return qHashMulti(seed, line.fontName, line.size, line.color, line.isBold);
}

size_t qHash(const SubtitleStyle &style, size_t seed)
{
    // The enum is hashed as an int inside an optional, so an unset preset stays distinct from the
    // first case, whose value is 0.
    const auto preset = style.preset ? std::optional<int>(int(*style.preset)) : std::nullopt;
    return qHashMulti(seed, qHash(style.translation), qHash(style.original), int(style.background),
                      style.marginVertical, int(style.arrangement), qHashOptional(preset));
}

} // namespace pelko
