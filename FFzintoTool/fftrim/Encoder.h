#pragma once

struct AVChannelLayout;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct AVStream;

// FFmpeg's send/receive encoding into one output stream, with the stream's own codec and parameters. An
// audio encoder counts in samples, another in the time base the stream had when it was created.
class Encoder {
public:
    // The stream encoded, for messages.
    AVStream* stream = nullptr;
    AVCodecContext* context = nullptr;
    // The drain request has been sent.
    bool flushing = false;

    explicit Encoder(AVStream* output);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // A frame is encoded (unless draining); no frame asks for draining.
    void PutFrame(AVFrame* frame);
    // True when a packet was received into packet, its times in the stream's time base.
    bool GetPacket(AVPacket* packet);
    void Close();
    // The context's frame size, -1 without a context.
    int GetCodecFrameSize() const;
    // The last samples the encoder keeps when drained: the delay it states (its initial padding), unless
    // it gives its delayed samples back when drained.
    int SamplesKeptWhenDrained() const;
    // The samples the encoder codes together: every frame it is given must hold a whole number of them.
    int SampleGroup() const;

private:
    void open();
    // The encoder and the muxer take this channel layout instead of the decoder's.
    void useLayout(const AVChannelLayout& layout, AVCodecParameters* par);
    void useEncoderConfiguration(AVCodecParameters* par);
};
