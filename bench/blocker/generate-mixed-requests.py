#!/usr/bin/env python3
"""Writes N requests as JSON lines {"url","sourceUrl","type"} in even shares of the kinds of load a
blocker decides on, so that no kind the other sets lack goes unmeasured:
  - blocked by a host rule: a host the lists name with "||host^", at a random path;
  - blocked by a path pattern: a plain path fragment of the lists ("/adframe.", "-banner-ad.") on a
    host no list names;
  - first-party assets with hashed names, as bundlers write them (main.3f9a1c0e.js, chunk-5d1b.css);
  - third-party calls with query strings (collectors, APIs, tiles), on hosts no list names;
  - documents and frames, media, fonts, sockets and pings.
Every kind is spread over all resource types, each at 4 % or more. The same for every run (fixed seed).

usage: generate-mixed-requests.py COUNT OUT LIST..."""
import json
import random
import re
import string
import sys

count, out, lists = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
rng = random.Random(62)

host_rule = re.compile(r"^\|\|([a-z0-9.-]+\.[a-z]{2,})\^(\$.*)?$")
path_rule = re.compile(r"^([/_.-][a-z0-9_./-]{3,40}[a-z0-9_./-])(\$[a-z,~-]*)?$", re.I)
listed_hosts, path_patterns = [], []
for path in lists:
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if (m := host_rule.match(line)) and not m.group(2):
                listed_hosts.append(m.group(1))
            elif (m := path_rule.match(line)) and "domain=" not in line:
                path_patterns.append(m.group(1))
listed_hosts = sorted(set(listed_hosts))
path_patterns = sorted(set(path_patterns))

syllables = ["ka", "lo", "mi", "tra", "ven", "do", "re", "sun", "bel", "qi", "zhu", "an", "po", "lis", "tor", "ne",
             "ha", "wei", "mon", "ri", "sa", "ty", "gon", "el", "fa", "xin", "ro", "da", "cu", "mer", "vo", "pek"]
tlds = ["com"] * 10 + ["net", "org", "io", "de", "co.uk", "fr", "jp", "cn", "com.cn", "ru", "com.br", "nl", "es", "tv"]
# Every type well represented, in the order of their shares on real pages.
resource_types = [("image", 28), ("script", 20), ("xmlhttprequest", 12), ("stylesheet", 8), ("other", 7), ("font", 6),
                  ("sub_frame", 5), ("media", 5), ("websocket", 5), ("ping", 4)]


def word(parts):
    return "".join(rng.choice(syllables) for _ in range(parts))


def site():
    return f"{word(rng.randint(2, 4))}{rng.choice(['', '', str(rng.randint(2, 99))])}.{rng.choice(tlds)}"


def hexdigits(n):
    return "".join(rng.choice("0123456789abcdef") for _ in range(n))


def token(n):
    return "".join(rng.choice(string.ascii_letters + string.digits) for _ in range(n))


def query():
    keys = ["v", "id", "t", "ts", "cb", "sid", "uid", "cid", "tid", "ver", "lang", "page", "q", "fmt", "sig", "token",
            "session", "client", "rnd", "ref", "x", "y", "z", "w", "h", "dpr", "lat", "lng"]
    values = lambda: rng.choice([str(rng.randint(0, 10 ** rng.randint(1, 12))), token(rng.randint(4, 40)), hexdigits(32),
                                 "https%3A%2F%2F" + site() + "%2F" + word(2), word(2) + "-" + word(2)])
    return "?" + "&".join(f"{rng.choice(keys)}={values()}" for _ in range(rng.randint(1, 9)))


def hashed_asset(kind):
    stem = rng.choice(["main", "app", "vendor", "runtime", "chunk", "polyfills", "framework", "pages/_app", "index",
                       "styles", "commons", word(2), word(3)])
    sep = rng.choice([".", "-", "_", "."])
    digest = rng.choice([hexdigits(8), hexdigits(16), hexdigits(20), token(8), hexdigits(64)])
    ext = {"script": ".js", "stylesheet": ".css", "font": rng.choice([".woff2", ".woff"]),
           "image": rng.choice([".png", ".jpg", ".webp", ".svg", ".avif"]), "media": rng.choice([".mp4", ".webm", ".m4s"]),
           "xmlhttprequest": ".json", "other": rng.choice([".json", ".wasm", ".map", ".webmanifest"])}.get(kind, ".js")
    folder = rng.choice(["/static/js", "/static/css", "/_next/static/chunks", "/assets", "/dist", "/build", "/_nuxt",
                         "/wp-content/themes/" + word(2), "/static/media", "/cdn-cgi/" + word(1), "/s/" + hexdigits(6),
                         "/" + hexdigits(2) + "/" + hexdigits(2)])
    return f"{folder}/{stem}{sep}{digest}{rng.choice(['', '.chunk', '.min', '.bundle'])}{ext}"


def third_party_call():
    host = rng.choice(["api", "events", "collect", "rt", "edge", "gw", "tiles", "log", "t", "sync", "cdn"]) + "." + site()
    path = rng.choice(["/v1/" + word(2), "/v2/" + word(2) + "/" + word(1), "/api/" + word(2), "/" + word(2) + ".php",
                       "/graphql", "/rest/" + word(1) + "/" + str(rng.randint(1, 99999)), "/tile/" + str(rng.randint(1, 18)) + "/"
                       + str(rng.randint(1, 9999)) + "/" + str(rng.randint(1, 9999)) + ".png", "/i", "/e", "/p"])
    return host, path + query()


written = 0
with open(out, "w", encoding="utf-8") as f:
    def emit(url, source, kind):
        global written
        if written < count:
            f.write(json.dumps({"url": url, "sourceUrl": source, "type": kind}) + "\n")
            written += 1

    while written < count:
        page_host = rng.choice(["www.", "", "m."]) + site()
        page = f"https://{page_host}/{rng.choice(['', 'article/' + str(rng.randint(1, 99999)), word(2) + '.html', 'watch?v=' + token(11)])}"
        kind = rng.choices([t for t, _ in resource_types], [w for _, w in resource_types])[0]
        scheme = "wss" if kind == "websocket" else "https"
        share = rng.randrange(5)
        if share == 0 and listed_hosts:
            host = rng.choice(listed_hosts)
            if rng.random() < 0.4:
                host = rng.choice(["cdn.", "static.", "ads.", "s1."]) + host
            emit(f"{scheme}://{host}/{word(2)}/{token(rng.randint(3, 12))}{rng.choice(['.js', '.gif', '', '.php', '/'])}"
                 f"{query() if rng.random() < 0.5 else ''}", page, kind)
        elif share == 1 and path_patterns:
            pattern = rng.choice(path_patterns)
            prefix = rng.choice(["", "/" + word(2), "/static/" + word(1), "/js"]) if pattern[0] != "/" else rng.choice(["", "/" + word(2)])
            if pattern[0] not in "/":
                prefix += "/" + word(2)
            host = rng.choice([page_host, "cdn." + site(), site()])
            emit(f"{scheme}://{host}{prefix}{pattern}{rng.choice(['', 'js', 'gif', hexdigits(6) + '.js', 'html'])}"
                 f"{query() if rng.random() < 0.3 else ''}", page, kind)
        elif share == 2:
            host = rng.choice([page_host, "static." + page_host.removeprefix("www."), "assets." + page_host.removeprefix("www.")])
            emit(f"{scheme}://{host}{hashed_asset(kind)}", page, kind)
        elif share == 3:
            host, rest = third_party_call()
            emit(f"{scheme}://{host}{rest}", page, kind)
        else:
            main = rng.random() < 0.5
            if main:
                emit(page, page, "main_frame")
            else:
                host = rng.choice([page_host, "player." + site(), "embed." + site(), "ws." + site()])
                emit(f"{scheme}://{host}/{word(2)}/{token(rng.randint(6, 24))}{query() if rng.random() < 0.5 else ''}", page, kind)
