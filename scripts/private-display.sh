# Sourced by the screenshot scripts: starts Xvfb with one screen of $1
# (WIDTHxHEIGHT) on a display number that the server itself picks as free
# (-displayfd, so two scripts never race for one), exports DISPLAY, and stops
# every process recorded in `pids` (newest first) when the script exits.
# `name` names the script in messages.
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb writes the display's number to descriptor 3 once it takes clients.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display="$(head -n1 "$display_file")"
rm -f "$display_file"
[ -n "$display" ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
