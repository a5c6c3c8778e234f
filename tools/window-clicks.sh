#!/usr/bin/env bash
# Clicks into the program's window on an X server with xdotool, at the widgets' designed places;
# sourced by the scripts that drive the real window (tools/screenshot-editing.sh,
# tools/listen-playback.sh):
#     . tools/window-clicks.sh
#     window_origin "$win"     # sets origin_x and origin_y, which every click below is taken from
#     chord_label 0 3; cell 1  # ...

# The program's window once it shows (within 10 s), or nothing.
shown_window() {
    local win=
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --name "Fretlane Strumwell" 2>/dev/null | head -1 || true)
        [[ -n $win ]] && break
        sleep 0.1
    done
    echo "$win"
}

# The client area is 11505 x 7860 twips (767 x 524 pixels) at the bottom of the window WIN, under
# the menu bar: its top-left corner on the screen.
window_origin() {
    # shellcheck disable=SC2034  # the geometry's other values
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    origin_x=$X
    origin_y=$((Y + HEIGHT - 7860 / 15))
}

# Clicks the point given in client twips.
click() {
    xdotool mousemove $((origin_x + $1 / 15)) $((origin_y + $2 / 15)) click 1
    sleep 0.08
}

# Centres of the widgets, in client twips (positions as designed).
cell() { click $((1080 + 240 * ($1 - 1) + 240 * (($1 - 1) / 8) + 127)) $((5400 + 667)); }
chord_label() {  # palette label by column (0, 1) and row (0..5), inside the palette box at 240, 600
    click $((240 + $1 * 600 + 247)) $((600 + $2 * 480 + 187))
}
seventh() { click $((240 + 600 + 547)) $((600 + 1920 + 187)); }
rest() { click $((120 + 547)) $((3840 + 187)); }
crotchet() { click $((1320 + 1267)) $((3600 + 187)); }
quaver() { click $((1320 + 1267)) $((3600 + 360 + 187)); }
chords() { click $((120 + 607)) $((120 + 127)); }
solos() { click $((120 + 1200 + 727)) $((120 + 127)); }
string() { click $((120 + 120 + 547)) $((480 + 120 + 240 * ($1 - 1) + 127)); }
fret() { click $((120 + 120 + 360 * $1 + 150)) $((2520 + 120 + 247)); }
page_tab() { click $((10080 + 240 * ($1 - 1) + 367)) $((5640 + 360 * ($1 - 1) + 127)); }
faster() { click $((9000 + 427)) $((600 + 127)); }
play() { click $((10080 + 607)) $((3360 + 427)); }
stop() { click $((10080 + 607)) $((1920 + 367)); }
