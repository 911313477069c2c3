#!/usr/bin/env bash
# Real sessions on loopback, the way a user starts them: FreeRDP's shadow server (NLA, one
# account in a SAM file), the real xfreerdp first on PATH, and the launcher started without a
# terminal (setsid, standard input from /dev/null). The test answers the launcher's own
# dialogs with xdotool, as a person would. Its own D-Bus session runs a real Secret Service
# (gnome-keyring-daemon). Bad input is typed the same way: odd passwords and user names, a
# name that does not resolve (that start runs in a network namespace of its own with no way
# out, so no name server is ever asked), a closed port, a server that drops the encryption.
# Run inside tests/xvfb-run.sh --wm. Every process started here is stopped by its id; nothing
# but 127.0.0.1 is contacted.
# Usage: real_client_check.sh TAVORIN
set -euo pipefail
tavorin=$1
atspi_dump=$(dirname "$0")/../../window/atspi_dump.py
user=pruefer
domain=TESTDOM
# Blanks, quotes and a leading "/" (umlauts are covered where no keyboard map is involved).
password='/Geheim 42! "x"'
title=Realtest
work=$(mktemp -d)
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/prog/daten"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail=0
ok() { echo "ok: $1"; }
bad() { # also tells what was on the screen then
    echo "FAILED: $1"
    fail=1
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "    window $id: $(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | cut -d= -f2)"
    done
    [ -n "${SHOT:-}" ] && import -window root "$SHOT" 2>/dev/null
    return 0
}
check() { # what, command...
    local what=$1; shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}

# A D-Bus session of the test's own, with a Secret Service whose login keyring is unlocked.
# Its socket is a file: a start in another network namespace reaches it too, as it reaches
# the display through /tmp/.X11-unix.
dbus-daemon --session --address="unix:dir=$work" --nofork --print-address=3 3>"$work/bus" \
    >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
printf 'schluesselbund\n' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$work/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true' && break
    sleep 0.1
done

printf '%s' "$password" >"$work/pw"
winpr-hash -u "$user" -p "$password" -d "$domain" -f sam >"$work/sam"
# Accounts for the bad input below, each with its own password. The hash of the empty password
# is written by hand: winpr-hash refuses to make it.
long255=$(printf 'k%.0s' $(seq 255))
printf 'Grüße Äöü ß€' >"$work/pw-umlaut"
printf '%s' "$long255" >"$work/pw-255"
printf '%s' "$long255$long255" | head -c 500 >"$work/pw-500"
printf 'Alice 1@' >"$work/pw-alice"
: >"$work/pw-empty"
winpr-hash -u umlaut -p "$(cat "$work/pw-umlaut")" -d "$domain" -f sam >>"$work/sam"
winpr-hash -u lang -p "$long255" -d "$domain" -f sam >>"$work/sam"
winpr-hash -u alice@corp.example -p "$(cat "$work/pw-alice")" -f sam >>"$work/sam"
echo "leer:$domain::31d6cfe0d16ae931b73c59d7e0c089c0:::" >>"$work/sam"
free_port() { # a port nothing listens on
    local p
    for _ in $(seq 50); do
        p=$(shuf -i 20000-60000 -n 1)
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || break
    done
    echo "$p"
}
port=$(free_port)

server=""
start_server() { # the server keeps its key in its configuration folder; a new one, a new key
    WLOG_LEVEL=INFO HOME=$1 XDG_CONFIG_HOME=$1 stdbuf -oL -eL freerdp-shadow-cli /bind-address:127.0.0.1 \
        /port:"$port" /sam-file:"$work/sam" /sec:nla +auth >>"$work/server.log" 2>&1 &
    server=$!
    pids+=("$server")
    for _ in $(seq 600); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
}
mkdir -p "$work/server-a" "$work/server-b"
: >"$work/server.log"
start_server "$work/server-a"

# A German keyboard, as the users have: umlauts, "ß" and "€" are typed on their own keys.
setxkbmap de
# The launcher shows itself to screen readers, so the test reads its message boxes as they do.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# With the session module, which the first session loads.
cp "$tavorin" "$work/prog/tavorin"
cp -r "$(dirname "$tavorin")/module" "$work/prog/module"
printf '[Config]\nTitle=%s\nWidth=200\ntsbox=1\nfade=0\n[A]\nRoot=a\n' "$title" \
    >"$work/prog/daten/tavorin.ini"

launcher=""
start_launcher() { # optional: a command the start runs under
    "$@" setsid "$work/prog/tavorin" </dev/null >>"$work/tavorin.log" 2>&1 &
    launcher=$!
    pids+=("$launcher")
}
# The visible window of ours whose name is $1 and, when given, whose role is $2; its id.
find_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if [ -z "${2:-}" ] || xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "\"$2\""; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
wait_window() { # name, role: waits (bounded) and prints the id
    for _ in $(seq 300); do
        find_window "$@" && return 0
        sleep 0.1
    done
    return 1
}
type_into() { # window, file whose text is typed, then keys
    local id=$1 file=$2; shift 2
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.2
    [ -n "$file" ] && xdotool type --delay "${delay:-15}" --file "$file"
    [ $# -gt 0 ] && xdotool key --delay 60 "$@"
    return 0
}
activated() { grep -c 'is activated' "$work/server.log" || true; }
wait_activated() { # more sessions than $1 activated
    for _ in $(seq 300); do
        [ "$(activated)" -gt "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_gone() { # pid: ended within the bound
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
        sleep 0.1
    done
    return 1
}
# Types the host (the server's, unless given) into the launcher's host box and connects.
connect() {
    local main
    main=$(wait_window ".* \\($title\\)") || { bad "the launcher's window appeared"; return 1; }
    printf '%s' "${1:-127.0.0.1:$port}" >"$work/host"
    type_into "$main" "" ctrl+a # the box offers the last host; typed over
    type_into "$main" "$work/host" Return
}
stop_client() { # the session's client, found by its window on our display
    local id pid
    for id in $(xdotool search --name '^FreeRDP: ' 2>/dev/null); do
        pid=$(xdotool getwindowpid "$id" 2>/dev/null) || continue
        pids+=("$pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
}
# A message box of ours on the screen (named $title, without a role of its own); its id.
wait_box() {
    local id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '"' || { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
# The text of the message box of ours on the screen as a screen reader reads it; then the box
# is closed.
box_text() {
    local id text
    id=$(wait_box) || return 1
    text=$(/usr/bin/python3 "$atspi_dump" "$launcher" 2>/dev/null |
        sed -n "/^alert|$title|/,\$p" | grep -m1 '^label|[^|]' | cut -d'|' -f2) || true
    type_into "$id" "" Return
    printf '%s' "$text"
}
# Where the password in file $1 can be read: the command lines and environments of all
# processes, the files under the session's folders.
password_seen() {
    local f pw
    pw=$(cat "$1")
    [ -n "$pw" ] || return 0
    for f in /proc/[0-9]*/cmdline /proc/[0-9]*/environ; do
        grep -qF -- "$pw" "$f" 2>/dev/null && echo "$f"
    done
    grep -rlF -- "$pw" "$HOME" "${XDG_CONFIG_HOME:-$HOME/.config}" \
        "${XDG_RUNTIME_DIR:-/nonexistent}" "$TMPDIR" 2>/dev/null || true
}
printf '%s' "$user" >"$work/user"
printf '%s' "$domain" >"$work/domain"
printf 'falsch' >"$work/wrong"

echo "--- 1: first connection, a wrong password, then the right one"
start_launcher
connect
if cert=$(wait_window "$title" tavorin-zertifikat); then
    ok "the certificate is shown at the first connection"
    type_into "$cert" "" alt+i # Immer vertrauen
else
    bad "the certificate is shown at the first connection"
fi
if logon=$(wait_window "$title" tavorin-anmeldung); then
    ok "the launcher asks for the logon"
    type_into "$logon" "$work/user" Tab
    type_into "$logon" "$work/domain" Tab
    type_into "$logon" "$work/wrong" Return
else
    bad "the launcher asks for the logon"
fi
if again=$(wait_box); then
    ok "a wrong password is told and a retry offered"
    type_into "$again" "" alt+j
    if logon=$(wait_window "$title" tavorin-anmeldung); then
        type_into "$logon" "$work/pw" Return
    fi
else
    bad "a wrong password is told and a retry offered"
fi
check "the retry reaches an authenticated session" wait_activated 0
check "the launcher ends once the session shows" wait_gone "$launcher"

# While the session runs: the password in no process's command line or environment, and in
# no file of the session's folders.
found=$(password_seen "$work/pw")
check "the password is in no command line, environment or file${found:+ ($found)}" test -z "$found"
stop_client

echo "--- 1a: a wrong password, and no retry: the launcher is back, the host in its box"
start_launcher
connect
if logon=$(wait_window "$title" tavorin-anmeldung); then
    type_into "$logon" "$work/user" Tab
    type_into "$logon" "$work/domain" Tab
    type_into "$logon" "$work/wrong" Return
    if again=$(wait_box); then
        type_into "$again" "" alt+n # Nein
    else
        bad "a wrong password is told and a retry offered"
    fi
else
    bad "the launcher asks for the logon"
fi
if wait_window ".* \\($title\\)" >/dev/null; then
    ok "the launcher's window is back"
    check "the host is still in the box" grep -q "^combo box|127.0.0.1:$port|" \
        <(/usr/bin/python3 "$atspi_dump" "$launcher" 2>/dev/null)
else
    bad "the launcher's window is back"
fi
check "the launcher still runs" kill -0 "$launcher"
kill "$launcher" 2>/dev/null || true
wait_gone "$launcher" || true

echo "--- 1b: bad input, typed as a user would"
# name | user | domain | password file | ms between keys | what the person sees: a session, or
# a message box that says the text given.
while IFS='|' read -r -u 9 name u d pwfile delay expect; do
    printf '%s' "$u" >"$work/case-user"
    printf '%s' "$d" >"$work/case-domain"
    before=$(activated)
    start_launcher
    connect
    if ! logon=$(wait_window "$title" tavorin-anmeldung); then
        bad "$name: the launcher asks for the logon"
        kill "$launcher" 2>/dev/null || true
        wait_gone "$launcher" || true
        continue
    fi
    type_into "$logon" "$work/case-user" Tab
    type_into "$logon" "$work/case-domain" Tab
    type_into "$logon" "$pwfile" Return
    delay=""
    if [ "$expect" = session ]; then
        check "$name: logs on" wait_activated "$before"
        check "$name: the launcher ends once the session shows" wait_gone "$launcher"
        found=$(password_seen "$pwfile")
        check "$name: the password is in no command line, environment or file${found:+ ($found)}" \
            test -z "$found"
        stop_client
        kill "$launcher" 2>/dev/null || true # still asking after a failure
        wait_gone "$launcher" || true
    else
        text=$(box_text) || text=""
        check "$name: the box says \"$expect\" (it said \"$text\")" grep -qF -- "$expect" <<<"$text"
        found=$(password_seen "$pwfile")
        check "$name: the password is in no command line, environment or file${found:+ ($found)}" \
            test -z "$found"
        type_into "$logon" "" Escape
        sleep 1
        check "$name: no session" test "$(activated)" = "$before"
        check "$name: no client" test -z "$(xdotool search --name '^FreeRDP: ' 2>/dev/null)"
        kill "$launcher" 2>/dev/null || true
        wait_gone "$launcher" || true
    fi
done 9<<CASES
umlauts, blanks and €|umlaut|$domain|$work/pw-umlaut|15|session
an empty password|leer|$domain|$work/pw-empty|15|session
255 characters|lang|$domain|$work/pw-255|3|session
500 characters|lang|$domain|$work/pw-500|3|Das Kennwort ist zu lang
DOMAIN\\user|$domain\\$user||$work/pw|15|session
DOMAIN\\user beside another domain|$domain\\$user|ANDERE|$work/pw|15|session
user@domain|alice@corp.example||$work/pw-alice|15|session
CASES

echo "--- 1d: a second start while the first waits, unseen, for its session"
# The client is held back until the test lets it go, so the second start falls into the wait.
mkdir -p "$work/hold"
cat >"$work/hold/xfreerdp" <<HOLD
#!/bin/sh
while [ ! -e "$work/go" ]; do sleep 0.1; done
exec "$(command -v xfreerdp)" "\$@"
HOLD
chmod +x "$work/hold/xfreerdp"
before=$(activated)
start_launcher env PATH="$work/hold:$PATH"
first=$launcher
connect
if logon=$(wait_window "$title" tavorin-anmeldung); then
    type_into "$logon" "$work/user" Tab
    type_into "$logon" "$work/domain" Tab
    type_into "$logon" "$work/pw" Return
else
    bad "the launcher asks for the logon"
fi
hidden() { ! find_window ".* \\($title\\)" >/dev/null; }
for _ in $(seq 300); do hidden && break; sleep 0.1; done
check "the first launcher's window is gone while it waits" hidden
check "the first launcher still waits" kill -0 "$first"
start_launcher
if wait_window ".* \\($title\\)" >/dev/null; then
    ok "a second start meanwhile shows its own window"
else
    bad "a second start meanwhile shows its own window"
fi
kill "$launcher" 2>/dev/null || true
wait_gone "$launcher" || true
touch "$work/go"
check "the held client reaches its session" wait_activated "$before"
check "the first launcher ends once the session shows" wait_gone "$first"
stop_client

echo "--- 1c: servers that cannot be reached, each told in a message box"
closed=$(free_port)
tls=$(free_port)
# Answers the connection request with TLS and closes as the handshake begins.
/usr/bin/python3 - "$tls" >"$work/tls.log" 2>&1 <<'PY' &
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
while True:
    c, _ = s.accept()
    c.recv(64)
    c.sendall(bytes.fromhex("030000130ed000001234000200080001000000"))
    c.recv(4096)
    c.close()
PY
pids+=($!)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$tls") 2>/dev/null && break; sleep 0.1; done
# A name that does not resolve is looked up only where no packet can leave: a network
# namespace with nothing in it.
netns=""
if unshare -n true 2>/dev/null; then
    netns="unshare -n"
elif unshare -rn true 2>/dev/null; then
    netns="unshare -rn"
fi
# host | the start runs under | what the box says
while IFS='|' read -r -u 9 host under expect; do
    if [ "$under" = none ]; then
        echo "SKIPPED: $host: no network namespace can be made here, and no name is ever looked up outside one"
        continue
    fi
    # shellcheck disable=SC2086 # a command and its options
    start_launcher $under
    connect "$host"
    text=$(box_text) || text=""
    check "$host: the box says \"$expect\" (it said \"$text\")" grep -qF -- "$expect" <<<"$text"
    check "$host: the launcher stays open" find_window ".* \\($title\\)" >/dev/null
    kill "$launcher" 2>/dev/null || true
    wait_gone "$launcher" || true
done 9<<CASES
127.0.0.1:$closed||Der Rechner '127.0.0.1' (Port $closed) ist nicht erreichbar
127.0.0.1:$tls||Der Server '127.0.0.1' (Port $tls) hat die verschlüsselte Verbindung abgebrochen
gibt-es-nicht.invalid|${netns:-none}|Der Rechner 'gibt-es-nicht.invalid' ist unbekannt
CASES

echo "--- 2: the same server again: no certificate question; the password kept"
start_launcher
connect
if logon=$(wait_window "$title" tavorin-anmeldung); then
    if find_window "$title" tavorin-zertifikat >/dev/null; then
        bad "no certificate question the second time"
    else
        ok "no certificate question the second time"
    fi
    before=$(activated)
    type_into "$logon" "$work/user" Tab
    type_into "$logon" "$work/domain" Tab
    type_into "$logon" "$work/pw" Tab space Return # Anmeldedaten speichern
    check "the second session is authenticated" wait_activated "$before"
else
    bad "no certificate question the second time"
fi
check "the launcher ends once the session shows" wait_gone "$launcher"
stop_client

echo "--- 3: with the kept password nothing is asked"
before=$(activated)
start_launcher
connect
asked=0
for _ in $(seq 300); do
    [ "$(activated)" -gt "$before" ] && break
    find_window "$title" >/dev/null && asked=1
    sleep 0.1
done
check "the third session is authenticated" test "$(activated)" -gt "$before"
check "nothing was asked" test "$asked" = 0
check "the launcher ends once the session shows" wait_gone "$launcher"
stop_client
found=$(password_seen "$work/pw")
check "the kept password is in no command line, environment or file${found:+ ($found)}" \
    test -z "$found"

echo "--- 3b: an entry for the login name: the account kept for the host is proposed"
# The entry names the login name (%username%), not the account kept in 2: the dialog proposes
# the kept one with its password, so OK alone logs on.
if [ "$(id -un)" = "$user" ]; then
    echo "SKIPPED: the login name is the kept account's, so nothing would be proposed"
else
    cp "$work/prog/daten/tavorin.ini" "$work/tavorin.ini.box"
    printf '[Config]\nTitle=%s\nWidth=200\nfade=0\n[A]\nRoot=a\nexpand=1\n0b=Sitzung\n0d=?TSC\n0p=/h:127.0.0.1:%s /u:%%username%% /d:%s\n' \
        "$title" "$port" "$domain" >"$work/prog/daten/tavorin.ini"
    printf 'sitz' >"$work/find"
    before=$(activated)
    start_launcher
    if main=$(wait_window ".* \\($title\\)"); then
        type_into "$main" "$work/find" Return # type to find, and Enter starts the entry
    fi
    if logon=$(wait_window "$title" tavorin-anmeldung); then
        proposed=$(/usr/bin/python3 "$atspi_dump" "$launcher" 2>/dev/null |
            grep -c "^combo box|$user|" || true)
        check "the kept account $user is proposed" test "$proposed" -gt 0
        type_into "$logon" "" Return
        check "OK alone logs on with the kept password" wait_activated "$before"
    else
        bad "the logon dialog asks with the kept account proposed"
    fi
    check "the launcher ends once the session shows" wait_gone "$launcher"
    stop_client
    found=$(password_seen "$work/pw")
    check "the proposed password is in no command line, environment or file${found:+ ($found)}" \
        test -z "$found"
    mv "$work/tavorin.ini.box" "$work/prog/daten/tavorin.ini"
fi

echo "--- 4: a new server key: a warning, and cancel starts nothing"
kill "$server"
wait "$server" 2>/dev/null || true
start_server "$work/server-b"
before=$(activated)
start_launcher
connect
if cert=$(wait_window "$title" tavorin-zertifikat-geaendert); then
    ok "the changed certificate is shown as a warning"
    type_into "$cert" "" Escape
else
    bad "the changed certificate is shown as a warning"
fi
sleep 2
check "cancel starts no client" test -z "$(xdotool search --name '^FreeRDP: ' 2>/dev/null)"
check "cancel starts no session" test "$(activated)" = "$before"
check "the launcher stays open" find_window ".* \\($title\\)" >/dev/null
kill "$launcher" 2>/dev/null || true
wait_gone "$launcher" || true

if [ "$fail" != 0 ] || [ -n "${SHOT:-}" ]; then
    echo "--- launcher output ---"; tail -n 40 "$work/tavorin.log"
    echo "--- server log ---"; tail -n 40 "$work/server.log"
    echo "--- keyring ---"; tail -n 20 "$work/keyring.log"
fi
echo "result: $([ "$fail" = 0 ] && echo passed || echo failed)"
exit "$fail"
