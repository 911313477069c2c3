#!/usr/bin/env bash
# A real session on loopback: FreeRDP's shadow server (NLA, one test account in a SAM file)
# and the real xfreerdp on a connection file that the launcher's code wrote. Run inside
# tests/xvfb-run.sh: both share its display. Every process started here is stopped by its id.
# Usage: real_client_check.sh WRITE_SESSION_FILE
set -euo pipefail
writer=$1
user=pruefer
domain=TESTDOM
password='Geheim-42!'
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

winpr-hash -u "$user" -p "$password" -d "$domain" -f sam >"$work/sam"
# A port nothing listens on.
for _ in $(seq 50); do
    port=$(shuf -i 20000-60000 -n 1)
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done

# Line-buffered: its log goes to a file, and the checks read it while it runs.
WLOG_LEVEL=INFO stdbuf -oL -eL freerdp-shadow-cli /bind-address:127.0.0.1 /port:"$port" /sam-file:"$work/sam" \
    /sec:nla +auth >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

# One session on `file`; waits (bounded) for the server to activate it or refuse it.
session() {
    local file=$1 log=$2
    : >"$log"
    tail -n0 -f "$work/server.log" >"$log" &
    local tailer=$!
    printf '%s\n' "$password" | xfreerdp "$file" /cert:ignore /from-stdin:force \
        >"$work/client.log" 2>&1 &
    local client=$!
    pids+=("$client" "$tailer")
    for _ in $(seq 600); do
        grep -q -e 'is activated' -e 'authentication failure' "$log" && break
        sleep 0.1
    done
    kill "$client" "$tailer" 2>/dev/null || true
    wait "$client" "$tailer" 2>/dev/null || true
}

fail=0
expect() { # what, pattern, log
    if grep -q -e "$2" "$3"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi
}
refute() {
    if grep -q -e "$2" "$3"; then echo "FAILED: $1"; fail=1; else echo "ok: $1"; fi
}

file=$("$writer" "/h:127.0.0.1:$port /u:$user /d:$domain /f:3" 9 1280 1024)
echo "connection file: $file"
tail -n 2 "$file"

session "$file" "$work/with-domain.log"
expect "the server found $user in $domain and activated the session" 'is activated' "$work/with-domain.log"
refute "no authentication failure" 'Could not find user in SAM database' "$work/with-domain.log"
# Full screen (row 9) on the 1280x1024 screen given to the writer, the size of the display
# the server shares: it sizes every session to that display, so a smaller size cannot show here.
expect "the session runs at the chosen full-screen size" 'is activated (1280x1024@' \
    "$work/with-domain.log"

# The same file without the line for the client: the domain no longer reaches the server.
grep -v '^/d:' "$file" >"$work/without-client-line.rdp"
session "$work/without-client-line.rdp" "$work/without-domain.log"
expect "without \"/d:\" the account in $domain is not found" 'Could not find user in SAM database' \
    "$work/without-domain.log"

if [ "$fail" != 0 ]; then
    echo "--- server log ---"; cat "$work/server.log"
    echo "--- client log ---"; tail -n 40 "$work/client.log"
fi
echo "$(( fail == 0 ? 1 : 0 )) passed, $fail failed"
exit "$fail"
