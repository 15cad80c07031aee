#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test program runs with HOME at a temporary folder, so nothing reaches the real home.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    dmtest::ScopedHome home;
    return RUN_ALL_TESTS();
}
