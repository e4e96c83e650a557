#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace pelko {

// The four messages of a pairing, in the order of an exchange: the phone introduces itself, the
// Mac offers a pairing, the phone reveals its nonce, the Mac answers.
struct PairStart {
    int version = 1;
    QUuid deviceID;
    QString deviceName;
    QByteArray commitment;
    bool operator==(const PairStart &) const = default;
};

struct PairOffer {
    int version = 1;
    QUuid pairingID;
    QUuid macID;
    QString macName;
    QByteArray nonce;
    bool operator==(const PairOffer &) const = default;
};

struct PairReveal {
    QByteArray nonce;
    bool operator==(const PairReveal &) const = default;
};

struct PairResult {
    bool accepted = false;
    std::optional<QString> token; // absent when refused
    bool operator==(const PairResult &) const = default;
};

// JSON forms: keys are the field names, UUIDs upper case, bytes standard Base64 with padding.
// Readers throw RecordJsonError for a missing key, a wrong kind of value, an identifier that is
// no UUID or bytes that are not strict Base64; unknown keys are ignored, a null token is absent.
namespace PairingJson {
QJsonObject toJson(const PairStart &message);
QJsonObject toJson(const PairOffer &message);
QJsonObject toJson(const PairReveal &message);
QJsonObject toJson(const PairResult &message);
PairStart pairStart(const QJsonObject &object);
PairOffer pairOffer(const QJsonObject &object);
PairReveal pairReveal(const QJsonObject &object);
PairResult pairResult(const QJsonObject &object);
} // namespace PairingJson

// The system's random generator failed; no bytes are handed out.
class RandomBytesError : public AppError {
public:
    using AppError::AppError;
};

// Random bytes, tokens, commitments and the four-digit code both screens show.
namespace PairingCrypto {

// From getrandom(2); throws RandomBytesError when the kernel cannot give them.
QByteArray secureRandomBytes(qsizetype count);
QByteArray makeNonce(); // 32 bytes
// 32 random bytes in Base64url without padding: 43 characters of letters, digits, "-" and "_".
QString makePairingToken();
QByteArray makeCommitment(const QByteArray &bytes); // SHA-256, 32 bytes

// The protocol's 13-byte domain label, the same at both ends.
QByteArray comparisonLabel();
// SHA-256 of the label, a, b, c and the upper-case texts of d and e; its first four bytes read
// big-endian, modulo 10000, as four digits.
QString comparisonCode(const QByteArray &a, const QByteArray &b, const QByteArray &c, const QUuid &d, const QUuid &e);
// The code of a digest (its first four bytes).
QString codeOfDigest(const QByteArray &digest);
// The characters with one blank between neighbours: "0042" → "0 0 4 2".
QString formatComparisonCode(const QString &code);
QString sha256Hex(const QString &text);

} // namespace PairingCrypto

} // namespace pelko
