# Shared by the runner tests (sourced, not run).
#   runner_begin BUILD   sets BUILD and RUN (the build's vcsplay-run), makes $TMP
#                        (removed on exit), sets fails=0 and fail(); ends the test
#                        at once when the runner is not built
runner_begin() {
  BUILD="$1"
  RUN="$BUILD/tools/runner/vcsplay-run"
  TMP=$(mktemp -d)
  trap 'rm -rf "$TMP"' EXIT
  fails=0
  [ -x "$RUN" ] || { echo "FAIL: $RUN not built"; exit 1; }
}

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
