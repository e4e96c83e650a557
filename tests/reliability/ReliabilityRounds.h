#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pelko::test {

// The short form runs in every test run; PELKO_RELIABILITY_FULL=1 (scripts/fuzz) asks for the
// long one. PELKO_RELIABILITY_SEED replays a failing run.
inline int reliabilityRounds(int quick, int full)
{
    return qEnvironmentVariableIntValue("PELKO_RELIABILITY_FULL") ? full : quick;
}

inline quint32 reliabilitySeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("PELKO_RELIABILITY_SEED").toUInt(&ok);
    return ok ? seed : 20261221u;
}

} // namespace pelko::test
