#pragma once

#include <QIdentityProxyModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "player/PlayerModel.h"
#include "player/TranscriptListModel.h"
#include "studio/StudioModel.h"

namespace pelko {

// The lines of the studio's transcript: the player's transcript rows (time, lines, speaker
// headers, the current line) with whether each lies in the studio's line selection. A click
// selects a line (Shift extends the selection). Main thread.
class StudioLinesModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelko::StudioModel *studio READ studio WRITE setStudio NOTIFY studioChanged)
    Q_PROPERTY(pelko::PlayerModel *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SelectedRole = Qt::UserRole + 100 };

    explicit StudioLinesModel(QObject *parent = nullptr);

    StudioModel *studio() const { return m_studio; }
    void setStudio(StudioModel *studio);
    PlayerModel *player() const { return m_player; }
    void setPlayer(PlayerModel *player);
    int currentIndex() const { return m_lines.currentIndex(); }
    int count() const { return m_lines.rowCount(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void select(int row, bool extend);
    // The follow decision of the list (0 none, 1 jump, 2 glide) and where a row's anchor lies.
    Q_INVOKABLE int scrollFor(int from, int to, bool hovering) const { return m_lines.scrollFor(from, to, hovering); }
    Q_INVOKABLE double anchoredContentY(double rowY, double rowHeight, double viewHeight, double contentHeight) const
    {
        return m_lines.anchoredContentY(rowY, rowHeight, viewHeight, contentHeight);
    }
    Q_INVOKABLE void renameSpeaker(int speaker, const QString &name) { m_lines.renameSpeaker(speaker, name); }
    Q_INVOKABLE void copyAll() const { m_lines.copyAll(); }

signals:
    void studioChanged();
    void playerChanged();
    void currentIndexChanged(int previous);
    void countChanged();

private:
    void selectionChanged();

    TranscriptListModel m_lines;
    QPointer<StudioModel> m_studio;
    QPointer<PlayerModel> m_player;
};

} // namespace pelko
