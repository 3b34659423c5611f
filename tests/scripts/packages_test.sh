#!/usr/bin/env bash
# The package check of scripts/test against a fake dpkg-query on the PATH:
# both instances of a multi-arch package installed, one missing, none, and
# an architecture-independent package. Runs as an ordinary user.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/packages.sh"

fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# The fake answers from $FAKE_DB ("name:arch status" lines) like dpkg-query:
# the instances of each "name:*" pattern asked for, exit 1 if one matched none.
cat >"$fake/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
rc=0
for a in "$@"; do
  case "$a" in -W|-f=*) continue ;; esac
  name=${a%:\*}
  grep -E "^$(printf '%s' "$name" | sed 's/[+.]/\\&/g'):[a-z0-9]+ " "$FAKE_DB" || rc=1
done
exit $rc
FAKE
chmod +x "$fake/dpkg-query"
export PATH="$fake:$PATH" FAKE_DB="$fake/db"

fails=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2], got [$3]"; fails=$((fails + 1)); fi
}

printf '%s\n' 'libxml2-dev:amd64 installed' 'libxml2-dev:armhf installed' \
  'g++:amd64 installed' 'fonts-dejavu-core:all installed' >"$FAKE_DB"
check "both instances installed" "" "$(missing_packages amd64 libxml2-dev g++ fonts-dejavu-core)$(missing_packages armhf libxml2-dev)"

printf '%s\n' 'libxml2-dev:amd64 installed' 'libpng-dev:armhf installed' \
  'libpng-dev:amd64 installed' 'g++:amd64 config-files' >"$FAKE_DB"
check "one instance missing" " libxml2-dev:armhf" "$(missing_packages armhf libxml2-dev libpng-dev)"
check "removed with its files kept" " g++:amd64" "$(missing_packages amd64 g++ libxml2-dev)"

: >"$FAKE_DB"
check "none installed" " libxml2-dev:amd64 g++:amd64" "$(missing_packages amd64 libxml2-dev g++)"

[ "$fails" = 0 ]
