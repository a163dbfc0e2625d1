#!/usr/bin/env bash
# The version the build writes (cmake/KestrovaVersion.cmake): the commit git describes, marked
# dirty while the tree has changes, a tag where there is one, and a plain word where there is no
# git at all (a source tarball).
# Usage: version_test.sh SOURCE_ROOT SCRATCH
set -euo pipefail
source_root=${1:?usage: version_test.sh SOURCE_ROOT SCRATCH}
scratch=${2:?usage: version_test.sh SOURCE_ROOT SCRATCH}
rm -rf "$scratch"
mkdir -p "$scratch/tree"
tree=$scratch/tree
failures=0

# The version the script writes for the tree as it is now.
version_of() {
    cmake -DSOURCE_DIR="$tree" -DOUTPUT="$scratch/version.h" -DPROJECT_VERSION=9.8.7 \
        -P "$source_root/cmake/KestrovaVersion.cmake" >/dev/null
    sed -n 's/^#define KESTROVA_VERSION "\(.*\)"$/\1/p' "$scratch/version.h"
}
expect() {
    local what=$1 wanted=$2 got
    got=$(version_of)
    if [ "$got" != "$wanted" ]; then
        echo "FAIL $what: \"$got\", not \"$wanted\"" >&2
        failures=$((failures + 1))
    fi
}
in_tree() { git -C "$tree" -c user.name=t -c user.email=t@t -c commit.gpgsign=false "$@" >/dev/null; }

echo 'int main() {}' >"$tree/main.c"
expect "a tree without git" "9.8.7 (built from a source tarball)"
echo 'gitdir: /nowhere' >"$tree/.git"
expect "a .git git cannot read" "9.8.7 (commit unknown: git could not describe the tree)"
rm "$tree/.git"
in_tree init -q
in_tree add main.c
in_tree commit -q -m first
first=$(git -C "$tree" rev-parse --short HEAD)
expect "a commit" "9.8.7 (commit $first)"
echo '// changed' >>"$tree/main.c"
expect "a change not committed" "9.8.7 (commit $first-dirty)"
in_tree commit -q -a -m second
in_tree tag v9.8.7 HEAD~1
second=$(git -C "$tree" rev-parse --short HEAD)
expect "a commit after a tag" "9.8.7 (commit v9.8.7-1-g$second)"
# The header is rewritten only when the version changes, so a build at one commit compiles
# nothing again.
before=$(stat -c %Y.%N "$scratch/version.h")
sleep 1
version_of >/dev/null
[ "$(stat -c %Y.%N "$scratch/version.h")" = "$before" ] || {
    echo "FAIL the header was rewritten with the same version" >&2
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ]
