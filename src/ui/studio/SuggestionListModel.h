#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "studio/StudioModel.h"

namespace pelko {

// The rows of the film's clip suggestions, in the film's order, with the header's note; each
// row says whether it is the studio's selected suggestion. The actions go to the studio.
// Follows the film and the selection. Main thread.
class SuggestionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "3 段 · 共 1:35"
    Q_PROPERTY(QString note READ note NOTIFY countChanged)

public:
    enum Role { NumberRole = Qt::UserRole + 1, TitleRole, ReasonRole, TimesRole, StartRole, EndRole, SelectedRole };

    explicit SuggestionListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    int count() const { return rowCount(); }
    QString note() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A click: selects the row's suggestion and seeks to its start, also when it is selected.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void accept(int row);
    Q_INVOKABLE void dismiss(int row);
    Q_INVOKABLE void acceptAll();

    // Whether a row from `top` to `bottom` decodes its cover, with the part of the list in
    // sight from `viewTop` to `viewBottom`: as ClipFrameLoader::nearSight.
    Q_INVOKABLE static bool coverWanted(double top, double bottom, double viewTop, double viewBottom);

signals:
    void studioChanged();
    void countChanged();

private:
    void reset();
    void selectionChanged();

    QPointer<StudioModel> m_studio;
    int m_rows = 0;
};

} // namespace pelko
