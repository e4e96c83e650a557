#pragma once

#include <QAbstractListModel>
#include <QVariantList>

namespace pelko {

// The queue popover's rows as a list model keyed by each row's "id", so that the list can
// animate a row that leaves, arrives or moves: an update removes, moves, inserts and changes
// rows one by one instead of resetting. Each row is one map, under the role "job". Main thread.
class RenderQueueRows : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { JobRole = Qt::UserRole + 1, IdRole };

    explicit RenderQueueRows(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the list to `rows` (maps with an "id"), in their order.
    void update(const QVariantList &rows);

private:
    static QString idOf(const QVariant &row);
    int indexOf(const QString &id, int from) const;

    QVariantList m_rows;
};

} // namespace pelko
