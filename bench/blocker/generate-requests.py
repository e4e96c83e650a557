#!/usr/bin/env python3
"""Writes N generated requests as JSON lines {"url","sourceUrl","type"}, the same for every run
(fixed seed). Hosts of blocking rules in the given lists are mixed with ordinary first- and
third-party hosts, so that some share of the requests is blocked.

usage: generate-requests.py COUNT OUT LIST..."""
import json
import random
import re
import sys

count, out, lists = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
rng = random.Random(29)

listed_hosts = []
host_rule = re.compile(r"^\|\|([a-z0-9.-]+\.[a-z]{2,})\^(\$.*)?$")
for path in lists:
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = host_rule.match(line.strip())
            if m:
                listed_hosts.append(m.group(1))
listed_hosts = sorted(set(listed_hosts))

words = ["news", "shop", "video", "blog", "forum", "travel", "music", "sport", "game", "food", "tech", "film"]
tlds = ["com", "net", "org", "co.uk", "de", "cn", "io", "com.cn", "fr", "jp"]
sites = sorted({f"{rng.choice(['www.', 'm.', ''])}{rng.choice(words)}{rng.randint(1, 400)}.{rng.choice(tlds)}" for _ in range(600)})
cdns = ["cdn.jsdelivr.net", "fonts.gstatic.com", "ajax.googleapis.com", "cdnjs.cloudflare.com", "i.imgur.com",
        "static.xx.fbcdn.net", "unpkg.com", "images.unsplash.com", "s3.amazonaws.com", "player.vimeo.com"]
plain = ["static", "assets", "img", "images", "js", "css", "media", "v1", "api", "content", "files", "dist", "lib", "upload"]
adlike = ["ads", "ad", "banner", "track", "tracking", "pixel", "analytics", "adserver", "sponsor", "promo", "beacon",
          "pagead", "advert", "stats", "collect", "impression", "affiliate", "popunder", "ad_banner", "adframe"]
types = [("script", 22), ("image", 30), ("stylesheet", 8), ("xmlhttprequest", 16), ("sub_frame", 5), ("media", 3),
         ("font", 4), ("ping", 3), ("other", 4), ("websocket", 1), ("main_frame", 4)]
exts = {"script": [".js"], "image": [".png", ".jpg", ".gif", ".webp", ".svg"], "stylesheet": [".css"],
        "font": [".woff2", ".ttf"], "media": [".mp4", ".m3u8"], "sub_frame": [".html", ""]}


def path(kind, ad):
    parts = [rng.choice(adlike if ad and rng.random() < 0.6 else plain) for _ in range(rng.randint(1, 4))]
    if rng.random() < 0.3:
        parts.append("%08x" % rng.getrandbits(32))
    name = rng.choice(adlike if ad and rng.random() < 0.3 else plain + ["main", "index", "app", "logo", "vendor"])
    p = "/" + "/".join(parts) + "/" + name + rng.choice(exts.get(kind, ["", ".json", ".php"]))
    if rng.random() < 0.35:
        p += "?" + "&".join(f"{rng.choice(['id', 'v', 'cb', 'ref', 'ad_type', 'utm_source', 'q', 'page'])}={rng.randint(0, 99999)}"
                            for _ in range(rng.randint(1, 3)))
    return p


with open(out, "w", encoding="utf-8") as f:
    for _ in range(count):
        site = rng.choice(sites)
        kind = rng.choices([t for t, _ in types], [w for _, w in types])[0]
        roll = rng.random()
        if roll < 0.25 and listed_hosts:
            host, ad = rng.choice(listed_hosts), True
            if rng.random() < 0.3:
                host = rng.choice(["a.", "s.", "cdn.", "www."]) + host
        elif roll < 0.55:
            host, ad = rng.choice([site, "static." + site.removeprefix("www.").removeprefix("m."), "img." + site.removeprefix("www.")]), rng.random() < 0.25
        else:
            host, ad = rng.choice(cdns), rng.random() < 0.15
        scheme = "wss" if kind == "websocket" else "https"
        url = f"{scheme}://{host}{path(kind, ad)}"
        source = f"https://{site}/" + rng.choice(["", "article/%d" % rng.randint(1, 9999), "watch?v=%d" % rng.randint(1, 9999)])
        if kind == "main_frame":
            url, source = source, source
        f.write(json.dumps({"url": url, "sourceUrl": source, "type": kind}) + "\n")
