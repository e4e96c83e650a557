#pragma once

#include "translation/LLMProviderID.h"
#include "translation/LLMProviderReasoning.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// A user-defined HTTP header sent with every request to one provider.
struct CustomHeader {
    QUuid id = QUuid::createUuid();
    QString name;
    QString value;

    // {"id": UUID text, "name", "value"}; all three are required when reading.
    QJsonObject toJson() const;
    static std::optional<CustomHeader> fromJson(const QJsonValue &value);

    friend bool operator==(const CustomHeader &, const CustomHeader &) = default;
};

// The compact JSON array text of a header list, as kept in the keychain; no value when the
// text does not decode as a whole.
QByteArray encodeCustomHeaders(const QList<CustomHeader> &headers);
std::optional<QList<CustomHeader>> decodeCustomHeaders(const QByteArray &text);

// What a request can carry: a name that is an HTTP token, a value without line breaks or NUL
// (either would let a header start another header or request). Others are not sent.
bool isSendableHeaderName(const QString &name);
bool isSendableHeaderValue(const QString &value);

// An API key as it can be sent: a key pasted from a mail or a wrapped page keeps its line
// breaks and the white space around them and at its ends; none of it belongs to a key, and a
// header value with a line break would not be sent at all. NUL characters go as well.
QString cleanedAPIKey(const QString &text);

// Trims white space and line breaks and every trailing "/"; gives the text only when it is an
// http or https address with a host.
std::optional<QString> normalizedBaseURL(const QString &text);

// The resolved target of one request; a plain value.
struct LLMEndpoint {
    LLMProviderID provider = LLMProviderID::Custom;
    QString baseURL; // as entered, not normalised
    QString apiKey;
    QString model;
    ReasoningLevel reasoning = ReasoningLevel::Automatic;
    QList<CustomHeader> headers;

    // Whether the base address points at this machine or the local network.
    bool isLocal() const;
    // Whether a request can be attempted: a usable base address, a model, and a key unless
    // the provider needs none, is "custom" or is local. A key of only white space is no key,
    // because requests send it trimmed.
    bool isReady() const;

    friend bool operator==(const LLMEndpoint &, const LLMEndpoint &) = default;
};

} // namespace pelko
