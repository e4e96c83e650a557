#pragma once

#include "translation/LLMEndpoint.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The custom header rows of the shown provider for the views. An edit of a row's name or value
// changes that row in place, so the field being typed in keeps its focus; adding, removing or
// another provider rebuilds the rows. Roles: id, name, value, problem. Main thread.
class HeaderRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the AI services page")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, ValueRole, ProblemRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const QList<CustomHeader> &headers);
    const QList<CustomHeader> &headers() const { return m_headers; }

private:
    QList<CustomHeader> m_headers;
};

} // namespace pelko
