/*
 * Inflates a project file into plain XML and deflates XML back into a project, each through two
 * fixed buffers, so memory use does not grow with the file. Both directions write through a
 * qvAtomicFileWriter and call commit only after the whole copy succeeded. While inflating, the
 * size written so far can be published to a prprojXMLGrowingFile, and the deflating direction
 * reads its XML through such an object, so the two can overlap on different threads. Failures
 * inside the copy loops travel as a CopyStatus and become a message with the QvResult in the
 * calling function.
 */
#include "PrProjXML/File/prprojXMLConverter.h"

#include "FileSystem/qvAtomicFileWriter.h"
#include "PrProjXML/File/prprojXMLEnvelopeCheck.h"
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"
#include "PrProjXML/File/prprojXMLInputFile.h"
#include "Utils/qvLogging.h"

#include <memory>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace {

// Large buffers keep the number of system calls and zlib calls low on projects of hundreds of MB.
constexpr size_t kInputBufferSize = 256 * 1024;
// Both buffer sizes must fit zlib's uInt, the type of avail_in and avail_out.
constexpr size_t kOutputBufferSize = 1024 * 1024;
// Window bits: 15 plus 32 detects gzip or zlib framing; 15 plus 16 writes gzip framing.
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr int kGzipWindowBits = 15 + 16;
// The level zlib itself uses by default; deflateInit2 has to be given one in order to choose the
// window bits.
constexpr int kDefaultMemLevel = 8;

const char kBadArchive[] = "PrProj File Input seems not to be a good archive file : ";
const char kInStreamError[] = "Error when convertingXML to Prproj - Impossible to open the in stream";
const char kOutStreamError[] = "Error when convertingXML to Prproj - Impossible to open the out stream";
const char kReadError[] = "Error when convertingXML to Prproj - Impossible to read the in stream";
const char kWriteError[] = "Error when convertingXML to Prproj - Impossible to write the out stream";

QvResult errorWithPath(const char* message, const qvUtf8String& path) {
    return QvResult::error(std::string(message) + path.Str());
}

using ZStream = std::unique_ptr<z_stream, void (*)(z_stream*)>;

// Also the deleter of an empty ZStream: unique_ptr does not call it for a null pointer.
void endInflate(z_stream* zs) {
    inflateEnd(zs);
    delete zs;
}

void endDeflate(z_stream* zs) {
    deflateEnd(zs);
    delete zs;
}

// make_unique zeroes the struct, so zlib falls back on its own allocators and avail_in starts at
// 0, which makes inflateAll read before its first inflate. If the initialisation fails, the plain
// unique_ptr frees the struct without inflateEnd; only an initialised stream is released to the
// ZStream.
ZStream openInflateStream() {
    auto zs = std::make_unique<z_stream>();
    if (inflateInit2(zs.get(), kAutoDetectWindowBits) != Z_OK)
        return ZStream(nullptr, endInflate);
    return ZStream(zs.release(), endInflate);
}

ZStream openDeflateStream() {
    auto zs = std::make_unique<z_stream>();
    if (deflateInit2(zs.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kDefaultMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return ZStream(nullptr, endDeflate);
    return ZStream(zs.release(), endDeflate);
}

// DataFailed stands for damaged or truncated input when inflating and for a zlib failure when
// deflating.
enum class CopyStatus { Done, ReadFailed, DataFailed, WriteFailed };

// Inflates the whole input; Done only when the last stream ended exactly at the end of the input.
// Concatenated gzip members are read one after the other, as gzip itself does. Each block written is
// published to `readers` when there are any.
CopyStatus inflateAll(prprojXMLInputFile& input, z_stream& zs, qvAtomicFileWriter& output,
                      prprojXMLGrowingFile* readers) {
    auto in = std::make_unique_for_overwrite<unsigned char[]>(kInputBufferSize);
    auto out = std::make_unique_for_overwrite<unsigned char[]>(kOutputBufferSize);
    bool streamEnded = false;
    uint64_t written = 0;
    for (;;) {
        // New input is read only once zlib has consumed the old, because next_in points into this
        // buffer.
        if (zs.avail_in == 0) {
            const ssize_t n = input.read(in.get(), kInputBufferSize);
            if (n < 0)
                return CopyStatus::ReadFailed;
            // An empty input also ends here as DataFailed, since no stream has ended yet.
            if (n == 0)
                return streamEnded ? CopyStatus::Done : CopyStatus::DataFailed;
            zs.next_in = in.get();
            zs.avail_in = static_cast<uInt>(n);
        }
        // The reset waits until more input is known to follow, so the end of the last member
        // leaves streamEnded set for the test above. Bytes after a member that do not start
        // another stream make the next inflate fail.
        if (streamEnded) {
            if (inflateReset(&zs) != Z_OK)
                return CopyStatus::DataFailed;
            streamEnded = false;
        }
        zs.next_out = out.get();
        zs.avail_out = kOutputBufferSize;
        const uInt availableBefore = zs.avail_in;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = kOutputBufferSize - zs.avail_out;
        // Z_BUF_ERROR alone only says that zlib could not go on. With nothing consumed and nothing
        // produced, the next round would repeat the same call, so the loop has to end.
        const bool stalled = status == Z_BUF_ERROR && produced == 0 && zs.avail_in == availableBefore;
        if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || stalled)
            return CopyStatus::DataFailed;
        if (!output.write(reinterpret_cast<const char*>(out.get()), produced))
            return CopyStatus::WriteFailed;
        written += produced;
        // Published only after the write, since a reader may fetch the bytes at once. The size is
        // the running total: blocks of 1048576 and 1000 bytes publish 1048576, then 1049576.
        if (readers && produced > 0)
            readers->publish(written);
        streamEnded = status == Z_STREAM_END;
    }
}

// Full input blocks whatever the pace of the XML's writer: zlib sees the same calls as from the complete
// file.
CopyStatus deflateAll(prprojXMLGrowingFileReader& input, z_stream& zs, qvAtomicFileWriter& output) {
    auto in = std::make_unique_for_overwrite<unsigned char[]>(kInputBufferSize);
    auto out = std::make_unique_for_overwrite<unsigned char[]>(kOutputBufferSize);
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const ssize_t n = input.read(in.get(), kInputBufferSize);
        if (n < 0)
            return CopyStatus::ReadFailed;
        // The end of the input shows only as a read of 0 bytes, so Z_FINISH comes with a last,
        // empty block. An empty XML goes straight to it and still yields a complete gzip stream.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = in.get();
        zs.avail_in = static_cast<uInt>(n);
        int status;
        // A full output buffer means zlib may hold more, so deflate runs until it leaves room; by
        // then it has also consumed the input block, which can be overwritten. 2500000 pending
        // bytes take three calls: 1048576, 1048576 and 402848.
        do {
            zs.next_out = out.get();
            zs.avail_out = kOutputBufferSize;
            status = deflate(&zs, flush);
            // Z_BUF_ERROR is let through: it occurs when the call before filled the buffer exactly
            // and nothing was left.
            if (status == Z_STREAM_ERROR)
                return CopyStatus::DataFailed;
            if (!output.write(reinterpret_cast<const char*>(out.get()), kOutputBufferSize - zs.avail_out))
                return CopyStatus::WriteFailed;
        } while (zs.avail_out == 0);
        if (flush == Z_FINISH && status != Z_STREAM_END)
            return CopyStatus::DataFailed;
    }
    return CopyStatus::Done;
}

QvResult convertToXML(const qvUtf8String& projectPath, const qvUtf8String& xmlPath,
                      prprojXMLGrowingFile* readers) {
    prprojXMLInputFile input(projectPath);
    if (!input.isOpen())
        return errorWithPath("Can not open PrProj file : ", projectPath);
    const ZStream inflater = openInflateStream();
    if (!inflater)
        return errorWithPath(kBadArchive, projectPath);
    QV_LOG(QV_LOG_INFO, "ZLib can handle GZIP : " << 1);

    // Writing onto the input would replace the project by its own XML.
    qvAtomicFileWriter output(xmlPath, qvAtomicFileWriter::Kind::Cache);
    // The order matters: the same-file test comes before the output is opened, and the readers can
    // open the temporary file only once it exists.
    if (input.isSameFileAs(xmlPath) || !output.open() ||
        (readers && !readers->openWhileWriting(output.temporaryPath())))
        return errorWithPath("Can not write XML file : ", xmlPath);
    switch (inflateAll(input, *inflater, output, readers)) {
    case CopyStatus::Done:
        break;
    case CopyStatus::WriteFailed:
        return errorWithPath("Can not write XML file : ", xmlPath);
    default:
        return errorWithPath(kBadArchive, projectPath);
    }
    // Checked on the temporary file, before the old XML is removed, so a rejected project leaves
    // an earlier XML in place.
    const QvResult project = prprojXMLEnvelopeCheck::check(output.temporaryPath(), projectPath);
    if (project.isError)
        return project;
    // The XML is a temporary copy: renaming over an old one makes ext4 flush the new file first.
    ::unlink(xmlPath.c_str());
    if (!output.commit())
        return errorWithPath("Can not write XML file : ", xmlPath);
    return QvResult::success();
}

} // namespace

QvResult prprojXMLConverter::convertPrprojToXML(const qvUtf8String& projectPath,
                                                const qvUtf8String& xmlPath) {
    return convertToXML(projectPath, xmlPath, nullptr);
}

QvResult prprojXMLConverter::convertPrprojToXML(const qvUtf8String& projectPath, const qvUtf8String& xmlPath,
                                                prprojXMLGrowingFile& xml) {
    return convertToXML(projectPath, xmlPath, &xml);
}

QvResult prprojXMLConverter::convertXMLToPrproj(const qvUtf8String& xmlPath,
                                                const qvUtf8String& projectPath) {
    prprojXMLGrowingFile xml;
    // The XML counts as ended from here on, so the reading below has no writer to wait for.
    if (!xml.openComplete(xmlPath))
        return QvResult::error(kInStreamError);
    return convertXMLToPrproj(xml, projectPath);
}

QvResult prprojXMLConverter::convertXMLToPrproj(const prprojXMLGrowingFile& xml,
                                                const qvUtf8String& projectPath) {
    const ZStream deflater = openDeflateStream();
    qvAtomicFileWriter output(projectPath);
    // The XML must not be its own output; this is tested before the output is opened.
    if (!deflater || xml.isSameFileAs(projectPath) || !output.open())
        return QvResult::error(kOutStreamError);
    prprojXMLGrowingFileReader input(xml);
    switch (deflateAll(input, *deflater, output)) {
    case CopyStatus::Done:
        break;
    case CopyStatus::ReadFailed:
        return QvResult::error(kReadError);
    default:
        return QvResult::error(kWriteError);
    }
    if (!output.commit())
        return QvResult::error(kWriteError);
    return QvResult::success();
}
