/*
 * Checks that an object handed to keep outlives the caller's own reference, watching it through a
 * weak_ptr that owns nothing.
 */
#include "Utils/qvKeptUntilExit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(qvKeptUntilExit, KeepsTheObjectAliveAfterItsLastOwnerLetGo) {
    auto object = std::make_shared<std::string>("records");
    const std::weak_ptr<std::string> watch = object;
    qvKeptUntilExit::keep(object);
    object.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(*watch.lock(), "records");
}

} // namespace
