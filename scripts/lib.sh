# Sourced by scripts/run and scripts/test (from the repository root). Both configure build/
# through `configure`, so either one run first leaves the tree the other expects.

# Log calls carry their file's build timestamp, which nothing shows: let ccache reuse them.
export CCACHE_SLOPPINESS=time_macros

# configure <build-dir> [extra cmake arguments...]. Runs every time (it is quick), so that
# an existing tree also gets these settings.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DTD_WERROR=ON "$@" >/dev/null
}
