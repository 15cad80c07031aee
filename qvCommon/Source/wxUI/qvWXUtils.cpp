#include "wxUI/qvWXUtils.h"

#include <wx/strconv.h>

wxString qvUtf8StringToWxString(const qvUtf8String& text) {
    // wxMBConvUTF8 with its default options rejects invalid UTF-8; a wxString built from a failed
    // conversion is empty.
    wxMBConvUTF8 conv;
    return wxString(text.c_str(), conv);
}

qvUtf8String wxStringToQvUtf8String(const wxString& text) {
    // A character that has no UTF-8 form (a surrogate, or a value above U+10FFFF) cannot be converted:
    // the result is empty. Checked first, because wxMBConvUTF8 would encode a lone surrogate as the
    // invalid bytes ED A0 80 and asserts on values above U+10FFFF.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        wxUint32 value = static_cast<wxUint32>((*it).GetValue());
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return qvUtf8String();
    }
    wxMBConvUTF8 conv;
    const wxScopedCharBuffer buffer = text.mb_str(conv);
    if (buffer.data() == nullptr)
        return qvUtf8String();
    return qvUtf8String(buffer.data(), buffer.length());
}
