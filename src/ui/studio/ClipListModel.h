#pragma once

#include "ClipDeletion.h"
#include "ClipRename.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "studio/StudioModel.h"

#include <memory>

namespace pelko {

// The studio inspector's state over a film's studio: the tab, the clip rows (in the film's
// order, the studio's selected clip marked), the clip note and the empty state, one rename at
// a time, and the deletion that can be taken back. The rename and the deletion live as long
// as this model, which the inspector view makes. Main thread.
class ClipListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY studioChanged)
    // "clips" or "style", the studio's inspector tab.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabOptions READ tabOptions CONSTANT)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(bool hasSuggestions READ hasSuggestions NOTIFY listChanged)
    // "3 个 · 共 1:35"
    Q_PROPERTY(QString note READ note NOTIFY listChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY listChanged)
    // The row being renamed, -1 for none, and its field's text.
    Q_PROPERTY(int renamingRow READ renamingRow NOTIFY renameChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY renameChanged)
    // "已删除「开场」" while the last deletion can be taken back, else empty.
    Q_PROPERTY(QString deletionNotice READ deletionNotice NOTIFY deletionChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, TimesRole, StartRole, EndRole, SelectedRole };

    explicit ClipListModel(QObject *parent = nullptr);
    ~ClipListModel() override;

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    QString tab() const;
    void setTab(const QString &tab);
    QStringList tabOptions() const;
    QStringList tabTitles() const;
    int count() const { return rowCount(); }
    bool hasSuggestions() const;
    QString note() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    int renamingRow() const;
    QString draft() const { return m_rename.draft(); }
    void setDraft(const QString &text);
    QString deletionNotice() const { return m_deletion ? m_deletion->notice() : QString(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A click: selects the clip, drops the suggestion selection, seeks to the clip's start.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void startRename(int row);
    // Return, or the field losing focus. True when a rename ended here (the view refocuses).
    Q_INVOKABLE bool commitRename();
    // Escape. True when a rename ended here.
    Q_INVOKABLE bool cancelRename();
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void undoRemove();

signals:
    void studioChanged();
    void tabChanged();
    void listChanged();
    void renameChanged();
    void deletionChanged();

private:
    void reset();
    void selectionChanged();
    std::optional<Clip> clipAt(int row) const;

    QPointer<StudioModel> m_studio;
    int m_rows = 0;
    ClipRename m_rename;
    QUuid m_renaming;
    std::unique_ptr<ClipDeletion> m_deletion;
};

} // namespace pelko
