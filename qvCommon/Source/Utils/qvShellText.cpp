/*
 * Rewrites path text: one pass escapes blanks, another function replaces a leading "~".
 */
#include "Utils/qvShellText.h"

#include "FileSystem/qvFileSystem.h"

#include <string>

void EscapeCLArgumentString(const qvUtf8String& in, qvUtf8String& out) {
    std::string escaped;
    for (char c : in.Str()) {
        if (c == ' ') {
            escaped += '\\';
        }
        escaped += c;
    }
    out = qvUtf8String(std::move(escaped));
}

void EscapePathString(const qvUtf8String& in, qvUtf8String& out, bool unused) {
    EscapeCLArgumentString(in, out);
}

// With home "/home/u", "~/docs" becomes "/home/u/docs".
void ExpandHomeDirectory(qvUtf8String& text) {
    if (text.Str().empty() || text.Str().front() != '~') {
        return;
    }
    qvUtf8String home;
    if (qvFileSystem::getUserHomeFolder(home).isError) {
        return;
    }
    text = qvUtf8String(home.Str() + text.Str().substr(1));
}
