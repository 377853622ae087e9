#include "support/host_environment.h"

#include "ko_host_standin.h"
#include "ko_win_standin.h"

namespace ko_test {

void host_environment::SetUp() {
    CoInitialize(nullptr);
    ASSERT_EQ(S_OK, ko_host::register_classes());
}

void host_environment::TearDown() {
    ko_host::revoke_classes();
    CoUninitialize();
}

} // namespace ko_test
