#pragma once

#include "FileSystem/qvFileIdentity.h"
#include "String/qvUtf8String.h"

#include <vector>

// The files a command reads and writes, checked before it writes anything: writing an output that names
// an input would destroy the input, and two outputs under one name would leave only the last one.
class qvOutputClashCheck {
public:
    void addInput(const qvUtf8String& role, const qvUtf8String& path);
    void addOutput(const qvUtf8String& role, const qvUtf8String& path);
    // An output that other outputs of the same role may name too (one copy planned twice writes the
    // same bytes), but no input or other output.
    void addSharedOutput(const qvUtf8String& role, const qvUtf8String& path);

    // Empty when no output names an input or another output; otherwise the first such pair, as
    // 'Output ROLE "PATH" names input ROLE "PATH"' (or "names output").
    qvUtf8String firstClash() const;

private:
    struct Entry {
        qvUtf8String role;
        qvUtf8String path;
        qvFileIdentity identity;
        bool output;
        bool shared;
    };

    std::vector<Entry> m_entries;
};
