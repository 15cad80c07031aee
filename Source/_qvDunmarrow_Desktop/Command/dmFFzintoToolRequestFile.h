#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <vector>

// The request file of "-ffzintoTool", read once before the engine runs: the check's verdict and the files
// the engine will read and write, found by the engine's own keys and rules.
class dmFFzintoToolRequestFile {
public:
    // Reads the file at path; responseArgument is the response file unless the request file names one.
    // Accepts a JSON object with a "trims" array whose elements are objects with a string "action", up to
    // the first whose action is "trim" and at most 50000 of them.
    QvResult read(const qvUtf8String& path, const qvUtf8String& responseArgument);

    // Empty when the request file names a response file that is not a string.
    const qvUtf8String& responseFile() const { return m_responseFile; }
    // The "InputFile" of every request and the "OutputFile" of every trim (other actions write nothing), in
    // request order.
    const std::vector<qvUtf8String>& inputFiles() const { return m_inputFiles; }
    const std::vector<qvUtf8String>& outputFiles() const { return m_outputFiles; }
    // The outputs and the response file, without empty names.
    std::vector<qvUtf8String> writtenFiles() const;

    // Empty, or the first file written that names the request file, an input or another file written.
    qvUtf8String firstClash() const;

private:
    qvUtf8String m_path;
    qvUtf8String m_responseFile;
    std::vector<qvUtf8String> m_inputFiles;
    std::vector<qvUtf8String> m_outputFiles;
};
