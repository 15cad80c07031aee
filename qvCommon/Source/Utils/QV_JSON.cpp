/*
 * Reads, queries, edits and writes JSON held in one RapidJSON document. Text from a file or a
 * string goes through the same clean-up and parse, after which values are read by key, by first
 * member or with cursors. The shared templates in the unnamed namespace check a value's kind
 * before reading it and turn the outcome into the status codes. Adders copy keys and texts into
 * the document's allocator and move values into their parent, so the value passed in is null
 * afterwards. Output goes either to a file that is committed only when fully written or to a
 * compact string.
 */
#include "Utils/QV_JSON.h"

#include "FileSystem/qvAtomicFileWriter.h"
#include "FileSystem/qvFileSystem.h"
#include "Utils/QvJsonText.h"

#include <rapidjson/stringbuffer.h>

#include <array>
#include <fstream>
#include <limits>
#include <string>
#include <type_traits>

namespace {

using rapidjson::Value;

// The float range the float-array getter accepts.
constexpr double kFloatArrayLimit = 3.4028234e38;
// Doubles from here on round to infinity when narrowed to float.
constexpr double kFloatOverflow = 0x1.ffffffp+127;

// Among members with the same key the first one wins. A value that is not an object counts as
// having no such member, because RapidJSON's FindMember requires an object.
const Value* findMember(const Value& object, const qvUtf8String& key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto member = object.FindMember(key.c_str());
    return member == object.MemberEnd() ? nullptr : &member->value;
}

Value* findMember(Value& object, const qvUtf8String& key) {
    // The const can be dropped because the caller passed a non-const object; the lookup itself
    // stays in one place.
    return const_cast<Value*>(findMember(static_cast<const Value&>(object), key));
}

// Narrowing as IEEE arithmetic does it, without the undefined cast of an out-of-range double.
float narrowToFloat(double value) {
    // For example 1e39 becomes infinity and -1e39 negative infinity, while 0.1 takes the ordinary
    // cast to the nearest float.
    if (value >= kFloatOverflow) {
        return std::numeric_limits<float>::infinity();
    }
    if (value <= -kFloatOverflow) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The kind test must come before the read, because RapidJSON's typed getters require a matching
// value. On a missing key or a wrong kind, out keeps what it held, so a caller can preset a
// default.
template <typename Out, typename Accepts, typename Read>
int readMember(const Value& object, const qvUtf8String& key, Out& out, Accepts accepts, Read read) {
    const Value* member = findMember(object, key);
    if (member == nullptr) {
        return QV_JSON::kMissing;
    }
    if (!accepts(*member)) {
        return QV_JSON::kWrongKind;
    }
    out = read(*member);
    return QV_JSON::kFound;
}

template <typename Element, typename Accepts, typename Read>
int readArray(const Value& object, const qvUtf8String& key, std::vector<Element>& out, Accepts accepts,
              Read read) {
    const Value* member = findMember(object, key);
    if (member == nullptr) {
        return QV_JSON::kMissing;
    }
    if (!member->IsArray()) {
        return QV_JSON::kWrongKind;
    }
    // Clearing happens only once the member is known to be an array, so a missing key or another
    // kind leaves out alone. A bad element stops the walk but keeps what was read before it: [1,
    // 2, "x"] read as integers leaves {1, 2} and answers kWrongKind. An empty array answers kFound
    // with an empty vector.
    out.clear();
    for (const Value& element : member->GetArray()) {
        if (!accepts(element)) {
            return QV_JSON::kWrongKind;
        }
        out.push_back(read(element));
    }
    return QV_JSON::kFound;
}

template <typename Out, typename Accepts, typename Read>
int readFirstMember(const Value& object, Out& out, Accepts accepts, Read read) {
    // MemberBegin may only be dereferenced when a member exists, so the count is tested before the
    // kind. An empty object therefore answers kWrongKind, never kMissing.
    if (!object.IsObject() || object.MemberCount() == 0 || !accepts(object.MemberBegin()->value)) {
        return QV_JSON::kWrongKind;
    }
    out = read(object.MemberBegin()->value);
    return QV_JSON::kFound;
}

// The move comes before the kind test, so out receives the value even when the answer is
// kWrongKind. Asking twice for the same key finds the null left by the first call and answers
// kWrongKind, not kMissing.
int moveMember(Value& object, const qvUtf8String& key, Value& out, bool (Value::*isKind)() const) {
    Value* member = findMember(object, key);
    if (member == nullptr) {
        return QV_JSON::kMissing;
    }
    out = *member; // RapidJSON assignment moves and leaves the member null.
    return (out.*isKind)() ? QV_JSON::kFound : QV_JSON::kWrongKind;
}

qvUtf8String textOf(const Value& value) {
    // Built from the character pointer alone, so a text holding an escaped NUL ends there.
    return qvUtf8String(value.GetString());
}

const auto isString = [](const Value& v) { return v.IsString(); };
// RapidJSON decides the kind by how the number was written and by its range. 5 is both Int and
// Uint, -5 only Int, 4294967295 only Uint, and 5.0 neither, though isNumber accepts them all.
const auto isInt = [](const Value& v) { return v.IsInt(); };
const auto isUint = [](const Value& v) { return v.IsUint(); };
const auto isNumber = [](const Value& v) { return v.IsNumber(); };
const auto asFloat = [](const Value& v) { return narrowToFloat(v.GetDouble()); };
const auto asInt = [](const Value& v) { return static_cast<int32_t>(v.GetInt()); };
const auto asUint = [](const Value& v) { return static_cast<uint32_t>(v.GetUint()); };

// A read error (a folder opened as a file, an I/O error) is not the end of the file.
bool readWholeStream(std::ifstream& stream, std::string& out) {
    std::array<char, 16384> buffer;
    // The last short read sets the fail bit but still delivers bytes, so gcount keeps the loop
    // going for it. A file of 20000 bytes arrives as 16384 and then 3616; the next read delivers
    // nothing and ends the loop.
    while (stream.read(buffer.data(), buffer.size()) || stream.gcount() > 0) {
        out.append(buffer.data(), static_cast<size_t>(stream.gcount()));
    }
    return !stream.bad();
}

} // namespace

// ---- Reading ----

QV_JSON_ERR QV_JSON::readJSONFile(const qvUtf8String& path) {
    std::ifstream stream;
    qvFileSystem::getStream(stream, path, std::ios::binary);
    if (!stream.good()) {
        // An unusable stream alone does not tell why, so the path is checked to separate an absent
        // file from one that exists but cannot be opened.
        return qvFileSystem::doesFilepathExist(path) ? QV_JSON_ERROR_READING : QV_JSON_NOT_FOUND;
    }
    std::string content;
    if (!readWholeStream(stream, content)) {
        return QV_JSON_ERROR_READING;
    }
    // The member text changes only after the whole file was read, so a failed open or read leaves
    // both text and document from the previous load.
    text = qvUtf8String(std::move(content));
    return parseText();
}

QvResult QV_JSON::readJSONObjectFile(const qvUtf8String& path) {
    const std::string prefix = "Error Reading Json : ";
    const QV_JSON_ERR status = readJSONFile(path);
    if (status != QV_JSON_NO_ERROR) {
        return QvResult::error(prefix + getJsonErrMsg(status).Str());
    }
    // This test comes after the parse, so a file with an array as its root is refused here
    // although the document already holds it.
    if (!isObject(document)) {
        return QvResult::error(prefix + "Json should be an Object");
    }
    return QvResult::success();
}

QV_JSON_ERR QV_JSON::readJSONStr(const qvUtf8String& json) {
    text = json;
    return parseText();
}

QV_JSON_ERR QV_JSON::parseText() {
    // The removal covers the whole text, string literals included. A raw line break inside a
    // literal vanishes and its two halves join, whereas the escape \n is a backslash and a letter
    // and reaches the parser intact.
    text.Remove(qvUtf8Char('\n'));
    text.Remove(qvUtf8Char('\r'));
    text.Remove(qvUtf8Char('\t'));
    return QvJsonText::parse(text.Str(), document) ? QV_JSON_NO_ERROR : QV_JSON_ERROR_SYNTAX;
}

qvUtf8String QV_JSON::getJsonErrMsg(const QV_JSON_ERR& code) {
    switch (code) {
    case QV_JSON_NO_ERROR:
        return "No Error";
    case QV_JSON_ERROR_SYNTAX:
        return "Error JSON Syntax";
    case QV_JSON_NOT_FOUND:
        return "Not Found";
    case QV_JSON_ERROR_READING:
        return "Error Reading";
    case QV_JSON_ERROR_WRITING:
        return "Error Writing";
    }
    // Reached only by a value outside the enumerators above, for example one cast from an integer.
    return "Unexpected Json Error";
}

const char* QV_JSON::statusText(int status) {
    if (status == kWrongKind) {
        return "Error Syntax";
    }
    if (status == kMissing) {
        return "Key not found in Object";
    }
    return "Unknown Error";
}

bool QV_JSON::isArray(const rapidjson::Value& value) {
    return value.IsArray();
}

bool QV_JSON::isObject(const rapidjson::Value& value) {
    return value.IsObject();
}

// ---- Getters by key ----

int QV_JSON::getString(const rapidjson::Value& object, const qvUtf8String& key, qvUtf8String& out) const {
    return readMember(object, key, out, isString, textOf);
}

int QV_JSON::getBool(const rapidjson::Value& object, const qvUtf8String& key, bool& out) const {
    return readMember(
        object, key, out, [](const Value& v) { return v.IsBool(); },
        [](const Value& v) { return v.GetBool(); });
}

int QV_JSON::getBoolInt(const rapidjson::Value& object, const qvUtf8String& key, bool& out) const {
    // Accepts integers only: 0 is false, any other value such as -1 is true, and a JSON true or
    // false answers kWrongKind. getBool is the exact counterpart that refuses numbers.
    return readMember(object, key, out, isInt, [](const Value& v) { return v.GetInt() != 0; });
}

int QV_JSON::getInt(const rapidjson::Value& object, const qvUtf8String& key, int32_t& out) const {
    return readMember(object, key, out, isInt, asInt);
}

int QV_JSON::getUint(const rapidjson::Value& object, const qvUtf8String& key, uint32_t& out) const {
    return readMember(object, key, out, isUint, asUint);
}

int QV_JSON::getInt64(const rapidjson::Value& object, const qvUtf8String& key, int64_t& out) const {
    // Reads the integer exactly, where getDouble would round magnitudes above 2^53 that a double
    // cannot hold.
    return readMember(
        object, key, out, [](const Value& v) { return v.IsInt64(); },
        [](const Value& v) { return static_cast<int64_t>(v.GetInt64()); });
}

int QV_JSON::getUint64(const rapidjson::Value& object, const qvUtf8String& key, uint64_t& out) const {
    return readMember(
        object, key, out, [](const Value& v) { return v.IsUint64(); },
        [](const Value& v) { return static_cast<uint64_t>(v.GetUint64()); });
}

int QV_JSON::getDouble(const rapidjson::Value& object, const qvUtf8String& key, double& out) const {
    // Integers qualify too, so 3 reads as 3.0.
    return readMember(object, key, out, isNumber, [](const Value& v) { return v.GetDouble(); });
}

int QV_JSON::getFloat(const rapidjson::Value& object, const qvUtf8String& key, float& out) const {
    // A number too large for a float is still found and comes back as infinity, unlike in
    // getFloatArray, which refuses it.
    return readMember(object, key, out, isNumber, asFloat);
}

int QV_JSON::getJSONObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& out) {
    // The moved value still uses memory owned by the document, so out must not outlive it.
    return moveMember(object, key, out, &Value::IsObject);
}

int QV_JSON::getJSONArray(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& out) {
    return moveMember(object, key, out, &Value::IsArray);
}

int QV_JSON::getStringArray(const rapidjson::Value& object, const qvUtf8String& key,
                            std::vector<qvUtf8String>& out) const {
    return readArray(object, key, out, isString, textOf);
}

int QV_JSON::getFloatArray(const rapidjson::Value& object, const qvUtf8String& key,
                           std::vector<float>& out) const {
    // Stricter than getFloat: each element must have been stored as a double, so [1, 2.5] fails at
    // its first element while [1.0, 2.5] passes. Values outside the float limit also end the walk.
    const auto isFloatDouble = [](const Value& v) {
        return v.IsDouble() && v.GetDouble() >= -kFloatArrayLimit && v.GetDouble() <= kFloatArrayLimit;
    };
    return readArray(object, key, out, isFloatDouble, asFloat);
}

int QV_JSON::getUintArray(const rapidjson::Value& object, const qvUtf8String& key,
                          std::vector<uint32_t>& out) const {
    return readArray(object, key, out, isUint, asUint);
}

int QV_JSON::getIntArray(const rapidjson::Value& object, const qvUtf8String& key,
                         std::vector<int32_t>& out) const {
    return readArray(object, key, out, isInt, asInt);
}

int QV_JSON::getFirstFloat(const rapidjson::Value& object, float& out) const {
    return readFirstMember(object, out, isNumber, asFloat);
}

int QV_JSON::getFirstUint(const rapidjson::Value& object, uint32_t& out) const {
    return readFirstMember(object, out, isUint, asUint);
}

int QV_JSON::getFirstInt(const rapidjson::Value& object, int32_t& out) const {
    return readFirstMember(object, out, isInt, asInt);
}

// ---- Member cursor ----

int QV_JSON::getObjectIterator(rapidjson::Value& object, MemberCursor& cursor) const {
    // The walk is getObjectIterator, then isObjectIteratorEnded before each read, then
    // objectIteratorNext. For a non-object the cursor is a default one that points nowhere, and
    // the answer is kFound all the same, so only the end test tells whether there is something to
    // read.
    cursor = object.IsObject() ? object.MemberBegin() : MemberCursor();
    return kFound;
}

bool QV_JSON::isObjectIteratorEnded(rapidjson::Value& object, const MemberCursor& cursor) const {
    // The kind test must come first: MemberEnd requires an object, and the default cursor must not
    // be compared.
    return !object.IsObject() || cursor == object.MemberEnd();
}

int QV_JSON::objectIteratorNext(rapidjson::Value& object, MemberCursor& cursor) const {
    if (isObjectIteratorEnded(object, cursor)) {
        return kMissing;
    }
    // Stepping from the last member onto the end still answers kFound; kMissing comes only when
    // the cursor was already at the end. Test for the end again before reading.
    ++cursor;
    return kFound;
}

int QV_JSON::getKeyAndObjectFromObjectIterator(MemberCursor& cursor, qvUtf8String& key,
                                               rapidjson::Value& out) {
    // On another kind nothing is touched, so the caller can try the array or string variant on the
    // same cursor.
    if (!cursor->value.IsObject()) {
        return kWrongKind;
    }
    key = textOf(cursor->name);
    out = cursor->value;
    // The move left null behind. Making it an empty object keeps the member's kind, so a second
    // read at this cursor answers kFound with an empty object, where getJSONObject would answer
    // kWrongKind.
    cursor->value.SetObject();
    return kFound;
}

int QV_JSON::getKeyAndArrayFromObjectIterator(MemberCursor& cursor, qvUtf8String& key,
                                              rapidjson::Value& out) {
    if (!cursor->value.IsArray()) {
        return kWrongKind;
    }
    key = textOf(cursor->name);
    out = cursor->value;
    // Restores the array kind after the move, so a later read sees an empty array instead of null.
    cursor->value.SetArray();
    return kFound;
}

int QV_JSON::getKeyAndStringFromObjectIterator(MemberCursor& cursor, qvUtf8String& key,
                                               qvUtf8String& out) const {
    if (!cursor->value.IsString()) {
        return kWrongKind;
    }
    // Key and text are copied here, so unlike the object and array variants this leaves the
    // document unchanged.
    key = textOf(cursor->name);
    out = textOf(cursor->value);
    return kFound;
}

// ---- Element cursor ----

int QV_JSON::getArrayIterator(rapidjson::Value& array, ElementCursor& cursor) const {
    // Element cursors are plain pointers, so a non-array can use null; the end test checks the
    // kind before it looks at the pointer.
    cursor = array.IsArray() ? array.Begin() : nullptr;
    return kFound;
}

bool QV_JSON::isArrayIteratorEnded(rapidjson::Value& array, const ElementCursor& cursor) const {
    return !array.IsArray() || cursor >= array.End();
}

int QV_JSON::arrayIteratorNextValue(rapidjson::Value& array, ElementCursor& cursor) const {
    // A cursor at the end is not moved, so repeated calls cannot run past the array.
    if (isArrayIteratorEnded(array, cursor)) {
        return kMissing;
    }
    ++cursor;
    return kFound;
}

int QV_JSON::getObjectOnIterator(ElementCursor& cursor, rapidjson::Value& out) {
    if (!cursor->IsObject()) {
        return kWrongKind;
    }
    out = *cursor;
    // Keeps the element an object after the move, so the array's length and the kinds of its
    // elements stay as they were.
    cursor->SetObject();
    return kFound;
}

int QV_JSON::getIntOnIterator(ElementCursor& cursor, int32_t& out) const {
    if (!cursor->IsInt()) {
        return kWrongKind;
    }
    out = cursor->GetInt();
    return kFound;
}

int QV_JSON::getStringOnIterator(ElementCursor& cursor, qvUtf8String& out) const {
    if (!cursor->IsString()) {
        return kWrongKind;
    }
    out = textOf(*cursor);
    return kFound;
}

// ---- Building ----

void QV_JSON::initEmptyJSON(bool asObject) {
    // Assigning a new document also replaces its allocator. Values built with the old one, or
    // moved out of it, must not be used afterwards, so call this before creating any parts. The
    // member text is not changed.
    document = rapidjson::Document(asObject ? rapidjson::kObjectType : rapidjson::kArrayType);
}

void QV_JSON::createEmptyObject(rapidjson::Value& value) {
    value.SetObject();
}

void QV_JSON::createEmptyArray(rapidjson::Value& value) {
    value.SetArray();
}

void QV_JSON::addObjectToArray(rapidjson::Value& array, rapidjson::Value& value) {
    if (array.IsArray()) {
        // PushBack moves, so value is null after the call; when the target is not an array, value
        // keeps its content.
        array.PushBack(value, document.GetAllocator());
    }
}

void QV_JSON::addObjectToObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value) {
    // The kind of value is not checked; this and addArrayToObject do the same work. The value is
    // moved in, so finish filling it before the call.
    addMember(object, key, value);
}

void QV_JSON::addArrayToObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value) {
    addMember(object, key, value);
}

void QV_JSON::addBoolToObject(rapidjson::Value& object, const qvUtf8String& key, bool value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addIntToObject(rapidjson::Value& object, const qvUtf8String& key, int32_t value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addUintToObject(rapidjson::Value& object, const qvUtf8String& key, uint32_t value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addInt64ToObject(rapidjson::Value& object, const qvUtf8String& key, int64_t value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addUint64ToObject(rapidjson::Value& object, const qvUtf8String& key, uint64_t value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addDoubleToObject(rapidjson::Value& object, const qvUtf8String& key, double value) {
    addMember(object, key, Value(value));
}

void QV_JSON::addFloatToObject(rapidjson::Value& object, const qvUtf8String& key, float value) {
    // Widening a float to double is exact, so getFloat gives back the same float.
    addMember(object, key, Value(static_cast<double>(value)));
}

void QV_JSON::addStringUTF8ToObject(rapidjson::Value& object, const qvUtf8String& key,
                                    const qvUtf8String& value) {
    // The text is copied into the allocator, so the caller's string may change or go away
    // afterwards.
    addMember(object, key, copyText(value));
}

void QV_JSON::addStringToObject(rapidjson::Value& object, const qvUtf8String& key,
                                const qvUtf8String& value) {
    addStringUTF8ToObject(object, key, value);
}

void QV_JSON::addIntArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                  const std::vector<int32_t>& values) {
    addNumberArray(object, key, values);
}

void QV_JSON::addUintArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                   const std::vector<uint32_t>& values) {
    addNumberArray(object, key, values);
}

void QV_JSON::addDoubleArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                     const std::vector<double>& values) {
    addNumberArray(object, key, values);
}

void QV_JSON::addFloatArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                    const std::vector<float>& values) {
    addNumberArray(object, key, values);
}

void QV_JSON::addStringUTF8ArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                         const std::vector<qvUtf8String>& values) {
    Value array(rapidjson::kArrayType);
    for (const qvUtf8String& value : values) {
        // PushBack takes the temporary copy, so the caller's strings stay as they are.
        array.PushBack(copyText(value), document.GetAllocator());
    }
    addMember(object, key, array);
}

void QV_JSON::addStringArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                     const std::vector<qvUtf8String>& values) {
    addStringUTF8ArrayToObject(object, key, values);
}

void QV_JSON::addObjectArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                     std::vector<rapidjson::Value>& values) {
    // Checked before the loop because PushBack empties the caller's values; testing only in
    // addMember would lose them without adding anything.
    if (!object.IsObject()) {
        return;
    }
    Value array(rapidjson::kArrayType);
    for (Value& value : values) {
        array.PushBack(value, document.GetAllocator());
    }
    addMember(object, key, array);
}

void QV_JSON::addInt64ArrayToArray(rapidjson::Value& array, const std::vector<int64_t>& values) {
    if (!array.IsArray()) {
        return;
    }
    Value element(rapidjson::kArrayType);
    for (int64_t value : values) {
        element.PushBack(Value(value), document.GetAllocator());
    }
    // The numbers go in as one nested array, not as separate elements: adding {1, 2} to [[0]]
    // gives [[0], [1, 2]].
    array.PushBack(element, document.GetAllocator());
}

bool QV_JSON::removeMemberFromObject(rapidjson::Value& object, const qvUtf8String& key) {
    // Answers false for a non-object or an absent key. Since the last member moves into the gap,
    // removal can change the order of members and which one the getFirst methods see.
    return object.IsObject() && object.RemoveMember(key.c_str());
}

rapidjson::Value QV_JSON::copyText(const qvUtf8String& value) {
    // Passing the allocator makes RapidJSON copy the characters; without it the value would only
    // point into the caller's string.
    return Value(value.c_str(), document.GetAllocator());
}

void QV_JSON::addMember(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value) {
    if (object.IsObject()) {
        // AddMember appends without looking for the key, so adding "a" twice stores two members,
        // and the getters by key keep answering the first.
        object.AddMember(copyText(key), value, document.GetAllocator());
    }
}

void QV_JSON::addMember(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value&& value) {
    // A named rvalue reference is an lvalue, so this reaches the overload above and does not call
    // itself. It lets adders pass temporaries.
    addMember(object, key, value);
}

template <typename Number>
void QV_JSON::addNumberArray(rapidjson::Value& object, const qvUtf8String& key,
                             const std::vector<Number>& values) {
    using Stored = std::conditional_t<std::is_same_v<Number, float>, double, Number>;
    Value array(rapidjson::kArrayType);
    for (Number value : values) {
        // Floats are stored as doubles and other number types as they are. An empty vector still
        // adds the key, with an empty array.
        array.PushBack(Value(static_cast<Stored>(value)), document.GetAllocator());
    }
    addMember(object, key, array);
}

// ---- Output ----

QV_JSON_ERR QV_JSON::writeJSONFile(const qvUtf8String& path) const {
    qvAtomicFileWriter file(path);
    if (!file.open()) {
        return QV_JSON_ERROR_WRITING;
    }
    QvJsonFileStream stream(file);
    // The commit is reached only when the whole document was written. If either step fails, the
    // function returns without a committed file.
    if (!QvJsonText::writePretty(document, stream) || !file.commit()) {
        return QV_JSON_ERROR_WRITING;
    }
    return QV_JSON_NO_ERROR;
}

qvUtf8String QV_JSON::generateJsonFinalString() const {
    rapidjson::StringBuffer content;
    if (!QvJsonText::writeCompact(document, content)) {
        // No valid JSON text is empty, so an empty result can only mean failure.
        return qvUtf8String();
    }
    return qvUtf8String(content.GetString(), content.GetSize());
}
