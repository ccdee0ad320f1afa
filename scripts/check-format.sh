#!/usr/bin/env bash
# Fails when a C++ source differs from the root .clang-format (Debian 12's clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format-14 || command -v clang-format)
find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 "$clang_format" --dry-run -Werror
echo "formatting: every source follows .clang-format"
