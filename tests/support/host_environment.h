// COM initialised and the host's classes registered for a whole test program.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/files.h"

namespace ko_test {

// A test folder's own sources register it once (an environment registered
// from this library alone would not be linked in):
//   const auto* environment =
//       ::testing::AddGlobalTestEnvironment(new ko_test::host_environment);
// While the program runs, the stand-in's own files are in a temporary folder
// of the program's: KO_REGISTRY_FILE and KO_SHORT_PATH_DIR name a registry
// and a folder of short-path aliases there, for every look the program
// takes at them (a failure told through ProgIDFromCLSID reads the registry)
// and for every program it starts that names none of its own. The user's
// registry and caches are never read nor written.
class host_environment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<temp_folder> f_own_files;
};

} // namespace ko_test
