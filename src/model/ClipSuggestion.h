#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace pelko {

// A highlight an LLM proposed for a film.
struct ClipSuggestion {
    QUuid id = QUuid::createUuid();
    qint64 number = 0;
    QString title;
    QString reason;
    double start = 0;
    double end = 0;

    bool operator==(const ClipSuggestion &) const = default;

    // Negative when end lies before start.
    double duration() const { return end - start; }

    QJsonObject toJson() const;
    static ClipSuggestion fromJson(const QJsonObject &object); // lenient, like Clip
};

size_t qHash(const ClipSuggestion &suggestion, size_t seed = 0);

} // namespace pelko
