/*
 * Shows file and folder panels to coroutines: a chooser fills a Request, awaits run() and turns
 * the resulting list of URLs into its own answer. run() creates a Qt Quick dialog, ties its
 * signals to a PanelRelay and waits on a PendingAnswer that the relay fills once.
 * chooseMediaFiles() first tries the desktop portal, while save() and chooseFolder() loop,
 * changing the Request and running it again when a choice is refused. m_dialog and m_portalShowing
 * keep a second panel from opening. m_endFolder and m_savePanelDrawn describe the latest run()
 * only, so they must be read before the next one.
 */
#include "FilePanels.h"

#include "AlertPresenter.h"
#include "FilePanelStyle.h"
#include "FolderPanelChoice.h"
#include "PendingAnswer.h"
#include "SavePanelKeys.h"
#include "SavePanelName.h"
#include "platform/AppDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWindow>

#include <set>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(lcPanels, "pelko.ui.panels")

// The window a panel belongs to: the one given, else the focused one, else any shown window.
QWindow *ownerWindow(QWindow *over)
{
    if (over)
        return over;
    if (QWindow *focus = QGuiApplication::focusWindow())
        return focus;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // The cast skips top-level windows that are not Qt Quick ones: Qt's own dialog draws
        // itself among the items of a QQuickWindow.
        if (window->isVisible() && qobject_cast<QQuickWindow *>(window))
            return window;
    }
    return nullptr;
}
// Qt's own file dialog lists its folder through a folder model that hides dot files; the
// desktop's own dialogs keep their own setting (Ctrl+H in GTK's).
void showHiddenFiles(QQuickItem *item)
{
    if (!item)
        return;
    // The return ends this branch only; siblings are still searched, so several lists in one
    // window are all set. A model that is not a QObject gives null and is left alone.
    if (item->objectName() == QLatin1String("fileDialogListView")) {
        if (QObject *folderModel = item->property("model").value<QObject *>())
            folderModel->setProperty("showHidden", true);
        return;
    }
    for (QQuickItem *child : item->childItems())
        showHiddenFiles(child);
}

// Turns the dialog's accepted() and rejected() into one answer.
class PanelRelay : public QObject {
    Q_OBJECT
public:
    // The relay is a child of the dialog, so it cannot outlive it, and deleting the dialog always
    // reaches the destructor below.
    PanelRelay(QObject *dialog, std::function<void(bool)> finish) : QObject(dialog), m_finish(std::move(finish)) {}
    // A dialog destroyed while it shows (its owner went away) counts as cancelled.
    ~PanelRelay() override { finish(false); }
public slots:
    void accept() { finish(true); }
    void reject() { finish(false); }
    // A panel that goes from the screen without an answer (its window closed under it) counts as
    // cancelled. The dialog's own buttons hide it before they answer: the check waits a turn.
    void checkShown()
    {
        QObject *dialog = parent();
        if (dialog && !dialog->property("visible").toBool())
            QTimer::singleShot(0, this, [this] { reject(); });
    }

private:
    void finish(bool confirmed)
    {
        // The callback is taken out before it is called, so the first ending wins. After accept(),
        // the later reject() or the destructor finds an empty function and does nothing, even if
        // the call leads back here.
        if (auto done = std::exchange(m_finish, nullptr))
            done(confirmed);
    }
    std::function<void(bool)> m_finish;
};
} // namespace

FilePanels::FilePanels(QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

FilePanels::~FilePanels()
{
    // Deleting a dialog still on screen runs its relay's destructor, which answers "cancelled", so
    // the wait in run() does not stay open. With no dialog this deletes null, which does nothing.
    delete m_dialog.data();
}

QString FilePanels::mediaNameFilter()
{
    return mediaFilterName() + QStringLiteral(" (") + mediaPatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString FilePanels::mediaPanelTitle()
{
    return QCoreApplication::translate("App", "导入本地视频");
}

QString FilePanels::mediaFilterName()
{
    return QCoreApplication::translate("App", "视频和音频");
}

QStringList FilePanels::mediaPatterns()
{
    // Walked once: it reads the definition file of every audio and video type, and the library
    // page's labels ask for the filter on the way to the window's first frame.
    static const QStringList walked = [] {
        // The set sorts the patterns and, with the lower-casing below, merges doubles: "*.MP4" and
        // "*.mp4" give one entry.
        std::set<QString> patterns;
        for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
            bool media = type.name().startsWith(QLatin1String("video/")) || type.name().startsWith(QLatin1String("audio/"));
            // A type named outside video/ and audio/ still counts when it inherits from one of
            // them.
            for (const QString &parent : type.allAncestors())
                media = media || parent.startsWith(QLatin1String("video/")) || parent.startsWith(QLatin1String("audio/"));
            if (!media)
                continue;
            for (const QString &pattern : type.globPatterns()) {
                // Only suffix patterns are kept; a glob that matches a whole file name or a prefix
                // is left out of the filter.
                if (pattern.startsWith(QLatin1String("*.")))
                    patterns.insert(pattern.toLower());
            }
        }
        return QStringList(patterns.begin(), patterns.end());
    }();
    return walked;
}

Task<std::optional<QUrl>> FilePanels::save(QString suggestedName, QStringList suffixes, QWindow *over, SavePlace place)
{
    // All suffixes share one filter: {"mp4", "mkv"} gives "*.mp4 *.mkv". With no suffixes the
    // dialog gets no filter at all.
    QStringList filters;
    if (!suffixes.isEmpty()) {
        QStringList patterns;
        for (const QString &suffix : suffixes)
            patterns.append(QStringLiteral("*.") + suffix);
        filters.append(patterns.join(QLatin1Char(' ')));
    }
    QString start = place.folder;
    if (start.isEmpty())
        start = !m_lastSaveFolder.isEmpty() && QFileInfo(m_lastSaveFolder).isDir() ? m_lastSaveFolder
                                                                                  : AppDirectories::proposedVideosFolder();
    // The panels may be destroyed during any co_await below, so `self` is tested after each one
    // before a member is touched.
    QPointer<FilePanels> self(this);
    // Taken once: while the question about a file shows, the focus is the question's window.
    QPointer<QWindow> owner(ownerWindow(over));
    // A null `owner` can mean that there never was a window or that it has gone. This remembers
    // which, so that only a lost window ends the loop as cancelled.
    const bool owned = owner;
    Request request{Kind::SaveFile, {}, filters, QUrl::fromLocalFile(start), suggestedName};
    request.suffixes = suffixes;
    // Each `continue` shows the panel again with the request as changed so far; the loop is left
    // only by answering.
    for (;;) {
        const std::optional<QList<QUrl>> chosen = co_await run(request, owner);
        if (!self || (owned && !owner) || !chosen || chosen->isEmpty())
            co_return std::nullopt;
        QUrl file = chosen->first();
        // A location that is not local has no path to test, so it is answered as it is: no suffix,
        // folder check or question about replacing.
        if (!file.isLocalFile())
            co_return file;
        // The desktop's own panel may answer a name as typed.
        const QFileInfo info(file.toLocalFile());
        // The suffix goes on before the test for an existing file. Otherwise typing "Talk" would
        // look for "Talk" and miss the "Talk.mp4" that is about to be overwritten.
        file = QUrl::fromLocalFile(QDir(info.absolutePath()).filePath(SavePanelName::withSuffix(info.fileName(), suffixes)));
        // Prepared before any check, so that a second showing opens with the folder and name just
        // chosen. The old message is cleared, or a past refusal would still show after 取消 in the
        // replace question.
        request.folder = QUrl::fromLocalFile(info.absolutePath());
        request.suggestedName = file.fileName();
        request.message.clear();
        // Comes before the question and before the folder is made, so a refused folder is neither
        // asked about nor created.
        if (refuse(request, place.check, info.absolutePath()))
            continue;
        // Qt's own panel saves over a file without a word; the desktop's have asked already.
        if (m_savePanelDrawn && m_alerts && QFileInfo(file.toLocalFile()).isFile()) {
            const QString answer = co_await m_alerts->ask(replaceQuestion(file.fileName()), owner);
            if (!self || (owned && !owner))
                co_return std::nullopt;
            // Any answer but "replace", not only "cancel", leads back to the panel; the file is
            // never taken by default.
            if (answer != QLatin1String("replace"))
                continue;
        }
        // A folder typed into the name that is not there yet is made, as a save panel makes it.
        AppDirectories::createDirectory(info.absolutePath());
        // Set only once the location is taken, so refused or cancelled choices do not change where
        // the next save panel opens.
        m_lastSaveFolder = info.absolutePath();
        co_return file;
    }
}

bool FilePanels::refuse(Request &request, const FolderCheck &check, const QString &folder) const
{
    // Calling an empty std::function would throw, so a missing check counts as no objection.
    const QString reason = check ? check(folder) : QString();
    if (reason.isEmpty())
        return false;
    qCInfo(lcPanels).noquote() << "refused" << folder << "-" << reason;
    request.message = reason;
    // Overrides the folder that save() put in the request: the panel returns to the folder it was
    // showing, which can differ from one typed into the name.
    if (m_endFolder.isValid())
        request.folder = m_endFolder;
    return true;
}

Alert FilePanels::replaceQuestion(const QString &fileName)
{
    // The ids stay untranslated because save() compares the answer with "replace".
    return {QCoreApplication::translate("App", "「%1」已存在。要替换它吗？").arg(fileName),
            QCoreApplication::translate("App", "这个文件夹里已有同名的文件，替换后它原来的内容会被覆盖。"),
            {{QStringLiteral("replace"), QCoreApplication::translate("App", "替换"), AlertButton::Role::Destructive},
             {QStringLiteral("cancel"), QCoreApplication::translate("App", "取消"), AlertButton::Role::Default}}};
}

Task<std::optional<QUrl>> FilePanels::chooseFolder(std::optional<QUrl> startFolder, QWindow *over, FolderCheck check)
{
    QPointer<FilePanels> self(this);
    QPointer<QWindow> owner(ownerWindow(over));
    const bool owned = owner;
    // Without a start folder the URL is invalid, and run() then leaves currentFolder unset, so the
    // dialog picks its own.
    Request request{Kind::Folder, {}, {}, startFolder.value_or(QUrl()), {}};
    for (;;) {
        const std::optional<QList<QUrl>> chosen = co_await run(request, owner);
        if (!self || (owned && !owner) || !chosen || chosen->isEmpty())
            co_return std::nullopt;
        const QUrl folder = chosen->first();
        request.message.clear();
        // The check takes a path, so a folder that is not local is answered without it.
        if (folder.isLocalFile() && refuse(request, check, folder.toLocalFile()))
            continue;
        co_return folder;
    }
}

Task<std::optional<QUrl>> FilePanels::chooseExecutable(QWindow *over)
{
    const QString title = QCoreApplication::translate("App", "选择可执行文件");
    const std::optional<QList<QUrl>> chosen =
        co_await run({Kind::OpenFile, title, {}, QUrl::fromLocalFile(executableFolder()), {}, true}, over);
    co_return chosen && !chosen->isEmpty() ? std::optional<QUrl>(chosen->first()) : std::nullopt;
}

Task<QList<QUrl>> FilePanels::chooseMediaFiles(QWindow *over)
{
    const QUrl folder = QUrl::fromLocalFile(AppDirectories::proposedVideosFolder());
    // With a panel already up this is skipped, and run() below turns the request down, which gives
    // an empty list.
    if (!m_dialog && !m_portalShowing && m_portal.isAvailable()) {
        PortalFileChooser::Request request;
        QWindow *owner = ownerWindow(over);
        // The portal takes an X11 parent as "x11:" and the window id in hexadecimal: id 62914567
        // becomes "x11:3c00007". On other platforms the parent is left unset.
        if (owner && QGuiApplication::platformName() == QLatin1String("xcb"))
            request.parentWindow = QStringLiteral("x11:%1").arg(owner->winId(), 0, 16);
        request.title = mediaPanelTitle();
        request.filterName = mediaFilterName();
        request.patterns = mediaPatterns();
        request.folder = folder.toLocalFile();
        request.multiple = true;
        using Answer = std::pair<PortalFileChooser::Outcome, QList<QUrl>>;
        PendingAnswer<Answer> answer;
        // Set before the call, so the panel counts as shown from the moment the portal is asked.
        m_portalShowing = true;
        m_portal.openFiles(request, [answer](PortalFileChooser::Outcome outcome, const QList<QUrl> &files) {
            answer.answer({outcome, files});
        });
        QPointer<FilePanels> self(this);
        const Answer chosen = co_await answer.wait();
        if (!self)
            co_return QList<QUrl>();
        // Must be cleared before the fallback below, or run() would take the portal's panel as
        // still shown and refuse.
        m_portalShowing = false;
        // Only an unavailable portal leads on to Qt's dialog. A cancelled portal panel must end
        // here, or the user would be asked twice.
        if (chosen.first != PortalFileChooser::Outcome::Unavailable)
            co_return chosen.second;
    }
    const std::optional<QList<QUrl>> chosen = co_await run({Kind::OpenFiles, mediaPanelTitle(), {mediaNameFilter()}, folder, {}}, over);
    co_return chosen.value_or(QList<QUrl>());
}

Task<std::optional<QUrl>> FilePanels::chooseFile(FileQuestion question, QWindow *over)
{
    Request request{Kind::OpenFile, question.title, question.nameFilters,
                    QUrl::fromLocalFile(question.folder.isEmpty() ? AppDirectories::proposedVideosFolder() : question.folder),
                    {}};
    if (request.nameFilters.isEmpty())
        request.nameFilters = {mediaNameFilter()};
    request.message = question.message;
    request.acceptLabel = question.acceptLabel;
    const std::optional<QList<QUrl>> chosen = co_await run(std::move(request), over);
    co_return chosen && !chosen->isEmpty() ? std::optional<QUrl>(chosen->first()) : std::nullopt;
}

Task<std::optional<QList<QUrl>>> FilePanels::run(Request request, QWindow *over)
{
    // Tested before any member is written, so a refused second request leaves the first panel's
    // state as it was.
    if (m_dialog || m_portalShowing) {
        qCWarning(lcPanels) << "a file panel is already shown";
        co_return std::nullopt;
    }
    QWindow *owner = ownerWindow(over);
    const bool folder = request.kind == Kind::Folder;
    // Reset for each showing: a value left from an earlier drawn panel would make save() ask about
    // replacing after the desktop's panel already had.
    m_savePanelDrawn = false;
    m_endFolder = request.folder;
    QQmlComponent component(&m_engine);
    component.setData(folder ? QByteArrayLiteral("import QtQuick.Dialogs\nFolderDialog {}")
                             : QByteArrayLiteral("import QtQuick.Dialogs\nFileDialog {}"),
                      QUrl(QStringLiteral("qrc:/Pelko/Ui/FilePanel.qml")));
    QVariantMap properties;
    if (owner)
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue(owner));
    if (!request.title.isEmpty())
        properties.insert(QStringLiteral("title"), request.title);
    if (folder) {
        if (request.folder.isValid())
            properties.insert(QStringLiteral("currentFolder"), request.folder);
    } else {
        // FileDialog.OpenFile, OpenFiles, SaveFile
        const int mode = request.kind == Kind::OpenFile ? 0 : request.kind == Kind::OpenFiles ? 1 : 2;
        properties.insert(QStringLiteral("fileMode"), mode);
        if (!request.nameFilters.isEmpty())
            properties.insert(QStringLiteral("nameFilters"), request.nameFilters);
        if (request.folder.isValid())
            properties.insert(QStringLiteral("currentFolder"), request.folder);
        if (request.kind == Kind::SaveFile)
            properties.insert(QStringLiteral("acceptLabel"), QCoreApplication::translate("App", "保存"));
        else if (!request.acceptLabel.isEmpty())
            properties.insert(QStringLiteral("acceptLabel"), request.acceptLabel);
        if (!request.suggestedName.isEmpty()) {
            const QString base = request.folder.isValid() ? request.folder.toLocalFile() : QDir::homePath();
            properties.insert(QStringLiteral("selectedFile"), QUrl::fromLocalFile(base + QLatin1Char('/') + request.suggestedName));
        }
    }
    QObject *dialog = component.createWithInitialProperties(properties, m_engine.rootContext());
    if (!dialog) {
        qCWarning(lcPanels).noquote() << "the file panel cannot be made:" << component.errorString();
        co_return std::nullopt;
    }
    // Keeps the QML garbage collector off the dialog; it is deleted below after the answer, or by
    // ~FilePanels() while it still shows.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    m_dialog = dialog;

    PendingAnswer<std::optional<QList<QUrl>>> answer;
    const char *selected = folder ? "selectedFolder" : request.kind == Kind::OpenFiles ? "selectedFiles" : "selectedFile";
    QPointer<FilePanels> self(this);
    auto *relay = new PanelRelay(dialog, [answer, dialog, selected, self](bool confirmed) {
        // While the dialog is being destroyed, m_dialog already reads null, so this is false and
        // the half-gone dialog is not asked for its folder. Clearing m_dialog before answering
        // lets the waiting coroutine open the next panel at once.
        if (self && self->m_dialog == dialog) {
            self->m_dialog = nullptr;
            self->m_endFolder = dialog->property("currentFolder").toUrl();
        }
        if (!confirmed) {
            answer.answer(std::nullopt);
            return;
        }
        const QVariant value = dialog->property(selected);
        // selectedFiles holds a list, the other two properties a single URL. The type test sends a
        // single QUrl to the second branch even where QVariant could convert it to a list.
        QList<QUrl> urls = value.canConvert<QList<QUrl>>() && value.metaType() != QMetaType::fromType<QUrl>()
            ? value.value<QList<QUrl>>()
            : QList<QUrl>{value.toUrl()};
        urls.removeAll(QUrl());
        // A confirmed panel may leave selectedFiles empty; the single selectedFile is used then.
        // If that is empty too, the list stays empty, which the callers treat as cancelled.
        if (urls.isEmpty() && qstrcmp(selected, "selectedFiles") == 0)
            urls = QList<QUrl>{dialog->property("selectedFile").toUrl()};
        urls.removeAll(QUrl());
        answer.answer(urls);
    });
    // The dialog's type is known only at run time, from QML, so its signals are connected by name;
    // this is why the relay needs real slots and the moc include at the end.
    connect(dialog, SIGNAL(accepted()), relay, SLOT(accept()));
    connect(dialog, SIGNAL(rejected()), relay, SLOT(reject()));
    connect(dialog, SIGNAL(visibleChanged()), relay, SLOT(checkShown()));
    if (owner) {
        connect(owner, &QObject::destroyed, relay, &PanelRelay::reject);
        // The relay is the context object, so the connection ends with the dialog and a window
        // that outlives it calls nothing stale.
        connect(owner, &QWindow::visibleChanged, relay, [relay](bool visible) {
            if (!visible)
                relay->reject();
        });
    }
    // Opened first, because the steps below look for the dialog's items inside the window.
    QMetaObject::invokeMethod(dialog, "open");
    if (auto *window = qobject_cast<QQuickWindow *>(owner)) {
        FilePanelStyle::restyleWindow(window);
        FilePanelStyle::showMessageInWindow(window, request.message);
        if (request.kind == Kind::SaveFile) {
            auto *name = new SavePanelName(dialog, window, request.suffixes);
            new SavePanelKeys(dialog, window, *name);
            m_savePanelDrawn = name->isDrawn();
        }
        if (request.showsHidden)
            showHiddenFiles(window->contentItem());
        if (folder)
            new FolderPanelChoice(dialog, window);
    }

    QPointer<QObject> shown(dialog);
    // After this wait no member is used, so the panels may be gone by now without harm.
    const std::optional<QList<QUrl>> chosen = co_await answer.wait();
    // The answer may come from inside the dialog's own signal, so it is deleted later, not while
    // it is still emitting. `shown` is null when its destruction was itself the answer.
    if (shown)
        shown->deleteLater();
    co_return chosen;
}

} // namespace pelko

#include "FilePanels.moc"
