#pragma once

#include "Adobe/oltHost.h"

// Dunmarrow's host information: product name, version, addresses, credits and logo.
class zkHost : public oltHost {
public:
    zkHost(QV_PLUGIN plugin, OQN_HOST host, bool skipAppOnInit);

    void UpdateHostInfo() override;
};
