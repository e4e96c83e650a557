/*
 * Checks the messages and the cryptographic helpers used when a phone pairs with the computer. The
 * JSON tests turn messages into objects and back, and expect RecordJsonError for a malformed field
 * instead of a half-filled message. The code tests rebuild the four-digit comparison code by hand
 * from label, bytes and ids, so a change in the order or form of the hashed input shows up. One
 * test blocks the kernel's random source in a child process, because that block cannot be lifted
 * again.
 */
#include "sync/PairingMessages.h"

#include "common/RecordJson.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace pelko {
namespace {

const QUuid phone(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid mac(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));

TEST(PairingJson, MessagesRoundTripWithUpperCaseIdsAndPaddedBase64)
{
    const PairStart start{1, phone, QStringLiteral("小王的 iPhone"), QByteArray(32, '\x01')};
    const QJsonObject json = PairingJson::toJson(start);
    EXPECT_EQ(json.value("deviceID").toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // 32 bytes leave two over after ten groups of three, so their Base64 text is 44 characters
    // long and ends in exactly one '='.
    EXPECT_TRUE(json.value("commitment").toString().endsWith('='));
    EXPECT_EQ(PairingJson::pairStart(json), start);
    const PairOffer offer{1, mac, phone, QStringLiteral("工作室"), QByteArray("nonce")};
    EXPECT_EQ(PairingJson::toJson(offer).value("macID").toString(), RecordJson::formatUuid(phone));
    EXPECT_EQ(PairingJson::pairOffer(PairingJson::toJson(offer)), offer);
    EXPECT_EQ(PairingJson::pairReveal(PairingJson::toJson(PairReveal{"abc"})).nonce, QByteArray("abc"));
}

TEST(PairingJson, ARefusalCarriesOnlyAcceptedAndANullTokenIsAbsent)
{
    // The whole object is compared, so even a "token" key holding null would fail here.
    EXPECT_EQ(PairingJson::toJson(PairResult{false, std::nullopt}), QJsonObject({{"accepted", false}}));
    EXPECT_FALSE(PairingJson::pairResult({{"accepted", true}, {"token", QJsonValue::Null}}).token);
    EXPECT_EQ(PairingJson::pairResult({{"accepted", true}, {"token", "t"}}).token, QStringLiteral("t"));
}

// A wrong type, a bad id, bad Base64 or a missing required key each throw, while an unknown key is
// ignored.
TEST(PairingJson, MalformedMessagesFailWhole)
{
    EXPECT_THROW(PairingJson::pairReveal({{"nonce", "not base64!"}}), RecordJsonError);
    EXPECT_EQ(PairingJson::pairReveal({{"nonce", "YWJj"}, {"unknown", 1}}).nonce, QByteArray("abc"));
    EXPECT_THROW(PairingJson::pairReveal({{"nonce", "YWI"}}), RecordJsonError); // padding missing
    EXPECT_THROW(PairingJson::pairStart({{"version", 1}, {"deviceID", "x"}, {"deviceName", "n"}, {"commitment", ""}}),
                 RecordJsonError);
    // The id is well formed here. The version is given as text, and it must not be converted to a
    // number.
    EXPECT_THROW(PairingJson::pairStart({{"version", "1"}, {"deviceID", RecordJson::formatUuid(phone)},
                                         {"deviceName", "n"}, {"commitment", ""}}),
                 RecordJsonError);
    EXPECT_THROW(PairingJson::pairResult({{"token", "t"}}), RecordJsonError);
}

// An empty QByteArray is a valid result and differs from no value, which means that decoding must
// throw.
struct Base64Case {
    const char *text;
    std::optional<QByteArray> bytes; // none: the message fails
};

class StrictBase64 : public ::testing::TestWithParam<Base64Case> {};

// Goes through pairReveal because the decoder is reached only by way of a message here; "nonce" is
// the one field that message needs.
TEST_P(StrictBase64, OnlyTheStandardPaddedFormDecodes)
{
    const QJsonObject reveal{{"nonce", QString::fromUtf8(GetParam().text)}};
    if (GetParam().bytes)
        EXPECT_EQ(PairingJson::pairReveal(reveal).nonce, *GetParam().bytes) << GetParam().text;
    else
        EXPECT_THROW(PairingJson::pairReveal(reveal), RecordJsonError) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, StrictBase64, ::testing::Values(
    Base64Case{"YWJj", QByteArray("abc")},
    Base64Case{"YWI=", QByteArray("ab")},
    Base64Case{"YQ==", QByteArray("a")},
    Base64Case{"", QByteArray()},
    Base64Case{"+/8=", QByteArray("\xfb\xff")},
    Base64Case{"YQ=", std::nullopt},     // short padding
    Base64Case{"YQ===", std::nullopt},   // too much
    Base64Case{"YW Jj", std::nullopt},   // a blank inside
    Base64Case{"YWJj\n", std::nullopt},  // a line break after
    Base64Case{"-_8=", std::nullopt},    // the URL alphabet
    Base64Case{"YWJ=", std::nullopt},    // stray bits after the last byte
    Base64Case{"YW=j", std::nullopt},    // padding inside
    Base64Case{"Y\u00e9Jj", std::nullopt}));

// prefix holds the four bytes that decide the code; the test fills the digest up to the 32 bytes
// of a SHA-256 value.
struct DigestCase {
    QByteArray prefix;
    const char *code;
};

class ComparisonCodeOfDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(ComparisonCodeOfDigest, IsTheFirstFourBytesModuloTenThousand)
{
    QByteArray digest = GetParam().prefix;
    // The same filler follows every prefix, so the expected codes hold only if bytes after the
    // fourth have no influence.
    digest.append(QByteArray(28, '\x5a'));
    EXPECT_EQ(PairingCrypto::codeOfDigest(digest), QString::fromLatin1(GetParam().code));
}

// The four bytes are read with the highest first: FFFFFFFF is 4294967295 and leaves 7295, 0001E23F
// is 123455 and leaves 3455. 00000007 must give 0007, padded with zeros, where the opposite byte
// order would give 0512. 00002710 is exactly 10000 and wraps to 0000.
INSTANTIATE_TEST_SUITE_P(Prefixes, ComparisonCodeOfDigest, ::testing::Values(
    DigestCase{QByteArray::fromHex("FFFFFFFF"), "7295"},
    DigestCase{QByteArray::fromHex("00000007"), "0007"},
    DigestCase{QByteArray::fromHex("00000000"), "0000"},
    DigestCase{QByteArray::fromHex("00002710"), "0000"},
    DigestCase{QByteArray::fromHex("0001E23F"), "3455"}));

TEST(ComparisonCode, HashesTheLabelTheBytesAndBothIdsInOrder)
{
    const QByteArray a("commit"), b("nonce-mac"), c("nonce-phone");
    QByteArray buffer = PairingCrypto::comparisonLabel();
    EXPECT_EQ(buffer.size(), 13);
    // The ids enter as the text formatUuid gives, not as their 16 raw bytes, and the phone's comes
    // before the other. Both sides of a pairing must build this same sequence to show the same
    // code.
    buffer += a + b + c + RecordJson::formatUuid(phone).toUtf8() + RecordJson::formatUuid(mac).toUtf8();
    const QString expected = PairingCrypto::codeOfDigest(QCryptographicHash::hash(buffer, QCryptographicHash::Sha256));
    const QString code = PairingCrypto::comparisonCode(a, b, c, phone, mac);
    EXPECT_EQ(code, expected);
    EXPECT_EQ(code.size(), 4);
    // The order of the arguments is part of the code.
    EXPECT_NE(PairingCrypto::comparisonCode(a, b, c, mac, phone), code);
    // The inputs are fixed, so these inequalities give the same result on each run, although two
    // four-digit codes could coincide for other inputs.
    EXPECT_NE(PairingCrypto::comparisonCode(b, a, c, phone, mac), code);
}

TEST(ComparisonCode, IsShownWithOneBlankBetweenDigits)
{
    // The leading zeros survive because the code is handled as text. An empty code gets no blank,
    // and a letter outside ASCII stays whole.
    EXPECT_EQ(PairingCrypto::formatComparisonCode(QStringLiteral("0042")), QStringLiteral("0 0 4 2"));
    EXPECT_EQ(PairingCrypto::formatComparisonCode(QString()), QString());
    EXPECT_EQ(PairingCrypto::formatComparisonCode(QStringLiteral("é1")), QStringLiteral("é 1"));
}

TEST(PairingCrypto, TokensAreBase64UrlWithoutPaddingAndNeverRepeat)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = PairingCrypto::makePairingToken();
        // 32 bytes take 44 Base64 characters, the last of them '='; without the padding 43 remain.
        EXPECT_EQ(token.size(), 43);
        EXPECT_FALSE(token.contains('+') || token.contains('/') || token.contains('='));
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(PairingCrypto::makeNonce().size(), 32);
    // Asking for zero bytes is allowed and gives an empty array, not an error.
    EXPECT_EQ(PairingCrypto::secureRandomBytes(0).size(), 0);
    EXPECT_EQ(PairingCrypto::makeCommitment("x").size(), 32);
}

// Makes getrandom(2) fail with EIO for this process from now on, as a kernel would that cannot
// give random bytes; every other system call goes through. Returns false when not allowed.
bool failGetrandom()
{
    // The first step loads the system call number. On a match with getrandom the jump skips
    // nothing and reaches the EIO answer; otherwise it skips one step and reaches the allow
    // answer. The two offsets in the jump therefore depend on the order of the return steps.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The no-new-privileges flag has to be set first, since the kernel refuses a filter from an
    // unprivileged process without it. Neither can be undone, so this must run only in a process
    // that is about to end.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Exit codes of the child: 3 the failure was reported, 1 bytes were handed out, 4 no filter.
int tokenWithoutRandomBytes()
{
    // The filter must be in place before the first token is made. A separate exit code keeps a
    // system that forbids the filter from looking like a wrong result of the generator.
    if (!failGetrandom())
        return 4;
    try {
        PairingCrypto::makePairingToken();
        return 1;
    } catch (const RandomBytesError &failure) {
        // The reason goes to stderr because that is the stream EXPECT_EXIT matches against its
        // pattern.
        std::fprintf(stderr, "%s\n", failure.reasonCode().toUtf8().constData());
        return 3;
    }
}

TEST(PairingCryptoDeathTest, AFailingGeneratorIsReportedAndHandsOutNoBytes)
{
    // The statement runs in a child process, so the blocked system call does not reach the other
    // tests. Both the exit code 3 and the text "random_failed" must match.
    EXPECT_EXIT(std::exit(tokenWithoutRandomBytes()), ::testing::ExitedWithCode(3), "random_failed");
}

TEST(PairingCrypto, Sha256HexIsLowerCaseAndStable)
{
    const QString hex = PairingCrypto::sha256Hex(QStringLiteral("token"));
    EXPECT_EQ(hex, PairingCrypto::sha256Hex(QStringLiteral("token")));
    EXPECT_EQ(hex.size(), 64);
    EXPECT_EQ(hex, hex.toLower());
    // This is the well-known SHA-256 value of "abc", so the check does not depend on the code
    // under test agreeing with itself.
    EXPECT_EQ(PairingCrypto::sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

} // namespace
} // namespace pelko
