# shellcheck shell=bash
# Sourced by the scripts that build or run the tests: how many jobs the
# build and CTest run at once, from the environment variables CMake and
# CTest read themselves.
#
#   parallel_levels <script> <variable>...
#
# Each variable (CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL) keeps the
# value it has, or takes the number of processors when it is unset or empty,
# and is exported. A value that is no whole number of 1 or more stops the
# script (status 2) before it has done anything: CMake would refuse it only
# when the build starts, and CTest would run one test at a time without a
# word.
parallel_levels() {
  local script=$1 name value
  shift
  for name in "$@"; do
    value=${!name:-}
    if [ -z "$value" ]; then
      value=$(nproc)
    fi
    if ! [[ $value =~ ^[0-9]{1,6}$ ]] || [ $((10#$value)) -lt 1 ]; then
      printf '%s: %s must be a whole number of 1 or more, not %q\n' "$script" "$name" "$value" >&2
      exit 2
    fi
    export "$name=$((10#$value))"
  done
}
