#include "settings/ProxyText.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

struct SplitCase {
    const char *text;
    const char *address;
    const char *user;
    const char *password;
    const char *userInfo;
};
class ProxyTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ProxyTextSplit, KeepsTheUserInfoApartFromTheAddress)
{
    const SplitCase &c = GetParam();
    const ProxyText parts = ProxyText::split(QString::fromUtf8(c.text));
    EXPECT_EQ(parts.address, QString::fromUtf8(c.address)) << c.text;
    EXPECT_EQ(parts.user, QString::fromUtf8(c.user)) << c.text;
    EXPECT_EQ(parts.password, QString::fromUtf8(c.password)) << c.text;
    EXPECT_EQ(parts.userInfo, QString::fromUtf8(c.userInfo)) << c.text;
    // Joined again, the address and its user info give the same proxy.
    EXPECT_EQ(ProxyText::split(ProxyText::join(parts.address, parts.userInfo)).user, parts.user) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ProxyTextSplit, ::testing::Values(
    SplitCase{"http://127.0.0.1:7890", "http://127.0.0.1:7890", "", "", ""},
    SplitCase{"http://li:secret@proxy.lan:3128", "http://proxy.lan:3128", "li", "secret", "li:secret"},
    SplitCase{"li:secret@proxy.lan:3128", "proxy.lan:3128", "li", "secret", "li:secret"},
    SplitCase{"socks5://guest@proxy.lan:1080", "socks5://proxy.lan:1080", "guest", "", "guest"},
    SplitCase{"http://li:p@ss@proxy.lan:3128", "http://proxy.lan:3128", "li", "p@ss", "li:p%40ss"},
    SplitCase{"http://li%40lan:p%3Ass@proxy.lan:3128", "http://proxy.lan:3128", "li@lan", "p:ss", "li%40lan:p%3Ass"},
    SplitCase{"http://李:密码@proxy.lan:3128", "http://proxy.lan:3128", "李", "密码", "%E6%9D%8E:%E5%AF%86%E7%A0%81"},
    SplitCase{"http://proxy.lan:3128/a@b", "http://proxy.lan:3128/a@b", "", "", ""},
    SplitCase{"/a@b", "/a@b", "", "", ""},
    SplitCase{"", "", "", "", ""}));

TEST(ProxyTextJoin, PutsTheUserInfoBeforeTheHost)
{
    EXPECT_EQ(ProxyText::join("http://proxy.lan:3128", "li:secret"), "http://li:secret@proxy.lan:3128");
    EXPECT_EQ(ProxyText::join("proxy.lan:3128", "li"), "li@proxy.lan:3128");
    EXPECT_EQ(ProxyText::join("http://proxy.lan:3128", ""), "http://proxy.lan:3128");
    EXPECT_EQ(ProxyText::join("", "li:secret"), "") << "no proxy carries no login";
    EXPECT_EQ(ProxyText::encodeUserInfo("li@lan", "p:ss"), "li%40lan:p%3Ass");
    EXPECT_EQ(ProxyText::encodeUserInfo("", "secret"), "");
}

} // namespace
} // namespace pelko::test
