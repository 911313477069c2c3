# Sourced by the tests that use Windows programs under Wine from outside (e2e.sh,
# installer.sh): waits bounded by a deadline, the programs' windows, their texts and what the
# recording helper wrote. Needs $work, a folder of the test's own.

# Slow machines make every step slower; this only bounds a wait that fails.
patience=60

fail() {
    echo "FAILED: $*" >&2
    if [ -n "${work:-}" ] && [ -s "$work/tavorin.log" ]; then
        echo "--- output of tavorin.exe ---" >&2
        cat "$work/tavorin.log" >&2
    fi
    exit 1
}

# Runs the command until it succeeds; false when it still fails after $patience seconds.
poll() {
    local deadline=$((SECONDS + patience))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# The Windows name of a file under / (Wine's drive Z:).
windows_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# Starts the launcher of $prog in its folder, as a shortcut does; its process is $pid.
start_tavorin() {
    (cd "$prog" && exec wine "$prog/tavorin.exe" "$@") >>"$work/tavorin.log" 2>&1 &
    pid=$!
}

# Waits until process $1 has ended; its exit code is then $exit_status (0 for a process this
# shell did not start).
wait_exit() {
    exit_status=0
    if [[ " $(jobs -p | tr '\n' ' ') " == *" $1 "* ]]; then
        poll eval "[[ \" \$(jobs -rp | tr '\n' ' ') \" != *' $1 '* ]]" || return 1
        wait "$1" || exit_status=$?
    else
        poll eval "! kill -0 $1 2>/dev/null" || return 1
    fi
}

# The visible window of process $1 (any process for "") whose caption is $2 or ends in it ($2
# beginning with a blank), once it is shown; fails when none comes.
window_of() {
    local found=""
    find_window() {
        local id name of=(--pid "$1")
        [ -n "$1" ] || of=(--name .)
        for id in $(xdotool search --onlyvisible "${of[@]}" 2>/dev/null); do
            name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
            if [ "$name" = "$2" ] || { [ "${2:0:1}" = " " ] && [[ $name == *"$2" ]]; }; then
                found=$id
                return 0
            fi
        done
        return 1
    }
    poll find_window "$1" "$2" || return 1
    echo "$found"
}

# x y width height of window $1's client area.
client_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# x y width height of window $1 with the window manager's frame.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(client_of "$1")
    IFS=', ' read -r l r t b < <(xprop -id "$1" -notype _NET_FRAME_EXTENTS | sed 's/.*= //')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# Makes window $1 the active one, as a click on it would.
activate() {
    poll eval "xdotool windowactivate $1 2>/dev/null && [ \"\$(xdotool getactivewindow 2>/dev/null)\" = $1 ]" ||
        fail "window $1 does not become active"
}

# Clicks row $2 of the tree at the top of window $1 (rows of 16 pixels at 96 dpi).
click_row() {
    local x y w h
    activate "$1"
    read -r x y w h < <(client_of "$1")
    xdotool mousemove $((x + 60)) $((y + ($2 - 1) * 16 + 8)) click 1
}

# Closes window $1 as its close button does (the window manager's Alt+F4) and waits until
# the launcher, $pid, has ended.
close_window() {
    activate "$1"
    xdotool key alt+F4
    wait_exit "$pid" || fail "tavorin.exe did not end after its window was closed"
    [ "$exit_status" = 0 ] || fail "tavorin.exe ended with $exit_status"
}

# Waits until window $1 has put text holding $2 on the clipboard when Ctrl+C is pressed in
# it: a message box of Qt's copies its caption, text and buttons, a text box its selection.
expect_copied_text() {
    local clip=""
    copied() {
        activate "$1"
        xdotool key ctrl+c
        clip=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r') || return 1
        [[ $clip == *"$2"* ]]
    }
    poll copied "$1" "$2" || fail "window $1 shows no '$2'; Ctrl+C gave: '$clip'"
}

# The values of registry key $1 as "name type data", one a line.
registry() {
    wine reg query "$1" 2>/dev/null | tr -d '\r' | awk 'NF >= 3 && $2 ~ /^REG_/ { $1 = $1; print }'
}

# The helper's starts recorded so far, compared with the lines given: its program file, its
# arguments and "--" for each start.
expect_starts() {
    local want got
    want=$(printf '%s\n' "$@")
    poll eval "[ \"\$(tr -d '\r' <'$work/starts.txt' 2>/dev/null)\" = \"\$want\" ]" || {
        got=$(cat "$work/starts.txt" 2>/dev/null)
        fail "the helper recorded
$got
instead of
$want"
    }
}

# Connection file $1 holds host $2 and colour depth $3, every line ended by CR LF.
expect_connection_file() {
    [ -f "$1" ] || fail "no connection file $1"
    grep -q $'^full address:s:'"$2"$'\r$' "$1" || fail "$1 names no host $2: $(cat "$1")"
    grep -q $'^session bpp:i:'"$3"$'\r$' "$1" || fail "$1 has no colour depth $3: $(cat "$1")"
    ! grep -q $'[^\r]$' "$1" || fail "$1 has lines without CR LF"
}
