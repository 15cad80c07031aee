#pragma once

#include "PrProjXML/Analysis/BinRelativeInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

// One bin of the project panel.
struct BinInfos {
    qvUtf8String nodeId;
    qvUtf8String name;
    qvUtf8String objectId;
    bool isRootBin = false;
    bool isSmartBin = false;
    std::weak_ptr<BinRelativeInfos> binPosition;
    // In index order.
    std::vector<std::shared_ptr<BinRelativeInfos>> children;
};
