#pragma once

#include "WallServices.h"
#include "model/MediaItem.h"
#include "shell/SidebarItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace pelko {

class FilmCard;
class PipelineJob;

// The cards of the wall, in order: in the scope of all films first one card per job that has
// no film yet (newest first), then one per film of the scope in the library's order. Rows
// are inserted and removed one by one as films and jobs come and go; a card is made only when
// a view first asks for its row, so a large library costs nothing for the cards off screen.
class FilmWallModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the library page")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int filmCount READ filmCount NOTIFY countChanged)
    Q_PROPERTY(int jobCardCount READ jobCardCount NOTIFY countChanged)
    // The grid for the width the view last reported (WallLayout::toMap); cards size themselves by it.
    Q_PROPERTY(QVariant layout READ layout NOTIFY layoutChanged)
public:
    enum Role { CardRole = Qt::UserRole + 1, KeyRole };

    FilmWallModel(WallServices services, LibraryScope scope, QObject *parent = nullptr);
    ~FilmWallModel() override;

    void setScope(LibraryScope scope);
    LibraryScope scope() const { return m_scope; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int filmCount() const { return m_filmCount; }
    int jobCardCount() const { return int(m_rows.size()) - m_filmCount; }
    // The card of a row, made on first use.
    Q_INVOKABLE pelko::FilmCard *card(int row) const;
    // The row of a film or job id, or −1.
    Q_INVOKABLE int rowOf(const QString &key) const;
    QVariant layout() const { return m_layout; }
    Q_INVOKABLE void setViewWidth(double width);

signals:
    void countChanged();
    void layoutChanged();
    // A card asks to open its film in the player window.
    void openRequested(const QUuid &filmID);
    void deleteRequested(const QUuid &filmID);
    void relocateRequested(const QUuid &filmID);
    void actionFailed(const QString &title, const QString &message);
    void feedbackRequested(const QString &source, const QStringList &lines);
    void signInRequested(const QUuid &jobID, const QString &address);

private:
    struct Row {
        QUuid key;
        MediaItem::Ptr item;                // absent for a job card
        std::shared_ptr<PipelineJob> job;   // the job of a job card
        mutable std::unique_ptr<FilmCard> card;
    };

    std::vector<Row> wantedRows() const;
    void update();
    void updateJobsOfCards();
    FilmCard *makeCard(const Row &row) const;

    WallServices m_services;
    LibraryScope m_scope;
    std::vector<Row> m_rows;
    int m_filmCount = 0;
    double m_viewWidth = -1;
    QVariant m_layout;
};

} // namespace pelko
