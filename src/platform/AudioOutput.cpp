/*
 * Picks the name of the audio output by looking at the session, without opening a device.
 * currentSession() collects the facts from environment variables and paths, choose() ranks them
 * without touching the system, and forProgram() joins the two in a function-local static, so a
 * sound server that starts later goes unseen until the program restarts.
 */
#include "platform/AudioOutput.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace pelko {

QString AudioOutput::choose(const Session &session)
{
    if (!session.requested.isEmpty())
        return session.requested;
    if (session.pulseServer)
        return QStringLiteral("pulse");
    if (session.pipeWire)
        return QStringLiteral("pipewire");
    if (session.soundCard)
        return QStringLiteral("alsa");
    return QStringLiteral("null");
}

AudioOutput::Session AudioOutput::currentSession()
{
    Session session;
    // A value of blanks alone trims to empty and counts as not set.
    session.requested = qEnvironmentVariable("PELKO_AUDIO_OUTPUT").trimmed();
    // Where the sound servers' clients look for them without XDG_RUNTIME_DIR.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    session.pulseServer = !qEnvironmentVariable("PULSE_SERVER").isEmpty() ||
                          QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
    session.pipeWire = QFileInfo::exists(runtime + QStringLiteral("/pipewire-0"));
    // Playback devices are named pcmC<card>D<device>p.
    session.soundCard = !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System).isEmpty();
    return session;
}

const QString &AudioOutput::forProgram()
{
    static const QString chosen = choose(currentSession());
    return chosen;
}

} // namespace pelko
