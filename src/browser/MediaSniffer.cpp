/*
 * Builds the JavaScript that watches a page for video sources and turns its reports into found
 * videos. script() joins a shim, which provides the message handler, and a sniffer, which hooks
 * the page's loading calls and posts an object with kind, url and frame for what it sees. Reports
 * come back as a value for decode() or as a console line for decodeConsoleMessage(), which unwraps
 * the JSON and passes it to decode(). Accepted sightings go to videos(), which picks the best
 * kinds and drops repeated addresses. The functions keep no state between calls.
 */
#include "browser/MediaSniffer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QVariantMap>

namespace pelko::MediaSniffer {
namespace {

// Defines window.webkit.messageHandlers.pelkoMedia.postMessage before the sniffer looks it up.
// The main frame posts over the web channel (reports made before it connects wait for it);
// a frame without the channel's transport, and every embedded frame, posts console messages.
const char *shimHead = R"JS((function () {
  'use strict';
  const name = 'pelkoMedia';
  const root = window.webkit = window.webkit || {};
  const handlers = root.messageHandlers = root.messageHandlers || {};
  if (handlers[name])
    return;
  const viaConsole = (body) => {
    try { console.log('\u0001pelkoMedia ' + JSON.stringify(body)); } catch (e) {}
  };
  let send = null;
  const waiting = [];
  Object.defineProperty(handlers, name, { value: Object.freeze({
    postMessage(body) { if (send) send(body); else if (waiting.length < 256) waiting.push(body); }
  }) });
  const start = (sender) => { send = sender; waiting.splice(0).forEach((body) => sender(body)); };
  let isTop = false;
  try { isTop = window.top === window; } catch (e) {}
  const transport = isTop && window.qt && window.qt.webChannelTransport;
  if (!transport) {
    start(viaConsole);
    return;
  }
  try {
)JS";

// The head ends inside an open try block and this tail closes it, so the channel library put
// between them runs inside the try: if it throws, the catch switches to console messages. Until
// start() is called, postMessage keeps up to 256 bodies in `waiting` and drops later ones; start()
// then sends the kept ones in order. A channel without the pelkoMedia object also ends in the
// console route.
const char *shimTail = R"JS(
    new QWebChannel(transport, (channel) => {
      const object = channel.objects[name];
      start(object ? (body) => object.postMessage(body) : viaConsole);
    });
  } catch (e) {
    start(viaConsole);
  }
})();
)JS";

// The window flag stops a second run in the same document, which would wrap fetch and the other
// hooks twice. The text ends at "handlers." because script() appends the handler name directly, so
// that name must be a valid JavaScript identifier.
const char *snifferHead = R"JS((function () {
  'use strict';
  if (window.__pelkoSniffer)
    return;
  window.__pelkoSniffer = true;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.)JS";

// The content type decides the kind before the address does, and a manifest's text can then raise
// "hls" to "hlsMaster". A video/mp4 response whose path lacks a video ending is not reported by
// the fetch and XHR hooks. A fetch response is cloned because a body can be read only once and the
// page needs its own. `loadstart` does not bubble, hence the capturing listener. The resource
// observer judges by address alone, so one playlist can arrive as both "hls" and "hlsMaster": the
// kind is part of the key in `reported`. Errors are swallowed to keep the page's own calls
// working.
const char *snifferBody = R"JS(;
  if (!handler || typeof handler.postMessage !== 'function')
    return;
  const post = handler.postMessage.bind(handler);
  const reported = new Set();

  const report = (kind, address) => {
    let url = '';
    if (kind !== 'drm') {
      try { url = new URL(address, location.href).href; } catch (e) { return; }
      if (!url.startsWith('http:') && !url.startsWith('https:'))
        return;
    }
    const key = location.href + ' ' + kind + ' ' + url;
    if (reported.has(key))
      return;
    reported.add(key);
    try { post({ kind: kind, url: url, frame: location.href }); } catch (e) {}
  };
  const pathOf = (address) => {
    try { return new URL(address, location.href).pathname.toLowerCase(); } catch (e) { return ''; }
  };
  const kindByAddress = (address) => {
    const path = pathOf(address);
    if (path.endsWith('.m3u8') || path.endsWith('.m3u'))
      return 'hls';
    if (path.endsWith('.mpd'))
      return 'dash';
    if (/\.(mp4|m4v|webm|mov|flv)$/.test(path))
      return 'file';
    return null;
  };
  const kindByType = (type) => {
    const text = String(type || '').toLowerCase();
    if (text.includes('mpegurl'))
      return 'hls';
    if (text.includes('dash+xml'))
      return 'dash';
    if (/^video\/(mp4|webm|quicktime|x-flv|x-m4v)/.test(text))
      return 'file';
    return null;
  };
  const kindByText = (text) => {
    if (typeof text !== 'string')
      return null;
    const head = text.slice(0, 65536).trimStart().slice(0, 4096);
    if (head.startsWith('#EXTM3U'))
      return head.includes('#EXT-X-STREAM-INF') ? 'hlsMaster' : 'hls';
    if (head.includes('urn:mpeg:dash:schema:mpd'))
      return 'dash';
    return null;
  };
  const isManifest = (kind) => kind === 'hls' || kind === 'dash';
  const seenResponse = (address, type, readText) => {
    const kind = kindByType(type) || kindByAddress(address);
    if (!kind)
      return;
    if (kind === 'file') {
      // An MP4-typed answer without a file ending is a segment of an adaptive stream.
      if (kindByAddress(address) === 'file')
        report('file', address);
      return;
    }
    Promise.resolve()
      .then(readText)
      .then((text) => report(kindByText(text) || kind, address), () => report(kind, address));
  };

  const savedFetch = window.fetch;
  if (typeof savedFetch === 'function') {
    window.fetch = function () {
      const input = arguments[0];
      const promise = savedFetch.apply(this, arguments);
      try {
        promise.then((response) => {
          try {
            const type = response.headers.get('content-type');
            const isRequest = typeof Request === 'function' && input instanceof Request;
            const address = response.url || (isRequest ? input.url : String(input));
            const clone = isManifest(kindByType(type) || kindByAddress(address)) ? response.clone() : null;
            seenResponse(address, type, () => (clone ? clone.text() : undefined));
          } catch (e) {}
        }, () => {});
      } catch (e) {}
      return promise;
    };
  }

  const requestProto = window.XMLHttpRequest && window.XMLHttpRequest.prototype;
  const savedOpen = requestProto && requestProto.open;
  if (typeof savedOpen === 'function') {
    requestProto.open = function (method, address) {
      try {
        const request = this;
        request.addEventListener('load', () => {
          try {
            const type = request.getResponseHeader('content-type');
            const text = request.responseType === '' || request.responseType === 'text' ? request.responseText : undefined;
            seenResponse(request.responseURL || String(address), type, () => text);
          } catch (e) {}
        });
      } catch (e) {}
      return savedOpen.apply(this, arguments);
    };
  }

  document.addEventListener('loadstart', (event) => {
    try {
      const video = event.target;
      if (!(video instanceof HTMLVideoElement))
        return;
      const address = video.currentSrc || video.src;
      if (!address || address.startsWith('blob:'))
        return;
      const kind = kindByAddress(address);
      if (kind === 'hls' && typeof savedFetch === 'function') {
        savedFetch.call(window, address)
          .then((response) => response.text())
          .then((text) => report(kindByText(text) || 'hls', address), () => report('hls', address));
      } else {
        report(kind || 'file', address);
      }
    } catch (e) {}
  }, true);

  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const kind = kindByAddress(entry.name);
        if (kind === 'file') {
          if (entry.initiatorType === 'video')
            report('file', entry.name);
        } else if (isManifest(kind)) {
          report(kind, entry.name);
        }
      }
    }).observe({ type: 'resource', buffered: true });
  } catch (e) {}

  const media = window.navigator;
  const savedKeys = media && media.requestMediaKeySystemAccess;
  if (typeof savedKeys === 'function') {
    media.requestMediaKeySystemAccess = function () {
      report('drm', '');
      return savedKeys.apply(this, arguments);
    };
  }
})();
)JS";

// True for any C0 control character or DEL; other characters, non-ASCII ones included, pass.
bool isHostileText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

bool isWebAddress(const QString &text)
{
    // The limit counts UTF-8 bytes, not characters: 3000 Chinese characters take 9000 bytes and
    // exceed the 8192 allowed. It is checked before the address is parsed.
    if (text.isEmpty() || text.toUtf8().size() > maxAddressBytes || isHostileText(text))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

QString script(const QString &channelLibrary)
{
    // The shim must come first: the sniffer looks up the handler once, as it starts, and gives up
    // when there is none.
    return QString::fromUtf8(shimHead) + channelLibrary + QString::fromUtf8(shimTail) + QString::fromUtf8(snifferHead) +
           QString::fromLatin1(handlerName) + QString::fromUtf8(snifferBody);
}

std::optional<Sighting> decode(const QVariant &body)
{
    QVariantMap map;
    // Two forms are accepted: a variant map, and the JSON object that decodeConsoleMessage()
    // passes. Another type is refused, not converted.
    if (body.typeId() == QMetaType::QVariantMap)
        map = body.toMap();
    else if (body.typeId() == QMetaType::QJsonObject)
        map = body.toJsonObject().toVariantMap();
    else
        return std::nullopt;
    const QVariant kindValue = map.value(QStringLiteral("kind"));
    const QVariant frameValue = map.value(QStringLiteral("frame"));
    if (kindValue.typeId() != QMetaType::QString || frameValue.typeId() != QMetaType::QString)
        return std::nullopt;
    const std::optional<Sighting::Kind> kind = parseRaw<Sighting::Kind>(kindValue.toString());
    if (!kind)
        return std::nullopt;
    // A missing or non-text url becomes empty here. That fails the address check below for every
    // kind but Drm, which needs no address.
    const QVariant urlValue = map.value(QStringLiteral("url"));
    Sighting sighting{*kind, urlValue.typeId() == QMetaType::QString ? urlValue.toString() : QString(),
                      frameValue.toString()};
    if (!isWebAddress(sighting.frame))
        return std::nullopt;
    // Whatever address came with a DRM report is dropped, so a Drm sighting's url is empty as the
    // struct promises.
    if (*kind == Sighting::Kind::Drm)
        sighting.url.clear();
    else if (!isWebAddress(sighting.url))
        return std::nullopt;
    return sighting;
}

std::optional<Sighting> decodeConsoleMessage(const QString &message)
{
    const QString prefix = QString::fromLatin1(consolePrefix);
    // The length is capped before any JSON is parsed: 4 × 8192 = 32768 UTF-16 units, which leaves
    // room for two addresses and the JSON around them.
    if (!message.startsWith(prefix) || message.size() > 4 * maxAddressBytes)
        return std::nullopt;
    // Malformed JSON yields a null document, which the isObject() test turns into nothing. A page
    // can log the same prefix itself, so the object gets the full checks of decode().
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(prefix.size()).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return decode(QVariant(document.object()));
}

QList<FoundVideo> videos(const QList<Sighting> &sightings)
{
    using Kind = Sighting::Kind;
    // Goes through the list once per kind, so the result is grouped in the order of `kinds`, with
    // arrival order kept inside each group. The pointers refer into `sightings`, which outlives
    // them here.
    const auto pick = [&](std::initializer_list<Kind> kinds) {
        QList<const Sighting *> picked;
        for (const Kind kind : kinds) {
            for (const Sighting &sighting : sightings) {
                if (sighting.kind == kind)
                    picked.append(&sighting);
            }
        }
        return picked;
    };
    // A master playlist lists the variant playlists, so once one is seen the plain Hls sightings
    // are left out, including the same address reported as "hls" too. For example, Hls A, Dash D,
    // HlsMaster M gives M, D; without M it gives A, D.
    const bool hasMaster = std::any_of(sightings.begin(), sightings.end(),
                                       [](const Sighting &s) { return s.kind == Kind::HlsMaster; });
    QList<const Sighting *> picked;
    if (hasMaster) {
        picked = pick({Kind::HlsMaster, Kind::Dash});
    } else {
        for (const Sighting &sighting : sightings) {
            if (sighting.kind == Kind::Hls || sighting.kind == Kind::Dash)
                picked.append(&sighting);
        }
    }
    // Plain files count only when no playlist or manifest was picked. With DRM sightings alone
    // this stays empty too, and so does the result.
    if (picked.isEmpty())
        picked = pick({Kind::File});
    QList<FoundVideo> found;
    QSet<QString> addresses;
    for (const Sighting *sighting : picked) {
        // The first sighting of an address wins, so its frame becomes the referer even if another
        // frame reported the same address later.
        if (addresses.contains(sighting->url))
            continue;
        addresses.insert(sighting->url);
        FoundVideo video;
        video.url = sighting->url;
        video.referer = sighting->frame;
        found.append(video);
    }
    return found;
}

} // namespace pelko::MediaSniffer
