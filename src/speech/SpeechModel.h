#pragma once

#include "common/RawValue.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace pelko {

// One entry of the built-in catalogue of speech models. Plain value; equality covers every
// field, so entries built under different locales differ by their summaries.
struct SpeechModel {
    enum class Engine { Whisper, Moss };

    QString id;
    QString name;
    qint64 sizeBytes = 0;
    QString summary;
    int speed = 0;    // 1 slowest … 5 fastest
    int accuracy = 0; // 1 least … 5 most accurate
    Engine engine = Engine::Whisper;
    std::optional<QString> repository; // absent: the default whisper repository
    std::optional<QString> file;       // absent: "ggml-" + id + ".bin"

    bool operator==(const SpeechModel &) const = default;

    // The file name in the repository and in the models folder.
    QString fileName() const;
    QString repositoryName() const;
    // Nothing when the endpoint text does not form a URL.
    std::optional<QUrl> downloadURL(const QString &endpoint) const;

    // The nine entries in catalogue order, built once (thread-safe).
    static const QList<SpeechModel> &all();
    static const SpeechModel &defaultModel();
    static std::optional<SpeechModel> model(const QString &id);
    static QList<SpeechModel> models(Engine engine);
    // model(id), else the default model.
    static const SpeechModel &modelOrDefault(const QString &id);

    struct Language {
        QString code; // "auto" or the code handed to the engines
        QString label;
        bool operator==(const Language &) const = default;
    };
    static const QList<Language> &languages();
};

size_t qHash(const SpeechModel &model, size_t seed = 0);

template <>
struct RawValues<SpeechModel::Engine> {
    static constexpr std::array<std::string_view, 2> texts{"whisper", "moss"};
};

} // namespace pelko
