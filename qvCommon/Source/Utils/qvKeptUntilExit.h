#pragma once

#include <memory>

// Keeps large structures alive until the process ends and never destroys them: the end of the process
// returns their memory at once, where tearing millions of records down one by one takes seconds. Only
// for structures whose destructors do nothing but free memory.
class qvKeptUntilExit {
public:
    static void keep(std::shared_ptr<const void> object);
};
