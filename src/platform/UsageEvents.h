#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pelko {

// Where usage events go. Usage analytics is its own area; until it exists every call lands in
// this do-nothing recorder, so callers can record events without knowing whether anything is
// sent. Main thread only.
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

    // The recorder used when none is given.
    static UsageEvents &none();
};

} // namespace pelko
