#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

// The chunks of a RIFF WAVE file, or of its 64-bit forms RF64 and BW64 whose data chunk takes its size from
// the ds64 chunk. Every size is checked against the file: a damaged or hostile header ends the walk, and
// each step moves on by at least a chunk header, so the walk ends.
class WaveChunks {
public:
    struct Chunk {
        // Where the chunk's header starts, and the size it declares for the body that follows it.
        uint64_t offset = 0;
        uint64_t size = 0;

        uint64_t body() const { return offset + kHeaderSize; }
    };
    static constexpr uint64_t kHeaderSize = 8;

    // Opens the file at path in mode ("rb", or "r+b" to rewrite it) and reads its form header.
    WaveChunks(const char* path, const char* mode);

    // The open file, null when it could not be opened.
    std::FILE* file() const { return m_file.get(); }
    // Closes the file; false when what was written to it could not be put in place.
    bool close() { return m_file && std::fclose(m_file.release()) == 0; }

    // Where the form's size lies and how many bytes it takes.
    struct SizeField {
        uint64_t offset = 0;
        size_t bytes = 0;
    };

    bool isWave() const { return m_form != Form::None; }
    // The form with a 32-bit size at offset 4 ("RIFF").
    bool isRiff() const { return m_form == Form::Riff; }
    // The form's size: 32 bits at offset 4 of a RIFF form, 64 bits opening the ds64 chunk of a 64-bit one;
    // none for a 64-bit form without a ds64 chunk.
    std::optional<SizeField> formSize() const;
    uint64_t fileSize() const { return m_fileSize; }
    // The first chunk with that four-character id; none when there is none or the walk cannot reach it.
    std::optional<Chunk> find(const char* id) const;
    // The chunk's body lies within the file.
    bool isWhole(const Chunk& chunk) const { return chunk.size <= m_fileSize - chunk.body(); }
    // Reads size bytes at offset; false when the file holds fewer.
    bool read(uint64_t offset, void* bytes, size_t size) const;

private:
    enum class Form { None, Riff, Wide };

    void readDataSize();

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, Closer> m_file;
    uint64_t m_fileSize = 0;
    Form m_form = Form::None;
    // The body of the ds64 chunk of a 64-bit form, and the data chunk's size it gives.
    std::optional<uint64_t> m_ds64Body;
    std::optional<uint64_t> m_dataSize;
};
