#pragma once

#include "common/AppError.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace pelko::TranslationResponseParser {

// One numbered line: the source text in a batch request, the translation in a reply.
struct Item {
    qint64 id = 0;
    QString text;

    QJsonObject toJson() const;
    // Both keys required, "id" a JSON integer; other keys ignored.
    static std::optional<Item> fromJson(const QJsonValue &value);
};

// The ways a model's reply falls short of a full batch.
class Failure : public AppError {
public:
    enum class Kind { Incomplete, InvalidFormat, RepeatedID };

    static Failure incomplete(int missing);
    static Failure invalidFormat();
    // The reply gave the line `id` more than once.
    static Failure repeatedID(qint64 id);

    Kind kind() const { return m_kind; }
    int missing() const { return m_missing; }

private:
    Failure(Kind kind, int missing, QString message, QString reasonCode);
    Kind m_kind;
    int m_missing;
};

// Finds the JSON in a free-text reply — a {"translations": [...]} object, another object of
// item arrays, or a bare array of items, with any prose or code fence around it — and maps
// each id to its trimmed text. Throws Failure::invalidFormat, or Failure::repeatedID when an
// id comes twice.
QMap<qint64, QString> parse(const QString &reply);

} // namespace pelko::TranslationResponseParser
