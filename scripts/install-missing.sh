# shellcheck shell=bash
# Sourced by the build and check scripts: `sudo` (empty when run as root)
# and `install_missing NAME PACKAGE...`, which installs with apt-get those
# of the Debian packages that are not installed yet, saying so as NAME.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
install_missing() {
  local name=$1 package
  local missing=()
  shift
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$name: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
