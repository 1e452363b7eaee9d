#!/usr/bin/env bash
# Fuzzes the readers of untrusted text (native clang build, libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer; see tests/fuzz/).
#
#   scripts/fuzz.sh short [seconds]            every target for a few seconds (default 2),
#                                              after replaying its committed corpus: part of scripts/test.sh
#   scripts/fuzz.sh long [seconds] [target...] each target (default all) for the given time
#                                              (default 600), one at a time at low priority, its finds kept in
#                                              build/fuzz/work/<target>; prints inputs run and time per target
#   FUZZ_RUNS=10000000 scripts/fuzz.sh long 86400 ...
#                                              the same, but each target stops after that many inputs
#
# An input that crashes, hangs (over 1 s), leaks or trips a sanitizer or a
# reader check ends the run with a failure and is left as
# build/fuzz/findings/<target>/crash-*, timeout-*, leak-* or oom-* (the
# run's output beside it, short-run.log or long-run.log); it belongs in
# tests/fuzz/corpus/<target>/ as regress-<what> once mended.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_ROOT:-build}/fuzz
mode=${1:-short}
shift || true

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j 2 >/dev/null

# The dictionary and the input size that suit each target: the definition's
# parsers are slow on big inputs, and a section is small.
options_for() {
    case $1 in
        definition)          echo "-dict=$root/tests/fuzz/definition.dict -max_len=2048" ;;
        placeholders)        echo "-dict=$root/tests/fuzz/definition.dict -max_len=2048" ;;
        stored_definition)   echo "-max_len=4096" ;;
        task_definition)     echo "-dict=$root/tests/fuzz/task.dict -max_len=2048" ;;
        permission_command)  echo "-dict=$root/tests/fuzz/permission.dict -max_len=1024" ;;
        installed_record|backup_index|registration_list|journal_file)
                             echo "-dict=$root/tests/fuzz/records.dict -max_len=4096" ;;
        *)                   echo "-max_len=4096" ;;
    esac
}

all_targets() {
    for f in tests/fuzz/targets/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
}

# A failing input stops libFuzzer with a non-zero status; the sanitizers
# stop at their first report.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {  # target seconds work-folder
    local target=$1 seconds=$2 work=$3 findings="$build/findings/$1"
    # A short run (the test command) may go on beside a long one.
    local log="$findings/$mode-run.log"
    mkdir -p "$work" "$findings"
    # shellcheck disable=SC2046
    "${runner[@]}" "$build/bin/${target}_fuzz" $(options_for "$target") -timeout=1 -rss_limit_mb=2048 \
        -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1 || {
        echo "FAIL $target: see $log"
        grep -a -E 'ERROR|runtime error|reader check failed|SUMMARY' "$log" | head -5
        return 1
    }
    local runs time
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    printf '%-20s %12s inputs in %5s s (%s/s), corpus %s\n' "$target" "$runs" "$time" \
        "$(( runs / (time > 0 ? time : 1) ))" "$(ls "$work" | wc -l)"
}

failed=0
runner=(env)
case $mode in
    short)
        seconds=${1:-2}
        scratch=$(mktemp -d)
        trap 'rm -rf "$scratch"' EXIT
        for target in $(all_targets); do
            run_target "$target" "$seconds" "$scratch/$target" || failed=1
        done
        ;;
    long)
        seconds=${1:-600}
        shift || true
        targets=${*:-$(all_targets)}
        # One core at a low priority: the machine has other work.  Not the
        # lowest: the hang limit is wall-clock time, and a fuzzer starved of
        # the processor for a second reports a hang that is not there.
        runner=(nice -n "${FUZZ_NICE:-10}")
        for target in $targets; do
            run_target "$target" "$seconds" "$build/work/$target" || failed=1
        done
        ;;
    *)
        echo "usage: $0 short [seconds] | long [seconds] [target...]" >&2
        exit 2
        ;;
esac
exit $failed
