/*
 * Keeps the sidebar's entries and footer in step with the services and signals the views only when
 * a derived value differs from the stored one. Changes to the navigation or the films rebuild the
 * entries, changes to the jobs rebuild the footer, each time from scratch through the functions of
 * SidebarState. Connections to single films and jobs are renewed whenever their collection
 * changes. A selection is written to the navigation, not to the entries, which follow when
 * sidebarChanged arrives.
 */
#include "SidebarModel.h"

#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "shell/AppNavigation.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace pelko {

SidebarModel::SidebarModel(AppNavigation &navigation, LibraryService &library, PipelineCoordinator &pipeline,
                           QObject *parent)
    : QObject(parent), m_navigation(navigation), m_library(library), m_pipeline(pipeline)
{
    connect(&navigation, &AppNavigation::sidebarChanged, this, &SidebarModel::refreshEntries);
    connect(&library, &LibraryService::itemsChanged, this, [this] {
        watchItems();
        refreshEntries();
    });
    connect(&pipeline, &PipelineCoordinator::jobsChanged, this, [this] {
        watchJobs();
        refreshFooter();
    });
    // The signals report only later changes, so the first state is read here.
    watchItems();
    watchJobs();
    refreshEntries();
    refreshFooter();
}

void SidebarModel::watchItems()
{
    // Dropping the old connections first keeps a film that stays in the library from being
    // connected twice. A connection whose film is already destroyed is harmless to disconnect.
    for (const auto &connection : std::exchange(m_itemWatches, {}))
        disconnect(connection);
    for (const MediaItem::Ptr &item : m_library.items())
        m_itemWatches.append(connect(item.get(), &MediaItem::sourceURLChanged, this, &SidebarModel::refreshEntries));
}

void SidebarModel::watchJobs()
{
    for (const auto &connection : std::exchange(m_jobWatches, {}))
        disconnect(connection);
    for (const auto &job : m_pipeline.jobs()) {
        m_jobWatches.append(connect(job.get(), &PipelineJob::stateChanged, this, &SidebarModel::refreshFooter));
        // The footer adds up the jobs' speeds, so a speed change matters even while the state
        // stays the same.
        m_jobWatches.append(connect(job.get(), &PipelineJob::speedChanged, this, &SidebarModel::refreshFooter));
    }
}

void SidebarModel::refreshEntries()
{
    QList<SidebarEntry> entries =
        sidebarEntries(m_navigation.sidebar(), int(m_library.items().size()), presentSources(m_library.items()));
    // Without this check each signal would make the views read the whole list again.
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    emit entriesChanged();
}

void SidebarModel::refreshFooter()
{
    ActivityFooterState footer = activityFooter(m_pipeline.jobs());
    if (footer == m_footer)
        return;
    m_footer = std::move(footer);
    emit footerChanged();
}

QVariantList SidebarModel::entries() const
{
    QVariantList list;
    for (const SidebarEntry &entry : m_entries) {
        list.append(QVariantMap{
            {"kind", entry.kind == SidebarEntry::Kind::Heading ? QStringLiteral("heading") : QStringLiteral("row")},
            {"title", entry.title},
            {"icon", entry.icon},
            {"count", entry.count},
            {"countText", entry.count >= 1 ? QString::number(entry.count) : QString()},
            {"selected", entry.isSelected},
            {"firstHeading", entry.isFirstHeading},
        });
    }
    return list;
}

QString SidebarModel::feedbackTitle() const
{
    return QCoreApplication::translate("App", "反馈问题与建议");
}

QString SidebarModel::feedbackCaption() const
{
    return QCoreApplication::translate("App", "直接写给开发者");
}

void SidebarModel::selectNeighbour(int step)
{
    // At either end this selects the current row again. A list without rows gives −1, which select
    // ignores.
    select(neighbourRow(m_entries, step));
}

void SidebarModel::select(int index)
{
    // Headings carry no item, so an index that points at one does nothing.
    if (index < 0 || index >= m_entries.size() || !m_entries[index].item)
        return;
    m_navigation.setSidebar(*m_entries[index].item);
}

} // namespace pelko
