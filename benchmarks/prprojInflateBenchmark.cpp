// Times the inflation of a large generated project by convertPrprojToXML against `gzip -dc` on the
// same file. Usage: prprojInflateBenchmark [megabytes of XML, default 256] [work folder, default /tmp]

#include "BenchmarkProcess.h"
#include "PrProjXML/File/prprojXMLConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Used for both programs and for the printed run count, so the two best times come from equally
// many tries.
constexpr int kRuns = 3;

// Streams project XML piece by piece, so the text is never held whole in memory. The order of
// calls is header(), any number of mediaGroup(), then footer(). The stream is only borrowed and
// has to outlive the generator.
class Generator {
public:
    explicit Generator(std::ofstream& out) : m_out(out) {}

    // Counts the bytes handed to the stream, whether or not they reached the disk; generateProject
    // checks the stream itself at the end.
    uint64_t written() const { return m_written; }

    // Opens the root element that footer() closes, so each is called once, around all the groups.
    void header() { put("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PremiereData Version=\"3\">\n"); }
    void footer() { put("</PremiereData>\n"); }

    // One medium with its master clip, clips, component chain, parameters and a track item, in the
    // shapes a real project uses.
    void mediaGroup() {
        // Each group reserves ten numbers and uses them as offsets from its own id: the first
        // group has 100 to 109, the next starts at 110. An offset of 10 or more would run into the
        // next group's numbers.
        const uint64_t id = m_nextId;
        m_nextId += 10;
        const std::string media = guid();
        const std::string master = guid();
        // The id is part of the name, so no two groups share a path. For id 100, 100 % 37 is 26
        // and 100 % 9 is 1, which gives "/Volumes/Media/Day26/A100_C01.mov".
        const std::string path = "/Volumes/Media/Day" + std::to_string(id % 37) + "/A" + std::to_string(id) +
                                 "_C0" + std::to_string(id % 9) + ".mov";
        // Mixes fixed tags, which repeat in every group and compress well, with random GUIDs,
        // digits and base64 text, which do not. That mix decides how large the gzip file gets.
        put("\t<Media ObjectUID=\"" + media +
            "\" ClassID=\"7a5c103e-f3ac-4391-b6b4-7cc3d2f9a7ff\" Version=\"27\">\n"
            "\t\t<VideoStream ObjectRef=\"" +
            std::to_string(id + 1) +
            "\"/>\n"
            "\t\t<AudioStream ObjectRef=\"" +
            std::to_string(id + 2) +
            "\"/>\n"
            "\t\t<ModificationState Encoding=\"base64\" BinaryHash=\"" +
            guid() + "\">" + base64(96) +
            "\n"
            "\t\t</ModificationState>\n"
            "\t\t<RelativePath>../../Media/A" +
            std::to_string(id) +
            ".mov</RelativePath>\n"
            "\t\t<FilePath>" +
            path +
            "</FilePath>\n"
            "\t\t<ImplementationID>1fa18bfa-255c-44b1-ad73-56bcd99fceaf</ImplementationID>\n"
            "\t\t<Title>A" +
            std::to_string(id) +
            ".mov</Title>\n"
            "\t\t<FileKey>" +
            guid() +
            "</FileKey>\n"
            "\t\t<ActualMediaFilePath>" +
            path +
            "</ActualMediaFilePath>\n"
            "\t\t<Start>" +
            std::to_string(m_random() % 100000000000000ULL) +
            "</Start>\n"
            "\t\t<ContentAndMetadataState>" +
            guid() +
            "</ContentAndMetadataState>\n"
            "\t\t<ConformedAudioRate>5760000</ConformedAudioRate>\n"
            "\t</Media>\n");
        // The clip at index 0 has the number id + 5, which the track item's SubClip below refers
        // to as well.
        put("\t<MasterClip ObjectUID=\"" + master +
            "\" ClassID=\"fb11c33a-b0a9-4465-aa94-b6d5db2628cf\" Version=\"11\">\n"
            "\t\t<LoggingInfo ObjectRef=\"" +
            std::to_string(id + 3) +
            "\"/>\n"
            "\t\t<AudioComponentChains Version=\"1\">\n"
            "\t\t\t<AudioComponentChain Index=\"0\" ObjectRef=\"" +
            std::to_string(id + 4) +
            "\"/>\n"
            "\t\t</AudioComponentChains>\n"
            "\t\t<Clips Version=\"1\">\n"
            "\t\t\t<Clip Index=\"0\" ObjectRef=\"" +
            std::to_string(id + 5) +
            "\"/>\n"
            "\t\t\t<Clip Index=\"1\" ObjectRef=\"" +
            std::to_string(id + 6) +
            "\"/>\n"
            "\t\t</Clips>\n"
            "\t\t<Name>A" +
            std::to_string(id) +
            ".mov</Name>\n"
            "\t\t<OriginatingProjectGuid>00000000-0000-0000-0000-000000000000</OriginatingProjectGuid>\n"
            "\t\t<MasterClipChangeVersion>" +
            std::to_string(m_random() % 2000) +
            "</MasterClipChangeVersion>\n"
            "\t</MasterClip>\n");
        // The bound matches the four names in componentParam, which uses the number as an index
        // without checking it.
        for (int param = 0; param < 4; ++param)
            componentParam(id + 7, param);
        put("\t<VideoClipTrackItem ObjectID=\"" + std::to_string(id + 8) +
            "\" ClassID=\"368b0406-29e3-4923-9fcd-094fbf9a1089\" Version=\"6\">\n"
            "\t\t<ClipTrackItem Version=\"8\">\n"
            "\t\t\t<ComponentOwner Version=\"1\">\n"
            "\t\t\t\t<Components ObjectRef=\"" +
            std::to_string(id + 9) +
            "\"/>\n"
            "\t\t\t</ComponentOwner>\n"
            "\t\t\t<TrackItem Version=\"3\">\n"
            "\t\t\t\t<Start>" +
            ticks() +
            "</Start>\n"
            "\t\t\t\t<End>" +
            ticks() +
            "</End>\n"
            "\t\t\t</TrackItem>\n"
            "\t\t\t<SubClip ObjectRef=\"" +
            std::to_string(id + 5) +
            "\"/>\n"
            "\t\t</ClipTrackItem>\n"
            "\t\t<FrameRect>0,0,3840,2160</FrameRect>\n"
            "\t\t<PixelAspectRatio>1,1</PixelAspectRatio>\n"
            "\t</VideoClipTrackItem>\n");
    }

private:
    // The index must be 0 to 3. It picks the name, and the written ParameterID is one higher:
    // index 2 gives "Rotation" with ParameterID 3.
    void componentParam(uint64_t id, int index) {
        static const char* const kNames[] = {"Position", "Scale", "Rotation", "Opacity"};
        std::string keyframes;
        // Each of the three keyframes is a time, a value and six zeros, closed by a semicolon,
        // such as "10584000000,250.5,0,0,0,0,0,0;".
        for (int k = 0; k < 3; ++k)
            keyframes += ticks() + "," + std::to_string(m_random() % 1000) + ".5,0,0,0,0,0,0;";
        put("\t<VideoComponentParam ObjectID=\"" + std::to_string(id) + "\" ClassID=\"" + guid() +
            "\" Version=\"10\">\n"
            "\t\t<Name>" +
            kNames[index] +
            "</Name>\n"
            "\t\t<ParameterID>" +
            std::to_string(index + 1) +
            "</ParameterID>\n"
            "\t\t<ParameterControlType>2</ParameterControlType>\n"
            "\t\t<Timestamp>" +
            std::to_string(m_random() % 100000000000000ULL) +
            "</Timestamp>\n"
            "\t\t<StartKeyframe>-91445760000000000,0.5,0,0,0,0,0,0</StartKeyframe>\n"
            "\t\t<Keyframes>" +
            keyframes +
            "</Keyframes>\n"
            "\t\t<IsTimeVarying>true</IsTimeVarying>\n"
            "\t</VideoComponentParam>\n");
    }

    // Only the x places are replaced, so the dashes, the 4 and the a stay put and the text keeps
    // the form of a version 4 UUID with 30 random hex digits.
    std::string guid() {
        static const char kHex[] = "0123456789abcdef";
        std::string text = "xxxxxxxx-xxxx-4xxx-axxx-xxxxxxxxxxxx";
        for (char& c : text)
            if (c == 'x')
                c = kHex[m_random() % 16];
        return text;
    }

    // Draws random digits of the base64 alphabet rather than encoding any bytes, and adds no
    // padding. The caller's 96 is a multiple of four, so the text is still complete base64.
    std::string base64(size_t length) {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text(length, 'A');
        for (char& c : text)
            c = kDigits[m_random() % 64];
        return text;
    }

    // A random multiple of 10584000000. The largest, 99999 times that, is 1058389416000000 and
    // fits easily in 64 bits.
    std::string ticks() { return std::to_string((m_random() % 100000) * 10584000000ULL); }

    // All output passes through here, which keeps m_written equal to the length of the text. A
    // write that bypassed it would make the size comparison in main fail.
    void put(const std::string& text) {
        m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_written += text.size();
    }

    std::ofstream& m_out;
    // The fixed seed makes the program generate the same project each time for the same size, so
    // timings from separate runs can be compared.
    std::mt19937_64 m_random{20240611};
    uint64_t m_nextId = 100;
    uint64_t m_written = 0;
};

// Answers the number of bytes generated, or 0 when the file could not be written. Only whole
// groups are added, so the result exceeds the minimum by up to one group and the footer.
uint64_t generateProject(const std::string& path, uint64_t minimumBytes) {
    std::ofstream out(path, std::ios::binary);
    Generator generator(out);
    generator.header();
    // The count grows even when the stream has failed, so a full disk cannot keep this loop
    // running for ever.
    while (generator.written() < minimumBytes)
        generator.mediaGroup();
    generator.footer();
    // Closing flushes what is still buffered, so a failure of the last writes shows in the stream
    // state tested next.
    out.close();
    return out ? generator.written() : 0;
}

// `gzip -dc input > output`, started without a shell.
bool gunzipWithGzip(const std::string& input, const std::string& output) {
    // O_TRUNC empties the file for each run, so nothing of an earlier run's output is left to
    // count towards the size check.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    const pid_t pid = dmbench::spawn({"gzip", "-dc", input}, -1, out);
    close(out);
    return dmbench::waitFor(pid).ok;
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0, and the project then consists of the header and footer
    // alone.
    const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string work = dmbench::makeWorkFolder(folder, "prprojBenchmark");
    if (work.empty()) {
        std::cerr << "Cannot create a work folder in " << folder << "\n";
        return 1;
    }
    const std::string xml = work + "/project.xml";
    const std::string project = work + "/project.prproj";

    const uint64_t size = generateProject(xml, megabytes * 1024 * 1024);
    const bool compressed = size > 0 && !prprojXMLConverter::convertXMLToPrproj(xml, project).isError;
    // The value -1 marks a measurement that was not made; the check before the report treats any
    // negative time as a failure.
    const double ours =
        compressed
            ? dmbench::bestSeconds(
                  kRuns,
                  [&] {
                      return !prprojXMLConverter::convertPrprojToXML(project, work + "/ours.xml").isError;
                  })
            : -1;
    const double gzip =
        compressed ? dmbench::bestSeconds(kRuns, [&] { return gunzipWithGzip(project, work + "/gzip.xml"); })
                   : -1;
    // Compares sizes with the generated byte count, not contents. A project that was never
    // compressed skips the size lookups, as there are no outputs to look at.
    const bool same = compressed && std::filesystem::file_size(work + "/ours.xml") == size &&
                      std::filesystem::file_size(work + "/gzip.xml") == size;
    // Has to be read before the work folder is removed, since the project lies inside it.
    const uint64_t gzSize = compressed ? std::filesystem::file_size(project) : 0;
    // Comes before the failure check, so a failed benchmark also removes its large files.
    std::filesystem::remove_all(work);

    if (ours < 0 || gzip < 0 || !same) {
        std::cerr << "Benchmark failed (generation, compression or inflation)\n";
        return 1;
    }
    std::printf("XML: %.1f MB, gzip: %.1f MB, best of %d runs\n", size / 1048576.0, gzSize / 1048576.0,
                kRuns);
    std::printf("convertPrprojToXML: %.3f s\ngzip -dc:           %.3f s\nratio:              %.2fx\n", ours,
                gzip, ours / gzip);
    return 0;
}
