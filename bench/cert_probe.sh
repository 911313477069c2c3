#!/usr/bin/env bash
# Runs cert_probe_bench against FreeRDP's shadow server on 127.0.0.1 (NLA), on a private Xvfb
# for the server to share. Usage: bench/cert_probe.sh [BUILD_DIR] (default: build-bench)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
if [ "${INNER:-}" != 1 ]; then
    exec env INNER=1 "$here/../tests/xvfb-run.sh" "$0" "$build"
fi
work=$(mktemp -d)
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
winpr-hash -u bench -p bench -f sam >"$work/sam"
for _ in $(seq 50); do
    port=$(shuf -i 20000-60000 -n 1)
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
HOME=$work XDG_CONFIG_HOME=$work freerdp-shadow-cli /bind-address:127.0.0.1 /port:"$port" \
    /sam-file:"$work/sam" /sec:nla +auth >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 600); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
TAVORIN_BENCH_RDP=127.0.0.1:$port "$build/bench/cert_probe_bench"
