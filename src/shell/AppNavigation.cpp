/*
 * Keeps the sidebar selection and the pending hand-offs, and tells listeners through signals when
 * one changes. An import request runs through the same setters as direct changes, selecting the
 * library before it publishes the files, so a listener to the pending import already finds the
 * library selected.
 */
#include "shell/AppNavigation.h"

#include "shell/MediaFileFilter.h"

namespace pelko {

AppNavigation::AppNavigation(QObject *parent)
    : QObject(parent)
{
}

void AppNavigation::setSidebar(const std::optional<SidebarItem> &item)
{
    if (m_sidebar == item)
        return;
    m_sidebar = item;
    emit sidebarChanged();
}

void AppNavigation::setPendingImport(const QList<QUrl> &urls)
{
    if (m_pendingImport == urls)
        return;
    m_pendingImport = urls;
    emit pendingImportChanged();
}

void AppNavigation::setPendingDownload(const QStringList &links)
{
    if (m_pendingDownload == links)
        return;
    m_pendingDownload = links;
    emit pendingDownloadChanged();
}

void AppNavigation::setPendingDownloadReferer(const std::optional<QString> &referer)
{
    if (m_pendingDownloadReferer == referer)
        return;
    m_pendingDownloadReferer = referer;
    emit pendingDownloadRefererChanged();
}

void AppNavigation::setPendingDownloadPage(const std::optional<QString> &address, const std::optional<QString> &title)
{
    // Stored without a signal, so a listener to pendingDownloadChanged finds these values only if
    // they were set before the links.
    m_pendingDownloadPageURL = address;
    m_pendingDownloadPageTitle = title;
}

void AppNavigation::requestImport(const QList<QUrl> &urls)
{
    const QList<QUrl> media = supportedMediaURLs(urls);
    if (media.isEmpty())
        return;
    if (!m_sidebar || !m_sidebar->isLibrary())
        setSidebar(SidebarItem::library());
    setPendingImport(media);
}

void AppNavigation::showSettings(SettingsPane pane)
{
    setSidebar(SidebarItem::settings(pane));
}

} // namespace pelko
