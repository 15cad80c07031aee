/*
 * Runs the CPU pixel conversions of a request on small made-up images and compares the output byte
 * by byte. A case describes the source image, the destination layout, the region and the scale;
 * Conversion turns it into a request with its buffers, and run() calls HeavyProcessing on it.
 * Normally the algorithm is chosen from format and downscale before the run, while some tests set
 * its number directly to reach the planar and refused ones. Further tests cover formats that are
 * rejected when choosing, and the checks made before any pixel is converted.
 */
#include "Manager/Request.h"

#include "Manager/zkBufferManager.h"
#include "support/LogCapture.h"
#include "support/braw/TestRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;
using testing::Contains;
using testing::HasSubstr;

// Lays the values out in the machine's own byte order, as the conversion reads and writes them in
// memory.
Bytes bytes16(std::initializer_list<uint16_t> values) {
    Bytes result(values.size() * 2);
    std::memcpy(result.data(), std::data(values), result.size());
    return result;
}

Bytes bytesFloat(std::initializer_list<float> values) {
    Bytes result(values.size() * 4);
    std::memcpy(result.data(), std::data(values), result.size());
    return result;
}

// The cast wraps past 255; the longest image used here has 168 bytes, so its bytes stay distinct
// and a misplaced pixel shows up.
Bytes sequence(uint8_t first, size_t count) {
    Bytes result(count);
    for (size_t i = 0; i < count; ++i)
        result[i] = static_cast<uint8_t>(first + i);
    return result;
}

// Joins rows in memory order; a part such as Bytes(4) supplies the zeroed padding that a wide
// stride must leave untouched.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

// The processed size describes the source, while width, height and rowBytes describe the
// destination. A negative rowBytes means the rows run towards lower addresses.
struct ConversionCase {
    const char* label;
    uint8_t format;
    bool downscale;
    uint32_t processedWidth;
    uint32_t processedHeight;
    Bytes source;
    int32_t rowBytes;
    uint32_t width;
    uint32_t height;
    // Given as left, top, right, bottom with the last two exclusive: {1, 0, 2, 2} is the right
    // column of a 2x2 image. When downscaling, the coordinates are those of the reduced image and
    // get multiplied by the factors.
    QvRect rect;
    float downscaleX;
    Bytes expected; // empty: nothing may be written and the conversion fails
    // Kept last with a default, so only a case that scales vertically has to spell it out.
    float downscaleY = 1.0f;
};

// Runs the request's conversion on a fabricated processed image; the destination starts zeroed.
class Conversion {
public:
    // The destination spans the full stride times the height, padding included: 12 bytes by 2 rows
    // give 24. The absolute value keeps the size right for negative strides.
    explicit Conversion(const ConversionCase& c) : m_destination(std::llabs(c.rowBytes) * c.height) {
        m_request.m_pixelFormat = c.format;
        m_request.m_downscale = c.downscale;
        // Reads the format and the downscale flag, so both must be set beforehand; an unsupported
        // pair makes it throw.
        m_request.decidePixelConversionAlgorithm();
        configure(c);
    }
    // Bypasses the choice of algorithm: the case's format and downscale are ignored, and the
    // source pixel size has to be supplied along with the number.
    Conversion(uint32_t algorithm, uint8_t bytesPerPixel, const ConversionCase& c)
        : m_destination(std::llabs(c.rowBytes) * c.height) {
        m_request.m_pxlConvAlgo = algorithm;
        m_request.m_sdkBytesPerPixel = bytesPerPixel;
        configure(c);
    }
    // m_processedBuffer points into m_source, which frees its own memory and is destroyed before
    // m_request because it is declared later. Clearing the pointer keeps the buffer manager from
    // dealing with that memory in its clean-up.
    ~Conversion() { m_request.m_bufferManager->m_processedBuffer = nullptr; }

    int run() { return m_request.HeavyProcessing(); }
    const Bytes& destination() const { return m_destination; }
    dmtest::TestRequest& request() { return m_request; }

private:
    void configure(const ConversionCase& c) {
        m_source = c.source;
        m_request.m_processedWidth = c.processedWidth;
        m_request.m_processedHeight = c.processedHeight;
        m_request.m_rowBytes = c.rowBytes;
        m_request.m_width = c.width;
        m_request.m_height = c.height;
        m_request.m_rect = c.rect;
        m_request.m_downscaleX = c.downscaleX;
        m_request.m_downscaleY = c.downscaleY;
        // The SDK arguments can be null because these conversions work purely on the two memory
        // blocks assigned below.
        m_request.m_bufferManager =
            new zkBufferManager(nullptr, nullptr, nullptr, brawBufferKind::kCpu, false, nullptr, nullptr);
        m_request.m_bufferManager->m_processedBuffer = m_source.data();
        // A negative stride names the first row at the highest address.
        uint8_t* first = m_destination.data();
        // With two rows and a stride of -8, first moves to byte 8; the second row then lands at
        // byte 0 instead of before the vector.
        if (c.rowBytes < 0)
            first += (c.height - 1) * std::llabs(c.rowBytes);
        m_request.m_bufferManager->m_finalImageBuffer = first;
    }

    dmtest::TestRequest m_request;
    Bytes m_source;
    Bytes m_destination;
};

// Row 0 holds bytes 1 to 8 and row 1 holds 9 to 16, so the alpha values of the four pixels are 4,
// 8, 12 and 16.
const Bytes kRgba2x2 = sequence(1, 16);

// The bytes of pixel (x, y) of a 4-byte image of the given width filled by sequence(1, ...).
Bytes sequencePixel(uint32_t width, uint32_t x, uint32_t y) {
    // For width 6, pixel (3, 2) is number 15 and starts with 1 + 15 * 4 = 61, giving bytes 61 to
    // 64.
    return sequence(static_cast<uint8_t>(1 + (y * width + x) * 4), 4);
}

// Sixteen-bit values are halved so that full scale is 32768: 65535 becomes 32768, 65534 becomes
// 32767 and 1 becomes 0. Alpha depends on the path. ARGB_16_UP halves its own alpha, 1000 to 500,
// but writes 32768 when downscaling; BGRA_16_LOW writes 32768 both ways. ARGB_8_UP likewise keeps
// its alpha at full size and writes 255 when downscaling. The ARGB_32_UP source has three floats
// per pixel, and alpha 1.0 is put in front.
TEST(Request_ConversionTest, EveryConversionGivesTheHandComputedBytes) {
    // Downscaling picks pixels without blending, dropping the fraction of index times factor.
    // Columns 0 to 4 at 1.5 give 0, 1.5, 3, 4.5 and 6, hence 0, 1, 3, 4 and 6. In the last case
    // the region's rows 1 to 3 at factor 2 read source rows 2, 4 and 6. An empty region, one
    // reaching past the image, or RGBA_8_UP with a stride unlike the source's must fail without
    // writing.
    const ConversionCase cases[] = {
        {"ARGB_8_LOW: own alpha, rows reversed",
         1,
         false,
         2,
         2,
         kRgba2x2,
         8,
         2,
         2,
         {0, 0, 2, 2},
         1.0f,
         {12, 9, 10, 11, 16, 13, 14, 15, 4, 1, 2, 3, 8, 5, 6, 7}},
        {"BGRA_8_LOW: whole copy", 4, false, 2, 2, kRgba2x2, 8, 2, 2, {0, 0, 2, 2}, 1.0f, kRgba2x2},
        {"BGRA_8_LOW: wider stride",
         4,
         false,
         2,
         2,
         kRgba2x2,
         12,
         2,
         2,
         {0, 0, 2, 2},
         1.0f,
         concat({sequence(1, 8), Bytes(4), sequence(9, 8), Bytes(4)})},
        {"BGRA_8_LOW: negative stride",
         4,
         false,
         2,
         2,
         kRgba2x2,
         -8,
         2,
         2,
         {0, 0, 2, 2},
         1.0f,
         concat({sequence(9, 8), sequence(1, 8)})},
        {"RGBA_8_UP: whole copy", 12, false, 2, 2, kRgba2x2, 8, 2, 2, {0, 0, 2, 2}, 1.0f, kRgba2x2},
        {"RGBA_8_UP: other stride writes nothing",
         12,
         false,
         2,
         2,
         kRgba2x2,
         12,
         2,
         2,
         {0, 0, 2, 2},
         1.0f,
         {}},
        {"ARGB_8_UP: whole region",
         7,
         false,
         2,
         2,
         kRgba2x2,
         8,
         2,
         2,
         {0, 0, 2, 2},
         1.0f,
         {4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}},
        {"ARGB_8_UP: right column",
         7,
         false,
         2,
         2,
         kRgba2x2,
         4,
         1,
         2,
         {1, 0, 2, 2},
         1.0f,
         {8, 5, 6, 7, 16, 13, 14, 15}},
        {"ARGB_8_UP: right column, negative stride",
         7,
         false,
         2,
         2,
         kRgba2x2,
         -4,
         1,
         2,
         {1, 0, 2, 2},
         1.0f,
         {8, 5, 6, 7, 16, 13, 14, 15}},
        {"ARGB_8_UP: region outside the image", 7, false, 2, 2, kRgba2x2, 8, 2, 2, {1, 0, 3, 2}, 1.0f, {}},
        {"BGRA_16_LOW: halved, opaque",
         5,
         false,
         1,
         1,
         bytes16({65535, 65534, 1, 7}),
         8,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytes16({32768, 32767, 0, 32768})},
        {"ARGB_16_UP: own alpha halved",
         8,
         false,
         1,
         1,
         bytes16({65535, 2, 65534, 1000}),
         8,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytes16({500, 32768, 1, 32767})},
        {"ARGB_32_UP: alpha 1.0 inserted",
         9,
         false,
         1,
         1,
         bytesFloat({0.25f, 0.5f, 0.75f}),
         16,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytesFloat({1.0f, 0.25f, 0.5f, 0.75f})},
        {"BGRA_32_LOW: region copy",
         6,
         false,
         2,
         1,
         bytesFloat({1, 2, 3, 4, 5, 6, 7, 8}),
         16,
         1,
         1,
         {1, 0, 2, 1},
         1.0f,
         bytesFloat({5, 6, 7, 8})},
        {"ARGB_8_UP downscaled: columns 0 and 1",
         7,
         true,
         3,
         1,
         sequence(1, 12),
         8,
         2,
         1,
         {0, 0, 2, 1},
         1.5f,
         {255, 1, 2, 3, 255, 5, 6, 7}},
        {"BGRA_8_LOW downscaled: columns 0, 1, 3, 4, 6",
         4,
         true,
         7,
         1,
         sequence(1, 28),
         20,
         5,
         1,
         {0, 0, 5, 1},
         1.5f,
         concat({sequence(1, 4), sequence(5, 4), sequence(13, 4), sequence(17, 4), sequence(25, 4)})},
        {"RGBA_8_UP downscaled", 12, true, 2, 1, sequence(1, 8), 4, 1, 1, {1, 0, 2, 1}, 1.0f, sequence(5, 4)},
        {"ARGB_16_UP downscaled",
         8,
         true,
         1,
         1,
         bytes16({65535, 2, 65534, 1000}),
         8,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytes16({32768, 32768, 1, 32767})},
        {"BGRA_16_LOW downscaled",
         5,
         true,
         1,
         1,
         bytes16({65535, 65534, 1, 7}),
         8,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytes16({32768, 32767, 0, 32768})},
        {"ARGB_32_UP downscaled",
         9,
         true,
         1,
         1,
         bytesFloat({0.25f, 0.5f, 0.75f}),
         16,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytesFloat({1.0f, 0.25f, 0.5f, 0.75f})},
        {"BGRA_32_LOW downscaled",
         6,
         true,
         1,
         1,
         bytesFloat({1, 2, 3, 4}),
         16,
         1,
         1,
         {0, 0, 1, 1},
         1.0f,
         bytesFloat({1, 2, 3, 4})},
        {"downscale without region", 4, true, 2, 2, kRgba2x2, 8, 2, 2, {0, 0, 0, 0}, 1.0f, {}},
        {"BGRA_8_LOW downscaled by 1.5 across and 2 down: rows 2, 4, 6",
         4,
         true,
         6,
         7,
         sequence(1, 168),
         12,
         3,
         3,
         {0, 1, 3, 4},
         1.5f,
         concat({sequencePixel(6, 0, 2), sequencePixel(6, 1, 2), sequencePixel(6, 3, 2),
                 sequencePixel(6, 0, 4), sequencePixel(6, 1, 4), sequencePixel(6, 3, 4),
                 sequencePixel(6, 0, 6), sequencePixel(6, 1, 6), sequencePixel(6, 3, 6)}),
         2.0f},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, because a run can alter the request, as the stride check below
        // shows.
        Conversion conversion(c);
        const int result = conversion.run();
        if (c.expected.empty()) {
            EXPECT_EQ(result, 1);
            // Compares against zeros of the same size, so a conversion that fails after writing
            // some nonzero pixels is caught too.
            EXPECT_EQ(conversion.destination(), Bytes(conversion.destination().size()));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(conversion.destination(), c.expected);
        }
        // Format 7 treats a negative stride differently from the BGRA_8_LOW copy: its rows end up
        // top first from the lowest address, just as for a positive stride. The request's
        // m_rowBytes turns from -4 to 4 to describe that layout.
        if (c.rowBytes < 0 && !c.expected.empty() && c.format == 7) {
            EXPECT_EQ(conversion.request().m_rowBytes, -c.rowBytes);
        }
    }
}

TEST(Request_ConversionTest, PlanarSixteenBitImagesBecomeInterleavedRowsInReverse) {
    // Three planes of two values each, one value per row: red 65535 and 2, green 4 and 6, blue 8
    // and 65534. The stride of 8 fits one output pixel of four 16-bit channels.
    const ConversionCase planes = {"planes", 0, false,        1,    2, bytes16({65535, 2, 4, 6, 8, 65534}), 8,
                                   1,        2, {0, 0, 1, 2}, 1.0f, {}};
    // Algorithm 5 puts alpha first and 6 puts it last; the 6 bytes per source pixel are three
    // 16-bit channels.
    Conversion argb(5, 6, planes);
    EXPECT_EQ(argb.run(), 0);
    // The bottom row comes first: opaque alpha 32768, then 2, 6 and 65534 halved to 1, 3 and
    // 32767. The top row follows with 65535, 4 and 8 as 32768, 2 and 4.
    EXPECT_EQ(argb.destination(), bytes16({32768, 1, 3, 32767, 32768, 32768, 2, 4}));
    Conversion bgra(6, 6, planes);
    EXPECT_EQ(bgra.run(), 0);
    EXPECT_EQ(bgra.destination(), bytes16({32767, 3, 1, 32768, 4, 2, 32768, 32768}));
}

TEST(Request_ConversionTest, FormatsWithoutConversionAreRefused) {
    const std::pair<uint8_t, const char*> plain[] = {
        {14, "No implemented yet : targetPixel RGB_8_UP"},
        {0, "No implemented yet : targetPixel -NONE-"},
        {200, "No implemented yet : targetPixel 200"},
        {2, "Unknown BM Pixel format"},
    };
    // These formats throw while the algorithm is being chosen, before any buffer is needed. Format
    // 2 falls through to a different message from the others.
    for (const auto& [format, message] : plain) {
        dmtest::TestRequest request;
        request.m_pixelFormat = format;
        EXPECT_THAT([&] { request.decidePixelConversionAlgorithm(); },
                    testing::ThrowsMessage<std::runtime_error>(testing::StrEq(message)));
    }
    dmtest::TestRequest downscaled;
    downscaled.m_pixelFormat = QV_PIXEL_FORMAT::BGRA_16_UP;
    // Must be set before the choice, since the message names the combination of downscale and
    // format.
    downscaled.m_downscale = true;
    EXPECT_THAT([&] { downscaled.decidePixelConversionAlgorithm(); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StrEq("No implemented yet : Downscale and targetPixel BGRA_16_UP")));

    dmtest::LogCapture log(QV_LOG_ERR);
    const ConversionCase c = {"", 0, false, 1, 1, Bytes(4), 4, 1, 1, {0, 0, 1, 1}, 1.0f, {}};
    // An algorithm number that the CPU path cannot run yields 1 and a log entry, not an exception.
    // Number 18 has a message of its own because it belongs to the GPU.
    for (uint32_t algorithm : {0u, 3u, 8u, 23u, 18u}) {
        Conversion conversion(algorithm, 4, c);
        EXPECT_EQ(conversion.run(), 1) << algorithm;
    }
    EXPECT_THAT(log.messages(), Contains("Pixel Format / Conversion not implemented !"));
    EXPECT_THAT(log.messages(), Contains("This m_pxlConvAlgo should be only GPU : 18"));
}

TEST(Request_ConversionTest, DirectOutputAndMissingBuffersAreHandledBeforeConverting) {
    dmtest::LogCapture log(QV_LOG_INFO);
    const ConversionCase c = {"", 4, false, 1, 1, Bytes(4), 4, 1, 1, {0, 0, 1, 1}, 1.0f, {}};
    Conversion direct(c);
    zkBufferManager& buffers = *direct.request().m_bufferManager;
    // A processed buffer not owned by the manager means that the image already sits in its target.
    // HeavyProcessing then copies nothing, makes the final buffer pointer equal to the processed
    // one and reports success.
    buffers.m_processedBufferOwned = false;
    EXPECT_EQ(direct.run(), 0);
    EXPECT_EQ(buffers.m_finalImageBuffer, buffers.m_processedBuffer);
    EXPECT_THAT(log.messages(), Contains(HasSubstr("Final Buffer has been filled by BMD directly !")));

    Conversion missing(c);
    // A missing destination is an error and gives 1, whereas a disabled image import, tested next,
    // counts as success with nothing to do.
    missing.request().m_bufferManager->m_finalImageBuffer = nullptr;
    EXPECT_EQ(missing.run(), 1);
    EXPECT_THAT(log.messages(), Contains(HasSubstr("m_finalImageBuffer is nullptr")));

    Conversion disabled(c);
    disabled.request().m_isImageImportEnabled = false;
    EXPECT_EQ(disabled.run(), 0);
    EXPECT_EQ(disabled.destination(), Bytes(4));
}

} // namespace
