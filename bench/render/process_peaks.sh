#!/usr/bin/env bash
# Peak memory of the whole program rendering each hostile class with
# --dump-html, as maximum resident set size less that of a one-line document
# (process start, libraries), for one or two builds side by side.
#
#   bench/render/process_peaks.sh MIB BIN [BEFORE_BIN] [CLASS...]
#
# Classes default to every hostile one; "readme" is the realistic document.
# BIN is the program proper (build/release/app/tallowenmd-gui). Prints one
# line per class: MB added by BIN (and BEFORE_BIN) and bytes per input byte.
# Check free memory first: some classes take over 200 bytes per input byte
# before the parse holds its nodes a block at a time.
set -euo pipefail
cd "$(dirname "$0")/../.."
mib=$1 bin=$2; shift 2
before=
if (($#)) && [[ -x $1 ]]; then before=$1; shift; fi
gen=build/release/bench/render/bench_render
classes=("$@")
((${#classes[@]})) || mapfile -t classes < <(grep -o '{"[a-z0-9-]*", ' bench/render/hostile_inputs.h | grep -o '[a-z0-9-]*')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'x\n' > "$work/small.md"

# Maximum resident set size in kB of one dump.
peak_kb() {
  /usr/bin/time -f '%M' -o "$work/time" "$1" --dump-html "$2" "$work/out.html" >/dev/null 2>&1 || true
  tail -1 "$work/time"
}

# MB added and bytes per input byte.
figures() { awk -v kb="$1" -v size="$2" 'BEGIN { printf "%10.0f %8.1f", kb / 1024, kb * 1024 / size }'; }

base=$(peak_kb "$bin" "$work/small.md")
[[ -n $before ]] && base_before=$(peak_kb "$before" "$work/small.md")
printf '%-30s %10s %8s' class "MB" "B/byte"
[[ -n $before ]] && printf ' %10s %8s' "MB before" "B/byte"
printf '\n'
for c in "${classes[@]}"; do
  "$gen" write "$c" $((mib << 20)) > "$work/in.md"
  size=$(stat -c %s "$work/in.md")
  kb=$(( $(peak_kb "$bin" "$work/in.md") - base ))
  printf '%-30s %s' "$c" "$(figures "$kb" "$size")"
  if [[ -n $before ]]; then
    kb=$(( $(peak_kb "$before" "$work/in.md") - base_before ))
    printf ' %s' "$(figures "$kb" "$size")"
  fi
  printf '\n'
done
