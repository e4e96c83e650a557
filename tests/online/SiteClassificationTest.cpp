#include "online/ProxyConfiguration.h"
#include "online/SiteClassification.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::SiteClassification;

struct DomainCase {
    const char *host;
    const char *key;
};
class BaseDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(BaseDomain, IsTheRegistrableDomain)
{
    EXPECT_EQ(baseDomain(QString::fromUtf8(GetParam().host)), QString::fromUtf8(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Hosts, BaseDomain, ::testing::Values(
    DomainCase{"m.youtube.com", "youtube.com"},
    DomainCase{"WWW.YouTube.COM.", "youtube.com"},
    DomainCase{"www.bbc.co.uk", "bbc.co.uk"},
    DomainCase{"a.b.example.co.uk", "example.co.uk"},
    DomainCase{"co.uk", "co.uk"},
    DomainCase{"user.github.io", "user.github.io"},
    DomainCase{"localhost", "localhost"},
    DomainCase{"..www..example.com..", "example.com"},
    DomainCase{"192.168.1.20", "192.168.1.20"},
    DomainCase{"", ""}));

struct PageCase {
    const char *url;
    VideoPageKind kind;
};
class PageKind : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageKind, ClassifiesThePage)
{
    const QUrl url(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(kindName(videoPageKind(url)), kindName(GetParam().kind)) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Sites, PageKind, ::testing::Values(
    PageCase{"https://www.youtube.com/watch?v=abc", VideoPageKind::VideoPage},
    PageCase{"https://www.youtube.com/watch?list=x", VideoPageKind::OtherPage},
    PageCase{"https://m.youtube.com/shorts/abc", VideoPageKind::VideoPage},
    PageCase{"https://www.youtube.com/live/abc", VideoPageKind::VideoPage},
    PageCase{"https://www.youtube.com/", VideoPageKind::OtherPage},
    PageCase{"https://youtu.be/", VideoPageKind::OtherPage},
    PageCase{"https://youtu.be/abc", VideoPageKind::VideoPage},
    PageCase{"https://b23.tv/xyz", VideoPageKind::VideoPage},
    PageCase{"https://www.bilibili.com/video/BV1xx", VideoPageKind::VideoPage},
    PageCase{"https://www.bilibili.com/bangumi/play/ep1", VideoPageKind::VideoPage},
    PageCase{"https://space.bilibili.com/123", VideoPageKind::OtherPage},
    PageCase{"https://vimeo.com/123456", VideoPageKind::VideoPage},
    PageCase{"https://vimeo.com/channels", VideoPageKind::OtherPage},
    PageCase{"https://vimeo.com/", VideoPageKind::OtherPage},
    PageCase{"https://www.tiktok.com/@a/video/1", VideoPageKind::VideoPage},
    PageCase{"https://www.instagram.com/reel/x", VideoPageKind::VideoPage},
    PageCase{"https://www.instagram.com/someone", VideoPageKind::OtherPage},
    PageCase{"https://x.com/a/status/1", VideoPageKind::Undetermined},
    PageCase{"https://twitter.com/a", VideoPageKind::OtherPage},
    PageCase{"https://tv.apple.com/show/1", VideoPageKind::ProtectedService},
    PageCase{"https://www.apple.com/tv", VideoPageKind::Undetermined},
    PageCase{"https://play.max.com/video/1", VideoPageKind::ProtectedService},
    PageCase{"https://www.netflix.com/watch/1", VideoPageKind::ProtectedService},
    PageCase{"https://example.com/v.mp4", VideoPageKind::Undetermined},
    PageCase{"file:///tmp/a.mp4", VideoPageKind::Undetermined}));

TEST(SiteDisplayName, NamesKnownSitesAndEchoesOthers)
{
    EXPECT_EQ(siteDisplayName(QStringLiteral("youtube.com")), QStringLiteral("YouTube"));
    EXPECT_EQ(siteDisplayName(QStringLiteral("bilibili.com")), QStringLiteral("哔哩哔哩"));
    EXPECT_EQ(siteDisplayName(QStringLiteral("instagram.com")), QStringLiteral("Instagram"));
    EXPECT_EQ(siteDisplayName(QStringLiteral("youtu.be")), QStringLiteral("youtu.be"));
    EXPECT_EQ(siteDisplayName(QStringLiteral("example.org")), QStringLiteral("example.org"));
}

struct ProxyCase {
    const char *setting;
    bool present;
    QNetworkProxy::ProxyType type;
    const char *host;
    int port;
};
class Proxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(Proxy, ReadsTheSetting)
{
    const ProxyCase &c = GetParam();
    const std::optional<QNetworkProxy> proxy = proxyConfiguration(QString::fromUtf8(c.setting));
    ASSERT_EQ(proxy.has_value(), c.present) << c.setting;
    if (!c.present)
        return;
    EXPECT_EQ(proxy->type(), c.type) << c.setting;
    EXPECT_EQ(proxy->hostName(), QString::fromUtf8(c.host));
    EXPECT_EQ(proxy->port(), c.port);
    if (!QString::fromUtf8(c.setting).contains('@'))
        EXPECT_TRUE(proxy->user().isEmpty());
}

// The keyring's user and password, put back into the setting, reach the proxy decoded.
TEST(ProxyCredentials, ReachTheNetworkProxy)
{
    const std::optional<QNetworkProxy> proxy = proxyConfiguration(QStringLiteral("http://li%40lan:p%3A%40ss@proxy.lan:3128"));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->hostName(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(proxy->user(), QStringLiteral("li@lan"));
    EXPECT_EQ(proxy->password(), QStringLiteral("p:@ss"));
}

INSTANTIATE_TEST_SUITE_P(Settings, Proxy, ::testing::Values(
    ProxyCase{"127.0.0.1:7890", true, QNetworkProxy::HttpProxy, "127.0.0.1", 7890},
    ProxyCase{"socks5://127.0.0.1:1080", true, QNetworkProxy::Socks5Proxy, "127.0.0.1", 1080},
    ProxyCase{"SOCKS5H://proxy.lan:1080", true, QNetworkProxy::Socks5Proxy, "proxy.lan", 1080},
    ProxyCase{"https://proxy.lan:443", true, QNetworkProxy::HttpProxy, "proxy.lan", 443},
    ProxyCase{"http://user:secret@proxy.lan:3128", true, QNetworkProxy::HttpProxy, "proxy.lan", 3128},
    ProxyCase{"http://proxy.lan:99999", true, QNetworkProxy::HttpProxy, "proxy.lan", 65535},
    ProxyCase{"http://proxy.lan", false, QNetworkProxy::NoProxy, "", 0},
    ProxyCase{"", false, QNetworkProxy::NoProxy, "", 0},
    ProxyCase{" 127.0.0.1:7890", false, QNetworkProxy::NoProxy, "", 0}));
