# shellcheck shell=bash
# Sourced by the package checks (check-package.sh, check-arch-window.sh);
# each function fails the script with the caller's fail().

# lintian: no error and no warning; what else it says is shown.
check_lintian() {
  local report
  report="$(lintian --info --fail-on error,warning "$1" 2>&1)" || { echo "$report"; fail "lintian found errors or warnings"; }
  grep -v '^running with root privileges' <<<"$report" || true
}

# hardening-check on every program in an unpacked package: PIE, stack
# protector, fortified functions, RELRO and bind-now. Control-flow protection
# is not among Debian 12's flags, so it is not asked for. A program whose every
# copy goes to a buffer of a size known only at run time (memcpy, memmove,
# memset) has nothing the fortified functions could check, which
# hardening-check reports as missing: that case alone passes, the build having
# used _FORTIFY_SOURCE.
check_hardening() {
  local program report
  while IFS= read -r -d '' program; do
    [ "$(head -c 4 "$program" | od -An -tx1 | tr -d ' ')" = "7f454c46" ] || continue
    report="$(hardening-check --nocfprotection --verbose "$program")" && continue
    echo "$report"
    grep -qxF ' Fortify Source functions: no, only unprotected functions found!' <<<"$report" &&
      ! grep -E '^[[:space:]]+unprotected: ' <<<"$report" | grep -Evq 'unprotected: (memcpy|memmove|memset)$' &&
      hardening-check --nocfprotection --nofortify --quiet "$program" ||
      fail "hardening-check: ${program#"$1"}"
  done < <(find "$1" -type f -print0)
}
