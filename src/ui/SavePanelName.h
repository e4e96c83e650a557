#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <optional>

class QQuickItem;
class QQuickWindow;

namespace pelko {

// The name in Qt's own save panel's "文件名" stays the file's: a folder row clicked in the list,
// or a folder opened, leaves it as it was, where the panel would put the folder's name in its
// place (or nothing, in an empty folder). "保存" is enabled while the name is not blank, and
// saves that name in the folder shown, with the panel's file type's extension added where the
// name ends in none of the allowed ones. Watches the panel in `window` while `dialog` lives.
// Main thread.
class SavePanelName : public QObject {
    Q_OBJECT
public:
    SavePanelName(QObject *dialog, QQuickWindow *window, QStringList suffixes);

    // `name` as saved: the first of `suffixes` (extensions without the dot) is added unless it
    // ends in one of them already; blank names and an empty list leave it as it is.
    static QString withSuffix(const QString &name, const QStringList &suffixes);

    // Whether the panel was found in the window (Qt's own panel, not the desktop's).
    bool isDrawn() const { return m_field && m_panel && m_saveButton; }
    // The file "保存" saves now: the name in the folder shown; none while the name is blank.
    std::optional<QUrl> file() const;
    // The name typed, where it names a folder: "保存" then opens it.
    std::optional<QUrl> typedFolder() const;
    // The folder whose row was clicked since the name was last typed or a folder was opened.
    std::optional<QUrl> clickedFolder() const { return m_clickedFolder; }
    // Opens `folder` in the panel; the name stays.
    void openFolder(const QUrl &folder);

private slots:
    void nameChanged();
    void followLater();
    void selectionChanged();
    void folderChanged();
    void follow();

private:
    std::optional<QUrl> typedFile() const; // the name as typed, in the folder shown
    void onChange(QObject *sender, const char *property, const char *slot);

    QPointer<QObject> m_dialog;
    QPointer<QObject> m_panel; // the dialog drawn in the window
    QPointer<QQuickItem> m_field;
    QPointer<QQuickItem> m_saveButton;
    QStringList m_suffixes;
    QString m_name;
    QString m_acceptLabel;
    std::optional<QUrl> m_clickedFolder;
    bool m_writing = false;
};

} // namespace pelko
