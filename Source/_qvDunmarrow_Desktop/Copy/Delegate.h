#pragma once

#include "Copy/DM_CopyOperationDelegate.h"

// The delegate of every copy: it only logs.
class Delegate : public DM_CopyOperationDelegate {
public:
    void copyOperationWillStart(DM_CopyManager& operation) override;
    void copyOperationDidFinish(DM_CopyManager& operation) override;
};
