/*
 * Checks how typed text becomes an address or a search, and which schemes the browser may navigate
 * to. resolve() yields a URL only for text that looks like a web address, submission() falls back
 * to a search for the rest, and allowsNavigation() judges finished URLs.
 */
#include "browser/BrowserAddress.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct AddressCase {
    const char *typed;
    const char *opened; // "" = searched for
};

class BrowserAddressResolve : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BrowserAddressResolve, OpensAddressesAndSearchesTheRest)
{
    const AddressCase &c = GetParam();
    const std::optional<QUrl> resolved = BrowserAddress::resolve(QString::fromUtf8(c.typed));
    // An empty expectation means that resolve() must return nothing, which leaves the text to the
    // search.
    if (*c.opened)
        EXPECT_EQ(resolved, QUrl(QString::fromUtf8(c.opened))) << c.typed;
    else
        EXPECT_FALSE(resolved) << c.typed;
}

// A bare host needs a dot with something after it, so "example." and "pelko" are not addresses,
// and neither is "localhost:3000". With an explicit http scheme a dotless host such as
// "intranet:8080" is accepted. Text with a space is always searched, even after a valid host.
INSTANTIATE_TEST_SUITE_P(Typed, BrowserAddressResolve, ::testing::Values(
    AddressCase{"https://example.com/a?b=1", "https://example.com/a?b=1"},
    AddressCase{"HTTPS://Example.com/", "HTTPS://Example.com/"},
    AddressCase{"http://intranet:8080/", "http://intranet:8080/"},
    AddressCase{"example.com", "https://example.com"},
    AddressCase{"www.bilibili.com/video/BV1", "https://www.bilibili.com/video/BV1"},
    AddressCase{"two words", ""},
    AddressCase{"example.com/a b", ""},
    AddressCase{"example.", ""},
    AddressCase{"pelko", ""},
    AddressCase{"localhost:3000", ""},
    AddressCase{"ftp://example.com/", ""}));

TEST(BrowserAddressSubmission, BlankDoesNothingAndTheRestIsSearchedWithItsSpaces)
{
    EXPECT_FALSE(BrowserAddress::submission(" \n\t"));
    const QUrl search = *BrowserAddress::submission("  猫 视频 ");
    EXPECT_EQ(search.scheme(), "https");
    EXPECT_EQ(search.host(), BrowserAddress::searchHost());
    EXPECT_EQ(search.path(), "/search");
    // Outer blanks are trimmed, while the space between the words is kept.
    EXPECT_EQ(search.query(QUrl::FullyDecoded), QString::fromUtf8("q=猫 视频"));
    EXPECT_EQ(BrowserAddress::submission("a&b=c")->query(QUrl::FullyDecoded), "q=a&b=c");
    // The encoded form shows that "&" and "=" stay inside q; unescaped, the text would split into
    // a second parameter.
    EXPECT_EQ(BrowserAddress::submission("a&b=c")->query(QUrl::FullyEncoded), "q=a%26b%3Dc");
}

TEST(BrowserAddressNavigation, StaysOnTheWeb)
{
    // The scheme is compared without regard to case.
    for (const char *allowed : {"http://a.test/", "HTTPS://a.test/", "about:blank", "data:text/plain,x", "blob:https://a.test/u"})
        EXPECT_TRUE(BrowserAddress::allowsNavigation(QUrl(allowed))) << allowed;
    for (const char *refused : {"pelko://import?x", "file:///etc/passwd", "mailto:a@b.test", "tg://msg", "", "chrome://settings"})
        EXPECT_FALSE(BrowserAddress::allowsNavigation(QUrl(refused))) << refused;
}

} // namespace
