/*
 * Turns the image the SDK has processed into the pixel layout of the caller's buffer. A table maps
 * the output format and the downscale flag to an algorithm number and an SDK format, and that
 * choice must be made before the conversion runs, because the source strides come from the SDK
 * format's pixel size. HeavyProcessing then switches on the algorithm number and hands over to a
 * row, plane, region or downscale routine. These routines read the processed buffer and write the
 * final buffer, both held by the buffer manager, and return false when they refuse to write.
 */
#include "Manager/Request.h"

#include "Manager/brawLogSites.h"
#include "Manager/zkBufferManager.h"
#include "Utils/QvLogSite.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// A table entry. Its position is the numeric value of QV_PIXEL_FORMAT, so the enum and the table
// must keep the same order. ARGB_8_UP is 7, for example, and gives algorithm 12 without downscale
// and 9 with it, both from RGBA8.
struct Conversion {
    uint32_t algorithm;
    uint32_t sdkFormat;
};

// By output pixel format: the conversion without downscale, then with it; 0 where there is none.
constexpr Conversion kConversions[2][16] = {
    {{0, 0},
     {2, brawImageFormat::kRgba8},
     {3, 0},
     {8, 0},
     {1, brawImageFormat::kBgra8},
     {4, brawImageFormat::kBgra16},
     {7, brawImageFormat::kBgraFloat},
     {12, brawImageFormat::kRgba8},
     {13, brawImageFormat::kRgba16},
     {14, brawImageFormat::kRgbFloat},
     {18, brawImageFormat::kBgraFloat},
     {19, brawImageFormat::kBgraFloat},
     {21, brawImageFormat::kRgba8},
     {23, brawImageFormat::kBgra8},
     {0, 0},
     {0, 0}},
    {{0, 0},
     {0, 0},
     {0, 0},
     {0, 0},
     {15, brawImageFormat::kBgra8},
     {16, brawImageFormat::kBgra16},
     {17, brawImageFormat::kBgraFloat},
     {9, brawImageFormat::kRgba8},
     {10, brawImageFormat::kRgba16},
     {11, brawImageFormat::kRgbFloat},
     {0, 0},
     {20, brawImageFormat::kBgraFloat},
     {22, brawImageFormat::kRgba8},
     {0, 0},
     {0, 0},
     {0, 0}},
};

// 16-bit output channels hold 0 to 32768.
uint16_t halve(uint16_t value) {
    // A plain shift would turn 65535 into 32767, so full scale is mapped to 32768 by hand. Other
    // values are just halved: 65534 gives 32767 and 32768 gives 16384.
    return value == 65535 ? 32768 : static_cast<uint16_t>(value >> 1);
}

// The channel is an index, not a byte offset. memcpy lets the pixel start at an address that is
// not aligned for 16 bits.
uint16_t read16(const uint8_t* source, int channel) {
    uint16_t value = 0;
    std::memcpy(&value, source + channel * 2, 2);
    return value;
}

void write16(uint8_t* target, int channel, uint16_t value) {
    std::memcpy(target + channel * 2, &value, 2);
}

void writeFloat(uint8_t* target, int channel, float value) {
    std::memcpy(target + channel * 4, &value, 4);
}

// Per-pixel converters: one source pixel into the next destination pixel, which the destination
// pointer then passes.
template <typename T>
void advance(uint8_t** destination) {
    *destination += 4 * sizeof(T);
}

void argb8FromRgba8(uint8_t** destination, uint8_t** source) {
    const uint8_t* s = *source;
    uint8_t* d = *destination;
    // Alpha is forced to opaque here; argb8FromRgba8Own is the variant that carries the source
    // alpha over.
    d[0] = 255;
    d[1] = s[0];
    d[2] = s[1];
    d[3] = s[2];
    advance<uint8_t>(destination);
}

void argb16FromRgba16(uint8_t** destination, uint8_t** source) {
    // 32768 is opaque on the 0 to 32768 scale, and the source alpha is not read.
    write16(*destination, 0, 32768);
    for (int c = 0; c < 3; ++c)
        write16(*destination, c + 1, halve(read16(*source, c)));
    advance<uint16_t>(destination);
}

void argbFloatFromRgbFloat(uint8_t** destination, uint8_t** source) {
    writeFloat(*destination, 0, 1.0f);
    // The RGB float source has 12 bytes per pixel and no alpha, so the three colours move as one
    // block behind the alpha written above.
    std::memcpy(*destination + 4, *source, 12);
    advance<float>(destination);
}

// Serves both BGRA8 and RGBA8 downscales (algorithms 15 and 22): source and output share the
// channel order, so the bytes pass unchanged, alpha included.
void copy8(uint8_t** destination, uint8_t** source) {
    std::memcpy(*destination, *source, 4);
    advance<uint8_t>(destination);
}

// Used for the full-size copy (algorithm 4) and the downscale (algorithm 16). The colours are
// halved to the output range, and alpha becomes opaque whatever the source holds.
void bgra16FromBgra16(uint8_t** destination, uint8_t** source) {
    for (int c = 0; c < 3; ++c)
        write16(*destination, c, halve(read16(*source, c)));
    write16(*destination, 3, 32768);
    advance<uint16_t>(destination);
}

void copyFloat(uint8_t** destination, uint8_t** source) {
    std::memcpy(*destination, *source, 16);
    advance<float>(destination);
}

// Region converters of `pixels` pixels in a row, each pixel keeping its own alpha.
void argb8FromRgba8Own(uint8_t* destination, const uint8_t* source, uint64_t pixels) {
    for (uint64_t i = 0; i < pixels; ++i, source += 4, destination += 4) {
        destination[0] = source[3];
        destination[1] = source[0];
        destination[2] = source[1];
        destination[3] = source[2];
    }
}

void argb16FromRgba16Own(uint8_t* destination, const uint8_t* source, uint64_t pixels) {
    for (uint64_t i = 0; i < pixels; ++i, source += 8, destination += 8) {
        // Alpha is halved like the colours, so a source alpha of 65535 comes out as 32768.
        write16(destination, 0, halve(read16(source, 3)));
        for (int c = 0; c < 3; ++c)
            write16(destination, c + 1, halve(read16(source, c)));
    }
}

// The source has no alpha to keep, so each pixel gets 1.0. The strides differ: 12 bytes are read
// for every 16 written.
void argbFloatFromRgbFloatRow(uint8_t* destination, const uint8_t* source, uint64_t pixels) {
    for (uint64_t i = 0; i < pixels; ++i, source += 12, destination += 16) {
        writeFloat(destination, 0, 1.0f);
        std::memcpy(destination + 4, source, 12);
    }
}

void copyFloatRow(uint8_t* destination, const uint8_t* source, uint64_t pixels) {
    std::memcpy(destination, source, pixels * 16);
}

} // namespace

// Needs m_pixelFormat and m_downscale to be final, since both select the table entry. Algorithm
// and SDK format are cleared first, so when the table has no entry the exception leaves no
// conversion from an earlier setup behind.
uint8_t qvBRAW_Request::decidePixelConversionAlgorithm() {
    m_pxlConvAlgo = 0;
    m_sdkResourceFormat = 0;
    // QV_PIXEL_FORMAT can be built from any 8-bit number, so the value is checked before it is
    // used as an index.
    const Conversion conversion =
        m_pixelFormat < 16 ? kConversions[m_downscale ? 1 : 0][m_pixelFormat] : Conversion{0, 0};
    if (conversion.algorithm == 0) {
        throw std::runtime_error((m_downscale ? "No implemented yet : Downscale and targetPixel "
                                              : "No implemented yet : targetPixel ") +
                                 m_pixelFormat.toString().Str());
    }
    m_pxlConvAlgo = conversion.algorithm;
    m_sdkResourceFormat = conversion.sdkFormat;
    return setBMPixelBytesNumber();
}

// The size is channels times bytes per channel: RGBA16 is 4 x 2 = 8, RGB float is 3 x 4 = 12. For
// the planar formats it is the sum over the three planes, not the step between neighbours within a
// plane.
uint8_t qvBRAW_Request::setBMPixelBytesNumber() {
    switch (m_sdkResourceFormat) {
    case brawImageFormat::kRgba8:
    case brawImageFormat::kBgra8:
        m_sdkBytesPerPixel = 4;
        break;
    case brawImageFormat::kRgba16:
    case brawImageFormat::kBgra16:
        m_sdkBytesPerPixel = 8;
        break;
    case brawImageFormat::kRgb16:
    case brawImageFormat::kRgb16Planes:
        m_sdkBytesPerPixel = 6;
        break;
    case brawImageFormat::kRgbFloat:
    case brawImageFormat::kRgbFloatPlanes:
        m_sdkBytesPerPixel = 12;
        break;
    case brawImageFormat::kBgraFloat:
        m_sdkBytesPerPixel = 16;
        break;
    default:
        throw std::runtime_error("Unknown BM Pixel format");
    }
    return m_sdkBytesPerPixel;
}

void qvBRAW_Request::CopyMemoryCPUorGPU(void* destination, void* source, size_t bytes, bool timed) {
    // The clock result is logged only when the caller asks for it and info logging is on;
    // convertRows asks for its first row only, which keeps the log to one line per image.
    const bool measure = timed && g_logger.isLoggingActivated(QV_LOG_INFO);
    const auto start = std::chrono::steady_clock::now();
    const bool gpu = m_bufferManager != nullptr && m_bufferManager->m_isGPUPipeline;
    if (gpu)
        requestLog("CopyMemoryCPUorGPU").log(QV_LOG_ERR, "GPU Decoding enabled but not working");
    else
        std::memcpy(destination, source, bytes);
    if (!measure)
        return;
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // Bits per nanosecond are decimal gigabits per second, and the factor 10^9 / 2^30 makes them
    // binary ones. 134217728 bytes (2^30 bits) in 1000000 ns give 1000. A duration of zero reports
    // 0 instead of dividing by it.
    const double rate = nanoseconds > 0 ? bytes * 8 * 0.9313225746154785 / nanoseconds : 0.0;
    requestLog("CopyMemoryCPUorGPU")
        .log(
            QV_LOG_INFO, static_cast<int>(gpu), " memcpy = ", nanoseconds / 1000, " us \t", bytes,
            " bytes \t ",
            [rate] {
                std::ostringstream text;
                // The classic locale keeps the decimal point the same whatever the global locale
                // is.
                text.imbue(std::locale::classic());
                text << rate;
                return text.str();
            },
            " GBits/s");
}

// Guards the copies that write the image as one run instead of row by row. The capacity is
// |m_rowBytes| x m_height, so a negative stride counts like a positive one.
bool qvBRAW_Request::fitsDestination(uint64_t bytes) const {
    const uint64_t capacity = static_cast<uint64_t>(std::llabs(m_rowBytes)) * m_height;
    if (bytes <= capacity)
        return true;
    requestLog("HeavyProcessing")
        .log(QV_LOG_ERR, logPrefix(), "Final Buffer too small : ", bytes, " bytes for ", capacity);
    return false;
}

bool qvBRAW_Request::regionFitsProcessedImage() const {
    // The sign tests must come first, because a negative left or top would wrap to a huge value
    // when cast to unsigned. The sums are 64-bit. With a processed width of 1920 and m_width 1820,
    // a left of 100 fits exactly and 101 is refused.
    if (m_rect.left >= 0 && m_rect.top >= 0 && uint64_t(m_rect.left) + m_width <= m_processedWidth &&
        uint64_t(m_rect.top) + m_height <= m_processedHeight)
        return true;
    requestLog("HeavyProcessing").log(QV_LOG_ERR, logPrefix(), "Region outside of the processed image");
    return false;
}

// With a negative stride the buffer pointer names the row at the highest address. For 1080 rows of
// -7680 bytes the pointer moves by 1079 x -7680 = -8286720 bytes, and m_rowBytes becomes 7680.
// Since the sign is lost in that step, a second call would no longer move the pointer, so a
// conversion calls this once.
uint8_t* qvBRAW_Request::positiveRowsDestination() {
    uint8_t* destination = static_cast<uint8_t*>(m_bufferManager->m_finalImageBuffer);
    if (m_rowBytes < 0) {
        destination += static_cast<int64_t>(m_height - 1) * m_rowBytes;
        m_rowBytes = -m_rowBytes;
    }
    return destination;
}

// Handles algorithms 1, 2, 4 and 21, which work on the whole processed image and do not look at
// m_rect.
bool qvBRAW_Request::convertRows() {
    const uint8_t* source = static_cast<const uint8_t*>(m_bufferManager->m_processedBuffer);
    uint8_t* destination = static_cast<uint8_t*>(m_bufferManager->m_finalImageBuffer);
    const uint64_t sourceRow = uint64_t{m_processedWidth} * m_sdkBytesPerPixel;
    const uint32_t rows = std::min(m_processedHeight, m_height);
    if (m_pxlConvAlgo == 1 || m_pxlConvAlgo == 21) {
        // With equal row lengths the image is one block and a single copy does. The sign is tested
        // before the cast, as a negative stride would turn into a huge unsigned number.
        if (m_rowBytes >= 0 && sourceRow == static_cast<uint64_t>(m_rowBytes)) {
            if (!fitsDestination(sourceRow * m_processedHeight))
                return false;
            CopyMemoryCPUorGPU(destination, const_cast<uint8_t*>(source), sourceRow * m_processedHeight,
                               true);
            return true;
        }
        if (m_pxlConvAlgo == 21) {
            requestLog("HeavyProcessing")
                .log(QV_LOG_ERR, logPrefix(), "Row bytes ", m_rowBytes, " differ from the processed row of ",
                     sourceRow, " : nothing copied");
            return false;
        }
        // Rows of different length are copied one at a time, cut to the shorter of the two. A
        // negative stride works here because y * m_rowBytes is signed and steps backwards from the
        // first row.
        const uint64_t length = std::min<uint64_t>(sourceRow, std::llabs(m_rowBytes));
        for (uint32_t y = 0; y < rows; ++y) {
            CopyMemoryCPUorGPU(destination + static_cast<int64_t>(y) * m_rowBytes,
                               const_cast<uint8_t*>(source + y * sourceRow), length, y == 0);
        }
        return true;
    }
    if (m_pxlConvAlgo == 2) {
        // The division by 4 turns the output row's bytes into whole 8-bit ARGB pixels, so a short
        // output row cuts the picture instead of being overrun.
        const uint64_t pixels = std::min<uint64_t>(m_processedWidth, std::llabs(m_rowBytes) / 4);
        for (uint32_t y = 0; y < rows; ++y) {
            // Flips the picture vertically: with 1080 processed rows, output row 0 is taken from
            // row 1079 and output row 1 from row 1078.
            argb8FromRgba8Own(destination + static_cast<int64_t>(y) * m_rowBytes,
                              source + (m_processedHeight - 1 - y) * sourceRow, pixels);
        }
        return true;
    }
    // Algorithm 4 writes its pixels back to back, 8 bytes each, so the total is checked once
    // before the loop. A 1920 x 1080 image needs 16588800 bytes.
    const uint64_t pixels = uint64_t{m_processedWidth} * m_processedHeight;
    if (!fitsDestination(pixels * 8))
        return false;
    for (uint64_t i = 0; i < pixels; ++i) {
        uint8_t* target = destination + i * 8;
        uint8_t* pixel = const_cast<uint8_t*>(source + i * 8);
        bgra16FromBgra16(&target, &pixel);
    }
    return true;
}

// The source is three planes of 16-bit values, red, then green, then blue, each planeSize values
// long, and the rows are flipped vertically. In a 4 x 2 image planeSize is 8; output pixel x = 1,
// y = 0 has index 1 x 4 + 1 = 5, so red is at byte 10, green at (8 + 5) x 2 = 26 and blue at (16 +
// 5) x 2 = 42.
bool qvBRAW_Request::convertPlanes() {
    const uint64_t planeSize = uint64_t{m_processedWidth} * m_processedHeight;
    const uint8_t* planes = static_cast<const uint8_t*>(m_bufferManager->m_processedBuffer);
    uint8_t* destination = static_cast<uint8_t*>(m_bufferManager->m_finalImageBuffer);
    const uint32_t rows = std::min(m_processedHeight, m_height);
    const uint64_t pixels = std::min<uint64_t>(m_processedWidth, std::llabs(m_rowBytes) / 8);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* target = destination + static_cast<int64_t>(y) * m_rowBytes;
        const uint64_t sourceRow = uint64_t{m_processedHeight - 1 - y} * m_processedWidth;
        for (uint64_t x = 0; x < pixels; ++x, target += 8) {
            const uint64_t index = sourceRow + x;
            const uint16_t red = halve(read16(planes + index * 2, 0));
            const uint16_t green = halve(read16(planes + (planeSize + index) * 2, 0));
            const uint16_t blue = halve(read16(planes + (2 * planeSize + index) * 2, 0));
            const uint16_t argb[4] = {32768, red, green, blue};
            const uint16_t bgra[4] = {blue, green, red, 32768};
            std::memcpy(target, m_pxlConvAlgo == 5 ? argb : bgra, 8);
        }
    }
    return true;
}

// Copies the part of the processed image that starts at the left and top of m_rect, without
// scaling. The bounds are tested before positiveRowsDestination, so a refused region leaves
// m_rowBytes as it was.
bool qvBRAW_Request::convertRegion() {
    if (!regionFitsProcessedImage())
        return false;
    const uint64_t sourceRow = uint64_t{m_processedWidth} * m_sdkBytesPerPixel;
    const uint8_t* source = static_cast<const uint8_t*>(m_bufferManager->m_processedBuffer) +
                            (uint64_t(m_rect.top) * m_processedWidth + m_rect.left) * m_sdkBytesPerPixel;
    uint8_t* destination = positiveRowsDestination();
    // The last choice stands for algorithm 14, the only other one that HeavyProcessing sends here.
    void (*convert)(uint8_t*, const uint8_t*, uint64_t) = m_pxlConvAlgo == 7    ? copyFloatRow
                                                          : m_pxlConvAlgo == 12 ? argb8FromRgba8Own
                                                          : m_pxlConvAlgo == 13 ? argb16FromRgba16Own
                                                                                : argbFloatFromRgbFloatRow;
    // A region over the full width with equal row lengths is converted as one run. Tightly packed
    // rows of algorithm 14 do not meet this, since they have 12 bytes per pixel in the source and
    // 16 in the output.
    if (sourceRow == static_cast<uint64_t>(m_rowBytes) && m_rect.left == 0 &&
        m_rect.right == static_cast<int32_t>(m_processedWidth)) {
        convert(destination, source, uint64_t{m_processedWidth} * m_height);
        return true;
    }
    // Only m_width pixels of each row are written, so padding at the end of an output row keeps
    // its content.
    for (uint32_t y = 0; y < m_height; ++y, source += sourceRow, destination += m_rowBytes)
        convert(destination, source, m_width);
    return true;
}

// T is the type of one output channel, and the converter must advance the destination by 4 x
// sizeof(T) bytes per pixel. Each output pixel takes the one source pixel at the rounded-down
// position, with no averaging: a factor of 1.5 puts columns 0, 1, 2, 3 on source columns 0, 1, 3,
// 4.
template <typename T>
bool qvBRAW_Request::HeavyProcessing_Downscale(void (*converter)(uint8_t**, uint8_t**)) {
    if (m_rect.right == 0 && m_rect.bottom == 0) {
        requestLog("HeavyProcessing_Downscale")
            .log(QV_LOG_ERR, "Render Target bad values to divise ! ", m_rect.bottom, ", ", m_rect.right);
        return false;
    }
    uint8_t* destination = positiveRowsDestination();
    uint8_t* source = static_cast<uint8_t*>(m_bufferManager->m_processedBuffer);
    // m_rect is in output pixels here, so its corner is multiplied by the downscale to find the
    // first sample.
    const float x0 = m_rect.left * m_downscaleX;
    float y = m_rect.top * m_downscaleY;
    for (uint32_t row = 0; row < m_height; ++row) {
        // Sampling stays inside the processed image.
        const uint64_t ys =
            std::min<uint64_t>(static_cast<uint64_t>(std::max(0.0f, std::floor(y))), m_processedHeight - 1);
        float x = x0;
        for (uint32_t column = 0; column < m_width; ++column) {
            const uint64_t xs = std::min<uint64_t>(static_cast<uint64_t>(std::max(0.0f, std::floor(x))),
                                                   m_processedWidth - 1);
            uint8_t* pixel = source + (ys * m_processedWidth + xs) * m_sdkBytesPerPixel;
            converter(&destination, &pixel);
            x += m_downscaleX;
        }
        // The converter has already moved the pointer past the row's pixels, so only the padding
        // is added. With 100 pixels of 4 bytes and 512 bytes per row, 400 are behind it and 112
        // are added.
        destination += m_rowBytes - static_cast<int64_t>(4 * sizeof(T) * m_width);
        y += m_downscaleY;
    }
    return true;
}

// The template body is in this source file, so other files can link only against the types
// instantiated here.
template bool qvBRAW_Request::HeavyProcessing_Downscale<uint8_t>(void (*)(uint8_t**, uint8_t**));
template bool qvBRAW_Request::HeavyProcessing_Downscale<uint16_t>(void (*)(uint8_t**, uint8_t**));
template bool qvBRAW_Request::HeavyProcessing_Downscale<float>(void (*)(uint8_t**, uint8_t**));

// Runs its checks in a fixed order: image import switched off, output already filled by the SDK,
// buffers present, GPU request. Only a request that passes all of them is converted on the CPU.
int qvBRAW_Request::HeavyProcessing() {
    const QvLogSite log = requestLog("HeavyProcessing");
    if (!m_isImageImportEnabled)
        return 0;
    zkBufferManager* buffers = m_bufferManager;
    // A processed buffer that the manager does not own is the caller's output itself, so there is
    // nothing to convert. This test comes before the null checks, because such a request is done
    // even if no separate final buffer was set.
    if (buffers != nullptr && !buffers->m_processedBufferOwned) {
        log.log(QV_LOG_INFO, logPrefix(), "Final Buffer has been filled by BMD directly !");
        buffers->m_finalImageBuffer = buffers->m_processedBuffer;
        return 0;
    }
    if (buffers == nullptr || buffers->m_finalImageBuffer == nullptr ||
        buffers->m_processedBuffer == nullptr) {
        log.log(QV_LOG_ERR, logPrefix(), "m_finalImageBuffer is nullptr");
        return 1;
    }
    if (m_isGPU)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    log.log(QV_LOG_INFO, logPrefix(), "Final Buffer to Copy ! PXAL: ", m_pxlConvAlgo, " RB:", m_rowBytes,
            " W:", m_width, " PX: ", m_pixelFormat.toString());
    bool written = false;
    switch (m_pxlConvAlgo) {
    case 1:
    case 2:
    case 4:
    case 21:
        written = convertRows();
        break;
    case 5:
    case 6:
        written = convertPlanes();
        break;
    case 7:
    case 12:
    case 13:
    case 14:
        written = convertRegion();
        break;
    case 9:
        written = HeavyProcessing_Downscale<uint8_t>(argb8FromRgba8);
        break;
    case 10:
        written = HeavyProcessing_Downscale<uint16_t>(argb16FromRgba16);
        break;
    case 11:
        written = HeavyProcessing_Downscale<float>(argbFloatFromRgbFloat);
        break;
    case 15:
    case 22:
        written = HeavyProcessing_Downscale<uint8_t>(copy8);
        break;
    case 16:
        written = HeavyProcessing_Downscale<uint16_t>(bgra16FromBgra16);
        break;
    case 17:
        written = HeavyProcessing_Downscale<float>(copyFloat);
        break;
    // These algorithms have table entries but no CPU conversion, so a request that is not marked
    // as GPU ends with 1.
    case 18:
    case 19:
    case 20:
        log.log(QV_LOG_ERR, "This m_pxlConvAlgo should be only GPU : ", m_pxlConvAlgo);
        return 1;
    default:
        log.log(QV_LOG_ERR, "Pixel Format / Conversion not implemented !");
        return 1;
    }
    if (!written)
        return 1;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    log.log(QV_LOG_INFO, logPrefix(), "ProcessImage", " dt ", elapsed, " us");
    return 0;
}
