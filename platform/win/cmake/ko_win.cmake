# CMake helpers of the Windows stand-in. Included by platform/win; other
# folders may include this file themselves (it guards itself).
include_guard(GLOBAL)
