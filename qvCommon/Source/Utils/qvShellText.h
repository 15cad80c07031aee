#pragma once

#include "String/qvUtf8String.h"

// Texts handed to a shell or typed by a user.

// out = in with every blank written "\ ".
void EscapeCLArgumentString(const qvUtf8String& in, qvUtf8String& out);
// The same; the flag changes nothing.
void EscapePathString(const qvUtf8String& in, qvUtf8String& out, bool unused);
// A leading "~" becomes the user's home folder; the text is unchanged when there is none.
void ExpandHomeDirectory(qvUtf8String& text);
