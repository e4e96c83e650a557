/*
 * Checks the model behind the subtitle style controls: which line it edits, what it writes and
 * what the controls show. The fixture joins one LibraryService, which holds the style, to one
 * StyleTabModel, which reads the style from it and writes back to it. start() puts a style into
 * the library and picks the line to edit; an action on the model then changes the library, which
 * announces it with subtitleStyleChanged. Counting that signal tells a write from an action that
 * did nothing. Cases of one test share the same pair of objects, so start() has to reset both.
 */
#include "StyleTabModel.h"

#include "library/LibraryService.h"
#include "support/TestEnvironment.h"

#include <QFont>
#include <QFontDatabase>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace pelko::test {
namespace {

using Style = SubtitleStyle;
using Arrangement = Style::Arrangement;

// Starts from the default style and applies the change, so a table row names only what differs
// from the default.
Style with(const std::function<void(Style &)> &change)
{
    Style style;
    change(style);
    return style;
}

// GoogleTest builds a new fixture for each test, so no style or edited line carries over from one
// test to another.
class StyleTabModelTest : public ::testing::Test {
protected:
    StyleTabModelTest()
    {
        library.open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        model.setLibrary(&library);
    }

    // The check shows that the library keeps a style exactly as given, even a margin of 1000, so
    // the limits met in the tests below are the model's. A failed ASSERT leaves only this
    // function, not the test that called it.
    void start(const Style &style, const QString &editing = QStringLiteral("translation"))
    {
        library.updateSubtitleStyle(style);
        model.setEditing(editing);
        ASSERT_EQ(library.subtitleStyle(), style);
    }

    // Declared before the model, which keeps a pointer to it, so that the model is destroyed
    // first.
    LibraryService library;
    StyleTabModel model;
};

TEST_F(StyleTabModelTest, EachActionWritesTheCurrentStyleOnceWithOneFieldChanged)
{
    // A size step is 4 and a margin step is 8. 62 becomes 66, 26 − 4 = 22 is held at 24 and 158 +
    // 4 = 162 at 160; the margin goes from 56 to 64, 912 + 8 = 920 is held at 914 and 5 − 8 = −3
    // at 0.
    const struct {
        const char *name;
        // The margin of 1000 shows the order of work: the step comes first, then the limit. 1000 −
        // 8 = 992 is still too high and lands on 914; limiting first would give 906.
        Style before;
        // The line the user picked. While only the translation is shown, an action goes to the
        // translation even if this says "original".
        const char *editing;
        // Swatches and presets are chosen by index: swatch 2 is "#F7D154" and 3 is "#E8A13A",
        // preset 2 is Large.
        std::function<void(StyleTabModel &)> act;
        // The whole style, so a second field changed by mistake fails the case. A copy takes over
        // every field of the other line, and choosing a preset replaces the style except for a
        // colour the user has set.
        Style after;
    } cases[] = {
        {"font", Style(), "translation", [](StyleTabModel &m) { m.chooseFont("STHeiti"); },
         with([](Style &s) { s.translation.fontName = "STHeiti"; })},
        {"font of the original", Style(), "original", [](StyleTabModel &m) { m.chooseFont("STHeiti"); },
         with([](Style &s) { s.original.fontName = "STHeiti"; })},
        {"larger", Style(), "translation", [](StyleTabModel &m) { m.stepSize(1); },
         with([](Style &s) { s.translation.size = 66; })},
        {"smaller stops at 24", with([](Style &s) { s.original.size = 26; }), "original",
         [](StyleTabModel &m) { m.stepSize(-1); }, with([](Style &s) { s.original.size = 24; })},
        {"larger stops at 160", with([](Style &s) { s.translation.size = 158; }), "translation",
         [](StyleTabModel &m) { m.stepSize(1); }, with([](Style &s) { s.translation.size = 160; })},
        {"translation only edits the translation", with([](Style &s) { s.arrangement = Arrangement::TranslationOnly; }),
         "original", [](StyleTabModel &m) { m.stepSize(1); },
         with([](Style &s) { s.arrangement = Arrangement::TranslationOnly; s.translation.size = 66; })},
        {"swatch", Style(), "original", [](StyleTabModel &m) { m.chooseSwatch(2); },
         with([](Style &s) { s.original.color = "#F7D154"; })},
        {"swatch over a lower-case colour", with([](Style &s) { s.translation.color = "#f7d154"; }), "translation",
         [](StyleTabModel &m) { m.chooseSwatch(3); }, with([](Style &s) { s.translation.color = "#E8A13A"; })},
        {"bold keeps the preset", Style::forPreset(Style::Preset::Boxed), "translation",
         [](StyleTabModel &m) { m.setBold(true); },
         with([](Style &s) { s = Style::forPreset(Style::Preset::Boxed); s.translation.isBold = true; })},
        {"copy the original's look", with([](Style &s) { s.original.isBold = true; }), "translation",
         [](StyleTabModel &m) { m.copyOtherLine(); },
         with([](Style &s) { s.original.isBold = true; s.translation = s.original; })},
        {"copy the translation's look", Style(), "original", [](StyleTabModel &m) { m.copyOtherLine(); },
         with([](Style &s) { s.original = s.translation; })},
        {"arrangement", Style(), "translation", [](StyleTabModel &m) { m.chooseArrangement("originalAbove"); },
         with([](Style &s) { s.arrangement = Arrangement::OriginalAbove; })},
        {"higher", Style(), "translation", [](StyleTabModel &m) { m.stepMargin(1); },
         with([](Style &s) { s.marginVertical = 64; })},
        {"higher stops at the bound", with([](Style &s) { s.marginVertical = 912; }), "translation",
         [](StyleTabModel &m) { m.stepMargin(1); }, with([](Style &s) { s.marginVertical = 914; })},
        {"lower from above the bound comes into range", with([](Style &s) { s.marginVertical = 1000; }), "translation",
         [](StyleTabModel &m) { m.stepMargin(-1); }, with([](Style &s) { s.marginVertical = 914; })},
        {"lower stops at 0", with([](Style &s) { s.marginVertical = 5; }), "translation",
         [](StyleTabModel &m) { m.stepMargin(-1); }, with([](Style &s) { s.marginVertical = 0; })},
        {"preset keeps the user's own colour", with([](Style &s) { s.original.color = "#E8A13A"; }), "translation",
         [](StyleTabModel &m) { m.choosePreset(2); },
         with([](Style &s) { s = Style::forPreset(Style::Preset::Large); s.original.color = "#E8A13A"; })},
        {"reset", with([](Style &s) { s.preset.reset(); s.marginVertical = 200; s.original.isBold = true; }), "original",
         [](StyleTabModel &m) { m.resetStyle(); }, Style()},
    };
    for (const auto &c : cases) {
        start(c.before, QString::fromLatin1(c.editing));
        // Created after start(), whose own update may emit the signal and would spoil the count.
        // It lives for one round, so each case counts from zero.
        QSignalSpy written(&library, &LibraryService::subtitleStyleChanged);
        c.act(model);
        EXPECT_EQ(library.subtitleStyle(), c.after) << c.name;
        EXPECT_EQ(written.count(), 1) << c.name;
    }
}

TEST_F(StyleTabModelTest, ActionsAtTheirLimitsOrWithoutALibraryWriteNothing)
{
    // Each action either asks for the value that is already there or for one that doesn't exist.
    // There are four swatches, so index 4 is one too far, and −1 lies before the first preset.
    const struct {
        const char *name;
        Style before;
        std::function<void(StyleTabModel &)> act;
    } cases[] = {
        {"smallest", with([](Style &s) { s.translation.size = 24; }), [](StyleTabModel &m) { m.stepSize(-1); }},
        {"largest", with([](Style &s) { s.translation.size = 160; }), [](StyleTabModel &m) { m.stepSize(1); }},
        {"lowest", with([](Style &s) { s.marginVertical = 0; }), [](StyleTabModel &m) { m.stepMargin(-1); }},
        {"highest", with([](Style &s) { s.marginVertical = 914; }), [](StyleTabModel &m) { m.stepMargin(1); }},
        {"the same font", Style(), [](StyleTabModel &m) { m.chooseFont("Hiragino Sans GB"); }},
        {"the default again", Style(), [](StyleTabModel &m) { m.resetStyle(); }},
        {"no such swatch", Style(), [](StyleTabModel &m) { m.chooseSwatch(4); }},
        {"no such preset", Style(), [](StyleTabModel &m) { m.choosePreset(-1); }},
        {"no such arrangement", Style(), [](StyleTabModel &m) { m.chooseArrangement("sideBySide"); }},
    };
    for (const auto &c : cases) {
        // Edits the translation, the default of start(), which is why the size cases set the
        // translation's size.
        start(c.before);
        QSignalSpy written(&library, &LibraryService::subtitleStyleChanged);
        c.act(model);
        EXPECT_EQ(library.subtitleStyle(), c.before) << c.name;
        EXPECT_EQ(written.count(), 0) << c.name;
    }

    // With no library open the controls keep showing the unchanged style.
    LibraryService closed;
    StyleTabModel onClosed;
    // This model has a library object, but nothing was opened in it. Both actions are dropped, and
    // 62 is the default size of the translation.
    onClosed.setLibrary(&closed);
    onClosed.stepSize(1);
    onClosed.choosePreset(2);
    EXPECT_EQ(closed.subtitleStyle(), Style());
    EXPECT_EQ(onClosed.size(), 62);
    // No library object at all: reading falls back to the default style and an action is ignored.
    StyleTabModel alone;
    alone.setBold(true);
    EXPECT_FALSE(alone.bold());
    EXPECT_FALSE(alone.resetEnabled());
}

TEST_F(StyleTabModelTest, TheControlsShowTheActiveLineOfTheCurrentStyle)
{
    // Each row sets a style and an edited line, and lists what every control must then show.
    const struct {
        const char *name;
        Style style;
        const char *editing;
        // The line the controls act on. It equals the edited line except with translation only,
        // where it is the translation.
        const char *active;
        int size;
        // Index into swatches(), or −1 if the line's colour is none of them. Letter case doesn't
        // count: "#e8a13a" is found at 3.
        int swatch;
        bool bold;
        // Lines that can't be picked for editing: the original, as long as only the translation is
        // shown. The note beside the control says why.
        QStringList disabled;
        QString note;
        // Copying needs two visible lines, so the button goes away with translation only, while
        // its title is still answered.
        bool showsCopy;
        // Names the line that is copied from, which is the one not being edited.
        QString copyTitle;
        // Off when both lines already look the same, since a copy would change nothing.
        bool copyEnabled;
        // On as soon as the style differs from the default in anything, even if only the preset is
        // unset or another one and every visible value is the same.
        bool resetEnabled;
        int margin;
        // The highest margin depends on the text that has to fit above it. The translation alone
        // at 62 leaves 980; an original line of 42 takes 66 from that, leaving 914, and one of 62
        // takes 91, leaving 889.
        int marginMaximum;
    } cases[] = {
        {"default", Style(), "translation", "translation", 62, 0, false, {}, "", true, "使用原文样式", true, false, 56, 914},
        {"the original", Style(), "original", "original", 42, 1, false, {}, "", true, "使用译文样式", true, false, 56, 914},
        {"translation only", with([](Style &s) { s.arrangement = Arrangement::TranslationOnly; }), "original",
         "translation", 62, 0, false, {"original"}, "只要译文时不显示原文", false, "使用原文样式", true, true, 56, 980},
        {"lower-case amber", with([](Style &s) { s.translation.color = "#e8a13a"; s.translation.isBold = true; }),
         "translation", "translation", 62, 3, true, {}, "", true, "使用原文样式", true, true, 56, 914},
        {"a colour of no swatch", with([](Style &s) { s.original.color = "#123456"; }), "original", "original", 42, -1,
         false, {}, "", true, "使用译文样式", true, true, 56, 914},
        {"lines alike", with([](Style &s) { s.original = s.translation; }), "original", "original", 62, 0, false, {}, "",
         true, "使用译文样式", false, true, 56, 889},
        {"no preset", with([](Style &s) { s.preset.reset(); }), "translation", "translation", 62, 0, false, {}, "", true,
         "使用原文样式", true, true, 56, 914},
        {"another preset", with([](Style &s) { s.preset = Style::Preset::Large; }), "translation", "translation", 62, 0,
         false, {}, "", true, "使用原文样式", true, true, 56, 914},
    };
    for (const auto &c : cases) {
        start(c.style, QString::fromLatin1(c.editing));
        EXPECT_EQ(model.activeLanguage(), QString::fromLatin1(c.active)) << c.name;
        EXPECT_EQ(model.size(), c.size) << c.name;
        EXPECT_EQ(model.selectedSwatch(), c.swatch) << c.name;
        EXPECT_EQ(model.bold(), c.bold) << c.name;
        EXPECT_EQ(model.disabledLines(), c.disabled) << c.name;
        EXPECT_EQ(model.textNote(), c.note) << c.name;
        EXPECT_EQ(model.showsCopy(), c.showsCopy) << c.name;
        EXPECT_EQ(model.copyTitle(), c.copyTitle) << c.name;
        EXPECT_EQ(model.copyEnabled(), c.copyEnabled) << c.name;
        EXPECT_EQ(model.resetEnabled(), c.resetEnabled) << c.name;
        EXPECT_EQ(model.margin(), c.margin) << c.name;
        EXPECT_EQ(model.marginMaximum(), c.marginMaximum) << c.name;
    }
}

// The fonts offered are the ones this machine has for Chinese text, the default first under the
// name of the font that draws it; the stored default keeps its name.
TEST_F(StyleTabModelTest, OffersThisMachinesChineseFontsWithTheDefaultFirst)
{
    // Writes each entry as "name=title", where the name is what the style stores and the title is
    // what the menu shows. It asks the model afresh on every call, so it can be used before and
    // after a change.
    const auto names = [&] {
        QStringList listed;
        for (const QVariant &entry : model.fontEntries())
            listed << entry.toMap().value("name").toString() + "=" + entry.toMap().value("title").toString();
        return listed;
    };
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_TRUE(families.contains("Noto Sans CJK SC")) << "fonts-noto-cjk";
    ASSERT_TRUE(families.contains("Noto Serif CJK SC"));
    start(Style());
    const QStringList offered = names();
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first(), "Hiragino Sans GB=Noto Sans CJK SC");
    EXPECT_TRUE(offered.contains("Noto Serif CJK SC=Noto Serif CJK SC")) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains("Noto Sans CJK SC=Noto Sans CJK SC")) << "the default stands for its own font";
    // The first entry is skipped because its name and title differ on purpose; for each of the
    // others both must be the same installed family.
    for (const QString &entry : offered.mid(1)) {
        const QString name = entry.section('=', 0, 0);
        EXPECT_TRUE(families.contains(name)) << name.toStdString();
        EXPECT_EQ(entry.section('=', 1), name);
    }
    // The Chinese names of Hiragino Sans GB and STHeiti. A title has to name the font that draws
    // the text, so neither may turn up in the menu.
    for (const char *foreign : {"冬青黑体", "华文黑体"})
        EXPECT_FALSE(offered.join(',').contains(QString::fromUtf8(foreign))) << foreign;

    // A stored name from elsewhere is listed last until a font of the list is chosen.
    start(with([](Style &s) { s.translation.fontName = "STHeiti"; }));
    EXPECT_EQ(model.fontName(), "STHeiti");
    // The list is the earlier one plus a single entry at its end, so the order of the offered
    // fonts must not change.
    EXPECT_EQ(names(), offered + QStringList{"STHeiti=STHeiti"});
    // The original line has a listed font: its menu has no extra entry.
    model.setEditing("original");
    EXPECT_EQ(names(), offered);
    model.setEditing("translation");
    model.chooseFont("Noto Serif CJK SC");
    // Once a listed font is chosen, the extra entry is gone, and STHeiti can't be picked from this
    // menu again.
    EXPECT_EQ(names(), offered);
    EXPECT_EQ(model.fontName(), "Noto Serif CJK SC");
}

TEST_F(StyleTabModelTest, TheEditedLineComesBackWhenTranslationOnlyEnds)
{
    start(Style(), "original");
    // Spies on the model, not on the library: the controls refresh on this signal.
    QSignalSpy shown(&model, &StyleTabModel::styleChanged);
    model.chooseArrangement("translationOnly");
    EXPECT_EQ(model.activeLanguage(), "translation");
    // editing() keeps the user's choice through the change, while activeLanguage() is worked out
    // from that choice and the arrangement. So the original returns without being picked again.
    EXPECT_EQ(model.editing(), "original");
    model.chooseArrangement("translationAbove");
    EXPECT_EQ(model.activeLanguage(), "original");
    EXPECT_EQ(model.size(), 42);
    // Two changes of arrangement must be announced at least twice; further signals are allowed.
    EXPECT_GE(shown.count(), 2);

    // A change made elsewhere shows at once and the next action builds on it.
    Style elsewhere = library.subtitleStyle();
    elsewhere.marginVertical = 300;
    // Goes past the model straight to the library, as another window might.
    library.updateSubtitleStyle(elsewhere);
    EXPECT_EQ(model.margin(), 300);
    model.setBold(true);
    // The action starts from the library's current style. Had the model worked on a copy of its
    // own, this write would have put the margin back to 56.
    EXPECT_EQ(library.subtitleStyle().marginVertical, 300);
    EXPECT_TRUE(library.subtitleStyle().original.isBold);

    // The copy button is off right after a copy and on again once a line changes.
    model.copyOtherLine();
    EXPECT_FALSE(model.copyEnabled());
    // After the copy both lines have the size 62, and one step takes the original to 66, so they
    // differ again.
    model.stepSize(1);
    EXPECT_TRUE(model.copyEnabled());
}

TEST_F(StyleTabModelTest, PresetCardsPreviewEachPresetOverTheCurrentStyle)
{
    // Fetches the cards anew on every call, so the same helper shows the state after each change
    // of style.
    const auto card = [&](int index) { return model.presetCards().at(index).toMap(); };
    start(Style());
    // Must stop the test on failure, because at() may not be called with an index outside the
    // list.
    ASSERT_EQ(model.presetCards().size(), 3);
    EXPECT_EQ(card(0).value("title").toString(), "描边");
    EXPECT_EQ(card(1).value("title").toString(), "底框");
    EXPECT_EQ(card(2).value("title").toString(), "大字");
    EXPECT_TRUE(card(0).value("selected").toBool());
    EXPECT_FALSE(card(1).value("selected").toBool() || card(2).value("selected").toBool());
    // A preset whose translation size equals the current one is drawn at 0.3.
    EXPECT_DOUBLE_EQ(card(0).value("scale").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(card(0).value("firstSize").toDouble(), 52 * 0.3);
    // The large preset's translation is 84 against the current 62, so its card is drawn bigger in
    // that ratio: 0.3 × 84 / 62, about 0.41.
    EXPECT_DOUBLE_EQ(card(2).value("scale").toDouble(), 0.3 * 84 / 62);
    EXPECT_DOUBLE_EQ(card(2).value("firstSize").toDouble(), 52 * 0.3 * 84 / 62);
    // The current colour is the default one, so the card shows the preset's own yellow; a colour
    // set by the user would take its place, as checked further down.
    EXPECT_EQ(card(2).value("firstColor").value<QColor>(), QColor(0xF7, 0xD1, 0x54));
    EXPECT_EQ(card(2).value("firstWeight").toInt(), int(QFont::Bold));
    EXPECT_EQ(card(0).value("firstWeight").toInt(), int(QFont::DemiBold));
    EXPECT_EQ(card(0).value("firstFamily").toString(), "Noto Sans CJK SC");
    EXPECT_FALSE(card(0).value("box").toBool());
    EXPECT_TRUE(card(1).value("box").toBool());
    EXPECT_DOUBLE_EQ(card(1).value("bottomDistance").toDouble(), 14);
    EXPECT_EQ(StyleTabModel::sampleText(), "字幕");

    // Sizes are relative to the current style: the own card stays at 0.3, the large one has
    // 93 × 84 / 62 = 126 over 93, and one rescaled past 160 is held there.
    start(with([](Style &s) { s.translation.size = 93; s.original.size = 84; s.translation.color = "#E8A13A"; }));
    EXPECT_DOUBLE_EQ(card(0).value("scale").toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(card(2).value("scale").toDouble(), 0.3 * 126 / 93);
    EXPECT_EQ(card(1).value("firstColor").value<QColor>(), QColor(0xE8, 0xA1, 0x3A)); // the user's colour stays
    start(with([](Style &s) { s.translation.size = 124; }));
    // 84 × 124 / 62 = 168, which is over the largest size, so the card is measured with 160.
    EXPECT_DOUBLE_EQ(card(2).value("scale").toDouble(), 0.3 * 160 / 124);

    // A tuned preset keeps its card; a style without a preset selects none.
    start(Style::forPreset(Style::Preset::Large));
    // 84 − 4 = 80 no longer matches the preset's size, but the style still carries the preset, and
    // that is what marks the card.
    model.stepSize(-1);
    EXPECT_TRUE(card(2).value("selected").toBool());
    start(with([](Style &s) { s.preset.reset(); }));
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(card(index).value("selected").toBool()) << index;
    // Choosing a card is written with its preset.
    model.choosePreset(1);
    // The preset is optional; the comparison holds only if one is set and it is this one.
    EXPECT_EQ(library.subtitleStyle().preset, Style::Preset::Boxed);
    EXPECT_TRUE(card(1).value("selected").toBool());
}

TEST_F(StyleTabModelTest, ThePlayerAndTheStudioDifferInTheirNotes)
{
    // One model serves both places, and each gets one note: the player says that the style also
    // applies to the studio and to exports, the studio that the subtitles can be dragged on the
    // picture.
    const struct {
        bool inPlayer;
        QString positionNote;
        QString resetCaption;
    } cases[] = {
        {true, "", "工作室和导出也用这套样式"},
        {false, "也可以在画面上直接拖字幕", ""},
    };
    for (const auto &c : cases) {
        // Needs no style or reset, since the two notes depend on this flag alone.
        model.setInPlayer(c.inPlayer);
        EXPECT_EQ(model.positionNote(), c.positionNote) << c.inPlayer;
        EXPECT_EQ(model.resetCaption(), c.resetCaption) << c.inPlayer;
    }
    // The order matters, as chooseSwatch() and selectedSwatch() speak of colours by their index in
    // this list.
    EXPECT_EQ(StyleTabModel::swatches(), (QStringList{"#FFFFFF", "#D8D8D8", "#F7D154", "#E8A13A"}));
    EXPECT_EQ(StyleTabModel::swatchColors().at(3).value<QColor>(), QColor(0xE8, 0xA1, 0x3A));
    // Runs parallel to arrangementOptions(): a title and the option at the same index belong
    // together, so both lists must be reordered together. The options are the words
    // chooseArrangement() accepts.
    EXPECT_EQ(StyleTabModel::arrangementTitles(), (QStringList{"译文在上", "原文在上", "只要译文"}));
    EXPECT_EQ(StyleTabModel::arrangementOptions(), (QStringList{"translationAbove", "originalAbove", "translationOnly"}));
}

} // namespace
} // namespace pelko::test
