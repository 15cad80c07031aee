#include "fftrim/TrimmerBase.h"

#include "fftrim/AvPacket.h"
#include "fftrim/BroadcastWave.h"
#include "fftrim/Decoder.h"
#include "fftrim/Exception2.h"
#include "fftrim/FrameRate.h"
#include "fftrim/Mp3InfoTag.h"
#include "fftrim/SeekedReading.h"
#include "fftrim/SingleStreamReading.h"
#include "fftrim/StreamProcessorAudio.h"
#include "fftrim/StreamSideData.h"
#include "fftrim/TimeConversion.h"
#include "fftrim/Timecode.h"
#include "fftrim/TrimmerCallbacks.h"
#include "fftrim/WaveChunks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace Trimmer {

namespace {

constexpr int kHeaderRefused = 1;
constexpr size_t kTimecodeLength = 11;

// Where the packet ends in its stream's time base; INT64_MIN without a PTS.
int64_t packetEnd(const AVPacket& packet) {
    int64_t end = 0;
    if (packet.pts == AV_NOPTS_VALUE) {
        return INT64_MIN;
    }
    if (__builtin_add_overflow(packet.pts, std::max<int64_t>(packet.duration, 0), &end)) {
        return INT64_MAX;
    }
    return end;
}

// The processor would still take a packet at this time: it is not finished, and the time lies before the
// trim's end and where the input declares the stream to end (or is unknown).
bool wantsPacketAt(const StreamProcessor::Base& processor, int64_t pts) {
    return processor.finished <= 0 &&
           (pts == AV_NOPTS_VALUE || (pts < processor.endTs && pts < processor.parameters.declaredEnd));
}

// Both paths name the same file (also through another path or link).
bool isSameFile(const char* first, const char* second) {
    struct stat a {};
    struct stat b {};
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Seconds as a message gives them: "1.5 s".
std::string secondsText(double seconds) {
    char text[32];
    snprintf(text, sizeof(text), "%.9g s", seconds);
    return text;
}

bool beginsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// "YYYY-MM-DD" followed by a time: a creation time without its date would be read as one of today.
bool isWholeDateAndTime(const char* text) {
    static const char kPattern[] = "dddd-dd-dd?dd:dd";
    for (size_t i = 0; i + 1 < sizeof(kPattern); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (c == '\0' || (kPattern[i] == 'd' && !digit) || (kPattern[i] == '?' && c != 'T' && c != ' ') ||
            (kPattern[i] != 'd' && kPattern[i] != '?' && c != kPattern[i])) {
            return false;
        }
    }
    return true;
}

// The value of the last entry named key, or null.
const char* lastEntry(const AVDictionary* dictionary, const char* key) {
    const AVDictionaryEntry* entry = nullptr;
    const char* value = nullptr;
    while ((entry = av_dict_get(dictionary, key, entry, 0)) != nullptr) {
        value = entry->value;
    }
    return value;
}

// The input's codec tag where the output format names the codec by it or has no name for the codec,
// else none, so that the writer names the stream itself: how FFmpeg's tools copy a stream (an MPEG-TS
// stream type is no MP4 sample entry).
unsigned int outputCodecTag(const AVOutputFormat* format, const AVCodecParameters* par) {
    unsigned int ownTag = 0;
    if (format->codec_tag == nullptr || av_codec_get_id(format->codec_tag, par->codec_tag) == par->codec_id ||
        av_codec_get_tag2(format->codec_tag, par->codec_id, &ownTag) == 0) {
        return par->codec_tag;
    }
    return 0;
}

} // namespace

void Base::Render(cJSON* resultObject) {
    result = resultObject;
    for (;;) {
        try {
            if (renderOnce()) {
                return;
            }
            cleanup();
        } catch (const RestartError& error) {
            cleanup();
            for (const RestartError& earlier : restartErrors) {
                if (earlier.code == error.code) {
                    throw Exception2(__FILE__, __LINE__, "Render",
                                     "Error could not be alleviated: %s. Current error: %s",
                                     earlier.text.c_str(), error.text.c_str());
                }
            }
            restartErrors.push_back(error);
            Trimmer::Message(LogLevel::Warning, "Trying to fix: %s", error.text.c_str());
        } catch (...) {
            cleanup();
            throw;
        }
    }
}

bool Base::renderOnce() {
    initializeParameters();
    checkTimeBaseConsistencyBetweenStreams();
    intitializeOutputStreams();
    if (isProgramStream()) {
        // After a seek the program stream's parsers give the first packets of each stream misplaced times
        // and false frames: the render reads from the beginning and decodes the audio's pre-roll on the way.
        seekToBeginning("Render");
    } else {
        prerollAudio();
        seekToStart();
    }
    const double span = static_cast<double>(endPts) - static_cast<double>(startPts) + 1;
    Trimmer::Progress(1, 0.0f);

    AvPacketPtr packet = allocPacket();
    const auto unfinished = [this] {
        for (const auto& processor : processors) {
            if (processor && processor->finished <= 0) {
                return true;
            }
        }
        return false;
    };
    SeekedReading reading(inputContext, [this](AVPacket* read) { return readPacket(read, "Render"); });
    RenderRead read;
    while (unfinished() && reading.next(packet.get())) {
        renderPacket(packet.get(), span, read);
        av_packet_unref(packet.get());
    }
    read.inputEnded = unfinished();
    checkInputReadWhole(read);
    if (!endsWithHeldPictures(read)) {
        return false;
    }
    flush();
    checkMainStreamKept();
    closeOutput(true);
    cleanup();
    Trimmer::Progress(1, 1.0f);
    return true;
}

void Base::renderPacket(AVPacket* packet, double span, RenderRead& read) {
    const size_t index = static_cast<size_t>(packet->stream_index);
    // A stream that appeared after the header has no processor.
    StreamProcessor::Base* processor = index < processors.size() ? processors[index].get() : nullptr;
    if (processor == nullptr) {
        return;
    }
    const bool main = processor->inputStream->index == mainStreamIndex;
    const bool mainPictures = main && mainIsVideo();
    const bool whole = !cutShortByInputEnd(*packet);
    if (mainPictures) {
        read.pictures.add(*packet, whole);
    }
    if (!whole) {
        // A trim without an end ends with what the input holds whole; the main video stream's pictures are
        // judged once the input has ended.
        read.cutInsideTrim = read.cutInsideTrim || (!mainPictures && wantsPacketAt(*processor, packet->pts) &&
                                                    beforeAskedEnd(*processor->inputStream, packet->pts));
        return;
    }
    const int64_t pts = packet->pts;
    const int64_t end = packetEnd(*packet);
    if (main) {
        read.mainStreamEnd = std::max(read.mainStreamEnd, end);
    }
    if (processor->ProcessPacket(packet) && main) {
        read.mainWrittenEnd = std::max(read.mainWrittenEnd, end);
        if (span > 0) {
            Trimmer::Progress(1, static_cast<float>((static_cast<double>(pts) - startPts) / span));
        }
    }
}

bool Base::beforeAskedEnd(const AVStream& stream, int64_t pts) const {
    const int64_t asked = askedEnd();
    if (asked == INT64_MIN || asked == INT64_MAX) {
        return asked == INT64_MAX;
    }
    return pts < av_rescale_q(asked, inputContext->streams[mainStreamIndex]->time_base, stream.time_base);
}

int64_t Base::askedEnd() const {
    return endPastMainStream ? INT64_MAX : requestedEndPts;
}

bool Base::mainIsVideo() const {
    return inputContext->streams[mainStreamIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

bool Base::cutShortByInputEnd(const AVPacket& packet) const {
    // Cut PCM still holds whole samples, which its decoder takes.
    const AVCodecID codec = inputContext->streams[packet.stream_index]->codecpar->codec_id;
    return endsAtCut(packet) && av_get_exact_bits_per_sample(codec) <= 0;
}

bool Base::endsAtCut(const AVPacket& packet) const {
    // A reader that gets less than it asked for marks the packet corrupt. Only at the file's end: a packet
    // inside the file that a reader marks (MPEG-TS, at a gap in its counters) is still passed on.
    if (!(packet.flags & AV_PKT_FLAG_CORRUPT) || packet.pos < 0) {
        return false;
    }
    const int64_t fileSize = avio_size(inputContext->pb);
    return fileSize >= 0 && packet.pos + packet.size >= fileSize;
}

void Base::seekToStart() {
    seekMainStream(startPts);
}

void Base::seekMainStream(int64_t ts) {
    int ret = av_seek_frame(inputContext, mainStreamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (ret < 0 && ts == 0) {
        ret = av_seek_frame(inputContext, mainStreamIndex, 0, 0);
    }
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "Render", ret, "av_seek_frame() on stream %i, timestamp %lld",
                         mainStreamIndex, static_cast<long long>(ts));
    }
}

void Base::prerollAudio() {
    std::vector<StreamProcessor::Audio*> audios;
    for (const auto& processor : processors) {
        auto* audio = dynamic_cast<StreamProcessor::Audio*>(processor.get());
        if (audio != nullptr) {
            audios.push_back(audio);
        }
    }
    if (audios.empty()) {
        return;
    }
    for (StreamProcessor::Audio* audio : audios) {
        if (audio->NeedsSampleClockLearnt()) {
            learnSampleClock(*audio);
        }
    }
    const std::vector<int64_t> pickedUp = firstTimesAtStart(audios);
    for (size_t i = 0; i < audios.size(); ++i) {
        prerollStream(*audios[i], pickedUp[i]);
    }
}

void Base::learnSampleClock(StreamProcessor::Audio& audio) {
    const int index = audio.inputStream->index;
    const SingleStreamReading reading(inputContext, index);
    seekStreamToBeginning(*audio.inputStream);
    audio.LearnSampleClock([this, index](AVPacket* packet) { return readPacketOf(index, packet); });
}

std::vector<int64_t> Base::firstTimesAtStart(const std::vector<StreamProcessor::Audio*>& audios) {
    seekToStart();
    std::vector<int64_t> times(audios.size(), INT64_MAX);
    size_t found = 0;
    AvPacketPtr packet = allocPacket();
    while (found < audios.size() && readPacket(packet.get(), "prerollStream")) {
        for (size_t i = 0; i < audios.size(); ++i) {
            if (audios[i]->inputStream->index == packet->stream_index && times[i] == INT64_MAX) {
                // A packet without time tells nothing: the trim's own reading decodes from there.
                times[i] = packet->pts != AV_NOPTS_VALUE ? packet->pts : INT64_MIN;
                ++found;
            }
        }
        av_packet_unref(packet.get());
    }
    return times;
}

void Base::prerollStream(StreamProcessor::Audio& audio, int64_t pickedUp) {
    const int64_t start = audio.PrerollStart();
    if (pickedUp <= start) {
        return;
    }
    const int index = audio.inputStream->index;
    const SingleStreamReading reading(inputContext, index);
    AvPacketPtr packet = allocPacket();
    bool read = seekBefore(audio, start, packet.get());
    while (read && (packet->pts == AV_NOPTS_VALUE || packet->pts < pickedUp)) {
        audio.Preroll(packet.get());
        av_packet_unref(packet.get());
        read = readPacketOf(index, packet.get());
    }
    av_packet_unref(packet.get());
}

bool Base::seekBefore(const StreamProcessor::Audio& audio, int64_t time, AVPacket* packet) {
    const AVStream* stream = audio.inputStream;
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    int64_t target = time;
    int64_t back = std::max<int64_t>(audio.startTs - time, 1);
    for (;;) {
        if (av_seek_frame(inputContext, stream->index, target, AVSEEK_FLAG_BACKWARD) >= 0) {
            if (!readPacketOf(stream->index, packet)) {
                break;
            }
            // Sought from before its start, the stream begins with its first packet, which may lie before
            // its start time (the priming an edit list hides).
            if (packet->pts == AV_NOPTS_VALUE || packet->pts <= time || target <= first) {
                return true;
            }
            av_packet_unref(packet);
        }
        if (target <= first) {
            break;
        }
        // The reader landed after the time, or could not seek there: further back, twice as far each time.
        target = back > target - first ? first : target - back;
        back *= 2;
    }
    seekStreamToBeginning(*stream);
    return readPacketOf(stream->index, packet);
}

void Base::seekStreamToBeginning(const AVStream& stream) {
    if (atBeginning()) {
        return;
    }
    // Seeking the stream itself finds its first packet: a reader that seeks the whole input to its first
    // key frame of video (Matroska) passes over the audio before it, and FLV's refuses the earliest time.
    if (stream.start_time != AV_NOPTS_VALUE &&
        av_seek_frame(inputContext, stream.index, stream.start_time, AVSEEK_FLAG_BACKWARD) >= 0) {
        return;
    }
    // A raw stream (ADTS) has no start time and refuses a seek before its first packet: any time from
    // the earliest on is asked for.
    if (avformat_seek_file(inputContext, -1, INT64_MIN, INT64_MIN, INT64_MAX, 0) < 0) {
        seekToBeginning("prerollStream");
    }
}

bool Base::readPacketOf(int index, AVPacket* packet) {
    while (readPacket(packet, "prerollStream")) {
        if (packet->stream_index == index) {
            return true;
        }
        av_packet_unref(packet);
    }
    return false;
}

void Base::checkInputReadWhole(const RenderRead& read) const {
    if (FileState(inputFile) != inputState) {
        throw Exception("Input file %s changed while it was read.", inputFile);
    }
    checkUndecodableEnds(read);
    if (read.cutInsideTrim || (!mainIsVideo() && mainStreamEndedBeforeTrim(read.mainStreamEnd) &&
                               inputShorterThanDeclared(read.mainStreamEnd))) {
        throw endedBeforeTrim();
    }
}

void Base::checkUndecodableEnds(const RenderRead& read) const {
    for (const auto& processor : processors) {
        const auto* audio = dynamic_cast<const StreamProcessor::Audio*>(processor.get());
        if (audio == nullptr || !audio->Undecodable()) {
            continue;
        }
        if (!read.inputEnded) {
            throw *audio->Undecodable();
        }
        if (beforeAskedEnd(*audio->inputStream, audio->UndecodablePts())) {
            throw endedBeforeTrim();
        }
    }
}

Exception Base::endedBeforeTrim() const {
    return Exception("Input file %s ended before the end of the trim.", inputFile);
}

bool Base::endsWithHeldPictures(RenderRead& read) {
    const StreamProcessor::Base& main = *processors[static_cast<size_t>(mainStreamIndex)];
    if (!read.inputEnded || main.finished > 0 || !mainIsVideo()) {
        return true;
    }
    const bool parsed = readByParser();
    if (parsed && lastPictureDamaged(read.pictures)) {
        read.pictures.lastDamaged();
    }
    const int64_t held = read.pictures.end();
    // A reader that cannot tell a cut (MPEG-TS) shows one by a picture that does not decode whole or one
    // missing among those read; elsewhere a gap among them may be a change of frame rate.
    const bool cut = inputShorterThanDeclared(read.mainStreamEnd) || read.pictures.anyMissing() ||
                     (parsed && held < read.pictures.readEnd());
    if (!cut) {
        return true;
    }
    if (held < askedEnd()) {
        throw endedBeforeTrim();
    }
    if (held >= read.mainWrittenEnd || heldPicturesEnd != INT64_MAX) {
        return true;
    }
    // Pictures past the first missing one were written: the render starts again, ending before it.
    heldPicturesEnd = held;
    return false;
}

bool Base::readByParser() const {
    return strcmp(inputContext->iformat->name, "mpegts") == 0 || isProgramStream();
}

bool Base::lastPictureDamaged(const HeldPictures& pictures) {
    const AVStream* main = inputContext->streams[mainStreamIndex];
    const int64_t last = pictures.lastPts();
    if (pictures.decodeFrom() < 0 || last == AV_NOPTS_VALUE ||
        avcodec_find_decoder(main->codecpar->codec_id) == nullptr) {
        return false;
    }
    const SingleStreamReading reading(inputContext, mainStreamIndex);
    if (av_seek_frame(inputContext, -1, pictures.decodeFrom(), AVSEEK_FLAG_BYTE) < 0) {
        return false;
    }
    Decoder decoder(inputContext->streams[mainStreamIndex]);
    AvPacketPtr packet = allocPacket();
    bool shown = false;
    bool damaged = false;
    const auto judgeFrames = [&] {
        while (avcodec_receive_frame(decoder.context, decoder.frame) == 0) {
            if (decoder.frame->pts == last) {
                shown = true;
                damaged = damaged || decoder.frame->decode_error_flags != 0 ||
                          (decoder.frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
            }
            av_frame_unref(decoder.frame);
        }
    };
    int64_t sent = AV_NOPTS_VALUE;
    bool refused = false;
    while (readPacket(packet.get(), "Render")) {
        sent = packet->pts;
        refused = avcodec_send_packet(decoder.context, packet.get()) < 0;
        av_packet_unref(packet.get());
        judgeFrames();
    }
    avcodec_send_packet(decoder.context, nullptr);
    judgeFrames();
    return (sent == last && refused) || damaged || !shown;
}

bool Base::mainStreamEndedBeforeTrim(int64_t mainStreamEnd) const {
    const StreamProcessor::Base& main = *processors[static_cast<size_t>(mainStreamIndex)];
    if (main.finished > 0) {
        return false;
    }
    // Without an end time the trim runs to the input's end, which is its own end.
    return endTime > 0 && mainStreamEnd < endPts;
}

void Base::checkMainStreamKept() const {
    const StreamProcessor::Base& main = *processors[static_cast<size_t>(mainStreamIndex)];
    if (main.written) {
        return;
    }
    const std::string from = startTime > 0 ? secondsText(startTime) : "the beginning";
    const std::string to = endTime > 0 ? secondsText(endTime) : "the end";
    const bool audio = main.inputStream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    throw Exception("Nothing to trim: the range from %s to %s holds no %s of the main stream %i.",
                    from.c_str(), to.c_str(), audio ? "sample" : "frame", mainStreamIndex);
}

bool Base::inputShorterThanDeclared(int64_t mainStreamEnd) const {
    if (indexRunsPastFileEnd()) {
        return true;
    }
    // FFmpeg estimates the duration of a WAV cut inside its data chunk from the file's size instead.
    if (strcmp(inputContext->iformat->name, "wav") == 0) {
        const WaveChunks chunks(inputFile, "rb");
        const std::optional<WaveChunks::Chunk> data = chunks.find("data");
        return data && !chunks.isWhole(*data);
    }
    if (strcmp(inputContext->iformat->name, "mp3") == 0 && Mp3InfoTag::holdsLessThanDeclared(inputFile)) {
        return true;
    }
    // MOV and MP4 place pictures by their edit lists (an empty edit before the first, the last one shortened
    // to end with the sound), which the stream's length does not follow: their index tells a cut.
    if (inputFormatHas("mov")) {
        return false;
    }
    // An end beyond the time base's range is more than any file holds.
    const std::optional<int64_t> end = declaredEnd(inputContext->streams[mainStreamIndex]);
    return end && mainStreamEnd < *end;
}

bool Base::indexRunsPastFileEnd() const {
    const int64_t fileSize = avio_size(inputContext->pb);
    if (fileSize < 0) {
        return false;
    }
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        AVStream* stream = inputContext->streams[i];
        const int entries = avformat_index_get_entries_count(stream);
        for (int k = 0; k < entries; ++k) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, k);
            if (entry->pos + entry->size > fileSize) {
                return true;
            }
        }
    }
    return false;
}

const AVOutputFormat* Base::outputFormat() const {
    const AVOutputFormat* format = av_guess_format(nullptr, outputFile, nullptr);
    if (format != nullptr && (format->flags & AVFMT_NOFILE) != 0) {
        throw Exception("Output file %s: the %s format writes files of its own, not the one output file.",
                        outputFile, format->name);
    }
    return format;
}

void Base::intitializeOutputStreams() {
    const AVOutputFormat* format = outputFormat();
    if (format == nullptr) {
        throw Exception2(__FILE__, __LINE__, "intitializeOutputStreams", "av_guess_format()");
    }
    int ret = avformat_alloc_output_context2(&outputContext, format, nullptr, outputFile);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "intitializeOutputStreams", ret,
                         "avformat_alloc_output_context2()");
    }
    const bool vendorKeys =
        copyMetadata(inputContext->metadata, &outputContext->metadata, inputFormatHas("mxf"));
    AVDictionary* options = nullptr;
    // Freed however the setup ends, also when it fails before the header.
    const std::unique_ptr<AVDictionary*, void (*)(AVDictionary**)> optionsFree(&options, av_dict_free);
    keepBroadcastWaveChunk(&options);
    writeLargeWaveAsRf64(&options);

    processors.clear();
    processors.resize(inputContext->nb_streams);
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        AVStream* stream = inputContext->streams[i];
        processors[i] = newStreamProcessor(stream);
        if (!processors[i]) {
            stream->discard = AVDISCARD_ALL;
            if (stream->index == mainStreamIndex) {
                throw Exception("MainStreamIndex is a non-supported stream: %i.", mainStreamIndex);
            }
            continue;
        }
        const Encoder* encoder = processors[i]->encoder.get();
        StreamSideData::copy(*stream, processors[i]->outputStream,
                             encoder != nullptr ? encoder->context : nullptr);
    }

    keepTimecodeOffPictures();

    // The input and the media it names are never written.
    if (isSameFile(inputFile, outputFile)) {
        throw Exception("Output file %s is the input file.", outputFile);
    }
    // The cut would replace a device or FIFO in its place with a regular file.
    if (FileState(outputFile).isSpecialFile()) {
        throw Exception("Output file %s is not a regular file.", outputFile);
    }
    temporaryOutput = std::make_unique<TemporaryFile>(outputFile);
    if (!temporaryOutput->create()) {
        throw Exception(AVERROR(errno), "avio_open() on file %s.", outputFile);
    }
    AVDictionary* fileOptions = nullptr;
    av_dict_set(&fileOptions, "protocol_whitelist", "file", 0);
    ret = avio_open2(&outputContext->pb, ("file:" + temporaryOutput->path()).c_str(), AVIO_FLAG_WRITE,
                     nullptr, &fileOptions);
    av_dict_free(&fileOptions);
    if (ret < 0) {
        throw Exception(ret, "avio_open() on file %s.", outputFile);
    }

    if (vendorKeys && inputFormatHas("mov")) {
        // The muxer writes keys such as "com.apple.quicktime.make" only with this flag.
        av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    }
    if (inputFormatHas("mov") || inputFormatHas("mp4")) {
        const AVDictionaryEntry* brand = av_dict_get(inputContext->metadata, "major_brand", nullptr, 0);
        if (brand != nullptr) {
            av_dict_set(&options, "brand", brand->value, 0);
        }
    }
    writeHeader(&options);
}

void Base::keepTimecodeOffPictures() {
    const AVDictionaryEntry* timecode = av_dict_get(outputContext->metadata, "timecode", nullptr, 0);
    bool picture = false;
    for (unsigned i = 0; i < outputContext->nb_streams; ++i) {
        picture = picture || (outputContext->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC);
    }
    if (timecode == nullptr || !picture) {
        return;
    }
    const std::string value = timecode->value;
    for (unsigned i = 0; i < outputContext->nb_streams; ++i) {
        AVStream* stream = outputContext->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            av_dict_get(stream->metadata, "timecode", nullptr, 0) == nullptr) {
            av_dict_set(&stream->metadata, "timecode", value.c_str(), 0);
        }
    }
    av_dict_set(&outputContext->metadata, "timecode", nullptr, 0);
}

void Base::keepBroadcastWaveChunk(AVDictionary** options) {
    broadcastWaveChunk.clear();
    if (!BroadcastWave::hasBext(inputContext->metadata) || !writerTakes("write_bext")) {
        return;
    }
    av_dict_set(options, "write_bext", "1", 0);
    BroadcastWave::restoreBextNames(inputContext->metadata, &outputContext->metadata);
    const std::string chunk = BroadcastWave::readChunk(inputFile);
    if (!chunk.empty()) {
        broadcastWaveChunk = BroadcastWave::withTimeReferenceMoved(chunk, samplesBeforeStart());
        // A chunk of the same length is overwritten where it lies: nothing moves, and the sizes and the
        // form the writer chose by the file's size stay true.
        BroadcastWave::reserveChunk(chunk.size(), &outputContext->metadata);
    }
}

void Base::writeLargeWaveAsRf64(AVDictionary** options) const {
    if (writerTakes("rf64")) {
        av_dict_set(options, "rf64", "auto", 0);
    }
}

void Base::keepTrackLengthsExact() {
    if (!writerTakes("movie_timescale")) {
        return;
    }
    int64_t timescale = 1;
    for (unsigned i = 0; i < outputContext->nb_streams; ++i) {
        timescale = std::lcm(timescale, static_cast<int64_t>(outputContext->streams[i]->time_base.den));
        if (timescale > INT_MAX) {
            return;
        }
    }
    av_opt_set_int(outputContext->priv_data, "movie_timescale", timescale, 0);
}

bool Base::writerTakes(const char* option) const {
    const AVClass* const* writer = &outputContext->oformat->priv_class;
    return *writer != nullptr &&
           av_opt_find(const_cast<AVClass**>(writer), option, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

int64_t Base::samplesBeforeStart() const {
    const AVStream* audio = inputContext->streams[mainStreamIndex];
    for (unsigned i = 0; i < inputContext->nb_streams && audio->codecpar->codec_type != AVMEDIA_TYPE_AUDIO;
         ++i) {
        audio = inputContext->streams[i];
    }
    if (audio->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        return 0;
    }
    return roundToInt64(startTime * audio->codecpar->sample_rate);
}

void Base::writeHeader(AVDictionary** options) {
    bool headerRefusedBefore = false;
    for (const RestartError& error : restartErrors) {
        headerRefusedBefore = headerRefusedBefore || error.code == kHeaderRefused;
    }
    if (headerRefusedBefore) {
        for (const auto& processor : processors) {
            if (!processor || processor->outputStream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
                continue;
            }
            if (processor->outputStream->codecpar->codec_tag != 0) {
                Trimmer::Message(LogLevel::Warning,
                                 "Cleaning codec_tag in stream %i to get rid of incompatible tag.",
                                 processor->inputStream->index);
            }
            processor->outputStream->codecpar->codec_tag = 0;
        }
    }
    int ret = avformat_init_output(outputContext, options);
    if (ret >= 0) {
        keepTrackLengthsExact();
        ret = avformat_write_header(outputContext, nullptr);
    }
    if (ret < 0) {
        checkOutputHoldsStreams();
    }
    if (ret == AVERROR_INVALIDDATA) {
        throw RestartError{kHeaderRefused, GetAvError(ret)};
    }
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "intitializeOutputStreams", ret, "avformat_write_header()");
    }
    for (const auto& processor : processors) {
        if (!processor) {
            continue;
        }
        const AVRational in = processor->inputStream->time_base;
        const AVRational out = processor->outputStream->time_base;
        processor->timeBaseRatio = in.num == out.num && in.den == out.den
                                       ? 1.0
                                       : out.den * (static_cast<double>(in.num) / in.den) / out.num;
    }
}

void Base::checkOutputHoldsStreams() const {
    const AVOutputFormat* format = outputContext->oformat;
    for (const auto& processor : processors) {
        if (!processor) {
            continue;
        }
        const AVCodecID codec = processor->outputStream->codecpar->codec_id;
        // 0 only where the format knows it has no place for the codec; a negative value tells nothing.
        if (avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 0) {
            throw Exception("Output file %s: the %s format cannot hold stream %i (%s).", outputFile,
                            format->name, processor->inputStream->index, avcodec_get_name(codec));
        }
    }
}

AVStream* Base::newOutStream(AVStream* input) {
    AVStream* output = avformat_new_stream(outputContext, nullptr);
    if (output == nullptr) {
        throw Exception2(__FILE__, __LINE__, "newOutStream", "avformat_new_stream() for stream %i.",
                         input->index);
    }
    const int ret = avcodec_parameters_copy(output->codecpar, input->codecpar);
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "newOutStream", ret, "avcodec_parameters_copy() for stream %i.",
                         input->index);
    }
    output->codecpar->codec_tag = outputCodecTag(outputContext->oformat, input->codecpar);
    output->time_base = input->time_base;
    output->avg_frame_rate = input->avg_frame_rate;
    if (input->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        // The writer's timecode track needs a rate even where the container left the average unknown.
        output->avg_frame_rate = streamFrameRate(input);
    }

    bool rewriteTimecode = false;
    const bool picture = input->disposition & AV_DISPOSITION_ATTACHED_PIC;
    if (input->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !picture) {
        if (mxfToMov) {
            const char* timecode = lastEntry(inputContext->metadata, "timecode");
            if (timecode != nullptr) {
                av_dict_set(&input->metadata, "timecode", timecode, 0);
            }
            rewriteTimecode = true;
        } else {
            rewriteTimecode = inputFormatHas("mov") || inputFormatHas("mp4");
        }
    }
    copyMetadata(input->metadata, &output->metadata, rewriteTimecode);
    if (picture) {
        av_dict_set(&output->metadata, "timecode", nullptr, 0);
    }

    if (mxfToMov) {
        if (input->disposition & AV_DISPOSITION_DEFAULT) {
            throw Exception2(
                __FILE__, __LINE__, "newOutStream",
                "FFtrim Error : Input MXF have default Audio Streams - We need to check this scenario "
                "and need sample !");
        }
        output->disposition = AV_DISPOSITION_DEFAULT;
    }
    return output;
}

bool Base::copyMetadata(const AVDictionary* from, AVDictionary** to, bool rewriteTimecode) {
    const AVRational rate =
        mainStreamIndex >= 0 ? streamFrameRate(inputContext->streams[mainStreamIndex]) : AVRational{0, 0};
    bool vendorKeys = false;
    bool timecodeSeen = false;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(from, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        if (beginsWith(entry->key, "com.") || beginsWith(entry->key, "org.")) {
            vendorKeys = true;
        }
        if (strcmp(entry->key, "creation_time") == 0 && !isWholeDateAndTime(entry->value)) {
            continue;
        }
        if (strcmp(entry->key, "time_reference") == 0 && startTime > 0) {
            const std::string moved = BroadcastWave::shiftedTimeReference(entry->value, samplesBeforeStart());
            av_dict_set(to, entry->key, moved.c_str(), 0);
            continue;
        }
        if (strcmp(entry->key, "timecode") == 0 && startTime > 0) {
            timecodeSeen = true;
            if (strlen(entry->value) != kTimecodeLength) {
                av_log(nullptr, AV_LOG_WARNING, "Invalid timecode structure! timecode: %s\n", entry->value);
                continue;
            }
            // The shift works on a copy: the input's own value stays as it is.
            const std::string shifted = rate.den != 0
                                            ? Timecode::recalculateTimecode(entry->value, startTime, rate)
                                            : std::string(entry->value);
            av_dict_set(to, entry->key, shifted.c_str(), 0);
            continue;
        }
        av_dict_set(to, entry->key, entry->value, 0);
    }
    if (!timecodeSeen && startTime > 0 && rewriteTimecode && rate.den != 0) {
        const std::string created =
            Timecode::recalculateTimecode(Timecode::zeroTimecode(rate), startTime, rate);
        av_dict_set(to, "timecode", created.c_str(), 0);
    }
    return vendorKeys;
}

bool Base::inputFormatHas(const char* extension) const {
    const char* extensions = inputContext->iformat->extensions;
    return extensions != nullptr && av_match_ext((std::string(".") + extension).c_str(), extensions);
}

bool Base::timedInFileOrder(const AVStream& stream) const {
    const AVCodecID codec = stream.codecpar->codec_id;
    return inputFormatHas("avi") && (codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC);
}

void Base::flush() {
    for (const auto& processor : processors) {
        if (processor) {
            processor->Flush();
        }
    }
    if (outputContext != nullptr) {
        const int ret = av_write_trailer(outputContext);
        if (ret < 0) {
            throw Exception2(__FILE__, __LINE__, "flush", ret, "av_write_trailer()");
        }
    }
}

void Base::closeOutput(bool keep) {
    std::unique_ptr<TemporaryFile> file = std::move(temporaryOutput);
    if (outputContext == nullptr) {
        return;
    }
    const int ret = outputContext->pb != nullptr ? avio_closep(&outputContext->pb) : 0;
    avformat_free_context(outputContext);
    outputContext = nullptr;
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, "cleanup", ret, "avio_closep()");
    }
    if (keep && !broadcastWaveChunk.empty() &&
        !BroadcastWave::replaceChunk(file->path(), broadcastWaveChunk)) {
        throw Exception("Failed to write the bext chunk of output file %s.", outputFile);
    }
    if (keep && !file->commit()) {
        throw Exception("Failed to write output file %s.", outputFile);
    }
}

} // namespace Trimmer
