#pragma once

#include "shell/SidebarItem.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pelko {

// What the library window's sidebar shows, and the hand-offs between windows that do not know
// each other: files waiting to be imported and links waiting for the download dialog. Setters
// compare before they store and notify only on a real change. Main thread only.
class AppNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> pendingImport READ pendingImport WRITE setPendingImport NOTIFY pendingImportChanged)
    Q_PROPERTY(QStringList pendingDownload READ pendingDownload WRITE setPendingDownload NOTIFY pendingDownloadChanged)
    Q_PROPERTY(QString pendingDownloadReferer READ pendingDownloadRefererText NOTIFY pendingDownloadRefererChanged)

public:
    explicit AppNavigation(QObject *parent = nullptr);

    const std::optional<SidebarItem> &sidebar() const { return m_sidebar; }
    const QList<QUrl> &pendingImport() const { return m_pendingImport; }
    const QStringList &pendingDownload() const { return m_pendingDownload; }
    const std::optional<QString> &pendingDownloadReferer() const { return m_pendingDownloadReferer; }
    QString pendingDownloadRefererText() const { return m_pendingDownloadReferer.value_or(QString()); }

    void setSidebar(const std::optional<SidebarItem> &item);
    void setPendingImport(const QList<QUrl> &urls);
    void setPendingDownload(const QStringList &links);
    void setPendingDownloadReferer(const std::optional<QString> &referer);
    // The page shown when the browser handed its one video on, its address and title; absent
    // for pasted links and for several videos.
    const std::optional<QString> &pendingDownloadPageURL() const { return m_pendingDownloadPageURL; }
    const std::optional<QString> &pendingDownloadPageTitle() const { return m_pendingDownloadPageTitle; }
    void setPendingDownloadPage(const std::optional<QString> &address, const std::optional<QString> &title);

    // Keeps the importable media files; with none, changes nothing. Shows the library (keeping
    // a scope already shown) and sets the pending import.
    Q_INVOKABLE void requestImport(const QList<QUrl> &urls);
    // Selects the settings page at `pane`; opens no window.
    void showSettings(SettingsPane pane);

signals:
    void sidebarChanged();
    void pendingImportChanged();
    void pendingDownloadChanged();
    void pendingDownloadRefererChanged();

private:
    std::optional<SidebarItem> m_sidebar = SidebarItem::library();
    QList<QUrl> m_pendingImport;
    QStringList m_pendingDownload;
    std::optional<QString> m_pendingDownloadReferer;
    std::optional<QString> m_pendingDownloadPageURL;
    std::optional<QString> m_pendingDownloadPageTitle;
};

} // namespace pelko
