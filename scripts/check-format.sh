#!/usr/bin/env bash
# The C++ lines a change adds or alters are laid out as .clang-format says; the rest of the tree
# stays as it was written. The change is what this branch adds to main, uncommitted work
# included; on main itself (a clean clone, as CI has), what its last commit did. FORMAT_BASE=REV
# names another starting point. Prints what clang-format would change and exits 1 where it would
# change anything; silent otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing checked" >&2
  exit 0
fi
if ! git clang-format -h >/dev/null 2>&1; then
  echo "check-format: no git clang-format (Debian's clang-format), nothing checked" >&2
  exit 0
fi
base=${FORMAT_BASE:-}
if [[ -z $base ]]; then
  base=$(git merge-base main HEAD 2>/dev/null || true)
  if [[ -z $base || $base == $(git rev-parse HEAD) ]]; then
    base=$(git rev-parse --verify --quiet 'HEAD~1^{commit}' || true)
  fi
fi
if [[ -z $base ]]; then
  echo "check-format: no commit to compare with (a shallow clone?), nothing checked" >&2
  exit 0
fi

# git clang-format runs clang-format on the changed lines alone; with --diff it changes nothing,
# prints what it would change, and exits 0 either way.
if ! diff=$(git clang-format --quiet --diff --extensions cpp,h "$base" -- 2>&1); then
  echo "check-format: git clang-format failed: $diff" >&2
  exit 1
fi
if [[ -n $diff ]]; then
  echo "check-format: lines changed since ${base:0:12} that .clang-format lays out otherwise:" >&2
  echo "$diff" >&2
  echo "check-format: 'git clang-format $base' lays them out so" >&2
  exit 1
fi
