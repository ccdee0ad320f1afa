#!/bin/sh
# Runs every libFuzzer target for a while, a few at a time.
#   fuzz/run.sh [seconds per target] [build folder] [parallel targets]
# The build folder must be configured with -DCMAKE_CXX_COMPILER=clang++ -DVELLACOR_FUZZ=ON.
# New inputs go to <build>/fuzz-work/<target>/corpus (the seeds in fuzz/corpus stay as they
# are); crashes, leaks and timeouts go to <build>/fuzz-work/<target>/ with the target's log.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
build=$(cd "${2:-$here/../build-fuzz}" && pwd)
parallel=${3:-6}
targets="fuzz_bin_io fuzz_regions_txt fuzz_bg_slots_txt fuzz_skin_dir fuzz_project_file
    fuzz_info_plist fuzz_command_line fuzz_names fuzz_image_jpeg fuzz_image_png fuzz_image_heif"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run_one() {
    target=$1
    work="$build/fuzz-work/$target"
    mkdir -p "$work/corpus"
    # A picture may claim up to the loader's own bound of 1 GB decoded, which AddressSanitizer
    # roughly doubles and decodes in tens of seconds; only more than that is a finding.
    rss_limit=2048
    timeout=10
    case $target in
        fuzz_image_*) max_len=65536 rss_limit=3072 timeout=60 ;;
        fuzz_project_file | fuzz_info_plist | fuzz_skin_dir) max_len=16384 ;;
        *) max_len=4096 ;;
    esac
    (cd "$work" && "$build/fuzz/$target" "$work/corpus" "$here/corpus/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb="$rss_limit" -timeout="$timeout" \
        -print_final_stats=1 -artifact_prefix="$work/" >"$work/log.txt" 2>&1) || true
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log.txt" | grep -o '[0-9]*$' || true)
    found=$(ls "$work" | grep -E '^(crash|leak|timeout|oom)-' || true)
    echo "$target: ${runs:-?} runs${found:+, found: $found}"
}

if [ "${VELLACOR_FUZZ_ONE:-}" ]; then
    run_one "$VELLACOR_FUZZ_ONE"
    exit 0
fi
for target in $targets; do echo "$target"; done |
    xargs -P "$parallel" -I{} env VELLACOR_FUZZ_ONE={} "$0" "$seconds" "$build" "$parallel"
