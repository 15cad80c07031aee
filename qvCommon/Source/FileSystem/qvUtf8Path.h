#pragma once

#include "String/qvUtf8Char.h"
#include "String/qvUtf8String.h"

#include <vector>

// A path text with the operations that take it apart, join to it and normalise its separators.
// '/' and '\' both count as separators when a path is read; '/' is written unless Windows style is asked.
// Positions are taken on bytes: both separators and '.' are ASCII, so valid UTF-8 gives the same
// results as a code-point walk and invalid bytes are never lost.
class qvUtf8Path {
public:
    enum Style { Auto = 0, Native = 1, Posix = 2, Windows = 3 };

    // Construction flags, applied in the order PosixStyle, NativeStyle, AddBackslash, RemoveBackslash.
    enum Flags : unsigned {
        FlagAddBackslash = 0x01,
        FlagRemoveBackslash = 0x02,
        FlagPosixStyle = 0x10,
        FlagNativeStyle = 0x40,
    };

    // Selects the test of Access: write for OpenWrite, read for anything else.
    enum OpenMode { OpenRead = 0, OpenWrite = 1 };

    // Works on its own copy of text.
    qvUtf8Path(const qvUtf8String& text, unsigned flags = 0, Style style = Native);
    // Works on the caller's string, which must outlive the path; the flags already change it.
    qvUtf8Path(qvUtf8String& text, unsigned flags = 0, Style style = Native);
    qvUtf8Path(const qvUtf8Path& other);
    qvUtf8Path& operator=(const qvUtf8Path& other);

    qvUtf8String& Str() { return *m_target; }
    const qvUtf8String& Str() const { return *m_target; }
    operator qvUtf8String&() { return *m_target; }

    qvUtf8String Parent() const;
    qvUtf8String Filename(bool withExtension = true) const;
    qvUtf8String Extension() const;
    std::vector<qvUtf8String> Split() const;
    Style GetStyle() const;
    bool Exists() const;
    bool Backslash() const;
    qvUtf8Char GetSlashChar(Style style) const;
    bool IsFile() const;
    bool IsFolder() const;
    qvUtf8String FirstExistingParent() const;
    qvUtf8String FirstExistingPath() const;
    qvUtf8String GetExt() const { return Extension(); }
    qvUtf8String GetFullName() const { return Filename(true); }
    qvUtf8String GetName() const { return Filename(false); }
    qvUtf8String GetFullPath() const { return *m_target; }
    qvUtf8String GetPath(bool withSeparator) const;

    void SetPosixStyle();
    void SetNativeStyle();
    void SetWindowsStyle();
    void AddBackslash(Style style = Auto);
    void RemoveBackslash();
    qvUtf8Path& Join(const qvUtf8String& piece, Style style = Native);
    bool SetFilename(const qvUtf8String& name, bool keepExtension);
    void SetName(const qvUtf8String& name);
    void SetEmptyExt();

    static qvUtf8String Join(const qvUtf8String& base, const qvUtf8String& piece, Style style = Native);
    static bool Exists(const qvUtf8String& path);
    static bool IsFolder(const qvUtf8String& path);
    static bool IsFile(const qvUtf8String& path);
    static bool Access(const qvUtf8String& path, OpenMode mode);
    static qvUtf8Char GetEnvSlashChar();
    static qvUtf8Char GetPathSeparator();
    static qvUtf8String GetForbiddenChars();

private:
    void applyFlags(unsigned flags, Style style);

    qvUtf8String m_own;
    qvUtf8String* m_target;
};

// A copy of name without any of the characters of qvUtf8Path::GetForbiddenChars.
qvUtf8String FilenameRemoveForbiddenChars(const qvUtf8String& name);

// Cuts path after the last occurrence of marker (or before it, adding "." and *newExtension), then
// strips forbidden characters from the final name. Answers whether the marker was found.
bool PurifyPathString(const qvUtf8String& path, qvUtf8String& out, const qvUtf8String& marker, bool flag,
                      const qvUtf8String* newExtension);

// Makes an existing file executable for everyone, writable only by its owner.
void SetFileInExecutableMode(const qvUtf8String& path);
