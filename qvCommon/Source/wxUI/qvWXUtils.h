#pragma once

#include "String/qvUtf8String.h"

#include <wx/string.h>

// The wxString built from c_str() through wxMBConvUTF8 (default options, rejecting invalid UTF-8);
// empty when the converter rejects the text.
wxString qvUtf8StringToWxString(const qvUtf8String& text);
// The wxString's UTF-8 form through wxWidgets' UTF-8 converter; empty when it cannot be converted.
qvUtf8String wxStringToQvUtf8String(const wxString& text);
