#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vellacor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
sample=build/sample/sample-photo.jpg
if [ ! -f "$sample" ]; then
    mkdir -p build/sample
    ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=3024x1864" -frames:v 1 "$sample"
fi
exec build/src/app/vellacor --photo "$sample" "$@"
