# Sourced by scripts/run and scripts/test (from the repository root). Both configure build/
# through `configure`, so either one run first leaves the tree the other expects.

# Log calls carry their file's build timestamp, which nothing shows: let ccache reuse them.
export CCACHE_SLOPPINESS=time_macros

# configure <build-dir> [extra cmake arguments...]. Runs every time (it is quick), so that
# an existing tree also gets these settings. An optimised build without debug info unless the
# arguments choose another type (a later -D wins): debug info would double build times.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DTD_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    "$@" >/dev/null
}
