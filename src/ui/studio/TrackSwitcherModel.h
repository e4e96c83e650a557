#pragma once

#include "StudioFilmBinding.h"
#include "TrackSwitcherState.h"

#include <QtQml/qqmlregistration.h>

namespace pelko {

// What the track switcher of the studio's transcript column shows: the transcript's tracks and
// the film's subtitle work under way, following the player, the film and the pipeline.
class TrackSwitcherModel : public pelko::StudioFilmBinding {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString secondName READ secondName NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double progressWidth READ progressWidth NOTIFY changed)
    Q_PROPERTY(double progressOpacity READ progressOpacity NOTIFY changed)

public:
    explicit TrackSwitcherModel(QObject *parent = nullptr);

    const TrackSwitcher::State &state() const { return m_state; }
    QString badge() const { return m_state.badge; }
    QString name() const { return m_state.name; }
    QString secondName() const { return m_state.secondName; }
    QString status() const { return m_state.status; }
    bool showsProgress() const { return m_state.showsProgress; }
    double progressWidth() const { return m_state.progressWidth; }
    double progressOpacity() const { return m_state.progressOpacity; }

signals:
    void changed();

private:
    void refresh();

    TrackSwitcher::State m_state;
};

} // namespace pelko
