/*
 * Drives deleting, switching, creating, opening and relinking through LibraryActions against a
 * library on disk, with the user's answers scripted. A test puts its answers into prompter.script,
 * awaits an action, then reads prompter.requests to see what was asked and checks the service, the
 * settings and the files. Requests pile up during a test, so later counts build on earlier ones.
 * Tests about a failing Trash replace the service's trash mover before they call deleteFilm.
 */
#include "ScriptedPrompter.h"
#include "library/LibraryActions.h"
#include "library/LibraryTestSupport.h"
#include "pipeline/StandInServices.h"
#include "settings/SettingsFixture.h"
#include "support/MediaFixtures.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

class LibraryActionsTest : public SettingsTest {
protected:
    OpenLibrary library;
    StandInServices services;
    PipelineCoordinator pipeline{services};
    ScriptedPrompter prompter;
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    // Members are built in the order they are written, and this one takes the service, the
    // settings, the pipeline and the prompter, so it has to stay below them.
    LibraryActions actions{*library.service, *settings, pipeline, prompter};
    QStringList revealed;

    LibraryActionsTest()
    {
        // Records the path instead of starting a file manager, and reports success.
        actions.setRevealer([this](const QString &path) {
            revealed.append(path);
            return true;
        });
    }

    MediaItem::Ptr importedFilm(VideoImportMode mode = VideoImportMode::Copy)
    {
        return await(library.service->importVideo(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), mode));
    }

    QString trashFolder() const
    {
        // On Linux this is the home Trash of the freedesktop layout: "files" holds what was moved
        // and "info" holds one .trashinfo record for it.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    }
};

} // namespace

TEST_F(LibraryActionsTest, DeletingMovesTheFilmFolderToTheTrash)
{
    const MediaItem::Ptr film = importedFilm();
    const QString folder = film->folderPath();
    await(actions.deleteFilm(film));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The freedesktop Trash records where the folder came from.
    const QString name = QFileInfo(folder).fileName();
    // The record carries the folder's own name, which holds as long as the Trash has no earlier
    // entry of that name.
    const QByteArray info = readFile(trashFolder() + "/info/" + name + ".trashinfo");
    ASSERT_FALSE(info.isEmpty());
    EXPECT_TRUE(info.startsWith("[Trash Info]"));
    // The Path value is percent-encoded in the record, so the text is decoded before it is
    // compared with the plain path.
    EXPECT_TRUE(QString::fromUtf8(QByteArray::fromPercentEncoding(info)).contains("Path=" + folder));
    // Finding item.json here shows that the folder went over with its contents.
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + "/files/" + name + "/item.json"));
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(LibraryActionsTest, WithoutTrashOnlyConsentDeletesForGood)
{
    // NotSupported is the outcome that leads to the question about permanent deletion; the Failed
    // and ReadOnly outcomes in the tests below do not.
    library.service->setTrashMover([](const QString &) { return Trash::Result{Trash::Outcome::NotSupported, "no"}; });
    const MediaItem::Ptr linked = importedFilm(VideoImportMode::Link);
    // Kept as a plain string so that the original can still be checked after the film is deleted.
    const QString outside = *linked->linkedVideoPath();

    prompter.script = {ScriptedPrompter::button(1)}; // 取消
    await(actions.deleteFilm(linked));
    ASSERT_EQ(prompter.requests.size(), 1);
    // This refers into the request list, which may move when another request is added, so it is
    // used up before the second deleteFilm.
    const PromptRequest &question = prompter.requests.first();
    EXPECT_EQ(question.message, "要永久删除「" + linked->title() + "」吗？");
    EXPECT_TRUE(question.informative.contains("链接的原视频文件不受影响"));
    // The order matters to the script: button(0) is 永久删除 and button(1) is 取消.
    EXPECT_EQ(question.buttons, (QStringList{"永久删除", "取消"}));
    EXPECT_EQ(question.style, PromptRequest::Style::Critical);
    EXPECT_FALSE(question.offersFeedback);
    EXPECT_EQ(library.service->items().size(), 1);

    // The same film is deleted again, this time with consent. Its folder goes, but the linked
    // original outside the library stays.
    prompter.script = {ScriptedPrompter::button(0)};
    await(actions.deleteFilm(linked));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(linked->folderPath()));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(LibraryActionsTest, OtherTrashFailuresSayTheFilmCouldNotBeDeleted)
{
    // Failed is reported in a message and the film stays listed; permanent deletion is not offered
    // as it is for NotSupported.
    library.service->setTrashMover([](const QString &) { return Trash::Result{Trash::Outcome::Failed, "denied"}; });
    const MediaItem::Ptr film = importedFilm();
    await(actions.deleteFilm(film));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().message, "无法删除「" + film->title() + "」");
    EXPECT_TRUE(prompter.requests.first().offersFeedback);
    EXPECT_FALSE(prompter.requests.first().informative.isEmpty());
    EXPECT_EQ(library.service->items().size(), 1);
}

// A read-only library names that cause, and asks no permanent deletion that could not work.
TEST_F(LibraryActionsTest, AReadOnlyLibrarySaysSoInsteadOfOfferingAPermanentDelete)
{
    library.service->setTrashMover([](const QString &) { return Trash::Result{Trash::Outcome::ReadOnly, "Read-only file system"}; });
    const MediaItem::Ptr film = importedFilm();
    await(actions.deleteFilm(film));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().message, "无法删除「" + film->title() + "」");
    EXPECT_TRUE(prompter.requests.first().informative.contains("只读")) << prompter.requests.first().informative.toStdString();
    // The text about the Trash's disk would point to the wrong cause here, so it must not appear
    // beside the read-only one.
    EXPECT_FALSE(prompter.requests.first().informative.contains("回收站的磁盘"));
    EXPECT_EQ(library.service->items().size(), 1);
}

TEST_F(LibraryActionsTest, SwitchingAsksWithTheRealCountAndCancelKeepsEverything)
{
    const QString before = library.root;
    OpenLibrary other("Other");
    const QString otherRoot = other.root;
    // Ends the second service so that the folder is left as a plain closed library for the service
    // under test to open.
    other.service.reset();

    // The open library, written with "..", is no switch at all.
    await(actions.openLibrary(before + "/../" + QFileInfo(before).fileName(), 3));
    // Three unfinished jobs would normally bring up the question, so the silence comes from the
    // path: "/x/Lib/../Lib" is the same folder as "/x/Lib".
    EXPECT_TRUE(prompter.requests.isEmpty());

    prompter.script = {ScriptedPrompter::button(1)};
    await(actions.openLibrary(otherRoot, 2));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().message, "切换资料库？");
    EXPECT_EQ(prompter.requests.first().informative, "有 2 个任务正在进行，切换资料库会停止它们。");
    EXPECT_EQ(library.service->rootPath(), before);
    // A cancelled switch leaves no trace in the recent libraries either.
    EXPECT_TRUE(settings->recentLibraryPaths().isEmpty());

    // Cancelling the question shows no panel.
    prompter.script = {ScriptedPrompter::button(1)};
    await(actions.openLibraryPanel(1));
    // One question from before and one now make two; a folder panel would have been the third
    // request.
    EXPECT_EQ(prompter.requests.size(), 2);

    // No unfinished jobs: no question.
    await(actions.openLibrary(otherRoot, 0));
    EXPECT_EQ(prompter.requests.size(), 2);
    EXPECT_EQ(library.service->rootPath(), otherRoot);
    // The library opened by the fixture did not go through actions, so it is not in this list.
    EXPECT_EQ(settings->recentLibraryPaths(), QStringList{otherRoot});
    EXPECT_EQ(settings->libraryPath(), otherRoot);
}

TEST_F(LibraryActionsTest, PanelsCreateAndOpenLibraries)
{
    const QString parent = TestEnvironment::makeFolder("made");
    prompter.script = {ScriptedPrompter::path(parent + "/Fresh")};
    await(actions.newLibraryPanel(0));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().kind, PromptRequest::Kind::SaveFile);
    EXPECT_EQ(prompter.requests.first().proposedName, "影视库.pelko");
    // The chosen name had no suffix, so "Fresh" became "Fresh.pelko".
    EXPECT_EQ(library.service->rootPath(), parent + "/Fresh.pelko");

    // A folder inside a library opens the library around it.
    const QString before = library.root;
    prompter.script = {ScriptedPrompter::path(before + "/films")};
    QDir().mkpath(before + "/films");
    await(actions.openLibraryPanel(0));
    EXPECT_EQ(prompter.requests[1].kind, PromptRequest::Kind::OpenFolder);
    // The panel starts in the folder that holds the open library, here the parent of Fresh.pelko.
    EXPECT_EQ(prompter.requests[1].startFolder, parent);
    EXPECT_EQ(library.service->rootPath(), before);

    // A folder the library refuses ends in the open failure and keeps the library.
    const QString plain = TestEnvironment::makeFolder("plain");
    prompter.script = {ScriptedPrompter::path(plain)};
    await(actions.openLibraryPanel(0));
    // The four requests are the save panel, two folder panels and the failure message, which is
    // why the message is at index 3.
    ASSERT_EQ(prompter.requests.size(), 4);
    EXPECT_EQ(prompter.requests[3].message, "无法打开资料库");
    EXPECT_FALSE(prompter.requests[3].informative.isEmpty());
    EXPECT_EQ(library.service->rootPath(), before);

    // A non-empty folder cannot become a new library.
    writeFile(parent + "/Full.pelko/notes.txt", "x");
    prompter.script = {ScriptedPrompter::path(parent + "/Full.pelko")};
    // The chosen name already ends in .pelko and is used as it is; a second suffix would have
    // named a new folder and no failure would follow.
    await(actions.newLibraryPanel(0));
    EXPECT_EQ(prompter.requests.last().message, "无法打开资料库");
    EXPECT_EQ(library.service->rootPath(), before);

    actions.revealInFileManager();
    EXPECT_EQ(revealed, QStringList{before});
}

TEST_F(LibraryActionsTest, RelinkingProbesTheNewFileFirst)
{
    const MediaItem::Ptr film = importedFilm(VideoImportMode::Link);
    film->setIsLinkBroken(true);
    const QString oldPath = *film->linkedVideoPath();

    // The name looks like a video and the content is text, so a check of the extension alone would
    // let it through.
    const QString notMedia = TestEnvironment::makeFolder("notes") + "/clip.mp4";
    writeFile(notMedia, "this is no video");
    await(actions.relinkOriginal(film, notMedia));
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().message, "无法链接到「clip.mp4」");
    EXPECT_EQ(film->linkedVideoPath(), oldPath);
    EXPECT_TRUE(film->isLinkBroken());

    // A film of about ten seconds, so the duration checked below shows that the probe's result
    // reached the item.
    const QString moved = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
    await(actions.relinkOriginal(film, moved));
    EXPECT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(film->linkedVideoPath(), QDir::cleanPath(moved));
    EXPECT_FALSE(film->isLinkBroken());
    EXPECT_NEAR(film->duration(), 10.0, 0.5);
    // Writes pending changes out first, since the next check reads the record from disk and not
    // from memory.
    library.flush();
    EXPECT_EQ(library.recordOnDisk(film).linkedVideo, QDir::cleanPath(moved));
}
