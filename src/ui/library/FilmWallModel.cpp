/*
 * Keeps the wall's rows in step with the library's films and the pipeline's jobs. Changes to the
 * film list, the job list, the scope or a job without a film all lead to update(), which compares
 * the present rows with those of wantedRows() and announces only the runs that differ, or resets
 * the model when the order changed. A row owns its card, which card() makes on first request, and
 * the card's requests are passed on as signals of the model.
 */
#include "FilmWallModel.h"

#include "FilmCard.h"
#include "WallLayout.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"

#include <QQmlEngine>
#include <QSet>

#include <map>

namespace pelko {

FilmWallModel::FilmWallModel(WallServices services, LibraryScope scope, QObject *parent)
    : QAbstractListModel(parent), m_services(services), m_scope(scope)
{
    connect(&m_services.library, &LibraryService::itemsChanged, this, &FilmWallModel::update);
    connect(&m_services.pipeline, &PipelineCoordinator::jobsChanged, this, &FilmWallModel::update);
    update();
    // m_viewWidth starts at -1, so this call gets past the equality check and a layout exists
    // before a view reports its width.
    setViewWidth(960);
}

void FilmWallModel::setViewWidth(double width)
{
    if (width == m_viewWidth)
        return;
    m_viewWidth = width;
    m_layout = WallLayout::forWidth(width).toMap();
    emit layoutChanged();
}

// Defined here because the rows hold a unique_ptr to FilmCard, which the header only declares;
// destroying it needs the full type.
FilmWallModel::~FilmWallModel() = default;

void FilmWallModel::setScope(LibraryScope scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    update();
}

std::vector<FilmWallModel::Row> FilmWallModel::wantedRows() const
{
    std::vector<Row> rows;
    const QList<MediaItem::Ptr> &items = m_services.library.items();
    rows.reserve(size_t(items.size()) + 8);
    if (m_scope.isAll()) {
        for (const auto &job : unattachedJobs(m_services.pipeline.jobs()))
            rows.push_back(Row{job->id(), nullptr, job, nullptr});
    }
    for (const MediaItem::Ptr &item : items) {
        // The source is read only when the scope is not all, so a narrower scope must carry one.
        // Film rows leave the job empty: makeCard() and updateJobsOfCards() look it up.
        if (m_scope.isAll() || item->source() == *m_scope.source)
            rows.push_back(Row{item->id(), item, nullptr, nullptr});
    }
    return rows;
}

void FilmWallModel::update()
{
    const int rowsBefore = int(m_rows.size());
    const int filmsBefore = m_filmCount;
    // A job card leaves when its download makes its film, or when it completes.
    for (const auto &job : m_services.pipeline.jobs()) {
        if (job->mediaID())
            continue;
        // update() meets the same jobs again and again; without UniqueConnection each run would
        // add a connection, and one change would start several updates.
        connect(job.get(), &PipelineJob::mediaIDChanged, this, &FilmWallModel::update, Qt::UniqueConnection);
        connect(job.get(), &PipelineJob::stateChanged, this, &FilmWallModel::update, Qt::UniqueConnection);
    }

    std::vector<Row> wanted = wantedRows();
    QSet<QUuid> wantedKeys;
    wantedKeys.reserve(qsizetype(wanted.size()));
    for (const Row &row : wanted)
        wantedKeys.insert(row.key);

    // Rows that went, in runs from the end.
    for (int end = int(m_rows.size()); end > 0;) {
        if (wantedKeys.contains(m_rows[size_t(end - 1)].key)) {
            --end;
            continue;
        }
        // Working from the end keeps the indexes still to be checked valid. With rows A B C D and
        // only A D wanted, D stays, start goes from 2 to 1, and rows 1 to 2 leave in one step.
        int start = end - 1;
        while (start > 0 && !wantedKeys.contains(m_rows[size_t(start - 1)].key))
            --start;
        beginRemoveRows({}, start, end - 1);
        // Erasing a row destroys its card too, so a pointer from card() is good only while its row
        // exists.
        m_rows.erase(m_rows.begin() + start, m_rows.begin() + end);
        endRemoveRows();
        end = start;
    }

    // Rows that came, in runs; rows that stayed keep their order, or the list starts afresh.
    QSet<QUuid> present;
    present.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        present.insert(row.key);
    // i walks the wanted rows and j the present ones. With A D present and A B C D wanted, A
    // matches, B and C go in as rows 1 to 2, and both indexes then stand at 3, on D.
    size_t i = 0;
    size_t j = 0;
    while (i < wanted.size()) {
        if (j < m_rows.size() && m_rows[j].key == wanted[i].key) {
            ++i;
            ++j;
            continue;
        }
        if (present.contains(wanted[i].key)) {
            // Reordered (a rescan sorted the films again): keep the cards that exist.
            std::map<QUuid, std::unique_ptr<FilmCard>> cards;
            // The cards are taken out first, since replacing m_rows destroys whatever the old rows
            // still own.
            for (Row &row : m_rows) {
                if (row.card)
                    cards.emplace(row.key, std::move(row.card));
            }
            beginResetModel();
            m_rows = std::move(wanted);
            for (Row &row : m_rows) {
                if (auto it = cards.find(row.key); it != cards.end())
                    row.card = std::move(it->second);
            }
            endResetModel();
            break;
        }
        size_t run = i + 1;
        while (run < wanted.size() && !present.contains(wanted[run].key) &&
               !(j < m_rows.size() && m_rows[j].key == wanted[run].key))
            ++run;
        beginInsertRows({}, int(j), int(j + (run - i)) - 1);
        m_rows.insert(m_rows.begin() + qsizetype(j), std::make_move_iterator(wanted.begin() + qsizetype(i)),
                      std::make_move_iterator(wanted.begin() + qsizetype(run)));
        endInsertRows();
        j += run - i;
        i = run;
    }

    int films = 0;
    for (const Row &row : m_rows)
        films += row.item ? 1 : 0;
    m_filmCount = films;
    updateJobsOfCards();
    // Both numbers are compared because a job card giving way to its film leaves the row count
    // alone: 3 rows with 2 films become 3 rows with 3 films, and filmCount and jobCardCount still
    // change.
    if (int(m_rows.size()) != rowsBefore || m_filmCount != filmsBefore)
        emit countChanged();
}

void FilmWallModel::updateJobsOfCards()
{
    // Rows without a card are passed over, as makeCard() looks up the job when the card is made. A
    // job card keeps the job it was made with.
    for (const Row &row : m_rows) {
        if (row.card && row.item)
            row.card->setJob(unfinishedJob(m_services.pipeline.jobs(), row.item->id()));
    }
}

int FilmWallModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant FilmWallModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == CardRole)
        return QVariant::fromValue<QObject *>(card(index.row()));
    if (role == KeyRole)
        return m_rows[size_t(index.row())].key.toString(QUuid::WithoutBraces);
    return {};
}

QHash<int, QByteArray> FilmWallModel::roleNames() const { return {{CardRole, "card"}, {KeyRole, "key"}}; }

FilmCard *FilmWallModel::card(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const Row &entry = m_rows[size_t(row)];
    // The card is mutable in Row, so this const method can fill it in. Its address survives
    // insertions and removals of other rows, because the vector moves only the unique_ptr.
    if (!entry.card)
        entry.card.reset(makeCard(entry));
    return entry.card.get();
}

FilmCard *FilmWallModel::makeCard(const Row &row) const
{
    auto job = row.item ? unfinishedJob(m_services.pipeline.jobs(), row.item->id()) : row.job;
    auto *card = new FilmCard(m_services, row.item, std::move(job));
    // The model owns its cards; QML must not collect them.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    auto *self = const_cast<FilmWallModel *>(this);
    connect(card, &FilmCard::openRequested, self, &FilmWallModel::openRequested);
    connect(card, &FilmCard::deleteRequested, self, &FilmWallModel::deleteRequested);
    connect(card, &FilmCard::relocateRequested, self, &FilmWallModel::relocateRequested);
    connect(card, &FilmCard::actionFailed, self, &FilmWallModel::actionFailed);
    connect(card, &FilmCard::feedbackRequested, self, &FilmWallModel::feedbackRequested);
    connect(card, &FilmCard::signInRequested, self, &FilmWallModel::signInRequested);
    return card;
}

int FilmWallModel::rowOf(const QString &key) const
{
    // Text that is no UUID parses to the null id, which gives -1 unless a row has a null key.
    const QUuid id(key);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == id)
            return int(i);
    }
    return -1;
}

} // namespace pelko
