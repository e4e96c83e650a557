#pragma once

#include "SidebarState.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class AppNavigation;
class LibraryService;
class PipelineCoordinator;

// The sidebar's list, feedback card and footer for the views. Follows the navigation, the
// films (and their source addresses) and the jobs (their states and speeds). Main thread.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the library window model")
    // Each entry: kind ("heading"/"row"), title, icon, count, selected, firstHeading.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool footerVisible READ footerVisible NOTIFY footerChanged)
    Q_PROPERTY(QString footerSpeedText READ footerSpeedText NOTIFY footerChanged)
    Q_PROPERTY(QString footerCountText READ footerCountText NOTIFY footerChanged)
    Q_PROPERTY(QString feedbackTitle READ feedbackTitle CONSTANT)
    Q_PROPERTY(QString feedbackCaption READ feedbackCaption CONSTANT)

public:
    SidebarModel(AppNavigation &navigation, LibraryService &library, PipelineCoordinator &pipeline,
                 QObject *parent = nullptr);

    QVariantList entries() const;
    const QList<SidebarEntry> &entryList() const { return m_entries; }
    bool footerVisible() const { return m_footer.isVisible; }
    QString footerSpeedText() const { return m_footer.speedText; }
    QString footerCountText() const { return m_footer.countText; }
    const ActivityFooterState &footer() const { return m_footer; }
    QString feedbackTitle() const;
    QString feedbackCaption() const;

    // Stores the row's item; the same item again changes nothing.
    Q_INVOKABLE void select(int index);
    // Selects the row the arrows reach (neighbourRow).
    Q_INVOKABLE void selectNeighbour(int step);

signals:
    void entriesChanged();
    void footerChanged();
    void feedbackRequested();

private:
    void refreshEntries();
    void refreshFooter();
    void watchItems();
    void watchJobs();

    AppNavigation &m_navigation;
    LibraryService &m_library;
    PipelineCoordinator &m_pipeline;
    QList<SidebarEntry> m_entries;
    ActivityFooterState m_footer;
    QList<QMetaObject::Connection> m_itemWatches;
    QList<QMetaObject::Connection> m_jobWatches;
};

} // namespace pelko
