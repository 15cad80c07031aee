#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// The options of one project analysis. Each field bears the key the options file holds it under.
struct ProjectInfosOptions {
    qvUtf8String projectPath;
    qvUtf8String projectInfosResultPath;
    qvUtf8String binInfosResultPath;
    qvUtf8String sequenceTreeInfosResultPath;
    // Read from the file, consulted nowhere.
    bool onlyUsedElements = false;
    bool fromSeqList = false;
    std::vector<qvUtf8String> seqList;
    bool nestedSeqEntirelyUsed = false;
    bool multicamEntirelyUsed = false;
    bool getNestedSequencesInfos = true;
    bool qvWarpAllInfos = false;
    qvUtf8String commandID;
    bool fillPrProIDs = true;
    bool automaticTestMode = false;
};
