/*
 * Draws a short transcript with two speaker headers and checks dots, names and alignment by pixel
 * and position, then renames the second speaker by mouse and keyboard. The snippet plays the
 * header's owner: it collects the emitted names in the root's `renamed`, where the test reads them
 * back, and leaves `customName` as it was.
 */
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Two runs of a transcript, each under its speaker's header, the rows' texts starting under the names.
constexpr auto transcript = R"(
    Rectangle {
        width: 420; height: 220; color: Darkroom.panel
        property var renamed: []
        Column {
            width: parent.width
            SpeakerHeader { objectName: "first"; width: parent.width; speaker: 1 }
            Repeater {
                model: ["大家好，欢迎收看。", "今天我们聊聊夜航。"]
                Row {
                    x: 10; spacing: 10; height: 24
                    Label { width: 42; text: "0:0" + index; color: Darkroom.textFaint; font.pixelSize: 11 }
                    Label { objectName: "cueText" + index; text: modelData; color: Darkroom.text; font.pixelSize: 13 }
                }
            }
            SpeakerHeader {
                objectName: "second"; width: parent.width; speaker: 2; customName: "主持人"
                onRename: (name) => parent.parent.renamed = parent.parent.renamed.concat([name])
            }
            Row {
                x: 10; spacing: 10; height: 24
                Label { width: 42; text: "1:04"; color: Darkroom.textFaint; font.pixelSize: 11 }
                Label { text: "Thank you for watching"; color: Darkroom.text; font.pixelSize: 13 }
            }
        }
    })";

TEST(SpeakerHeaderScreens, DotsNamesAndTheRenameField)
{
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(transcript, {}, QSize(480, 260));
    ASSERT_TRUE(root);
    screen.grab();
    QQuickItem *first = screen.find(QStringLiteral("first"));
    QQuickItem *second = screen.find(QStringLiteral("second"));
    // Both headers hold an item named "dot", so each search starts at its own header instead of
    // the whole scene.
    const QRectF dot1 = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("dot"), first));
    const QRectF dot2 = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("dot"), second));
    EXPECT_TRUE(screen.pixelNear(dot1.center(), Darkroom::speakerColor(1), 12));
    EXPECT_TRUE(screen.pixelNear(dot2.center(), Darkroom::speakerColor(2), 12));
    // The default name in the secondary text colour, a custom one in the speaker's colour.
    const QRectF name1 = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("name"), first));
    const QRectF name2 = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("name"), second));
    EXPECT_GT(screen.countPixels(name1, Darkroom::textSecondary(), 30), 15);
    // Speaker 1 has no custom name here, so not one pixel may lie within 20 of the speaker's
    // colour.
    EXPECT_EQ(screen.countPixels(name1, Darkroom::speakerColor(1), 20), 0);
    EXPECT_GT(screen.countPixels(name2, Darkroom::speakerColor(2), 30), 15);
    // Names start above the cue texts.
    EXPECT_NEAR(dot1.left() - screen.sceneRect(root).left(), 62, 0.5);
    // A cue row starts at x 10, its time label takes 42 and the spacing 10 more, so the cue text
    // begins at 62. The dot stands at that same 62 and the name 12 further right.
    EXPECT_NEAR(name1.left(), screen.sceneRect(QStringLiteral("cueText0")).left() + 12, 0.5);

    // A click opens the field with the name; Return confirms through `rename`.
    handClick(screen.window(), name2.center().toPoint());
    QQuickItem *field = ScreenshotHarness::find(QStringLiteral("renameField"), second);
    ASSERT_TRUE(screen.waitUntil([&] { return field->isVisible(); }));
    // A new picture, as the earlier one was taken before the field opened.
    screen.grab(QStringLiteral("renaming"));
    const QRectF box = screen.sceneRect(field);
    EXPECT_EQ(box.size(), QSizeF(180, 22));
    EXPECT_TRUE(screen.pixelNear({box.center().x(), box.top()}, QColor(0xA5, 0x74, 0x2C), 24)); // amber ring at 70 %
    QQuickItem *input = ScreenshotHarness::find(QStringLiteral("renameInput"), second);
    EXPECT_TRUE(input->hasActiveFocus());
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("主持人"));
    // End drops any selection and puts the cursor last, so the typed "a" extends the name to
    // "主持人a" and does not replace it.
    QTest::keyClick(screen.window(), Qt::Key_End);
    QTest::keyClick(screen.window(), Qt::Key_A);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // A single entry also shows that Return confirmed just once, though the field closes with it.
    EXPECT_EQ(root->property("renamed").toStringList(), QStringList{QStringLiteral("主持人a")});
    EXPECT_FALSE(field->isVisible());
}

} // namespace
} // namespace pelko::test
