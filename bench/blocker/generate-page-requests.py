#!/usr/bin/env python3
"""Writes N requests as JSON lines {"url","sourceUrl","type"}, as pages load them: each page of a
random site asks for its document, then for its own resources and for those of third parties
from a fixed table of common services, with resource types in the shares of real pages. Nothing
is taken from any filter list, so the set measures the blocker on traffic it was not tuned to.
The same for every run (fixed seed).

usage: generate-page-requests.py COUNT OUT"""
import json
import random
import string
import sys

count, out = int(sys.argv[1]), sys.argv[2]
rng = random.Random(53)

syllables = ["ka", "lo", "mi", "tra", "ven", "do", "re", "sun", "bel", "qi", "zhu", "an", "po", "lis", "tor", "ne",
             "ha", "wei", "mon", "ri", "sa", "ty", "gon", "el", "fa", "xin", "ro", "da", "cu", "mer"]
tlds = ["com"] * 12 + ["net"] * 2 + ["org"] * 2 + ["cn", "com.cn", "de", "co.uk", "fr", "jp", "ru", "io", "com.br", "it",
                                                   "nl", "es", "pl", "in", "com.au", "tv", "me", "info"]


def name(parts):
    return "".join(rng.choice(syllables) for _ in range(parts))


def site():
    return f"{name(rng.randint(2, 4))}{rng.choice(['', '', '', str(rng.randint(1, 99))])}.{rng.choice(tlds)}"


# Services pages commonly load from elsewhere, by kind: analytics, advertising, social widgets,
# tag managers, content networks, fonts, video and comment services.
third_parties = {
    "analytics": ["www.google-analytics.com", "stats.g.doubleclick.net", "hm.baidu.com", "mc.yandex.ru",
                  "static.hotjar.com", "script.hotjar.com", "cdn.segment.com", "api.mixpanel.com", "bat.bing.com",
                  "sb.scorecardresearch.com", "c.statcounter.com", "cdn.amplitude.com", "js.hs-analytics.net"],
    "ads": ["securepubads.g.doubleclick.net", "pagead2.googlesyndication.com", "tpc.googlesyndication.com",
            "ib.adnxs.com", "c.amazon-adsystem.com", "aax.amazon-adsystem.com", "cdn.taboola.com",
            "widgets.outbrain.com", "ads.pubmatic.com", "fastlane.rubiconproject.com", "static.criteo.net",
            "acdn.adnxs.com", "cm.g.doubleclick.net", "pos.baidu.com", "googleads.g.doubleclick.net"],
    "social": ["connect.facebook.net", "www.facebook.com", "platform.twitter.com", "syndication.twitter.com",
               "static.xx.fbcdn.net", "platform.linkedin.com", "assets.pinterest.com", "widgets.weibo.com"],
    "tags": ["www.googletagmanager.com", "tags.tiqcdn.com", "assets.adobedtm.com", "cdn.cookielaw.org",
             "consent.cookiebot.com", "cdn.privacy-mgmt.com"],
    "cdn": ["cdn.jsdelivr.net", "cdnjs.cloudflare.com", "ajax.googleapis.com", "code.jquery.com", "unpkg.com",
            "stackpath.bootstrapcdn.com", "use.fontawesome.com", "polyfill.io", "cdn.shopify.com",
            "s3.amazonaws.com", "d1xyz.cloudfront.net", "res.cloudinary.com", "i.imgur.com", "img.alicdn.com"],
    "fonts": ["fonts.googleapis.com", "fonts.gstatic.com", "use.typekit.net", "p.typekit.net"],
    "video": ["www.youtube.com", "i.ytimg.com", "player.vimeo.com", "vod-progressive.akamaized.net",
              "imasdk.googleapis.com", "player.bilibili.com"],
    "comments": ["disqus.com", "c.disquscdn.com", "embed.disqus.com"],
}
kind_weights = [("analytics", 14), ("ads", 16), ("social", 6), ("tags", 6), ("cdn", 30), ("fonts", 12), ("video", 8),
                ("comments", 2)]

# Shares of the subresources of real pages.
types = [("image", 38), ("script", 24), ("xmlhttprequest", 11), ("stylesheet", 7), ("font", 5), ("sub_frame", 3),
         ("ping", 3), ("media", 1), ("other", 7), ("websocket", 1)]
extensions = {"image": [".png", ".jpg", ".jpg", ".gif", ".webp", ".svg", ".ico"], "script": [".js", ".js", ".min.js", ""],
              "stylesheet": [".css", ".min.css"], "font": [".woff2", ".woff", ".ttf"], "media": [".mp4", ".m3u8", ".ts", ".webm"],
              "sub_frame": [".html", "", "/"], "xmlhttprequest": ["", ".json", ".php", "/"], "ping": ["", ".gif"],
              "other": ["", ".json", ".txt", ".xml", ".webmanifest"], "websocket": [""]}
folders = ["static", "assets", "img", "images", "js", "css", "media", "api", "v1", "v2", "content", "uploads", "dist",
           "build", "wp-content", "themes", "plugins", "lib", "public", "resources", "cache", "data", "user", "news",
           "2024", "2025", "thumbs", "avatar", "widgets", "modules", "vendor", "chunks", "s", "t", "e", "b"]
stems = ["main", "index", "app", "bundle", "vendor", "runtime", "style", "logo", "hero", "banner", "icon", "sprite",
         "player", "embed", "widget", "config", "collect", "event", "pixel", "analytics", "gtm", "sdk", "loader",
         "common", "home", "article", "thumb", "cover", "photo", "frame", "sync", "beacon", "track", "adsbygoogle",
         "pubads_impl", "show_ads", "jquery", "react", "polyfill", "manifest"]
keys = ["v", "id", "cb", "t", "ref", "utm_source", "utm_medium", "q", "page", "lang", "w", "h", "format", "sid",
        "cid", "_", "ver", "callback", "client", "slot", "tid", "uid", "r", "rnd"]


def token():
    return "".join(rng.choice(string.ascii_lowercase + string.digits) for _ in range(rng.choice([6, 8, 10, 16, 20, 32])))


def path(kind):
    parts = [rng.choice(folders) for _ in range(rng.choices([0, 1, 2, 3, 4], [8, 30, 32, 20, 10])[0])]
    if rng.random() < 0.3:
        parts.append(token())
    stem = rng.choice(stems)
    if rng.random() < 0.35:
        stem += rng.choice(["-", ".", "_"]) + token()
    p = "/" + "/".join(parts + [stem + rng.choice(extensions[kind])])
    if rng.random() < 0.4:
        p += "?" + "&".join(f"{rng.choice(keys)}={rng.choice([str(rng.randint(0, 99999)), token()])}"
                            for _ in range(rng.randint(1, 6)))
    return p


def page_path():
    return rng.choice(["/", "/index.html", f"/article/{rng.randint(1, 99999)}", f"/news/{token()}.html",
                       f"/watch?v={token()}", f"/{rng.choice(folders)}/{rng.choice(stems)}", f"/p/{rng.randint(1, 9999)}",
                       f"/search?q={token()}"])


written = 0
with open(out, "w", encoding="utf-8") as f:
    def emit(url, source, kind):
        global written
        if written < count:
            f.write(json.dumps({"url": url, "sourceUrl": source, "type": kind}) + "\n")
            written += 1

    while written < count:
        host = rng.choice(["www.", "www.", "", "m.", "news."]) + site()
        base = host.removeprefix("www.").removeprefix("m.").removeprefix("news.")
        own = [host, "static." + base, "img." + base, "cdn." + base, "api." + base]
        page = f"https://{host}{page_path()}"
        emit(page, page, "main_frame")
        services = [rng.choice(third_parties[rng.choices([k for k, _ in kind_weights], [w for _, w in kind_weights])[0]])
                    for _ in range(rng.randint(2, 14))]
        for _ in range(rng.randint(10, 120)):
            kind = rng.choices([t for t, _ in types], [w for _, w in types])[0]
            where = rng.choice(own) if rng.random() < 0.55 else rng.choice(services)
            scheme = "wss" if kind == "websocket" else rng.choice(["https"] * 19 + ["http"])
            emit(f"{scheme}://{where}{path(kind)}", page, kind)
