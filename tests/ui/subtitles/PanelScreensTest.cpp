/*
 * Renders the panel controls in a window and checks them as a user would meet them, through
 * measured rectangles, sampled pixels, clicks and keys. The QML root in each test owns the state:
 * controls report through signals, the handlers write root properties, and the test reads those
 * back. Each test makes its own ScreenshotHarness, so counters start from zero. Items are found by
 * objectName, which ties the tests to the names used inside the QML components.
 */
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// A redo panel as the translation panels build it, 288 wide, with the popover's other
// controls under it.
constexpr auto panel = R"(
    import QtQuick.Layouts
    Column {
        id: list
        width: 288
        spacing: 10
        property int cancels
        property int confirms
        property int infos
        property string model: "deepseek"
        property int size: 1
        property int sizeClicks
        property bool smart
        RedoPanel {
            objectName: "panel"
            width: parent.width
            title: "重新翻译 简体中文"
            note: "换了模型会另存一版，两版都能选。只重译这一条，原文和其他译文不变；翻译会用你在设置里填的接口，按字数计费。"
            confirmTitle: "重新翻译"
            onCancelled: list.cancels++
            onConfirmed: list.confirms++
            OptionRow {
                objectName: "modelRow"
                Layout.fillWidth: true
                label: "翻译模型"
                PopupField {
                    objectName: "modelField"
                    textRole: "title"
                    valueRole: "value"
                    model: [{ title: "DeepSeek", value: "deepseek" }, { title: "GPT-4o mini", value: "gpt-4o-mini" }]
                    selection: list.model
                    onChosen: (value) => list.model = value
                }
            }
            OptionRow {
                objectName: "breaksRow"
                Layout.fillWidth: true
                label: "智能断句"
                showsInfo: true
                infoLabel: "关于智能断句"
                onInfoRequested: list.infos++
                MiniSwitch { checked: true }
            }
        }
        SmartTranslationRow {
            objectName: "smartRow"
            width: parent.width
            isOn: list.smart
            onToggled: (on) => list.smart = on
        }
        Row {
            width: parent.width
            Text { text: "字号"; color: Darkroom.text; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
            Item { width: parent.width - 30 - picker.width; height: 1 }
            SizeGlyphPicker {
                id: picker
                objectName: "sizePicker"
                selection: list.size
                onChosen: (size) => { list.size = size; list.sizeClicks++ }
            }
        }
    })";

// Clicks take whole pixels, while centreOf gives a floating-point position.
QPoint centre(ScreenshotHarness &screen, const QString &name)
{
    return screen.centreOf(name).toPoint();
}

TEST(PanelScreens, RedoPanelWrapsItsNoteAboveTheButtonsAndEscapeCancels)
{
    ScreenshotHarness screen;
    QQuickItem *list = screen.showQml(panel, {}, QSize(320, 400));
    ASSERT_TRUE(list);
    screen.grab();

    // The root only counts the panel's signals and does not hide it, so the rectangles measured
    // here stay good for the clicks further down.
    const QRectF note = screen.sceneRect(QStringLiteral("panelNote"));
    const QRectF confirm = screen.sceneRect(QStringLiteral("confirmButton"));
    const QRectF cancel = screen.sceneRect(QStringLiteral("cancelButton"));
    const QRectF card = screen.sceneRect(QStringLiteral("panel"));
    EXPECT_GT(note.height(), 30); // wrapped over lines, not cut
    EXPECT_GE(confirm.top(), note.bottom());
    // The content ends 12 inside the card's right edge. The model field is held to the same line
    // below, so buttons and fields align.
    EXPECT_NEAR(confirm.right(), card.right() - 12, 1);
    EXPECT_LT(cancel.right(), confirm.left());
    EXPECT_DOUBLE_EQ(confirm.height(), 26);
    // The option rows: 26 high, the info button only where asked for, the field 130 wide.
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("modelRow")).height(), 26);
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("modelField")).width(), 130);
    // Both rows contain an item named infoButton, so each lookup is limited to one row. The button
    // has to exist even where it is hidden, because the result is used directly.
    EXPECT_FALSE(ScreenshotHarness::find(QStringLiteral("infoButton"), screen.find(QStringLiteral("modelRow")))->isVisible());
    EXPECT_TRUE(ScreenshotHarness::find(QStringLiteral("infoButton"), screen.find(QStringLiteral("breaksRow")))->isVisible());
    EXPECT_NEAR(screen.sceneRect(QStringLiteral("modelField")).right(), card.right() - 12, 1);
    // The amber ring at 35 %.
    const QColor ring = screen.pixel({card.center().x(), card.top() + 0.5});
    // Amber has far more red than blue, while a neutral grey has about the same of both, so the
    // margin of 20 tells the ring from a plain grey border.
    EXPECT_GT(ring.red(), ring.blue() + 20);

    // Key events go to the item with focus in the active window, so the window is activated before
    // Escape is sent.
    ASSERT_TRUE(screen.activate());
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    EXPECT_EQ(list->property("cancels").toInt(), 1);
    handClick(screen.window(), confirm.center().toPoint());
    handClick(screen.window(), cancel.center().toPoint());
    EXPECT_EQ(list->property("confirms").toInt(), 1);
    // One cancel came from Escape and one from the button; the confirm click in between must not
    // add to it.
    EXPECT_EQ(list->property("cancels").toInt(), 2);
    handClick(ScreenshotHarness::find(QStringLiteral("infoButton"), screen.find(QStringLiteral("breaksRow"))));
    EXPECT_EQ(list->property("infos").toInt(), 1);

    // The pop-up writes the chosen value back through its owner.
    handClick(screen.window(), centre(screen, QStringLiteral("modelField")));
    QQuickItem *field = screen.find(QStringLiteral("modelField"));
    // The click only starts the opening. The list is asked for its rows after opened turns true,
    // since they may not have been created before that.
    ASSERT_TRUE(screen.waitUntil([&] { return field->property("popup").value<QObject *>()->property("opened").toBool(); }));
    screen.grab(QStringLiteral("popup"));
    QObject *popup = field->property("popup").value<QObject *>();
    auto *view = qobject_cast<QQuickItem *>(popup->property("contentItem").value<QObject *>());
    ASSERT_TRUE(view);
    // The pointer stays null if the call fails or the list has no item for index 1 yet, and the
    // assertion then stops the test before the pointer is used.
    QQuickItem *second = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, second), Q_ARG(int, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("GPT-4o mini"));
    handClick(screen.window(), screen.sceneRect(second).center().toPoint());
    // The row shows the title, but the signal carries the entry's value, so model goes from
    // deepseek to gpt-4o-mini and not to the visible text.
    EXPECT_EQ(list->property("model").toString(), QStringLiteral("gpt-4o-mini"));
}

TEST(PanelScreens, SizePickerAndSmartTranslationSwitchWriteThroughTheirOwner)
{
    ScreenshotHarness screen;
    QQuickItem *list = screen.showQml(panel, {}, QSize(320, 400));
    ASSERT_TRUE(list);
    // The glyph names end in the size value, so sizeGlyph1 is the one selected at the start by the
    // root's size of 1.
    const QRectF medium = screen.sceneRect(QStringLiteral("sizeGlyph1"));
    EXPECT_EQ(medium.size(), QSizeF(34, 24));
    screen.grab();
    // The selected glyph sits on the 16 % fill, the others on the group's 6 %.
    const QColor selectedFill = screen.pixel({medium.left() + 3, medium.top() + 3});
    const QRectF small = screen.sceneRect(QStringLiteral("sizeGlyph0"));
    const QColor plainFill = screen.pixel({small.left() + 3, small.top() + 3});
    EXPECT_GT(selectedFill.lightness(), plainFill.lightness() + 10);

    // A click on the selected size still emits chosen. The size stays 1 either way, so only the
    // separate click counter can show it.
    handClick(screen.window(), medium.center().toPoint()); // the same size again
    EXPECT_EQ(list->property("sizeClicks").toInt(), 1);
    handClick(screen.window(), centre(screen, QStringLiteral("sizeGlyph2")));
    EXPECT_EQ(list->property("size").toInt(), 2);
    screen.grab(QStringLiteral("large"));

    const QRectF row = screen.sceneRect(QStringLiteral("smartRow"));
    EXPECT_DOUBLE_EQ(row.height(), 30);
    EXPECT_NEAR(screen.sceneRect(QStringLiteral("smartTranslationTitle")).left(), row.left() + 44, 1);
    // The switch is bound to list.smart, which changes only in the onToggled handler, so a true
    // value afterwards proves that the signal reached the owner.
    handClick(screen.window(), centre(screen, QStringLiteral("smartTranslationSwitch")));
    EXPECT_TRUE(list->property("smart").toBool());
}

TEST(PanelScreens, SpokenLanguageMenuOffersAutomaticFirstAndEmitsTheChosenCode)
{
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(R"(
        Item {
            id: host
            width: 300; height: 440
            property string chosen
            Button { id: opener; objectName: "opener"; text: "重新生成原声字幕"; onClicked: menu.popup(opener, 0, opener.height) }
            SpokenLanguageMenu { id: menu; objectName: "languages"; onLanguageChosen: (code) => host.chosen = code }
        })", {}, QSize(320, 480));
    ASSERT_TRUE(root);
    handClick(screen.window(), centre(screen, QStringLiteral("opener")));
    QQuickItem *japanese = nullptr;
    // The menu's rows may not exist or have a size right after the click, so the lookup is
    // repeated until the Japanese row is visible with a height. The pointer it leaves is used
    // below.
    ASSERT_TRUE(screen.waitUntil([&] {
        japanese = screen.find(QStringLiteral("spokenLanguage_ja"));
        return japanese && japanese->isVisible() && japanese->height() > 0;
    }));
    const QRectF automatic = screen.sceneRect(QStringLiteral("automaticLanguage"));
    const QRectF section = screen.sceneRect(QStringLiteral("spokenLanguageSection"));
    const QRectF english = screen.sceneRect(QStringLiteral("spokenLanguage_en"));
    const QRectF italian = screen.sceneRect(QStringLiteral("spokenLanguage_it"));
    // Top edges alone give the order: automatic detection, the section heading, then English,
    // Japanese and Italian, which are the first, third and last of the language codes.
    EXPECT_LT(automatic.top(), section.top());
    EXPECT_LT(section.top(), english.top());
    EXPECT_LT(english.top(), screen.sceneRect(japanese).top());
    EXPECT_LT(screen.sceneRect(japanese).top(), italian.top());
    // Automatic detection has its own entry, so it must not turn up a second time among the
    // language rows.
    EXPECT_FALSE(screen.find(QStringLiteral("spokenLanguage_auto")));
    screen.grab();
    handClick(screen.window(), screen.sceneRect(japanese).center().toPoint());
    EXPECT_EQ(root->property("chosen").toString(), QStringLiteral("ja"));
}

} // namespace
} // namespace pelko::test
