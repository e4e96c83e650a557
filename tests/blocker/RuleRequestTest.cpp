/*
 * Checks what a request works out from two addresses before any rule sees it: the lower-cased
 * address, both hosts, the stretch a host anchor searches, and whether the load is first party.
 * Each table row is prepared from plain text and compared part by part, then prepared again for
 * the party answer. The last test asks RegistrableDomain directly for the site of a host, the
 * notion the party answer rests on.
 */
#include "blocker/RegistrableDomain.h"
#include "blocker/RuleRequest.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct RequestCase {
    const char *url;
    const char *top;
    // Lower-case, without user information, port or a trailing dot; empty for an address such as
    // data: that has no host.
    const char *host;
    const char *topHost;
    const char *anchorHost; // what a host anchor looks at; nullptr: nothing
    bool firstParty;
};
void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.url << " in " << c.top; }
class PreparedRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PreparedRequest, HoldsItsHostsAndSite)
{
    const RequestCase &c = GetParam();
    // Hands over the text as it stands. A QUrl would lower the case of the host, and url() could
    // not give back Img.News.Example.
    const RuleRequest request = RuleRequest::make(std::string_view(c.url), std::string_view(c.top), ResourceType::Image);
    EXPECT_EQ(request.url(), c.url);
    std::string lower = c.url;
    // Changes ASCII letters alone, whatever the locale, and keeps the length, so positions in the
    // lower-cased address fit the given one too.
    for (char &ch : lower)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
    EXPECT_EQ(request.lowerUrl(), lower);
    EXPECT_EQ(request.host(), c.host);
    EXPECT_EQ(request.topHost(), c.topHost);
    if (c.anchorHost) {
        // Has to stop the test here: substr throws when it starts at npos.
        ASSERT_NE(request.anchorHostStart(), std::string_view::npos);
        EXPECT_EQ(request.lowerUrl().substr(request.anchorHostStart(), request.anchorHostEnd() - request.anchorHostStart()),
                  c.anchorHost);
    } else {
        EXPECT_EQ(request.anchorHostStart(), std::string_view::npos);
    }
    EXPECT_EQ(request.isFirstParty(), c.firstParty);
    // Asked again, from the thread's recent answers, the same.
    EXPECT_EQ(RuleRequest::make(std::string_view(c.url), std::string_view(c.top), ResourceType::Image).isFirstParty(), c.firstParty);
}

// Sites follow the public suffix list, not the text: blogspot.com is itself a suffix, so
// one.blogspot.com is foreign to it, and ba.co.uk is foreign to a.co.uk. Without a page, or
// without a host, a load is not first party.
INSTANTIATE_TEST_SUITE_P(Table, PreparedRequest, ::testing::Values(
    RequestCase{"https://Img.News.Example/A.png", "https://www.news.example/", "img.news.example", "www.news.example", "img.news.example", true},
    RequestCase{"https://news.example/a.png", "https://news.example/", "news.example", "news.example", "news.example", true},
    RequestCase{"https://user:pw@cdn.example:8443/x?y#z", "https://site.example/", "cdn.example", "site.example", "user:pw@cdn.example:8443", false},
    RequestCase{"https://a.co.uk/p", "https://b.co.uk/", "a.co.uk", "b.co.uk", "a.co.uk", false},
    RequestCase{"https://img.a.co.uk/p", "https://www.a.co.uk/", "img.a.co.uk", "www.a.co.uk", "img.a.co.uk", true},
    RequestCase{"https://ba.co.uk/p", "https://a.co.uk/", "ba.co.uk", "a.co.uk", "ba.co.uk", false},
    RequestCase{"https://one.blogspot.com/p", "https://blogspot.com/", "one.blogspot.com", "blogspot.com", "one.blogspot.com", false},
    RequestCase{"https://one.blogspot.com/p", "https://two.blogspot.com/", "one.blogspot.com", "two.blogspot.com", "one.blogspot.com", false},
    RequestCase{"https://x.example./p", "HTTPS://WWW.X.EXAMPLE/", "x.example", "www.x.example", "x.example.", true},
    RequestCase{"https://[::1]:8080/p", "https://[::1]/", "[::1]", "[::1]", "[::1]:8080", true},
    RequestCase{"https://x.example?q=/a", "", "x.example", "", "x.example?q=", false},
    RequestCase{"data:text/plain,hi", "https://x.example/", "", "x.example", nullptr, false}
));

TEST(RegistrableDomainTest, SitesOfHosts)
{
    // The suffix co.uk plus one label makes the site. A bare suffix or a single label, as in the
    // next two checks, is its own site.
    EXPECT_EQ(RegistrableDomain::of("a.b.example.co.uk"), "example.co.uk");
    EXPECT_EQ(RegistrableDomain::of("co.uk"), "co.uk");
    EXPECT_EQ(RegistrableDomain::of("localhost"), "localhost");
    EXPECT_EQ(RegistrableDomain::of(""), "");
    // Two empty hosts count as the same site, while an empty one never matches x.example, in
    // either order.
    EXPECT_TRUE(RegistrableDomain::sameSite("", ""));
    EXPECT_FALSE(RegistrableDomain::sameSite("x.example", ""));
    EXPECT_FALSE(RegistrableDomain::sameSite("", "x.example"));
    // A long host misses the stack buffer and is still looked up.
    const std::string longHost = std::string(300, 'a') + ".example.com";
    EXPECT_EQ(RegistrableDomain::of(longHost), "example.com");
}

} // namespace
