#!/usr/bin/env bash
# scripts/fuzz.sh on command lines it must refuse: each case runs a copy of the
# script in a tree of its own with FUZZ_BUILD=0 (nothing is built) and checks
# the exit status, the message, and that the tree holds nothing new after it.
#
#   fuzz_arguments_test.sh <path of scripts/fuzz.sh>
set -uo pipefail
script=$1
tmp=$(mktemp -d)
streams=$(mktemp -d)
trap 'rm -rf "$tmp" "$streams"' EXIT
mkdir "$tmp/scripts"
cp "$script" "$tmp/scripts/fuzz.sh"
chmod +x "$tmp/scripts/fuzz.sh"
names="parameter_records parameter_load interface_file object_path command_line registry_store tsv_rows"
usage="usage: scripts/fuzz.sh TARGET SECONDS"
failures=0

# check STATUS PATTERN ARGS...: PATTERN is an extended regular expression that
# the output (stdout and stderr) must match; ^ and $ are its start and end.
check() {
  local expected=$1 pattern=$2 output status left
  shift 2
  output=$(cd "$tmp" && FUZZ_BUILD=0 scripts/fuzz.sh "$@" 2>&1)
  status=$?
  left=$(cd "$tmp" && find . -mindepth 1 -not -path './scripts' -not -path './scripts/fuzz.sh')
  if [ "$status" != "$expected" ] || ! [[ $output =~ $pattern ]] || [ -n "$left" ]; then
    printf 'FAIL: fuzz.sh%s\n  exit status %s (expected %s)\n  output: %s\n  expected output: %s\n  left behind: %s\n' \
      "$(printf ' "%s"' "$@")" "$status" "$expected" "$output" "$pattern" "${left:-nothing}"
    failures=$((failures + 1))
    rm -rf "$tmp/build"
  fi
}

# check_help ARGS...: the usage line first, then each way to call the script
# and the targets, all on the standard output; nothing on the error output,
# status 0, nothing left in the tree.
check_help() {
  local output errors status left
  output=$(cd "$tmp" && FUZZ_BUILD=0 scripts/fuzz.sh "$@" 2>"$streams/err")
  status=$?
  errors=$(cat "$streams/err")
  left=$(cd "$tmp" && find . -mindepth 1 -not -path './scripts' -not -path './scripts/fuzz.sh')
  if [ "$status" != 0 ] || [[ $output != "$usage"* ]] || [[ $output != *"--seeds [TARGET...]"* ]] ||
    [[ $output != *"--list"* ]] || [[ $output != *"$names"* ]] || [ -n "$errors" ] || [ -n "$left" ]; then
    printf 'FAIL: fuzz.sh%s\n  exit status %s (expected 0)\n  standard output: %s\n  error output: %s\n  left behind: %s\n' \
      "$(printf ' "%s"' "$@")" "$status" "$output" "${errors:-nothing}" "${left:-nothing}"
    failures=$((failures + 1))
  fi
}

# A name is one whole target per argument, never part of the list of them.
check 2 "no target \"parameter_load interface_file\"; the targets are: $names" "parameter_load interface_file" 5
check 2 "no target \"parameter_load interface_file\"; the targets are: $names" --seeds "parameter_load interface_file"
check 2 "no target \"load\"; the targets are: $names" load 5
check 2 "no target \"nope\"; the targets are: $names" --seeds tsv_rows nope
check 2 "no target \"\"; the targets are: $names" --seeds ""
check 2 "no target \"--list\"" --seeds --list
# The seconds are a whole number above 0; behind them only libFuzzer options.
check 2 "how many seconds to fuzz tsv_rows\?.*$usage" tsv_rows
check 2 "how many seconds to fuzz tsv_rows\?.*$usage" tsv_rows 0
check 2 "how many seconds to fuzz tsv_rows\?.*$usage" tsv_rows 5x
check 2 "\"corpus\" is no libFuzzer option.*$usage" tsv_rows 5 -fork=4 corpus
# No arguments, an unknown switch, --list with more.
check 2 "$usage" 
check 2 "$usage" --nope
check 2 "$usage" --list tsv_rows
check 0 "^${names// /$'\n'}\$" --list
# Its help, alone; with more it is a faulty command line.
check_help --help
check_help -h
check 2 "$usage" --help tsv_rows
# Valid, but the targets are not built (FUZZ_BUILD=0).
check 1 "build/fuzz/fuzz/fuzz_tsv_rows is not built; run without FUZZ_BUILD=0" tsv_rows 5
check 1 "is not built; run without FUZZ_BUILD=0" --seeds tsv_rows

if [ "$failures" -gt 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "all cases passed"
