#pragma once

#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace pelko::test {

// Records usage events as if the analytics client had been started.
class RecordingUsage : public UsageEvents {
public:
    bool started = true;
    QList<std::pair<QString, QVariantMap>> events;
    QList<bool> optOuts;
    int registrations = 0;

    bool isStarted() const override { return started; }
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }
    void setOptOut(bool optOut) override { optOuts.append(optOut); }
    void registerTranslationProperties(bool, const QStringList &) override { ++registrations; }
};

// A settings file of its own per test, an in-memory keychain and recorded usage events.
class SettingsTest : public ::testing::Test {
protected:
    QString path = TestEnvironment::makeFolder("config") + "/settings.json";
    InMemoryKeychain keychain;
    RecordingUsage usage;

    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);

    // Writes `json` as the settings file and reopens the store over it.
    void seed(const QByteArray &json)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        defaults = std::make_unique<UserDefaults>(path);
    }

    std::unique_ptr<AppSettings> load() { return std::make_unique<AppSettings>(*defaults, keychain, &usage); }

    // What is on disk now.
    QJsonObject stored() const { return UserDefaults(path).snapshot(); }
};

} // namespace pelko::test
