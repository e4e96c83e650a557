/*
 * Turns the library's current subtitle style into values for the style controls, and turns each
 * user action into one changed style handed back to the library. Reads go through style(), edits
 * through write(). An edit emits nothing itself: the controls refresh when the library's
 * subtitleStyleChanged arrives, which setLibrary() forwards as styleChanged. The getters and edits
 * that concern one line all ask activeLanguageValue() which line that is, so what is shown and
 * what is changed stay the same line.
 */
#include "StyleTabModel.h"

#include "InterfaceFonts.h"
#include "library/LibraryService.h"
#include "model/HexColor.h"
#include "player/SubtitleLayout.h"

#include <QCoreApplication>
#include <QFontDatabase>

#include <algorithm>

namespace pelko {
namespace {

using Preset = SubtitleStyle::Preset;
using Arrangement = SubtitleStyle::Arrangement;

QString studioText(const char *text, const char *comment = nullptr)
{
    // The source text is the lookup key, and Qt returns it unchanged when no translation matches,
    // so the Chinese wording is also the fallback.
    return QCoreApplication::translate("Studio", text, comment);
}

struct FontChoice {
    QString name;
    QString title;
};

// The fonts this machine has for Chinese text: the stored default first, under the name of the
// font that draws it, then every other family the font database lists for Simplified Chinese.
const QList<FontChoice> &fontChoices()
{
    // Built once, on the first call; a font installed while the program runs does not appear until
    // the next start.
    static const QList<FontChoice> choices = [] {
        QList<FontChoice> list{{SubtitleStyle::defaultFontName(), InterfaceFonts::family()}};
        for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            // The interface family is skipped because the first entry already stands for it under
            // the stored default name. Private families are those the system keeps out of font
            // pickers.
            if (family != InterfaceFonts::family() && !QFontDatabase::isPrivateFamily(family))
                list.append({family, family});
        }
        return list;
    }();
    return choices;
}

QString presetTitle(Preset preset)
{
    switch (preset) {
    case Preset::Boxed:
        return studioText("底框");
    case Preset::Large:
        return studioText("大字");
    // Outlined leaves the switch for the shared return below, which also gives a value outside the
    // listed cases a title.
    case Preset::Outlined:
        break;
    }
    return studioText("描边");
}

} // namespace

StyleTabModel::StyleTabModel(QObject *parent) : QObject(parent)
{
}

LibraryService *StyleTabModel::library() const
{
    return m_library;
}

void StyleTabModel::setLibrary(LibraryService *library)
{
    if (m_library == library)
        return;
    // Without this, style changes in the previous library would still refresh these controls.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (library)
        connect(library, &LibraryService::subtitleStyleChanged, this, &StyleTabModel::styleChanged);
    // Both signals go out after the new library is stored, so a binding that reads back at once
    // sees its style.
    emit libraryChanged();
    emit styleChanged();
}

void StyleTabModel::setInPlayer(bool inPlayer)
{
    if (m_inPlayer == inPlayer)
        return;
    m_inPlayer = inPlayer;
    emit inPlayerChanged();
}

QString StyleTabModel::editing() const
{
    return rawValue(m_editing);
}

void StyleTabModel::setEditing(const QString &language)
{
    // A raw value that names no language is ignored and the current line stays chosen.
    const std::optional<Language> chosen = parseRaw<Language>(language);
    if (!chosen || *chosen == m_editing)
        return;
    m_editing = *chosen;
    // The style itself is unchanged here, but the per-line properties notify through styleChanged,
    // so it must follow for size, colour and font to be read again for the other line.
    emit editingChanged();
    emit styleChanged();
}

const SubtitleStyle &StyleTabModel::style() const
{
    // Static because a reference is returned; a local default would be gone by the time the caller
    // reads it.
    static const SubtitleStyle fallback;
    return m_library ? m_library->subtitleStyle() : fallback;
}

// While only the translation is shown, the original line cannot be addressed. m_editing is left
// alone, so the user's choice comes back with an arrangement that shows both lines.
StyleTabModel::Language StyleTabModel::activeLanguageValue() const
{
    return translationOnly() ? Language::Translation : m_editing;
}

QVariantList StyleTabModel::presetCards() const
{
    const SubtitleStyle &current = style();
    const ComposedCue sample{0, 1, sampleText(), std::nullopt, std::nullopt};
    QVariantList cards;
    for (const Preset preset : allCases<Preset>()) {
        // Each preset is applied to a copy, so a card previews the preset on top of the user's own
        // style and the library's style stays untouched.
        SubtitleStyle preview = current;
        preview.applyPreset(preset);
        // Cards are sized relative to the current translation size: if that is 60, a preset of 60
        // gets 0.3 and one of 72 gets 0.3 * 72 / 60 = 0.36. The lower bound of 1 keeps a size of 0
        // from dividing by zero.
        const double scale = 0.3 * double(preview.translation.size) / double(std::max<qint64>(current.translation.size, 1));
        // Only the first line's width depends on the card's width, and the overlay keeps it
        // within its own bounds.
        const SubtitleLayout::Block block = SubtitleLayout::overlay(sample, 0, sampleHeight, scale, sampleBottomInset, preview);
        cards << QVariantMap{{"preset", rawValue(preset)},
                             {"title", presetTitle(preset)},
                             {"selected", current.preset == preset},
                             {"scale", scale},
                             {"firstSize", block.first->pointSize},
                             {"firstWeight", int(block.first->weight)},
                             {"firstColor", block.first->color},
                             {"firstFamily", block.first->fontFamily},
                             {"box", block.boxBackground},
                             {"bottomDistance", block.bottomDistance}};
    }
    return cards;
}

QString StyleTabModel::sampleText()
{
    return studioText("字幕", "Sample text in a style preset");
}

QString StyleTabModel::textNote() const
{
    return translationOnly() ? studioText("只要译文时不显示原文") : QString();
}

// The order must match lineTitles(), which names the same lines by position.
QStringList StyleTabModel::lineOptions()
{
    return {rawValue(Language::Translation), rawValue(Language::Original)};
}

QStringList StyleTabModel::lineTitles()
{
    return {studioText("译文"), studioText("原文")};
}

QStringList StyleTabModel::disabledLines() const
{
    return translationOnly() ? QStringList{rawValue(Language::Original)} : QStringList{};
}

QString StyleTabModel::activeLanguage() const
{
    return rawValue(activeLanguageValue());
}

QVariantList StyleTabModel::fontEntries() const
{
    QVariantList entries;
    bool listed = false;
    for (const FontChoice &choice : fontChoices()) {
        entries << QVariantMap{{"name", choice.name}, {"title", choice.title}};
        listed = listed || choice.name == fontName();
    }
    // A style can name a font that this machine does not offer; the extra entry keeps the current
    // choice visible in the list.
    if (!listed)
        entries << QVariantMap{{"name", fontName()}, {"title", fontName()}};
    return entries;
}

QStringList StyleTabModel::swatches()
{
    return {QStringLiteral("#FFFFFF"), QStringLiteral("#D8D8D8"), QStringLiteral("#F7D154"), QStringLiteral("#E8A13A")};
}

QVariantList StyleTabModel::swatchColors()
{
    QVariantList colors;
    for (const QString &swatch : swatches()) {
        // The channels are cut from 0xRRGGBB: #F7D154 gives 0xF7, 0xD1 and 0x54, that is 247, 209
        // and 84.
        const quint32 rgb = HexColor::rgb(swatch).value_or(0xFFFFFF);
        colors << QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    }
    return colors;
}

int StyleTabModel::selectedSwatch() const
{
    // Swatches are written in upper case and the comparison is case-sensitive, so a stored
    // "#f7d154" is found at index 2 only after toUpper().
    return int(swatches().indexOf(activeLine().color.toUpper()));
}

QString StyleTabModel::copyTitle() const
{
    return activeLanguageValue() == Language::Translation ? studioText("使用原文样式") : studioText("使用译文样式");
}

// With both lines equal, a copy would change nothing.
bool StyleTabModel::copyEnabled() const
{
    return style().translation != style().original;
}

QStringList StyleTabModel::arrangementOptions()
{
    QStringList options;
    for (const Arrangement arrangement : allCases<Arrangement>())
        options << rawValue(arrangement);
    return options;
}

// Written by hand while arrangementOptions() walks the enum, so adding or reordering a case means
// changing this list as well.
QStringList StyleTabModel::arrangementTitles()
{
    return {studioText("译文在上"), studioText("原文在上"), studioText("只要译文")};
}

QString StyleTabModel::arrangement() const
{
    return rawValue(style().arrangement);
}

QString StyleTabModel::positionNote() const
{
    return m_inPlayer ? QString() : studioText("也可以在画面上直接拖字幕");
}

QString StyleTabModel::resetCaption() const
{
    return m_inPlayer ? studioText("工作室和导出也用这套样式") : QString();
}

// The change runs on a copy before this returns, which is why callers may capture their locals by
// reference. Without a library the action is dropped.
void StyleTabModel::write(const std::function<void(SubtitleStyle &)> &change)
{
    if (!m_library)
        return;
    SubtitleStyle next = m_library->subtitleStyle();
    change(next);
    m_library->updateSubtitleStyle(next);
}

void StyleTabModel::choosePreset(int index)
{
    // The index counts in allCases order, the same order in which presetCards() builds its cards.
    if (index < 0 || index >= allCases<Preset>().size())
        return;
    write([preset = allCases<Preset>()[index]](SubtitleStyle &next) { next.applyPreset(preset); });
}

void StyleTabModel::chooseFont(const QString &name)
{
    if (name.isEmpty())
        return;
    const Language language = activeLanguageValue();
    write([&](SubtitleStyle &next) { next.line(language).fontName = name; });
}

void StyleTabModel::stepSize(int direction)
{
    const Language language = activeLanguageValue();
    write([&](SubtitleStyle &next) {
        qint64 &size = next.line(language).size;
        // Any direction not above 0 steps down. Near a bound the step is cut short: 2 below the
        // maximum, a step up adds 2 instead of 4.
        size = std::clamp(size + (direction > 0 ? sizeStep : -sizeStep), SubtitleStyle::minimumSize, SubtitleStyle::maximumSize);
    });
}

void StyleTabModel::chooseSwatch(int index)
{
    if (index < 0 || index >= swatches().size())
        return;
    const Language language = activeLanguageValue();
    write([&](SubtitleStyle &next) { next.line(language).color = swatches()[index]; });
}

void StyleTabModel::setBold(bool bold)
{
    const Language language = activeLanguageValue();
    write([&](SubtitleStyle &next) { next.line(language).isBold = bold; });
}

void StyleTabModel::copyOtherLine()
{
    const Language target = activeLanguageValue();
    // The active line is the one overwritten; the other is only read, as copyTitle() tells the
    // user.
    const Language source = target == Language::Translation ? Language::Original : Language::Translation;
    write([&](SubtitleStyle &next) { next.copyLine(target, source); });
}

void StyleTabModel::chooseArrangement(const QString &arrangement)
{
    const std::optional<Arrangement> chosen = parseRaw<Arrangement>(arrangement);
    if (!chosen)
        return;
    write([&](SubtitleStyle &next) { next.arrangement = *chosen; });
}

void StyleTabModel::stepMargin(int direction)
{
    write([&](SubtitleStyle &next) {
        // A margin above the bound (after a size change) comes down into the range.
        const qint64 bound = next.maxMarginVertical();
        // With a bound of 100, a margin of 97 steps up to 100, and a margin of 5 steps down to 0.
        next.marginVertical = std::clamp<qint64>(next.marginVertical + (direction > 0 ? marginStep : -marginStep), 0, bound);
    });
}

void StyleTabModel::resetStyle()
{
    // Replaces the whole style, so both lines, the arrangement and the margin return to their
    // defaults together; the line being edited stays chosen.
    write([](SubtitleStyle &next) { next = SubtitleStyle{}; });
}

} // namespace pelko
