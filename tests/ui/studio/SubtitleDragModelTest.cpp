/*
 * Drags a subtitle's vertical margin with a model bound to a freshly created library, and counts
 * the library's change signals to show that moves stay in the model until end() stores the result.
 */
#include "SubtitleDragModel.h"

#include "library/LibraryService.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(SubtitleDragModel, ReleaseWritesTheLibraryStyleOnceAndAClickWritesNothing)
{
    LibraryService library;
    library.open(LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("lib")) + "/Films"));
    const qint64 stored = library.subtitleStyle().marginVertical;
    const qint64 maximum = library.subtitleStyle().maxMarginVertical();
    SubtitleDragModel drag;
    drag.setLibrary(&library);
    drag.setPictureHeight(540);
    // Each expectation below is an offset from this value, so the model must start from the stored
    // margin.
    ASSERT_EQ(drag.margin(), stored);
    QSignalSpy written(&library, &LibraryService::subtitleStyleChanged);

    drag.end(); // a click: no drag moved
    EXPECT_EQ(written.size(), 0);

    drag.move(-4);
    drag.move(-10); // counted from the drag's start: 10 points up on a 540-point picture
    // Upward is negative and raises the margin. At this height one point is two margin units, so
    // −10 gives +20, not the −28 that summed moves would give.
    EXPECT_EQ(drag.margin(), stored + 20);
    EXPECT_EQ(written.size(), 0) << "moves write nothing";
    drag.end();
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(library.subtitleStyle().marginVertical, stored + 20);

    drag.move(-100000);
    EXPECT_EQ(drag.margin(), maximum);
    drag.end();
    drag.move(100000);
    EXPECT_EQ(drag.margin(), 0);
    drag.end();
    // One signal for each of the three drags that moved.
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(library.subtitleStyle().marginVertical, 0);
}

} // namespace
} // namespace pelko::test
