#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pelko {

// Where usage events go: the analytics of the feedback area when it is configured, else this
// do-nothing recorder, so callers record events without knowing whether anything is sent.
// Main thread only.
class UsageEvents {
public:
    virtual ~UsageEvents() = default;

    // Whether the analytics client was started at launch; events are captured only then.
    virtual bool isStarted() const { return false; }
    virtual void start(bool sharesUsageData) { Q_UNUSED(sharesUsageData) }
    virtual void capture(const QString &event, const QVariantMap &properties = {})
    {
        Q_UNUSED(event) Q_UNUSED(properties)
    }
    virtual void setOptOut(bool optOut) { Q_UNUSED(optOut) }
    // "translation_configured" and "translation_providers" (ready enabled identifiers).
    virtual void registerTranslationProperties(bool configured, const QStringList &providers)
    {
        Q_UNUSED(configured) Q_UNUSED(providers)
    }

    // Properties added to every later event, until registered again or unregistered.
    virtual void registerProperties(const QVariantMap &properties) { Q_UNUSED(properties) }
    virtual void unregisterProperty(const QString &name) { Q_UNUSED(name) }
    // The last start-up step: the launch's properties, and "app_launched" at once without a
    // library, else after the library's first film count (at most ten seconds later).
    virtual void reportLaunch(const QVariantMap &superProperties, bool libraryOpen)
    {
        Q_UNUSED(superProperties) Q_UNUSED(libraryOpen)
    }
    // After every reload of the open library.
    virtual void recordLibraryFilms(int count) { Q_UNUSED(count) }

    // The recorder used when none is given.
    static UsageEvents &none();
};

} // namespace pelko
