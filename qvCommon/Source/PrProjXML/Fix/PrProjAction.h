#pragma once

#include "PrProjXML/Fix/PRPROJ_ACTION_ID.h"
#include "PrProjXML/Fix/PRPROJ_ITEM_TYPE.h"
#include "String/qvUtf8String.h"

// The common part of every fix action. A plain record without virtual functions: the kind of the
// list that holds it tells its derived type, and it is always made as that type.
struct PrProjAction {
    bool success = false;
    PRPROJ_ACTION_ID id = noActionKind;
    PRPROJ_ITEM_TYPE itemType = itemType_unset;
    qvUtf8String itemID;
    bool isFileProjectItem = false;
    qvUtf8String groupKey;
};
