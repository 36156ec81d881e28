# Shared by scripts/test and scripts/demo: configure and build into build/ with ccache.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
pos_build() {
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
  cmake --build build -j "$(nproc)"
}
