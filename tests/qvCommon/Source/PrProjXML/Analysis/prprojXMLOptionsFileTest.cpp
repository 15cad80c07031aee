/*
 * Checks how prprojXML::readJSONOptions fills a ProjectInfosOptions record from a JSON file and
 * what it reports when it cannot. The tests take one complete list of members, drop, replace or
 * append entries, render the list as text, and let the fixture write it to a temporary file and
 * read it back. The record belongs to the fixture, so what one read stores is still there at the
 * next read of the same test. Several tests depend on that, while others reset or preset the
 * record first.
 */
#include "PrProjXML/Analysis/prprojXMLOptionsFile.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The value is pasted into the file as it stands, so a JSON string has to bring its own quotes:
// R"("cmd42")" is a string, while a bare 42 is a number. This is what lets a test give a key a
// value of the wrong type.
struct Member {
    std::string key;
    std::string value; // JSON text
};

// Every required key with a value that differs from the record's default.
std::vector<Member> validMembers() {
    return {{"projectPath", R"("/projects/a.prproj")"},
            {"projectInfosResultPath", R"("/out/infos.json")"},
            {"binInfosResultPath", R"("/out/bins.json")"},
            {"sequenceTreeInfosResultPath", R"("/out/tree.json")"},
            {"onlyUsedElements", "true"},
            {"fromSeqList", "true"},
            {"seqList", R"(["s1", "s2"])"},
            {"nestedSeqEntirelyUsed", "true"},
            {"multicamEntirelyUsed", "true"},
            {"getNestedSequencesInfos", "false"},
            {"commandID", R"("cmd42")"},
            {"fillPrProIDs", "false"}};
}

// Keeps the order of the list and does not look for repeated keys, so a duplicate reaches the
// reader as written. Nothing is escaped. The comma follows every member but the last, and an empty
// list still gives a valid, empty object.
std::string toJson(const std::vector<Member>& members) {
    std::string json = "{\n";
    for (size_t i = 0; i < members.size(); ++i)
        json += "  \"" + members[i].key + "\": " + members[i].value + (i + 1 < members.size() ? ",\n" : "\n");
    return json + "}\n";
}

// A key that is not in the list removes nothing, so a misspelt one would yield the complete, valid
// file.
std::vector<Member> without(const std::string& key) {
    std::vector<Member> members = validMembers();
    std::erase_if(members, [&](const Member& m) { return m.key == key; });
    return members;
}

// Replaces the value in place, which keeps the member order. A key that is not in the list is
// ignored, not added; appending is the job of plus().
std::vector<Member> with(const std::string& key, const std::string& value) {
    std::vector<Member> members = validMembers();
    for (Member& m : members)
        if (m.key == key)
            m.value = value;
    return members;
}

// The first list is taken by value, so the caller's copy stays as it was. The extra members go
// last and may repeat a key.
std::vector<Member> plus(std::vector<Member> members, const std::vector<Member>& extra) {
    members.insert(members.end(), extra.begin(), extra.end());
    return members;
}

class ReadJSONOptions : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the directory and the record start
    // fresh per test, but not per read.
    dmtest::TempDir dir;
    ProjectInfosOptions options;

    QvResult readText(const std::string& text) {
        const std::string path = dir.file("options.json");
        // The stream is a temporary that is flushed and closed at the end of this statement,
        // before the reader opens the file. Binary mode keeps "\r\n" as given, and opening
        // truncates, so each call replaces the text of the one before.
        std::ofstream(path, std::ios::binary) << text;
        return prprojXML::readJSONOptions(path.c_str(), options);
    }
    QvResult read(const std::vector<Member>& members) { return readText(toJson(members)); }
};

void expectError(const QvResult& result, const std::string& message) {
    EXPECT_TRUE(result.isError);
    EXPECT_FALSE(result.isWarning);
    EXPECT_EQ(result.messageText(), message);
}

TEST_F(ReadJSONOptions, ValidFileFillsEveryRequiredFieldAndLeavesOptionalOnesFalse) {
    const QvResult result = read(validMembers());

    EXPECT_TRUE(result.isSuccess()) << result.messageText();
    EXPECT_EQ(options.projectPath, "/projects/a.prproj");
    EXPECT_EQ(options.projectInfosResultPath, "/out/infos.json");
    EXPECT_EQ(options.binInfosResultPath, "/out/bins.json");
    EXPECT_EQ(options.sequenceTreeInfosResultPath, "/out/tree.json");
    EXPECT_TRUE(options.onlyUsedElements);
    EXPECT_TRUE(options.fromSeqList);
    EXPECT_THAT(options.seqList, ElementsAre("s1", "s2"));
    EXPECT_TRUE(options.nestedSeqEntirelyUsed);
    EXPECT_TRUE(options.multicamEntirelyUsed);
    EXPECT_FALSE(options.getNestedSequencesInfos);
    EXPECT_EQ(options.commandID, "cmd42");
    EXPECT_FALSE(options.fillPrProIDs);
    // validMembers() has neither of the two optional keys, so both fields show the value they had
    // before the read.
    EXPECT_FALSE(options.automaticTestMode);
    EXPECT_FALSE(options.qvWarpAllInfos);
}

struct KeyCase {
    std::string key;
    std::string wrongValue;
};

// Each required key once missing and once of another type; a number is no boolean, a string no list.
TEST_F(ReadJSONOptions, MissingOrMistypedRequiredKeyNamesThatKey) {
    const std::vector<KeyCase> cases = {
        {"projectPath", "1"},          {"projectInfosResultPath", "null"},
        {"binInfosResultPath", "[]"},  {"sequenceTreeInfosResultPath", "{}"},
        {"onlyUsedElements", "1"},     {"fromSeqList", R"("true")"},
        {"seqList", R"("s1")"},        {"nestedSeqEntirelyUsed", "0"},
        {"multicamEntirelyUsed", "1"}, {"getNestedSequencesInfos", "null"},
        {"commandID", "42"},           {"fillPrProIDs", R"("false")"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        // An absent key and a mistyped one give the same message: commandID left out and commandID
        // set to 42 both end in "no commandID".
        const std::string message = "Error Reading Json Option : no " + c.key;
        // A failed read leaves behind the keys it got through, so each read here starts from a
        // default record.
        options = ProjectInfosOptions();
        expectError(read(without(c.key)), message);
        options = ProjectInfosOptions();
        expectError(read(with(c.key, c.wrongValue)), message);
    }
}

TEST_F(ReadJSONOptions, KeysAreCaseSensitive) {
    // The path is present and valid but filed under a key with a capital P, which must not stand
    // in for the required one.
    std::vector<Member> members = without("projectPath");
    members.push_back({"ProjectPath", R"("/p.prproj")"});
    expectError(read(members), "Error Reading Json Option : no projectPath");
}

TEST_F(ReadJSONOptions, FailureKeepsTheKeysReadBeforeAndLeavesTheRest) {
    expectError(read(with("fromSeqList", "1")), "Error Reading Json Option : no fromSeqList");

    EXPECT_EQ(options.projectPath, "/projects/a.prproj");
    EXPECT_EQ(options.sequenceTreeInfosResultPath, "/out/tree.json");
    EXPECT_TRUE(options.onlyUsedElements);
    // Reading stops at the first bad key. The fields from here on keep their defaults although the
    // file has good values for them: seqList stays empty despite "s1" and "s2", and
    // getNestedSequencesInfos stays true although the file says false.
    EXPECT_FALSE(options.fromSeqList);
    EXPECT_THAT(options.seqList, IsEmpty());
    EXPECT_TRUE(options.getNestedSequencesInfos);
    EXPECT_EQ(options.commandID, "");
}

TEST_F(ReadJSONOptions, SequenceListKeepsTheStringsBeforeABadElement) {
    options.seqList = {"old"};
    // "old" is gone, so the list is cleared before it is filled. "a" is stored, the number 3 ends
    // the read, and "b" is not reached.
    expectError(read(with("seqList", R"(["a", 3, "b"])")), "Error Reading Json Option : no seqList");
    EXPECT_THAT(options.seqList, ElementsAre("a"));

    options.seqList = {"old"};
    // An empty array is a valid list and also clears what was there.
    EXPECT_TRUE(read(with("seqList", "[]")).isSuccess());
    EXPECT_THAT(options.seqList, IsEmpty());
}

TEST_F(ReadJSONOptions, OptionalKeysAreReadWhenBooleanAndOtherwiseIgnored) {
    EXPECT_TRUE(
        read(plus(validMembers(), {{"automaticTestMode", "true"}, {"qvWarpAllInfos", "true"}})).isSuccess());
    EXPECT_TRUE(options.automaticTestMode);
    EXPECT_TRUE(options.qvWarpAllInfos);

    // The record still holds true from the read above. Neither 1 nor "yes" is a boolean, so both
    // keys are passed over without an error and the old values stay.
    EXPECT_TRUE(
        read(plus(validMembers(), {{"automaticTestMode", "1"}, {"qvWarpAllInfos", R"("yes")"}})).isSuccess());
    EXPECT_TRUE(options.automaticTestMode);
    EXPECT_TRUE(options.qvWarpAllInfos);

    // Explicit false does overwrite the true left by the earlier reads.
    EXPECT_TRUE(read(plus(validMembers(), {{"automaticTestMode", "false"}, {"qvWarpAllInfos", "false"}}))
                    .isSuccess());
    EXPECT_FALSE(options.automaticTestMode);
    EXPECT_FALSE(options.qvWarpAllInfos);
}

TEST_F(ReadJSONOptions, FileLevelFailuresLeaveTheRecordUntouched) {
    // The truncated text below has a projectPath ahead of its syntax error. If anything were
    // stored before the whole text had parsed, "kept" would be replaced by "/a.prproj".
    options.projectPath = "kept";
    const std::filesystem::path folder = std::filesystem::path(dir.path()) / "folder.json";
    // A directory exists but cannot be read as a file, which gives another message than a path
    // that does not exist.
    std::filesystem::create_directory(folder);

    expectError(readText("[1, 2]"), "Error Reading Json : Json should be an Object");
    expectError(readText(R"({"projectPath": "/a.prproj", "seqList": [)"),
                "Error Reading Json : Error JSON Syntax");
    expectError(prprojXML::readJSONOptions(dir.file("absent.json").c_str(), options),
                "Error Reading Json : Not Found");
    expectError(prprojXML::readJSONOptions(folder.c_str(), options), "Error Reading Json : Error Reading");
    EXPECT_EQ(options.projectPath, "kept");
}

TEST_F(ReadJSONOptions, LineBreaksAndTabsVanishAndTheFirstDuplicateCounts) {
    // This is no raw literal, so a real tab, carriage return and line feed end up inside the JSON
    // string. They are dropped and the text around them is joined, giving "myfile.prproj".
    std::vector<Member> members = with("projectPath", "\"/projects/my\tfile\r\n.prproj\"");
    // Placed at the front, "first" comes before the "cmd42" of validMembers(), and the earlier of
    // the two wins.
    members.insert(members.begin(), {"commandID", R"("first")"});

    EXPECT_TRUE(read(members).isSuccess());
    EXPECT_EQ(options.projectPath, "/projects/myfile.prproj");
    EXPECT_EQ(options.commandID, "first");
}

} // namespace
