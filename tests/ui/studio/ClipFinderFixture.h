/*
 * Sets up a clip finder bar over a studio, with settings in a JSON file of its own, a keychain in
 * memory and a loopback server to play the provider. A test builds a Bar, calls connectProvider()
 * when it needs a usable choice, and calls waitUntilIdle() after starting a request. chatReply()
 * wraps a text as the answer the server gives.
 */
#pragma once

#include "ClipFinderBarModel.h"

#include "StudioFixture.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace pelko::test {

// The path under which a request arrives: connectProvider() sets a base URL ending in /v1, and
// /chat/completions follows it.
inline const QString completions = QStringLiteral("/v1/chat/completions");

inline HttpResponse chatReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A studio with six transcript lines, settings of its own and the clip finder bar over them;
// `connectProvider` makes a loopback server the chosen provider.
struct Bar {
    Bar()
        : defaults(TestEnvironment::makeFolder(QStringLiteral("clipfinder")) + "/settings.json"),
          settings(defaults, keychain)
    {
        // Line i runs from 10i to 10i + 9 seconds, so the last covers 50 to 59 and a one-second
        // gap separates neighbours.
        for (int i = 0; i < 6; ++i)
            studio.player.lines.append(cue(i * 10.0, i * 10.0 + 9, QStringLiteral("第 %1 句").arg(i)));
        bar = std::make_unique<ClipFinderBarModel>(*studio.model,
                                                   settings, [this] { ++settingsShown; });
    }
    void connectProvider()
    {
        TranslationProviderSettings &providers = *settings.providers();
        providers.setProviderEnabled(true, LLMProviderID::DeepSeek);
        providers.setBaseURLForProvider(server.url(QStringLiteral("/v1")).toString(), LLMProviderID::DeepSeek);
        providers.setAPIKey(QStringLiteral("sk-test"), LLMProviderID::DeepSeek);
        settings.setClipFinderChoice(AppSettings::ClipFinderChoice{LLMProviderID::DeepSeek, QStringLiteral("deepseek-chat")});
        bar->refresh();
    }
    void waitUntilIdle()
    {
        // An idle studio has no change to announce, so waiting for the signal would run into the
        // timeout.
        if (!studio.model->isSuggesting())
            return;
        QSignalSpy idle(studio.model.get(), &StudioModel::isSuggestingChanged);
        // A failed assertion leaves this function alone; the calling test carries on.
        ASSERT_TRUE(idle.wait(10000));
    }

    LoopbackServer server;
    Studio studio;
    UserDefaults defaults;
    InMemoryKeychain keychain;
    AppSettings settings;
    int settingsShown = 0;
    // Declared last and so destroyed first, while the studio and settings it was given still
    // exist.
    std::unique_ptr<ClipFinderBarModel> bar;
};

} // namespace pelko::test
