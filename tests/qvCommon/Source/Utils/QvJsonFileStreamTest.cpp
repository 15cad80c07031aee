/*
 * Writes one large JSON document twice, into a memory buffer and through QvJsonFileStream into a
 * qvAtomicFileWriter, then compares both texts byte for byte. The file is read back only after
 * commit() has succeeded.
 */
#include "Utils/QvJsonFileStream.h"

#include "Utils/QvJsonText.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

// A streamed result must be the very text the in-memory writer makes, across many buffer refills and
// with a field the writer repairs.
TEST(QvJsonFileStream, StreamedTextEqualsTheInMemoryText) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    rapidjson::Value items(rapidjson::kArrayType);
    for (int i = 0; i < 60000; ++i) {
        rapidjson::Value item(rapidjson::kObjectType);
        // A lone 0xFF byte is never valid UTF-8, so the one repair falls in the middle of the
        // array.
        const std::string name = "clip " + std::to_string(i) + (i == 31337 ? "\xff" : "");
        item.AddMember("name", rapidjson::Value(name.c_str(), allocator), allocator);
        // The product needs 64 bits: the last item reaches about 1.5e16.
        item.AddMember("inPoint", rapidjson::Value(static_cast<int64_t>(i) * int64_t{254016000000}), allocator);
        item.AddMember("speed", 0.5 + i, allocator);
        items.PushBack(item, allocator);
    }
    document.AddMember("items", items, allocator);

    rapidjson::StringBuffer memory;
    ASSERT_TRUE(QvJsonText::writePretty(document, memory));
    // Requires more than 4 MiB of text, so that the stream cannot hand everything over in a few
    // small writes.
    ASSERT_GT(memory.GetSize(), 4u << 20);

    dmtest::TempDir dir;
    qvAtomicFileWriter file(dir.file("result.json"));
    ASSERT_TRUE(file.open());
    QvJsonFileStream stream(file);
    ASSERT_TRUE(QvJsonText::writePretty(document, stream));
    EXPECT_TRUE(stream.good());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(dmtest::readFile(dir.file("result.json")), std::string(memory.GetString(), memory.GetSize()));
}
