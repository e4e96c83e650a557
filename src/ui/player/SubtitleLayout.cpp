/*
 * Works out where subtitles go and how large they are, purely from the arguments. overlay() builds
 * a block of one or two lines through the local line(), with a base size of stage height times
 * scale. effectiveScale() puts the style's translation size into that scale, while
 * subtitleBottomInset() does so itself and therefore wants the plain stage scale. Its result has
 * the form of overlay()'s bottomInset.
 */
#include "SubtitleLayout.h"

#include "model/HexColor.h"

#include <algorithm>
#include <cmath>

namespace pelko::SubtitleLayout {

double sizeScale(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::Small:
        return 0.036;
    case SubtitleSize::Large:
        return 0.056;
    case SubtitleSize::Medium:
        break;
    }
    return 0.045;
}

namespace {

Line line(const QString &text, bool originalStyle, double base, const std::optional<SubtitleStyle> &style)
{
    Line made;
    made.text = text;
    if (!style) {
        made.pointSize = originalStyle ? base * 0.68 : base;
        made.weight = originalStyle ? QFont::Medium : QFont::DemiBold;
        made.color = originalStyle ? QColor::fromRgbF(0.86f, 0.86f, 0.86f) : QColor(Qt::white);
        return made;
    }
    const SubtitleStyle::Line &chosen = originalStyle ? style->original : style->translation;
    // The base already stands for the translation, so each line scales by its ratio to that size:
    // base 45 with sizes 62 and 40 gives the original 45 * 40 / 62, about 29. The lower bound of 1
    // prevents a division by zero.
    made.pointSize = base * double(chosen.size) / double(std::max<qint64>(style->translation.size, 1));
    made.weight = originalStyle ? (chosen.isBold ? QFont::DemiBold : QFont::Medium)
                                : (chosen.isBold ? QFont::Bold : QFont::DemiBold);
    made.fontFamily = SubtitleStyle::systemFontFamily(chosen.fontName);
    if (const std::optional<quint32> rgb = HexColor::rgb(chosen.color))
        made.color = QColor((*rgb >> 16) & 0xff, (*rgb >> 8) & 0xff, *rgb & 0xff);
    else
        made.color = originalStyle ? QColor::fromRgbF(0.86f, 0.86f, 0.86f) : QColor(Qt::white);
    return made;
}

} // namespace

Block overlay(const std::optional<ComposedCue> &cue, double width, double height, double scale,
              std::optional<double> bottomInset, const std::optional<SubtitleStyle> &style)
{
    Block block;
    const double base = std::max(height * scale, 10.0);
    block.maxWidth = 0.86 * width;
    block.bottomDistance = bottomInset ? *bottomInset : std::max(0.12 * height, 96.0);
    block.tagBelow = block.bottomDistance > 0.7 * height;
    block.boxBackground = style && style->background == SubtitleStyle::Background::Box;
    if (!cue)
        return block;
    // The cue's primary text stays first either way; this flag only picks which look each line
    // gets. A cue without a second line keeps the translation look.
    const bool swapped = style && style->arrangement == SubtitleStyle::Arrangement::OriginalAbove && cue->secondary;
    block.first = line(cue->primary, swapped, base, style);
    if (cue->secondary)
        block.second = line(*cue->secondary, !swapped, base, style);
    block.spacing = 0.22 * block.first->pointSize;
    return block;
}

double effectiveScale(double stageScale, const SubtitleStyle &style)
{
    return stageScale * double(style.translation.size) / referenceSize;
}

double subtitleBottomInset(const Stage &stage, double scale, const SubtitleStyle &style)
{
    const double band = stage.theater ? 0 : 64;
    const double W = stage.width;
    const double H = stage.height;
    const double Hp = H - band;
    const auto [vw, vh] = stage.videoSize.value_or(std::pair{16.0, 9.0});
    // Written as negated comparisons so that NaN is caught along with zero and negative sizes.
    if (!(W > 0) || !(Hp > 0) || !(vw > 0) || !(vh > 0))
        return stage.theater ? 18 : 82;
    const double fit = std::min(W / vw, Hp / vh);
    const double P = vh * fit;
    const double B = (Hp - P) / 2;
    const double t = double(style.translation.size);
    const double o = double(style.original.size);
    const double u = H * scale * t / referenceSize;
    // Estimated height of the text: with u = 32.4, o = 40 and t = 62, two lines take 32.4 * (0.81
    // + 1.47), about 74.
    const double T = style.arrangement == SubtitleStyle::Arrangement::TranslationOnly
                         ? u * 1.25
                         : u * (1.25 * o / std::max(t, 1.0) + 1.47);
    const double highest = band + B + 0.98 * P - T;
    const double margin = band + B + P * double(style.marginVertical) / 1080;
    const double floor = stage.theater ? (stage.chromeVisible ? 110 : 0) : 82;
    // The floor is applied last, so it wins even where it lifts the block above the highest
    // position.
    return std::max(std::min(margin, highest), floor);
}

} // namespace pelko::SubtitleLayout
