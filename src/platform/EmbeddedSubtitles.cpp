#include "platform/EmbeddedSubtitles.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace pelko::EmbeddedSubtitles {
namespace {

bool isTextSubtitle(const AVCodecParameters *codec)
{
    if (codec->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec->codec_id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text": the text is everything after
// the eighth comma, commas and all.
QStringView assEventText(QStringView event)
{
    qsizetype at = 0;
    for (int comma = 0; comma < 8; ++comma) {
        at = event.indexOf(u',', at);
        if (at < 0)
            return event;
        ++at;
    }
    return event.mid(at);
}

struct Decoder {
    AVCodecContext *context = nullptr;
    qsizetype stream = -1; // index into the result
    ~Decoder() { avcodec_free_context(&context); }
};

} // namespace

QString plainText(QStringView assText)
{
    QString text;
    bool inBlock = false;
    for (qsizetype i = 0; i < assText.size(); ++i) {
        const QChar c = assText[i];
        if (inBlock) {
            inBlock = c != u'}';
            continue;
        }
        if (c == u'{') {
            inBlock = true;
            continue;
        }
        if (c == u'\\' && i + 1 < assText.size()) {
            const QChar next = assText[i + 1];
            if (next == u'N' || next == u'n') {
                text += u'\n';
                ++i;
                continue;
            }
            if (next == u'h') {
                text += u' ';
                ++i;
                continue;
            }
        }
        text += c;
    }
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines.join(u'\n');
}

QList<Stream> read(const QString &path)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return {};
    AVFormatContext *format = input.context();
    QList<Stream> streams;
    std::vector<std::unique_ptr<Decoder>> decoders(format->nb_streams);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *stream = format->streams[i];
        if (!isTextSubtitle(stream->codecpar)) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        auto decoder = std::make_unique<Decoder>();
        decoder->context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!decoder->context || avcodec_parameters_to_context(decoder->context, stream->codecpar) < 0) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        decoder->context->pkt_timebase = stream->time_base;
        if (avcodec_open2(decoder->context, codec, nullptr) < 0) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        Stream found;
        if (const AVDictionaryEntry *language = av_dict_get(stream->metadata, "language", nullptr, 0))
            found.language = QString::fromUtf8(language->value);
        decoder->stream = streams.size();
        streams.append(found);
        decoders[i] = std::move(decoder);
    }
    if (streams.isEmpty())
        return {};

    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    if (!packet)
        return {};
    while (av_read_frame(format, packet.get()) >= 0) {
        const int index = packet->stream_index;
        Decoder *decoder = index >= 0 && unsigned(index) < decoders.size() ? decoders[index].get() : nullptr;
        if (decoder && packet->pts != AV_NOPTS_VALUE) {
            AVSubtitle subtitle{};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder->context, &subtitle, &got, packet.get()) >= 0 && got) {
                const AVRational base = format->streams[index]->time_base;
                const double at = double(packet->pts) * av_q2d(base);
                double start = at + subtitle.start_display_time / 1000.0;
                double end = subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX
                                 ? at + subtitle.end_display_time / 1000.0
                                 : at + double(packet->duration) * av_q2d(base);
                QStringList parts;
                for (unsigned r = 0; r < subtitle.num_rects; ++r) {
                    const AVSubtitleRect *rect = subtitle.rects[r];
                    const QString text = rect->ass ? plainText(assEventText(QString::fromUtf8(rect->ass)))
                                         : rect->text ? plainText(QString::fromUtf8(rect->text))
                                                      : QString();
                    if (!text.isEmpty())
                        parts << text;
                }
                if (!parts.isEmpty() && std::isfinite(start) && std::isfinite(end) && end > start)
                    streams[decoder->stream].lines.append({start, end, parts.join(u'\n')});
                avsubtitle_free(&subtitle);
            }
        }
        av_packet_unref(packet.get());
    }
    streams.removeIf([](const Stream &stream) { return stream.lines.isEmpty(); });
    return streams;
}

} // namespace pelko::EmbeddedSubtitles
