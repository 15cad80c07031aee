/*
 * Checks the helpers that cut ids and values out of single XML lines, and the lookup that hands
 * out the index record to fill.
 */
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"

#include <gtest/gtest.h>

namespace {

TEST(TagReading, ReferencesNeedAnIdAndTheClosingMarker) {
    // The start marker has to match in one piece: in the last case Index stands between the tag
    // name and ObjectRef, so no id is found.
    const std::pair<const char*, const char*> cases[] = {
        {"\t\t<Clip ObjectRef=\"121\"/>", "121"},
        {"\t\t<Clip ObjectRef=\"\"/>", ""},
        {"\t\t<Clip ObjectRef=\"121\">", ""},
        {"\t\t<Clip Index=\"0\" ObjectRef=\"121\"/>", ""},
    };
    for (const auto& [line, id] : cases)
        EXPECT_EQ(prprojXML::referencedId(line, "<Clip ObjectRef=\""), id) << line;
}

TEST(TagReading, ValuesChangeOnlyWhenPresentAndWellFormed) {
    qvUtf8String text = "kept";
    int64_t number = 7;
    bool flag = true;
    // Covers empty values, a missing end marker or tag, and wrong formats: 1.5 is not an integer
    // and yes is not a boolean. The starting values must survive all three lines.
    for (const char* line : {"<A></A><N></N><B></B>", "<A>x", "<N>1.5</N><B>yes</B>"}) {
        prprojXML::readText(line, "<A>", "</A>", text);
        prprojXML::readInt64(line, "<N>", "</N>", number);
        prprojXML::readBool(line, "<B>", "</B>", flag);
    }
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(flag);
    prprojXML::readText("<A>v</A><N>-3</N><B>false</B>", "<A>", "</A>", text);
    prprojXML::readInt64("<A>v</A><N>-3</N><B>false</B>", "<N>", "</N>", number);
    prprojXML::readBool("<A>v</A><N>-3</N><B>false</B>", "<B>", "</B>", flag);
    EXPECT_EQ(text, "v");
    EXPECT_EQ(number, -3);
    EXPECT_FALSE(flag);
}

TEST(TagReading, FilledRecordNeedsAContainerAndAnId) {
    EXPECT_EQ(prprojXML::getFilledRecord<SubClipXMLInfos>(nullptr, &ProjectInfosXML::subClipInfos, "1"),
              nullptr);
    const auto project = std::make_shared<ProjectInfosXML>();
    EXPECT_EQ(prprojXML::getFilledRecord<SubClipXMLInfos>(project, &ProjectInfosXML::subClipInfos, ""),
              nullptr);
    const auto record =
        prprojXML::getFilledRecord<SubClipXMLInfos>(project, &ProjectInfosXML::subClipInfos, "1");
    ASSERT_NE(record, nullptr);
    // The result is the very record stored in the map, so filling it fills the index.
    EXPECT_EQ(project->subClipInfos.at("1"), record);
}

} // namespace
