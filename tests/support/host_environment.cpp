#include "support/host_environment.h"

#include <cstdlib>

#include "ko_host_standin.h"
#include "ko_win_standin.h"

namespace ko_test {

void host_environment::SetUp() {
    f_own_files = std::make_unique<temp_folder>();
    ::setenv("KO_REGISTRY_FILE", f_own_files->file("registry.reg").c_str(), 1);
    ::setenv("KO_SHORT_PATH_DIR", f_own_files->file("short").c_str(), 1);
    CoInitialize(nullptr);
    ASSERT_EQ(S_OK, ko_host::register_classes());
}

void host_environment::TearDown() {
    ko_host::revoke_classes();
    CoUninitialize();
    f_own_files.reset();
}

} // namespace ko_test
