# Shared by scripts/test and scripts/check-sanitizers: runs ctest offscreen on a
# build folder, inside a private D-Bus session with a Secret Service
# (gnome-keyring) for the credential-store tests, where both are installed.
#   pos_ctest DIR [ctest arguments...]
#   POS_JOBS   parallel tests (default: the number of cores)
pos_ctest() {
  local dir=$1
  shift
  export QT_QPA_PLATFORM=offscreen
  export CTEST_OUTPUT_ON_FAILURE=1
  local jobs=${POS_JOBS:-$(nproc)}
  if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    # A throw-away keyring of its own, unlocked with a throw-away password.
    local keyring_home rc=0
    keyring_home=$(mktemp -d)
    XDG_DATA_HOME="$keyring_home" dbus-run-session -- bash -c '
      printf "pos-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
      dir=$1 jobs=$2
      shift 2
      ctest --test-dir "$dir" -j "$jobs" --timeout 300 "$@"' _ "$dir" "$jobs" "$@" 2> >(grep -v "^dbus-daemon" >&2) || rc=$?
    rm -rf "$keyring_home"
    return "$rc"
  fi
  ctest --test-dir "$dir" -j "$jobs" --timeout 300 "$@"
}
