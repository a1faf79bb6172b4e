#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz") and runs each for SECONDS
# (default 25) from its seed corpus in tests/fuzz/corpus/<target>. New
# inputs go to build/fuzz/corpus/<target>; an input that fails is kept in
# build/fuzz/findings/<target>/ and ends the run with an error.
#   bash tests/fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp_fuzzer settings_fuzzer skin_format_fuzzer gif_encoder_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
failed=()
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t findings=build/fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  echo "== $t: $seconds s"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "build/fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$t" \
      2>"build/fuzz/$t.log"; then
    tail -n 40 "build/fuzz/$t.log"
    failed+=("$t")
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)' "build/fuzz/$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build/fuzz/findings/)"
  exit 1
fi
