#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vellacor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ "$(uname)" != Darwin ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Vellacor 需要图形界面，但当前没有显示器（DISPLAY 与 WAYLAND_DISPLAY 均未设置）。" >&2
    echo "Vellacor needs a display, and there is none (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "例如 / for example: xvfb-run -a bash scripts/start.sh" >&2
    exit 1
fi
sample=build/sample/sample-photo.jpg
if [ ! -f "$sample" ]; then
    mkdir -p build/sample
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=3024x1864" -frames:v 1 "$sample"
fi
exec build/src/app/vellacor --photo "$sample" "$@"
