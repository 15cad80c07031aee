#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QV_JSON_ERR.h"
#include "Utils/QvResult.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <vector>

// A JSON document and the text of its last read. The document is itself the root value: pass it
// (or the QV_JSON) wherever a root object or array is expected.
//
// Getters answer 0 (found), 1 (present but of another kind) or 2 (missing) and write their output
// only on 0. The getters that hand out an object or an array move the value out of the document
// instead of copying it. Everything the adders create lives in the document's memory pool, so a
// value built with one document's adders may only be added to that same document.
class QV_JSON {
public:
    using MemberCursor = rapidjson::Value::MemberIterator;
    using ElementCursor = rapidjson::Value::ValueIterator;

    static constexpr int kFound = 0;
    static constexpr int kWrongKind = 1;
    static constexpr int kMissing = 2;

    rapidjson::Document document;
    // The text of the last read, without its line feeds, carriage returns and tabs.
    qvUtf8String text;

    QV_JSON() = default;
    QV_JSON(const QV_JSON&) = delete;
    QV_JSON& operator=(const QV_JSON&) = delete;

    operator rapidjson::Value&() { return document; }
    operator const rapidjson::Value&() const { return document; }

    // Reading and error texts.
    QV_JSON_ERR readJSONFile(const qvUtf8String& path);
    // The same for a file whose root must be an object; a failure reads "Error Reading Json : " and why.
    QvResult readJSONObjectFile(const qvUtf8String& path);
    QV_JSON_ERR readJSONStr(const qvUtf8String& json);
    static qvUtf8String getJsonErrMsg(const QV_JSON_ERR& code);
    // Why a getter failed: "Error Syntax" (1), "Key not found in Object" (2), else "Unknown Error".
    static const char* statusText(int status);
    static bool isArray(const rapidjson::Value& value);
    static bool isObject(const rapidjson::Value& value);

    // Getters by key.
    int getString(const rapidjson::Value& object, const qvUtf8String& key, qvUtf8String& out) const;
    int getBool(const rapidjson::Value& object, const qvUtf8String& key, bool& out) const;
    int getBoolInt(const rapidjson::Value& object, const qvUtf8String& key, bool& out) const;
    int getInt(const rapidjson::Value& object, const qvUtf8String& key, int32_t& out) const;
    int getUint(const rapidjson::Value& object, const qvUtf8String& key, uint32_t& out) const;
    int getInt64(const rapidjson::Value& object, const qvUtf8String& key, int64_t& out) const;
    int getUint64(const rapidjson::Value& object, const qvUtf8String& key, uint64_t& out) const;
    int getDouble(const rapidjson::Value& object, const qvUtf8String& key, double& out) const;
    int getFloat(const rapidjson::Value& object, const qvUtf8String& key, float& out) const;

    // Moving getters: once the member exists its value is moved into out (the member is left null),
    // then 0 when it is an object (an array), else 1.
    int getJSONObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& out);
    int getJSONArray(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& out);

    // Array getters: once the member is an array, out is cleared and filled in order; the first
    // element that is not accepted ends the walk with 1.
    int getStringArray(const rapidjson::Value& object, const qvUtf8String& key,
                       std::vector<qvUtf8String>& out) const;
    int getFloatArray(const rapidjson::Value& object, const qvUtf8String& key, std::vector<float>& out) const;
    int getUintArray(const rapidjson::Value& object, const qvUtf8String& key,
                     std::vector<uint32_t>& out) const;
    int getIntArray(const rapidjson::Value& object, const qvUtf8String& key, std::vector<int32_t>& out) const;

    // The value of the object's first member: 0 when it qualifies, else 1.
    int getFirstFloat(const rapidjson::Value& object, float& out) const;
    int getFirstUint(const rapidjson::Value& object, uint32_t& out) const;
    int getFirstInt(const rapidjson::Value& object, int32_t& out) const;

    // Member cursor. A value that is not an object has no members: its cursor starts at the end.
    int getObjectIterator(rapidjson::Value& object, MemberCursor& cursor) const;
    bool isObjectIteratorEnded(rapidjson::Value& object, const MemberCursor& cursor) const;
    int objectIteratorNext(rapidjson::Value& object, MemberCursor& cursor) const;
    // Only on a cursor that is not at the end. The value is moved out; the member is left an empty
    // object (array).
    int getKeyAndObjectFromObjectIterator(MemberCursor& cursor, qvUtf8String& key, rapidjson::Value& out);
    int getKeyAndArrayFromObjectIterator(MemberCursor& cursor, qvUtf8String& key, rapidjson::Value& out);
    int getKeyAndStringFromObjectIterator(MemberCursor& cursor, qvUtf8String& key, qvUtf8String& out) const;

    // Element cursor. A value that is not an array has no elements: its cursor starts at the end.
    int getArrayIterator(rapidjson::Value& array, ElementCursor& cursor) const;
    bool isArrayIteratorEnded(rapidjson::Value& array, const ElementCursor& cursor) const;
    int arrayIteratorNextValue(rapidjson::Value& array, ElementCursor& cursor) const;
    // Only on a cursor that is not at the end. The object is moved out; the element is left an
    // empty object.
    int getObjectOnIterator(ElementCursor& cursor, rapidjson::Value& out);
    int getIntOnIterator(ElementCursor& cursor, int32_t& out) const;
    int getStringOnIterator(ElementCursor& cursor, qvUtf8String& out) const;

    // Building. Adders append at the end and never look for an existing member of the same key;
    // keys and texts are copied up to their first NUL byte. An adder given a value of the wrong
    // kind (an object adder on a non-object, an array adder on a non-array) changes nothing.
    void initEmptyJSON(bool asObject);
    void createEmptyObject(rapidjson::Value& value);
    void createEmptyArray(rapidjson::Value& value);
    void addObjectToArray(rapidjson::Value& array, rapidjson::Value& value);
    void addObjectToObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value);
    void addArrayToObject(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value);
    void addBoolToObject(rapidjson::Value& object, const qvUtf8String& key, bool value);
    void addIntToObject(rapidjson::Value& object, const qvUtf8String& key, int32_t value);
    void addUintToObject(rapidjson::Value& object, const qvUtf8String& key, uint32_t value);
    void addInt64ToObject(rapidjson::Value& object, const qvUtf8String& key, int64_t value);
    void addUint64ToObject(rapidjson::Value& object, const qvUtf8String& key, uint64_t value);
    void addDoubleToObject(rapidjson::Value& object, const qvUtf8String& key, double value);
    // Widened to double, so it is written with the double's digits (0.1f as 0.10000000149011612).
    void addFloatToObject(rapidjson::Value& object, const qvUtf8String& key, float value);
    void addStringUTF8ToObject(rapidjson::Value& object, const qvUtf8String& key, const qvUtf8String& value);
    void addStringToObject(rapidjson::Value& object, const qvUtf8String& key, const qvUtf8String& value);
    void addIntArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                             const std::vector<int32_t>& values);
    void addUintArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                              const std::vector<uint32_t>& values);
    void addDoubleArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                const std::vector<double>& values);
    void addFloatArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                               const std::vector<float>& values);
    void addStringUTF8ArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                    const std::vector<qvUtf8String>& values);
    void addStringArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                const std::vector<qvUtf8String>& values);
    // Each value is moved in and left null.
    void addObjectArrayToObject(rapidjson::Value& object, const qvUtf8String& key,
                                std::vector<rapidjson::Value>& values);
    void addInt64ArrayToArray(rapidjson::Value& array, const std::vector<int64_t>& values);
    // Removes the first member of that key; the last member takes its place.
    bool removeMemberFromObject(rapidjson::Value& object, const qvUtf8String& key);

    // Output. The file is written pretty-printed with four-space indentation and no final line
    // break; a failed write leaves no cut file behind and a replaced file is kept until the new one
    // is complete.
    QV_JSON_ERR writeJSONFile(const qvUtf8String& path) const;
    // The root as compact text; empty when the document holds a value JSON cannot express.
    qvUtf8String generateJsonFinalString() const;

private:
    QV_JSON_ERR parseText();
    rapidjson::Value copyText(const qvUtf8String& value);
    void addMember(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value& value);
    void addMember(rapidjson::Value& object, const qvUtf8String& key, rapidjson::Value&& value);
    template <typename Number>
    void addNumberArray(rapidjson::Value& object, const qvUtf8String& key, const std::vector<Number>& values);
};
