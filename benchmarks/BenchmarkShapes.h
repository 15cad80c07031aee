#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The project shapes that generateBenchmarkProjects writes, each in a folder of that name.
namespace dmbench {

inline const char* const kShapes[] = {"dense", "realistic"};

struct ShapeFacts {
    uint64_t xmlBytes = 0;
    uint64_t media = 0;
};

// The facts of the shape in `folder`; zero sizes when its shape.txt is missing.
inline ShapeFacts readShapeFacts(const std::string& folder) {
    ShapeFacts facts;
    std::ifstream in(folder + "/shape.txt");
    in >> facts.xmlBytes >> facts.media;
    return facts;
}

} // namespace dmbench
