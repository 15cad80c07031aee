/*
 * Runs the module probe on an intact shared library, on damaged copies of it, on things that are
 * no library and on a module whose loading hangs. The probe gets copies in a temporary folder, so
 * the library this process has loaded is never altered.
 */
#include "Platform/qvModuleProbe.h"

#include "support/DamagedModule.h"
#include "support/FileContent.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <dlfcn.h>
#include <filesystem>

namespace {

// The file of a library this process has loaded: the one that holds cos.
std::string loadedMathLibrary() {
    Dl_info info{};
    double (*cosine)(double) = std::cos;
    // A zero result means that no loaded object holds the address; the empty name then stops the
    // test at its first assertion.
    if (::dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || info.dli_fname == nullptr)
        return "";
    return info.dli_fname;
}

TEST(qvModuleProbeTest, OnlyARegularFileThatLoadsInAChildIsSafe) {
    using Damage = dmtest::DamagedModule::Damage;
    const std::string library = loadedMathLibrary();
    ASSERT_FALSE(library.empty());
    dmtest::TempDir dir;
    const std::string copy = dir.file("library.so");
    std::filesystem::copy_file(library, copy);
    EXPECT_TRUE(qvModuleProbe::loadsSafely(copy));
    for (const Damage damage : dmtest::DamagedModule::kEveryDamage) {
        // The copy is renewed for each damage, as copy_file refuses an existing target and damages
        // must not add up.
        std::filesystem::remove(copy);
        std::filesystem::copy_file(library, copy);
        dmtest::DamagedModule damaged(copy, damage);
        EXPECT_FALSE(qvModuleProbe::loadsSafely(copy)) << dmtest::DamagedModule::name(damage);
        EXPECT_TRUE(damaged.neverBlocked()) << dmtest::DamagedModule::name(damage);
    }
    dmtest::writeFile(dir.file("text.so"), "not a library");
    EXPECT_FALSE(qvModuleProbe::loadsSafely(dir.file("text.so")));
    EXPECT_FALSE(qvModuleProbe::loadsSafely(dir.file("missing.so")));
    EXPECT_FALSE(qvModuleProbe::loadsSafely(dir.path()));
}

// The child that loads the module is killed at the limit: nothing waits for it, and it does not run on.
TEST(qvModuleProbeTest, AModuleWhoseLoadingNeverEndsIsNotWaitedForPastTheLimit) {
    dmtest::TempDir dir;
    const std::string module = dir.file("hanging.so");
    std::filesystem::copy_file(DM_HANGING_MODULE, module);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(qvModuleProbe::loadsSafely(module, std::chrono::milliseconds(300)));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the module really hung instead of failing at once; the upper one
    // leaves room for a slow machine.
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::seconds(5));
    const int child = std::stoi(dmtest::readFile(module + ".pid"));
    EXPECT_FALSE(dmtest::processRuns(child));
}

} // namespace
