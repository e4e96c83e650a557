/*
 * Combines a stored setting with an environment override read once at construction; either one
 * being on reduces motion.
 */
#include "Motion.h"

#include "settings/UserDefaults.h"

#include <QJsonValue>

namespace pelko {

Motion::Motion(QObject *parent) : Motion(UserDefaults::standard(), parent) {}

Motion::Motion(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_forced(forcedByEnvironmentVariable()),
      m_setting(defaults.boolReading(QString::fromLatin1(settingKey)))
{
}

bool Motion::forcedByEnvironmentVariable()
{
    return qEnvironmentVariable("PELKO_REDUCE_MOTION") == QLatin1String("1");
}

void Motion::setReduced(bool reduced)
{
    if (m_setting == reduced)
        return;
    // Listeners hear of the combined value only: while the environment forces it on, a new setting
    // is stored without a signal.
    const bool before = this->reduced();
    m_setting = reduced;
    m_defaults.setValue(QString::fromLatin1(settingKey), reduced);
    if (this->reduced() != before)
        emit reducedChanged();
}

} // namespace pelko
