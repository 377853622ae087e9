# The demo's build (cmake -C cmake/demo.cmake): the system's library, the
# host application and the sample generator in Release, without the tests
# and benchmarks, so that configuring needs none of their packages
# (GoogleTest, Google Benchmark) and scripts/setup demo installs enough.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(KO_TESTS OFF CACHE BOOL "" FORCE)
set(KO_BENCH OFF CACHE BOOL "" FORCE)
set(KO_FUZZ OFF CACHE BOOL "" FORCE)
