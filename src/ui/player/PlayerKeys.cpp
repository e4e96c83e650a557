/*
 * Maps one key press and the window's state to a Decision, keeping no state and carrying nothing
 * out itself. A default Decision leaves the key to others, while consumed with Action::None takes
 * the key and does nothing, as for an arrow without a player.
 */
#include "PlayerKeys.h"

namespace pelko::PlayerKeys {

Decision decide(const Press &press, const Context &context)
{
    Decision d;
    switch (press.key) {
    case Key::Space:
        return {Action::TogglePlayback, true, 0, 0, 0, true};
    case Key::Left:
    case Key::Right: {
        const int direction = press.key == Key::Left ? -1 : 1;
        d.consumed = true;
        if (!context.isStudioActive) {
            d.showChrome = true;
            if (context.hasPlayer) {
                d.action = Action::Skip;
                d.seconds = direction * 5.0;
            }
            return d;
        }
        if (!context.hasPlayer)
            return d;
        // In the studio, Left gives -1 s with shift, -5 s for an audio film and otherwise one
        // frame back.
        if (context.isAudioOnly || press.shift) {
            d.action = Action::Skip;
            d.seconds = direction * (press.shift ? 1.0 : 5.0);
        } else {
            d.action = Action::StepFrames;
            d.frames = direction;
        }
        return d;
    }
    case Key::Escape:
        // Escape undoes one layer per press: theater, then the studio's marks, and only then the
        // window.
        if (context.isTheater)
            return {Action::ExitTheater, true};
        if (context.isStudioActive && context.studioHasMarks)
            return {Action::ClearSelection, true};
        return {Action::CloseWindow, true};
    case Key::Character: {
        const QString typed = press.text.toLower();
        if (typed == QLatin1String("f")) {
            if (context.isStudioActive)
                return {};
            return {Action::ToggleTheater, true};
        }
        if (typed == QLatin1String("<") || typed == QLatin1String(">")) {
            if (!context.hasPlayer)
                return {};
            return {Action::SpeedStep, true, 0, 0, typed == QLatin1String(">") ? 1 : -1};
        }
        // The size test matters because contains() also matches an empty string and runs such as
        // "jk".
        if (typed.size() == 1 && QStringLiteral("ijklo").contains(typed)) {
            if (press.autoRepeat || !context.isStudioActive)
                return {};
            // The order must follow the letters of "ijklo": k has index 2 and so gives Pause.
            static const Action shuttle[] = {Action::MarkIn, Action::ShuttleBack, Action::Pause, Action::ShuttleForward,
                                             Action::MarkOut};
            return {shuttle[QStringLiteral("ijklo").indexOf(typed)], true};
        }
        return {};
    }
    case Key::Other:
        break;
    }
    return {};
}

} // namespace pelko::PlayerKeys
