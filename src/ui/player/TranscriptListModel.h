#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pelko {

class PlayerModel;

// The rows of the transcript list: one per cue of the player model's transcript, with its
// time, lines, speaker header and whether it is the current row. Follows the model.
class TranscriptListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { TimeRole = Qt::UserRole + 1, PrimaryRole, SecondaryRole, StartRole, ActiveRole, SpeakerRole,
                SpeakerNumberRole, SpeakerCustomNameRole };

    explicit TranscriptListModel(QObject *parent = nullptr);
    void setPlayer(PlayerModel *player);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_current; }

    // The follow decision for the view: 0 none, 1 jump, 2 glide.
    Q_INVOKABLE int scrollFor(int from, int to, bool hovering) const;
    Q_INVOKABLE double anchoredContentY(double rowY, double rowHeight, double viewHeight, double contentHeight) const;
    Q_INVOKABLE void seekTo(int row);
    // The line `step` rows below (above, when negative) the current one, played from its start:
    // the list's arrow keys. Before the first line, down goes to the first; it stays at the ends.
    Q_INVOKABLE void seekBeside(int step);
    // Exactly one plain-text entry on the clipboard.
    Q_INVOKABLE void copyRow(int row) const;
    // With speakers, headed paragraphs; else the cues separated by blank lines.
    Q_INVOKABLE void copyAll() const;
    // From any header: every header of that speaker follows.
    Q_INVOKABLE void renameSpeaker(int speaker, const QString &name);
    static QString transcriptText(const QList<struct ComposedCue> &cues);

signals:
    void currentIndexChanged(int previous);
    void countChanged();

private:
    void reset();
    void updateCurrent();

    QPointer<PlayerModel> m_player;
    int m_current = -1;
};

} // namespace pelko
