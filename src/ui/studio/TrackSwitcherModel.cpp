/*
 * Rebuilds the switcher's state whenever the binding reports changed inputs, and signals only when
 * the result differs from the stored one.
 */
#include "TrackSwitcherModel.h"

namespace pelko {

TrackSwitcherModel::TrackSwitcherModel(QObject *parent) : StudioFilmBinding(parent)
{
    connect(this, &StudioFilmBinding::inputsChanged, this, &TrackSwitcherModel::refresh);
    // The state for empty inputs, so the properties show the placeholder name and badge until the
    // first refresh.
    m_state = TrackSwitcher::state({});
}

void TrackSwitcherModel::refresh()
{
    TrackSwitcher::Inputs in;
    if (studio() && player()) {
        const SubtitleSelection &selection = player()->transcriptSelection();
        if (selection.primary)
            in.primary = studio()->item().track(*selection.primary);
        if (selection.secondary)
            in.secondary = studio()->item().track(*selection.secondary);
    }
    in.work = work();
    TrackSwitcher::State next = TrackSwitcher::state(in);
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

} // namespace pelko
