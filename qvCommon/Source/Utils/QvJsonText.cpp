#include "Utils/QvJsonText.h"

#include "String/qvString.h"
#include "Utils/QvLogSite.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace {

using rapidjson::SizeType;

constexpr QvLogSite kWriteLog(__FILE__, "QvJsonText::write");

// Iterative: the parser keeps its own stack on the heap. Numbers arrive as their text, never through
// RapidJSON's own conversion (whose full-precision mode misreads or overruns on some inputs).
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool holdsNul(const char* text, SizeType length) {
    return std::memchr(text, '\0', length) != nullptr;
}

// Correctly rounded; a value beyond the double range is refused. One below the smallest subnormal
// rounds to zero, as it should.
bool readDouble(std::string_view text, double& out) {
    const std::string copy(text);
    out = strtod_l(copy.c_str(), nullptr, cLocale());
    return std::isfinite(out);
}

template <typename Integer>
bool readInteger(std::string_view text, Integer& out) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && last == end;
}

// The SAX events that pass through a handler unchanged.
template <typename Target>
class ScalarForwarding {
public:
    explicit ScalarForwarding(Target& target) : m_target(target) {}

    bool Null() { return m_target.Null(); }
    bool Bool(bool value) { return m_target.Bool(value); }
    bool Int(int value) { return m_target.Int(value); }
    bool Uint(unsigned value) { return m_target.Uint(value); }
    bool Int64(int64_t value) { return m_target.Int64(value); }
    bool Uint64(uint64_t value) { return m_target.Uint64(value); }
    bool Double(double value) { return m_target.Double(value); }

protected:
    Target& m_target;
};

// The SAX events of the parse, checked, then handed to the document that builds the tree.
class CheckedBuilder : public ScalarForwarding<rapidjson::Document> {
public:
    explicit CheckedBuilder(rapidjson::Document& document) : ScalarForwarding(document) {}

    bool RawNumber(const char* text, SizeType length, bool) {
        const std::string_view number(text, length);
        if (number.find_first_of(".eE") == std::string_view::npos) {
            int64_t negative = 0;
            uint64_t positive = 0;
            if (number.front() == '-' ? readInteger(number, negative) : readInteger(number, positive))
                return number.front() == '-' ? m_target.Int64(negative) : m_target.Uint64(positive);
        }
        double value = 0;
        return readDouble(number, value) && m_target.Double(value);
    }

    bool String(const char* text, SizeType length, bool copy) {
        return !holdsNul(text, length) && m_target.String(text, length, copy);
    }
    bool Key(const char* text, SizeType length, bool copy) {
        return !holdsNul(text, length) && m_target.Key(text, length, copy);
    }

    bool StartObject() { return enter() && m_target.StartObject(); }
    bool EndObject(SizeType count) {
        --m_depth;
        return m_target.EndObject(count);
    }
    bool StartArray() { return enter() && m_target.StartArray(); }
    bool EndArray(SizeType count) {
        --m_depth;
        return m_target.EndArray(count);
    }

private:
    bool enter() { return ++m_depth <= QvJsonText::kMaxDepth; }

    unsigned m_depth = 0;
};

// The generator of Document::Populate, which takes the root from the builder's stack only on success.
struct CheckedParse {
    std::string_view text;
    bool accepted = false;

    bool operator()(rapidjson::Document& document) {
        if (std::memchr(text.data(), '\0', text.size()) != nullptr)
            return false;
        // The bytes as they are: a byte-order mark is not skipped.
        rapidjson::MemoryStream bytes(text.data(), text.size());
        CheckedBuilder builder(document);
        rapidjson::Reader reader;
        accepted = !reader.Parse<kParseFlags>(bytes, builder).IsError();
        return accepted;
    }
};

// The SAX events of a written value, with keys and strings repaired to valid UTF-8 before the writer
// sees them. Keeps the key path of the value being written, for the log line.
template <typename Writer>
class Utf8RepairingWriter : public ScalarForwarding<Writer> {
public:
    explicit Utf8RepairingWriter(Writer& writer) : ScalarForwarding<Writer>(writer), m_writer(writer) {}

    bool String(const char* text, SizeType length, bool copy) {
        const std::string_view value(text, length);
        if (qvString::FirstInvalidUtf8Byte(value) == std::string_view::npos)
            return m_writer.String(text, length, copy);
        const std::string repaired = repair(value);
        return m_writer.String(repaired.data(), static_cast<SizeType>(repaired.size()), true);
    }

    bool Key(const char* text, SizeType length, bool copy) {
        const std::string_view key(text, length);
        m_keys.back() = key;
        if (qvString::FirstInvalidUtf8Byte(key) == std::string_view::npos)
            return m_writer.Key(text, length, copy);
        const std::string repaired = repair(key);
        return m_writer.Key(repaired.data(), static_cast<SizeType>(repaired.size()), true);
    }

    bool StartObject() {
        m_keys.emplace_back();
        return m_writer.StartObject();
    }
    bool EndObject(SizeType count) {
        m_keys.pop_back();
        return m_writer.EndObject(count);
    }
    bool StartArray() { return m_writer.StartArray(); }
    bool EndArray(SizeType count) { return m_writer.EndArray(count); }

private:
    std::string repair(std::string_view text) const {
        kWriteLog.log(
            QV_LOG_WARN, "Invalid UTF-8 in ", [this] { return fieldName(); }, " written as U+FFFD");
        return qvString::Utf8WithInvalidBytesReplaced(text);
    }

    // The keys from the root down to the value, joined with dots; array positions are not named.
    std::string fieldName() const {
        std::string name;
        for (const std::string_view key : m_keys) {
            if (key.empty())
                continue;
            name += name.empty() ? "" : ".";
            name += qvString::Utf8WithInvalidBytesReplaced(key);
        }
        return name.empty() ? "the root value" : "\"" + name + "\"";
    }

    Writer& m_writer;
    std::vector<std::string_view> m_keys;
};

template <typename Writer>
bool writeRepaired(const rapidjson::Value& root, Writer& writer) {
    Utf8RepairingWriter<Writer> repairing(writer);
    return root.Accept(repairing);
}

template <typename Stream>
bool writePrettyTo(const rapidjson::Value& root, Stream& out) {
    rapidjson::PrettyWriter<Stream> writer(out);
    writer.SetIndent(' ', 4);
    return writeRepaired(root, writer);
}

} // namespace

bool QvJsonText::parse(std::string_view text, rapidjson::Document& document) {
    document.SetNull();
    CheckedParse generator{text};
    document.Populate(generator);
    return generator.accepted;
}

bool QvJsonText::writeCompact(const rapidjson::Value& root, rapidjson::StringBuffer& out) {
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    return writeRepaired(root, writer);
}

bool QvJsonText::writePretty(const rapidjson::Value& root, rapidjson::StringBuffer& out) {
    return writePrettyTo(root, out);
}

bool QvJsonText::writePretty(const rapidjson::Value& root, QvJsonFileStream& out) {
    const bool written = writePrettyTo(root, out);
    out.Flush();
    return written && out.good();
}
