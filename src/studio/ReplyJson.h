#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

namespace pelko::ReplyJson {

// The first object or array in a model's reply that stands balanced and parses as JSON, with
// any prose, remarks or code fences around it ignored: a "[" of a remark before the JSON, or a
// "}" in a sentence after it, does not spoil it. Brackets inside JSON strings do not count.
// None when no such value is found.
std::optional<QJsonDocument> firstValue(const QString &text);

} // namespace pelko::ReplyJson
