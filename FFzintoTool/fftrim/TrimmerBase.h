#pragma once

#include "fftrim/Exception.h"
#include "fftrim/FileState.h"
#include "fftrim/HeldPictures.h"
#include "fftrim/InputFileGate.h"
#include "fftrim/StreamProcessorBase.h"
#include "fftrim/StreamTrimParameters.h"
#include "fftrim/TemporaryFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVOutputFormat;
struct AVPacket;
struct AVStream;
struct cJSON;

namespace StreamProcessor {
class Audio;
} // namespace StreamProcessor

namespace Trimmer {

// One request's trimmer: its parameters and FFmpeg objects, the output with one stream processor per
// kept input stream, and the render loop. The base class only describes a medium; Trimmer::Frame and
// Trimmer::Sample choose where a trim starts and ends and which processor each stream gets.
class Base {
public:
    // Thrown when the output header was refused in a way a second attempt may fix.
    struct RestartError {
        // 1: the header was refused as invalid data.
        int code;
        std::string text;
    };

    // Input and output medium paths (pointing into the request).
    const char* inputFile = nullptr;
    const char* outputFile = nullptr;
    int mainStreamIndex = -1;
    // 0 drops unsupported streams, 1 fails on them.
    int unsupportedStreamMode = 0;
    // An MXF input written as MOV.
    bool mxfToMov = false;
    // Trim start and end in seconds; 0 means from the beginning and to the end.
    double startTime = -1;
    double endTime = -1;
    // Trim start and end in the main stream's time base.
    int64_t startPts = -1;
    int64_t endPts = -1;
    // The end the request asks for in the main stream's time base (INT64_MIN: to the end), which endPts may
    // bring forward to the pictures a cut input holds.
    int64_t requestedEndPts = INT64_MIN;
    // The trim's end lies past the main stream's frames that the input gave (frame mode: the input ended
    // before the GOP bound after the end frame), so it runs to the input's end, which must then be the end
    // its container declares.
    bool endPastMainStream = false;
    // Where the pictures the input holds whole end, in the main stream's time base, when it is cut before the
    // trim's end; INT64_MAX otherwise. The render ends there.
    int64_t heldPicturesEnd = INT64_MAX;
    AVFormatContext* inputContext = nullptr;
    AVFormatContext* outputContext = nullptr;
    // One entry per input stream, null for dropped streams.
    std::vector<std::unique_ptr<StreamProcessor::Base>> processors;
    // Restarts already tried in this render.
    std::vector<RestartError> restartErrors;
    // The request's response object (info only), its "Result" object and the "Streams" array.
    cJSON* response = nullptr;
    cJSON* result = nullptr;
    cJSON* streams = nullptr;
    // "EnsureMainStreamFrameNumber" of an info request.
    bool ensureFrameNumber = false;

    Base() = default;
    virtual ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // The info action: opens the input, writes the report of the trimmer kind and closes the input.
    void GetInfo(cJSON* response, cJSON* result, bool ensureFrameNumber);
    // The trim action: writes the trimmed medium to the output file.
    void Render(cJSON* result);

protected:
    // Opens the input and sets the trim's times and PTS.
    virtual void initializeParameters();
    // The processor of an input stream, having created its output stream; null drops the stream.
    virtual std::unique_ptr<StreamProcessor::Base> newStreamProcessor(AVStream* stream);
    virtual void checkTimeBaseConsistencyBetweenStreams();
    // Positions the input where the render starts reading: at or before the trim's start.
    virtual void seekToStart();
    // The container and stream report; the trimmer kinds report their framing instead.
    virtual void getInfo();

    // Reports a start time that a stream's time base cannot express within a millisecond; audio streams
    // copied as they are (re-encoded audio is cut on the sample), video streams when asked.
    void checkStartTimeInStreams(bool withVideo);
    // What selectMainStream says about the streams it walks.
    struct MainStreamTexts {
        // Warning for each further stream of the type when no index is given.
        const char* moreStreams;
        // Warning for every video stream, or null.
        const char* videoStream;
        // Errors: no stream of the type, or the given index names another type.
        const char* noStream;
        const char* notThatType;
    };
    // Makes mainStreamIndex the stream of that type at mainStreamIndex, or without an index the first one
    // of that type; false, with the error message, when there is none.
    bool selectMainStream(int type, const MainStreamTexts& texts);
    // Opens the input (local files only, and no file but the input itself) and reads its stream
    // information; failureFormat names the open failure with one "%s" for the input file.
    void openInput(const char* failureFormat);
    // The input is an MPEG program stream (MPEG-PS, DVD VOB, camcorder MOD): FFmpeg's reader gives many
    // of its video packets no PTS, and after a seek resumes inside a frame.
    bool isProgramStream() const;
    // Positions the input at its very beginning (a reader that refuses the earliest time, at its first key
    // frame); a failure names function. An input not read yet is there already and is not sought: a seek can
    // make FFmpeg's MXF reader repeat a DTS.
    void seekToBeginning(const char* function);
    // Seeks the main stream back to the time ts of its time base (to its beginning when ts is 0 and no
    // packet lies before it).
    void seekMainStream(int64_t ts);
    // No packet was read since the input was opened.
    bool atBeginning() const { return !packetsRead; }
    // The next packet of the input; false at end of file; a read error names function.
    bool readPacket(AVPacket* packet, const char* function);
    void cleanup();

    // The opening steps of a trim: the input, main stream and output are set, the input opens and its
    // main stream has the media type; wrongTypeFormat names another type with one "%i".
    void openInputForTrim(int type, const char* wrongTypeFormat);
    // startPts and endPts from startTime and endTime in the main stream's time base.
    void setPtsFromTimes();
    // What the processor of the stream knows of the trim. MPEG-TS counts from its clock's time: a trim from
    // the beginning starts at 0, as a trim from later on does.
    StreamTrimParameters streamTrimParameters(const AVStream* stream) const;
    // Where the main stream's data must reach, in its time base: INT64_MIN when the trim asks no end,
    // INT64_MAX when it asks frames past those the main stream holds.
    virtual int64_t askedEnd() const;
    // Where the container declares the stream to end, in its time base (INT64_MAX beyond its range); none
    // where it gives the stream no length of its own.
    std::optional<int64_t> declaredEnd(const AVStream* stream) const;
    // The output stream of an input stream, with its parameters and (shifted) metadata.
    AVStream* newOutStream(AVStream* input);
    // Copies metadata, shifting a timecode and a broadcast WAV's time reference to the trim's start
    // (creating a timecode when asked) and leaving out a creation time without a date; true when a key
    // beginning with "com." or "org." was met.
    bool copyMetadata(const AVDictionary* from, AVDictionary** to, bool rewriteTimecode);
    // An unsupported stream: fails in fail mode, else is dropped with a warning. format names the stream
    // with one "%i".
    std::unique_ptr<StreamProcessor::Base> dropUnsupportedStream(const char* format, int index);
    // The file ended inside the packet, so the reader gave less of it than its container declares, and the
    // packet holds coded frames (not PCM).
    bool cutShortByInputEnd(const AVPacket& packet) const;
    // The file ended inside the packet, whatever it holds.
    bool endsAtCut(const AVPacket& packet) const;
    // The input holds less than its header declares: its index names data past the file's end, a WAV's data
    // chunk runs past it, or the main stream ended before the duration its container gives it.
    bool inputShorterThanDeclared(int64_t mainStreamEnd) const;
    Exception endedBeforeTrim() const;
    // How much earlier than its generated PTS the stream's pictures are timed (see showPicturesInPlace).
    int64_t pictureDelay(int index) const { return pictureDelays.at(static_cast<size_t>(index)); }
    // True when the input format's extension list holds the extension.
    bool inputFormatHas(const char* extension) const;
    // FFmpeg's AVI reader gives the stream's pictures (H.264, HEVC) no PTS: they are timed by their DTS, in
    // the file's order, not the order in which B-frames are shown.
    bool timedInFileOrder(const AVStream& stream) const;

private:
    // What the render read.
    struct RenderRead {
        // The furthest end of the main stream's whole packets, and of those written, in its time base.
        int64_t mainStreamEnd = INT64_MIN;
        int64_t mainWrittenEnd = INT64_MIN;
        // The file's end cut short a packet that the trim needed.
        bool cutInsideTrim = false;
        // The main video stream's last pictures.
        HeldPictures pictures;
        // The input ended before every stream had what the trim needed.
        bool inputEnded = false;
    };

    // False when the render is to start again, ending before the first picture the input misses.
    bool renderOnce();
    // Hands the packet to its stream's processor, unless the file's end cut it short: a coded frame cut
    // short is damaged. span: the trim's length in the main stream's time base, for the progress.
    void renderPacket(AVPacket* packet, double span, RenderRead& read);
    // Gives each re-encoded audio stream the packets that its decoder needs before the start and those
    // before where the trim's own seek (which finds the main stream's start) picks the stream up: a reader
    // that seeks by file position may have put them before the main stream's start.
    void prerollAudio();
    // Decodes the stream's first frames: where its times are too coarse to place a sample, its frame
    // boundaries place the frames decoded after a seek.
    void learnSampleClock(StreamProcessor::Audio& audio);
    // The time of each stream's first packet that the trim's own reading meets, INT64_MAX for none.
    std::vector<int64_t> firstTimesAtStart(const std::vector<StreamProcessor::Audio*>& audios);
    // Decodes the stream's packets from its pre-roll on, up to the time the trim's reading picks it up.
    void prerollStream(StreamProcessor::Audio& audio, int64_t pickedUp);
    // Seeks the audio stream so that its first packet, read into packet, starts at or before the time, or
    // is the stream's first (a reader that refuses a time before the stream's start is sought to its
    // beginning); false when the stream has no packet there.
    bool seekBefore(const StreamProcessor::Audio& audio, int64_t time, AVPacket* packet);
    // Positions the input at the stream's first packet.
    void seekStreamToBeginning(const AVStream& stream);
    // The input's next packet of the stream; false at end of file.
    bool readPacketOf(int index, AVPacket* packet);
    // The input must be as it was opened, have given whole every packet the trim needed, and hold what its
    // header declares where the main audio stream ended before the trim's end; a cut or changed input would
    // give a short trim, while an intact one is trimmed to its end.
    void checkInputReadWhole(const RenderRead& read) const;
    // A sound's last packet that its decoder refused is one the file's end cut short only when the input
    // ended there; the trim fails when it needed it.
    void checkUndecodableEnds(const RenderRead& read) const;
    // Where the input ended before the main video stream's end, the pictures written must be those it holds
    // whole and shows without a missing one before them (a cut file misses the pictures after the cut, with
    // B-frames some shown before those it holds). Fails when the pictures asked for are not all held; false
    // when pictures past the first missing one were written, heldPicturesEnd then telling where to end.
    bool endsWithHeldPictures(RenderRead& read);
    // The input's reader finds its packets by parsing the stream (MPEG-TS, MPEG-PS): it cannot tell that the
    // file's end cut the last one short.
    bool readByParser() const;
    // The last picture read does not decode whole: decoded from the GOP before its own.
    bool lastPictureDamaged(const HeldPictures& pictures);
    // The packet, at pts in the stream's time base, lies before the end the trim asks for.
    bool beforeAskedEnd(const AVStream& stream, int64_t pts) const;
    bool mainIsVideo() const;
    // The main audio stream ended before the trim's end: its processor still wanted packets when the input
    // ended before the end time.
    bool mainStreamEndedBeforeTrim(int64_t mainStreamEnd) const;
    // A trim whose range holds nothing of the main stream fails: its output would be empty.
    void checkMainStreamKept() const;
    // The input's own index (an MP4's sample table, an MXF's index table) names data past the file's end.
    bool indexRunsPastFileEnd() const;
    // The muxer of the output file's name, or null when FFmpeg knows none. A muxer that writes files of its
    // own or none (playlists with segments, image sequences) is refused: a trim writes one file.
    const AVOutputFormat* outputFormat() const;
    void intitializeOutputStreams();
    void writeHeader(AVDictionary** options);
    // After a refused header: fails naming the first stream whose codec the output's format cannot hold,
    // where the format says so, instead of FFmpeg's bare error.
    void checkOutputHoldsStreams() const;
    // A container timecode, which the MOV writer gives every video stream without one, goes onto the
    // video streams themselves when an attached picture is written: a picture has no timecode.
    void keepTimecodeOffPictures();
    // A broadcast WAV's bext chunk, for a writer that can write one: FFmpeg's chunk from the metadata, to be
    // replaced by the input's own once the output is complete.
    void keepBroadcastWaveChunk(AVDictionary** options);
    // The WAV writer's RIFF form counts sizes in 32 bits: a file past 4 GiB is written as RF64, whose ds64
    // chunk gives them in 64 bits. The writer reserves that chunk's place and decides by the file's size.
    void writeLargeWaveAsRf64(AVDictionary** options) const;
    // The MOV writer counts edit lists and track lengths in the movie's timescale, by default milliseconds,
    // which round a trim's ends: once the writer has chosen the tracks' timescales, the movie takes one
    // that each of them divides, where the writer's range holds it.
    void keepTrackLengthsExact();
    // The output's writer has a private option of that name.
    bool writerTakes(const char* option) const;
    // The samples of the main audio stream (else the first one) before the trim's start.
    int64_t samplesBeforeStart() const;
    void flush();
    // Closes the output file; the temporary file is removed unless keep, then renamed over the output.
    void closeOutput(bool keep);

    // The output is written beside the output file and renamed once complete.
    std::unique_ptr<TemporaryFile> temporaryOutput;
    // The input's bext chunk with its time reference moved, for the output; empty when FFmpeg's stays.
    std::string broadcastWaveChunk;
    bool packetsRead = false;
    // The input file as it was when opened.
    FileState inputState;
    // Every file the input's demuxers open passes it.
    InputFileGate inputGate;

    // The time by which generated PTS show each stream's pictures late (see generatedPtsLead) where FFmpeg's
    // AVI reader generates them, else 0.
    std::vector<int64_t> pictureDelays;
    // Each stream's pictures are timed in the file's order (see timedInFileOrder), each at its DTS.
    std::vector<bool> shownAtDts;
    // Reads AVI with generated PTS and learns by how much they show each video stream's pictures late (a
    // frame where the reader generates them); the input is left as opened.
    void learnPictureDelays();
    // How far the generated PTS of the stream's first pictures lie past their DTS: the first picture's lead,
    // and no more than the step from one picture's DTS to the next (a frame); 0 where the reader times them.
    int64_t generatedPtsLead(int index);
    // Moves the packet's PTS and DTS back by its stream's delay: the first picture is shown at the stream's
    // start, beside its sound, and each picture at its place in display order (an H.264 or HEVC picture at
    // its DTS, where the ffmpeg tool shows it).
    void showPicturesInPlace(AVPacket* packet) const;

    // Fails the request once a demuxer of the input asked for another file.
    void checkNoOtherFileAsked() const;
    // FFmpeg's MP4 reader knows MPEG audio by its object type, which does not tell the layer, and names it
    // MP3: a Layer II stream would be re-encoded as Layer III. Its first frame's header tells the layer and
    // the bit rate.
    void nameLayerTwoAudio();

    void _getVideoStreamInfo(AVStream* stream, cJSON* object);
    void _getAudioStreamInfo(AVStream* stream, cJSON* object);
    void _getDataStreamInfo(AVStream* stream, cJSON* object);
    void _getStreamCodecInfo(AVStream* stream, cJSON* object);
    int _getVideoStreamFrameNumberAndDetectDTSError(AVStream* stream, bool& duplicateDts, bool& discarded);
    void DetectResolution(AVStream* stream, int* width, int* height);
};

} // namespace Trimmer
