// COM initialised and the host's classes registered for a whole test program.
#pragma once

#include <gtest/gtest.h>

namespace ko_test {

// A test folder's own sources register it once (an environment registered
// from this library alone would not be linked in):
//   const auto* environment =
//       ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);
class host_environment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace ko_test
