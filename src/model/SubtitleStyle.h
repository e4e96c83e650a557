#pragma once

#include "common/RawValue.h"

#include "model/ComposedCue.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace pelko {

// The library's one look of subtitles, stored in "library.json" under "subtitleStyle". Sizes
// and the margin are pixels of a 1080-pixel-high frame.
struct SubtitleStyle {
    struct Line {
        QString fontName;
        qint64 size = 0;
        QString color; // "#RRGGBB"
        bool isBold = false;
        bool operator==(const Line &) const = default;
    };
    enum class Background { Outline, Box };
    enum class Arrangement { TranslationAbove, OriginalAbove, TranslationOnly };
    enum class Preset { Outlined, Boxed, Large };
    enum class Language { Translation, Original }; // which line an editor control addresses

    // The default style is the outlined preset.
    Line translation{defaultFontName(), 62, QStringLiteral("#FFFFFF"), false};
    Line original{defaultFontName(), 42, QStringLiteral("#D8D8D8"), false};
    Background background = Background::Outline;
    qint64 marginVertical = 56;
    Arrangement arrangement = Arrangement::TranslationAbove;
    std::optional<Preset> preset = Preset::Outlined;

    bool operator==(const SubtitleStyle &) const = default;

    static QString defaultFontName() { return QStringLiteral("Hiragino Sans GB"); }
    // The family on-screen renderers ask the system for: the stored Mac font name maps to the
    // installed CJK font.
    static QString systemFontFamily(const QString &fontName);
    // The fonts folder handed to renderers that need one (FFmpeg's subtitles filter).
    static QString systemFontsDirectory() { return QStringLiteral("/usr/share/fonts"); }
    static constexpr qint64 minimumSize = 24;
    static constexpr qint64 maximumSize = 160;
    // The highest margin that keeps the whole block inside the 1080-pixel frame.
    qint64 maxMarginVertical() const;

    static SubtitleStyle forPreset(Preset preset);
    // Switches preset, keeping what the user changed: background, weight and colour follow only
    // when they still equal the old preset's; sizes are rescaled; font, margin, arrangement stay.
    void applyPreset(Preset preset);
    QList<ComposedCue> arrange(const QList<ComposedCue> &cues) const;
    std::pair<Language, Language> lineLanguages(const ComposedCue &cue) const;
    Line &line(Language language) { return language == Language::Translation ? translation : original; }
    const Line &line(Language language) const { return language == Language::Translation ? translation : original; }
    void copyLine(Language target, Language source) { line(target) = line(source); }
    static qint64 clampedSize(double size);

    // Nested form, "preset" only when set. Decoding also reads the older flat form; throws
    // RecordJsonError where the stored form says decoding fails.
    QJsonObject toJson() const;
    static SubtitleStyle fromJson(const QJsonValue &value);

};

size_t qHash(const SubtitleStyle::Line &line, size_t seed = 0);
size_t qHash(const SubtitleStyle &style, size_t seed = 0);

template <>
struct RawValues<SubtitleStyle::Background> {
    static constexpr std::array<std::string_view, 2> texts{"outline", "box"};
};

template <>
struct RawValues<SubtitleStyle::Arrangement> {
    static constexpr std::array<std::string_view, 3> texts{"translationAbove", "originalAbove", "translationOnly"};
};

template <>
struct RawValues<SubtitleStyle::Preset> {
    static constexpr std::array<std::string_view, 3> texts{"outlined", "boxed", "large"};
};

template <>
struct RawValues<SubtitleStyle::Language> {
    static constexpr std::array<std::string_view, 2> texts{"translation", "original"};
};

} // namespace pelko
