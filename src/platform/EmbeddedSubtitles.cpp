#include "platform/EmbeddedSubtitles.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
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

bool isPictureSubtitle(const AVCodecParameters *codec)
{
    if (codec->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return false;
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec->codec_id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
}

struct Decoder {
    AVCodecContext *context = nullptr;
    qsizetype stream = -1; // index into the result
    qint64 bytes = 0;      // packet bytes seen
    bool dropped = false;  // over the size limit
    ~Decoder() { avcodec_free_context(&context); }
};

using PacketPointer = std::unique_ptr<AVPacket, void (*)(AVPacket *)>;

PacketPointer makePacket()
{
    return PacketPointer(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
}

// The decoders of the file's text streams and what they have read so far.
class Reader {
public:
    Reader(AVFormatContext *format, Contents &contents, const Limits &limits)
        : m_format(format), m_contents(contents), m_limits(limits), m_decoders(format->nb_streams)
    {
    }

    // Opens a decoder for every text stream within the limit; counts the others.
    void openDecoders()
    {
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            AVStream *stream = m_format->streams[i];
            if (isPictureSubtitle(stream->codecpar))
                ++m_contents.pictureStreams;
            if (!isTextSubtitle(stream->codecpar))
                continue;
            if (m_contents.streams.size() >= m_limits.streams) {
                ++m_contents.tooManyStreams;
                continue;
            }
            const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
            auto decoder = std::make_unique<Decoder>();
            decoder->context = codec ? avcodec_alloc_context3(codec) : nullptr;
            if (!decoder->context || avcodec_parameters_to_context(decoder->context, stream->codecpar) < 0)
                continue;
            decoder->context->pkt_timebase = stream->time_base;
            if (avcodec_open2(decoder->context, codec, nullptr) < 0)
                continue;
            Stream found;
            if (const AVDictionaryEntry *language = av_dict_get(stream->metadata, "language", nullptr, 0))
                found.language = QString::fromUtf8(language->value);
            found.isDefault = stream->disposition & AV_DISPOSITION_DEFAULT;
            decoder->stream = m_contents.streams.size();
            m_contents.streams.append(found);
            m_decoders[i] = std::move(decoder);
        }
    }

    bool reads(int index) const { return index >= 0 && unsigned(index) < m_decoders.size() && m_decoders[index]; }

    QList<int> streamIndexes() const
    {
        QList<int> indexes;
        for (unsigned i = 0; i < m_decoders.size(); ++i) {
            if (m_decoders[i])
                indexes << int(i);
        }
        return indexes;
    }

    // Decodes one packet of a text stream once.
    void take(const AVPacket *packet)
    {
        const int index = packet->stream_index;
        if (!reads(index) || packet->pts == AV_NOPTS_VALUE)
            return;
        Decoder &decoder = *m_decoders[index];
        // A cluster read again for a later cue passes packets already taken. Two events may
        // share a start time; their places in the file tell them apart.
        if (decoder.dropped || (packet->pos >= 0 && !m_takenPlaces.insert({index, packet->pos}).second))
            return;
        m_takenTimes.insert({index, packet->pts});
        decoder.bytes += packet->size;
        if (decoder.bytes > m_limits.streamBytes) {
            decoder.dropped = true;
            m_contents.streams[decoder.stream].lines.clear();
            m_contents.streams[decoder.stream].lines.squeeze();
            ++m_contents.tooLargeStreams;
            return;
        }
        AVSubtitle subtitle{};
        int got = 0;
        if (avcodec_decode_subtitle2(decoder.context, &subtitle, &got, const_cast<AVPacket *>(packet)) < 0 || !got)
            return;
        const AVRational base = m_format->streams[index]->time_base;
        const double at = double(packet->pts) * av_q2d(base);
        const double start = at + subtitle.start_display_time / 1000.0;
        const double end = subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX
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
            m_contents.streams[decoder.stream].lines.append({start, end, parts.join(u'\n')});
        avsubtitle_free(&subtitle);
    }

    bool hasTaken(int index, int64_t pts) const { return m_takenTimes.count({index, pts}) > 0; }

private:
    AVFormatContext *m_format;
    Contents &m_contents;
    Limits m_limits;
    std::vector<std::unique_ptr<Decoder>> m_decoders;
    std::set<std::pair<int, int64_t>> m_takenPlaces; // stream, byte position
    std::set<std::pair<int, int64_t>> m_takenTimes;  // stream, time stamp
};

// Every packet of the file in order, the streams that are not read discarded. A demuxer that
// knows where each packet lies (MP4) reads only the text packets this way.
void readInOrder(AVFormatContext *format, Reader &reader, const std::function<bool()> &stopRequested)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (!reader.reads(int(i)))
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    PacketPointer packet = makePacket();
    if (!packet)
        return;
    while (!(stopRequested && stopRequested()) && av_read_frame(format, packet.get()) >= 0) {
        reader.take(packet.get());
        av_packet_unref(packet.get());
    }
}

struct Cue {
    int stream;
    int64_t timestamp; // in the stream's time base
};

// Matroska keeps its text packets inside clusters of pictures and sound, and its demuxer reads
// every block it passes whole. Its cues say in which cluster each text packet lies: reading
// those clusters up to the packet skips the rest of the film. False when the cues do not
// cover the text streams, and the caller reads in order instead.
bool readByCues(AVFormatContext *format, Reader &reader, const std::function<bool()> &stopRequested)
{
    const int64_t fileSize = avio_size(format->pb);
    const QList<int> streams = reader.streamIndexes();
    if (fileSize <= 0 || streams.isEmpty())
        return false;
    // A last entry past every real one, at the end of the file: a seek to the last real cue
    // would otherwise read on through the rest of the film looking for a later one.
    constexpr int64_t endOfEverything = int64_t(1) << 56;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        av_add_index_entry(format->streams[i], fileSize, endOfEverything, 0, 0, AVINDEX_KEYFRAME);
    // The first seek makes the demuxer read the cues.
    if (av_seek_frame(format, streams.first(), 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;

    std::map<int64_t, QList<Cue>> byCluster;
    for (const int index : streams) {
        AVStream *stream = format->streams[index];
        const int count = avformat_index_get_entries_count(stream);
        int real = 0;
        for (int e = 0; e < count; ++e) {
            const AVIndexEntry *entry = avformat_index_get_entry(stream, e);
            if (!entry || entry->timestamp >= endOfEverything)
                continue;
            byCluster[entry->pos].append({index, entry->timestamp});
            ++real;
        }
        if (real == 0)
            return false;
        // A muxer that writes its statistics says how many packets the stream has: cues that
        // miss some of them cannot stand in for the stream.
        if (const AVDictionaryEntry *frames = av_dict_get(stream->metadata, "NUMBER_OF_FRAMES", nullptr, 0)) {
            bool ok = false;
            const qint64 packets = QByteArray(frames->value).toLongLong(&ok);
            if (ok && packets > real)
                return false;
        }
    }

    PacketPointer packet = makePacket();
    if (!packet)
        return false;
    for (const auto &[position, cues] : byCluster) {
        if (stopRequested && stopRequested())
            return true;
        if (std::all_of(cues.begin(), cues.end(), [&](const Cue &cue) { return reader.hasTaken(cue.stream, cue.timestamp); }))
            continue;
        double last = 0;
        for (const Cue &cue : cues)
            last = std::max(last, double(cue.timestamp) * av_q2d(format->streams[cue.stream]->time_base));
        if (av_seek_frame(format, cues.first().stream, cues.first().timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        // On until the cluster's text packets are in, or the film is well past them.
        while (av_read_frame(format, packet.get()) >= 0) {
            reader.take(packet.get());
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const double seconds = time == AV_NOPTS_VALUE
                                       ? 0
                                       : double(time) * av_q2d(format->streams[packet->stream_index]->time_base);
            av_packet_unref(packet.get());
            const bool complete = std::all_of(cues.begin(), cues.end(), [&](const Cue &cue) {
                return reader.hasTaken(cue.stream, cue.timestamp);
            });
            if (complete || seconds > last + 2 || (stopRequested && stopRequested()))
                break;
        }
    }
    return true;
}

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

namespace {

void finish(Contents &contents)
{
    contents.streams.removeIf([](const Stream &stream) { return stream.lines.isEmpty(); });
    for (Stream &stream : contents.streams)
        std::stable_sort(stream.lines.begin(), stream.lines.end(), [](const Line &a, const Line &b) { return a.start < b.start; });
}

} // namespace

Contents read(const QString &path, const std::function<bool()> &stopRequested, Limits limits)
{
    Contents contents;
    {
        MediaStreams::Input input(path);
        if (!input.isOpen())
            return {};
        AVFormatContext *format = input.context();
        Reader reader(format, contents, limits);
        reader.openDecoders();
        if (contents.streams.isEmpty())
            return contents;
        const bool matroska = format->iformat && std::strstr(format->iformat->name, "matroska");
        if (matroska && readByCues(format, reader, stopRequested)) {
            finish(contents);
            return contents;
        }
    }
    // From the start again, with a fresh demuxer.
    contents = {};
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return {};
    Reader reader(input.context(), contents, limits);
    reader.openDecoders();
    readInOrder(input.context(), reader, stopRequested);
    finish(contents);
    return contents;
}

Census census(const QString &path)
{
    Census census;
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return census;
    const AVFormatContext *format = input.context();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (isTextSubtitle(format->streams[i]->codecpar))
            ++census.textStreams;
        else if (isPictureSubtitle(format->streams[i]->codecpar))
            ++census.pictureStreams;
    }
    return census;
}

} // namespace pelko::EmbeddedSubtitles
