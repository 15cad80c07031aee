#pragma once

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// FFmpeg's send/receive decoding of one input stream.
class Decoder {
public:
    static constexpr int FrameReady = 0;
    static constexpr int NeedsInput = 1;
    static constexpr int Ended = 2;

    AVFrame* frame = nullptr;
    // The stream decoded, for messages.
    AVStream* stream = nullptr;
    AVCodecContext* context = nullptr;
    // The drain request has been sent.
    bool flushing = false;
    bool ended = false;

    explicit Decoder(AVStream* input);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A packet with data is decoded (unless draining); one without data, or none, asks for draining. Of a PCM
    // packet that ends inside a sample (the file's end cut it), the whole samples are decoded.
    void PutPacket(AVPacket* packet);
    // FrameReady (in frame), NeedsInput, or Ended once drained.
    int GetFrame();
    void Close();
    // The context's frame size, -1 without a context.
    int GetCodecFrameSize() const;

private:
    void open();
    // The bytes of the packet's whole samples: FFmpeg's PCM decoders refuse a packet that ends inside one.
    int wholeSampleBytes(const AVPacket& packet) const;
};
