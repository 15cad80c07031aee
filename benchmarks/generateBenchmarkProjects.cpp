// Writes the projects that the project benchmarks time, in a step of their own so that the timing
// programs stay small (a child's peak memory counts the memory of the process that starts it). Each
// shape gets a folder under WORK with project.prproj, options.json (the analysis and its three results
// in that folder), actions.json (one replace action per medium) and shape.txt (the XML size in bytes and
// the number of media):
// - "dense": a generated project of about MB megabytes of XML, most of it clips, track items and
//   effects;
// - "realistic": COPIES copies of the real project kept with the tests, whose XML is mostly interface
//   state around a few media and track items.
// Usage: generateBenchmarkProjects WORK [MB, default 256] [COPIES, default 300]

#include "BenchmarkShapes.h"
#include "LargeProjectShape.h"
#include "PrProjXML/File/prprojXMLConverter.h"
#include "RealProjectCopies.h"
#include "support/CommandJson.h"
#include "support/FileContent.h"
#include "support/TestData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

// The fix-action file takes at most 10000 actions per key.
constexpr size_t kActionsPerKey = 5000;

std::set<std::string> mediaPaths(const std::string& xml) {
    const std::string open = "<FilePath>";
    const std::string close = "</FilePath>";
    std::set<std::string> paths;
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = at + open.size();
        paths.insert(xml.substr(start, xml.find(close, start) - start));
    }
    return paths;
}

// One replace action for each of the first `count` paths.
std::string replaceActions(const std::set<std::string>& paths, size_t count) {
    std::string json = "{";
    size_t index = 0;
    for (const std::string& path : paths) {
        if (index == count)
            break;
        if (index % kActionsPerKey == 0)
            json +=
                (index == 0 ? "\"media" : "], \"media") + std::to_string(index / kActionsPerKey) + "\": [";
        else
            json += ", ";
        json += dmtest::replaceAction(path, "/Trimmed" + path);
        ++index;
    }
    return json + (index == 0 ? "}" : "]}");
}

std::string optionsText(const std::string& folder) {
    dmtest::OptionValues options = dmtest::projectInfosOptions(
        folder + "/project.prproj", folder + "/infos.json", folder + "/bins.json", folder + "/tree.json");
    options["commandID"] = dmtest::quoted("benchmark");
    return dmtest::optionsText(options);
}

// Writes the shape's files from its XML text; false when a file cannot be written.
bool writeShape(const std::string& folder, const std::string& xml) {
    const std::set<std::string> paths = mediaPaths(xml);
    const std::string xmlPath = folder + "/project.xml";
    try {
        std::filesystem::create_directories(folder);
        dmtest::writeFile(xmlPath, xml);
        dmtest::writeFile(folder + "/options.json", optionsText(folder));
        dmtest::writeFile(folder + "/actions.json", replaceActions(paths, paths.size()));
        dmtest::writeFile(folder + "/actions-3000.json", replaceActions(paths, 3000));
        dmtest::writeFile(folder + "/shape.txt",
                          std::to_string(xml.size()) + " " + std::to_string(paths.size()) + "\n");
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return false;
    }
    const bool compressed =
        !prprojXMLConverter::convertXMLToPrproj(xmlPath, folder + "/project.prproj").isError;
    std::filesystem::remove(xmlPath);
    return compressed;
}

std::string realisticXml(int copies) {
    const dmbench::RealProjectCopier copier(
        dmtest::readFile(DM_TEST_DATA_DIR "/small-real-project.prproj.xml"));
    if (!copier.valid())
        return {};
    std::string xml = copier.head();
    for (int copy = 0; copy < copies; ++copy)
        xml += copier.copy(copy);
    return xml + copier.tail();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: generateBenchmarkProjects WORK [MB, default 256] [COPIES, default 300]\n";
        return 1;
    }
    const std::string work = argv[1];
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 256;
    const int copies = argc > 3 ? std::atoi(argv[3]) : 300;
    const std::string dense = dmtest::ProjectGenerator(largeProjectShape(megabytes)).xml();
    if (!writeShape(work + "/" + dmbench::kShapes[0], dense)) {
        std::cerr << "Cannot write the dense project in " << work << "\n";
        return 1;
    }
    const std::string realistic = realisticXml(copies);
    if (realistic.empty() || !writeShape(work + "/" + dmbench::kShapes[1], realistic)) {
        std::cerr << "Cannot write the realistic project in " << work << "\n";
        return 1;
    }
    return 0;
}
