/*
 * Runs main() unless cancelled beforehand, and marks the operation finished either way.
 */
#include "Platform/qvOperation.h"

void qvOperation::start() {
    if (!isCancelled()) {
        m_executing = true;
        main();
        m_executing = false;
    }
    m_finished = true;
}
