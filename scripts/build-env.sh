# Shared by scripts/test and scripts/demo: configure and build into build/ with ccache.
#   POS_JOBS     parallel compile jobs (default: the number of cores)
#   POS_BUILD    build folder (default: build)
#   POS_TARGETS  what to build (default: everything)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so two checkouts of the tree share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
POS_JOBS="${POS_JOBS:-$(nproc)}"
POS_BUILD="${POS_BUILD:-build}"
pos_build() {
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$POS_BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$POS_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
  fi
  local targets=()
  [ -n "${POS_TARGETS:-}" ] && targets=(--target ${POS_TARGETS})
  cmake --build "$POS_BUILD" -j "$POS_JOBS" "${targets[@]}"
}
