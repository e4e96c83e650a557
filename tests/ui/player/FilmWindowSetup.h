#pragma once

// Set-up shared by the tests that open a film's own window through the program's router.

#include "WindowRouter.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"

#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

namespace pelko::test {

// DeepSeek switched on against a loopback server's "/v1", as the settings page leaves it when
// the user fills it in.
inline void connectDeepSeek(AppSettings &settings, const QUrl &base)
{
    TranslationProviderSettings &providers = *settings.providers();
    providers.setProviderEnabled(true, LLMProviderID::DeepSeek);
    providers.setBaseURLForProvider(base.toString(), LLMProviderID::DeepSeek);
    providers.setAPIKey(QStringLiteral("sk-test"), LLMProviderID::DeepSeek);
}

// The router with the program's scenes and the objects its views are handed.
inline void prepareFilmWindows(QQmlEngine &engine, WindowRouter &router, const QVariantMap &objects)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    router.addScenes(WindowRouter::standardScenes());
    router.setSharedObjects(objects);
}

} // namespace pelko::test
