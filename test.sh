#!/usr/bin/env bash
# Installs what is missing, builds the test build (ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
./scripts/install-deps.sh

# The code style first: a file that differs from clang-format stops the run.
if ! ./scripts/format.sh --check; then
  echo "test.sh: the files above differ from scripts/format.sh; run it and build again" >&2
  exit 1
fi

BUILD_DIR=${BUILD_DIR:-build-test}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DVELKOR_SANITIZE=ON -DVELKOR_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" "$@"

# Thread checks: the tests labelled "threads" (tests/*/*StressTest.cpp) once
# more, built with ThreadSanitizer.
cd "$ROOT"
TSAN_DIR=${TSAN_DIR:-build-tsan}
TSAN_TARGETS=$(cd tests && ls */*StressTest.cpp 2>/dev/null | sed 's#/#_#; s#\.cpp$##' || true)
if [ -n "$TSAN_TARGETS" ]; then
  cmake -S . -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DVELKOR_TSAN=ON -DVELKOR_TESTS=ON >/dev/null
  cmake --build "$TSAN_DIR" -j "$JOBS" --target $TSAN_TARGETS
  cd "$TSAN_DIR"
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} ctest --output-on-failure -L threads
fi
