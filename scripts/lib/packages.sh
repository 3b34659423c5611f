# Which Debian packages are missing, asked per architecture.
#
#   missing_packages ARCH PKG...   prints " PKG:ARCH" for each PKG that has no
#                                  installed instance of ARCH (or of "all")
#
# A package installed for two architectures (libxml2-dev for the host and
# for armhf) makes "dpkg -s NAME" ambiguous, so every instance is listed
# with its architecture and each wanted one is looked up by name and
# architecture.
missing_packages() {
  local arch=$1 p out="" names=()
  shift
  for p in "$@"; do names+=("$p:*"); done
  local have
  have=$(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' "${names[@]}" 2>/dev/null || true)
  for p in "$@"; do
    if ! grep -qxF -e "$p:$arch installed" -e "$p:all installed" <<<"$have"; then
      out="$out $p:$arch"
    fi
  done
  echo "$out"
}
