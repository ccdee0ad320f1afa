#!/usr/bin/env bash
# Configures and builds Vellacor into build/ (Release with debug info, Ninja).
# VELLACOR_WERROR=ON turns compiler warnings into errors, as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELLACOR_WERROR="${VELLACOR_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
