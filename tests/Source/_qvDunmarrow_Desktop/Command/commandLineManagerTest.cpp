/*
 * Registers handlers with commandLineManager and runs argument lists through it, checking which
 * handler answers, what it receives and how a line without one is refused.
 */
#include "Command/commandLineManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(commandLineManager, RegisteredHandlerGetsTheWholeLineAndGivesTheResult) {
    std::vector<qvUtf8String> received;
    commandLineManager::registerCommand("-registeredForTest",
                                        [&received](const std::vector<qvUtf8String>& args) {
                                            received = args;
                                            return 7;
                                        });
    std::vector<qvUtf8String> args = {"-registeredForTest", "a", "b"};
    EXPECT_EQ(commandLineManager::processFromCommandLine(args), 7);
    EXPECT_EQ(received, args);

    // Registering a name again replaces its handler, so 8 comes back instead of 7. It also drops
    // the lambda that refers to the local variable received, which ends with this test.
    commandLineManager::registerCommand("-registeredForTest",
                                        [](const std::vector<qvUtf8String>&) { return 8; });
    EXPECT_EQ(commandLineManager::processFromCommandLine(args), 8);
}

// Both refusals return -1, so only the text on stderr tells them apart. Reading the captured text
// ends the capture, which is why it is started again for the second call.
TEST(commandLineManager, UnknownOrEmptyLineIsRefused) {
    std::vector<qvUtf8String> unknown = {"-noSuchCommand"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(commandLineManager::processFromCommandLine(unknown), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Command Line not found !");

    std::vector<qvUtf8String> empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(commandLineManager::processFromCommandLine(empty), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Command Line is empty !");
}
