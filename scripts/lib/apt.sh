# shellcheck shell=bash
# Installing Debian packages, for the scripts that need some: sourced, not run.
#   apt_missing PKG...        prints, one a line, the packages that are not installed
#   apt_install WHO PKG...    installs them as root or through a password-less sudo; WHO
#                             names the calling script in its messages. Non-zero on failure.
# Another install running (an unattended upgrade, a second build) holds the package manager's
# lock: we wait for it for up to ten minutes instead of failing at once. dpkg's lock has
# apt's own timeout; the package lists' lock has none, so an update that found it busy is
# tried again.

apt_missing() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      printf '%s\n' "$p"
    fi
  done
}

apt_install() {
  local who=$1
  shift
  [ $# -gt 0 ] || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo=(sudo)
    else
      echo "$who: installing packages needs root; run: sudo apt-get install $*" >&2
      return 1
    fi
  fi
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
  echo "$who: installing $*"
  local tries=0 out
  until out=$("${apt[@]}" update 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$out" || [ $((tries += 1)) -ge 60 ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    sleep 10
  done
  "${apt[@]}" install -y --no-install-recommends "$@"
}
