#!/usr/bin/env bash
# Generates every sound of Tidy Home into assets/sounds/ as mono 22050 Hz Ogg Vorbis.
#
# Art tool only: the game build never runs it, the .ogg files are committed.
# Needs sox (with Ogg Vorbis support) and espeak-ng:  apt-get install sox libsox-fmt-all espeak-ng
#
#   tools/make_sounds.sh              regenerate everything
#   tools/make_sounds.sh pop glass    regenerate only the named sounds
#
# Re-runs give byte-identical files: sox runs with -R (fixed noise seed) and -D (no dither),
# every recipe uses fixed parameters, and there is no other randomness.
#
# Adding a sound: one row in SOUNDS plus, if no existing recipe fits, a recipe function.
# A recipe writes raw audio to the file named by its first argument (any length, any level);
# the finishing step named in the row makes it a clean asset:
#   once   short fade in and out (no clicks), peak normalised to -3 dBFS
#   loop   seam crossfaded so it repeats without a bump, start moved to a zero crossing,
#          peak normalised to -3 dBFS (the recipe renders LOOP_XFADE seconds extra)
#   music  like loop but rendered seamless by the recipe itself; peak -6 dBFS so it sits
#          under the effects
set -euo pipefail

# name | finish | recipe and its arguments
SOUNDS=(
  "click     | once  | rc_click"
  "pop       | once  | rc_pop"
  "sparkle   | once  | rc_sparkle"
  "cheer     | once  | rc_cheer"
  "whoosh    | once  | rc_whoosh"
  "put       | once  | rc_put"
  "vacuum    | loop  | rc_vacuum 2.0"
  "rub       | loop  | rc_rub 0.8"
  "spray     | once  | rc_spray"
  "water     | loop  | rc_water 2.0"
  "hammer    | once  | rc_hammer"
  "glass     | once  | rc_glass"
  "germ_pop  | once  | rc_germ_pop"
  "screw     | once  | rc_screw"
  "tap_water | once  | rc_tap_water"
  "bubbles   | once  | rc_bubbles"
  "great_job | once  | rc_say Great job!"
  "well_done | once  | rc_say Well done!"
  "music     | music | rc_music"
  # bedroom
  "hammering | loop  | rc_hammering 1.3333"
  "great_job_cheer | once | rc_cheer_say Great job!"
  # kitchen
  "kitchen_knock | loop | rc_hammering 0.5333"
  # bathroom
  "spray_hiss | loop | rc_spray_hiss 1.2"
  # store
  "bulb_fit  | once  | rc_bulb_fit"
  # the parental gate: the question in a grown-up's voice, one per number it asks for
  "gate_23   | once  | rc_say_grownup Grown-ups: please tap twenty-three."
  "gate_27   | once  | rc_say_grownup Grown-ups: please tap twenty-seven."
  "gate_34   | once  | rc_say_grownup Grown-ups: please tap thirty-four."
  "gate_38   | once  | rc_say_grownup Grown-ups: please tap thirty-eight."
  "gate_42   | once  | rc_say_grownup Grown-ups: please tap forty-two."
  "gate_46   | once  | rc_say_grownup Grown-ups: please tap forty-six."
  "gate_53   | once  | rc_say_grownup Grown-ups: please tap fifty-three."
  "gate_57   | once  | rc_say_grownup Grown-ups: please tap fifty-seven."
  "gate_64   | once  | rc_say_grownup Grown-ups: please tap sixty-four."
  "gate_69   | once  | rc_say_grownup Grown-ups: please tap sixty-nine."
  "gate_75   | once  | rc_say_grownup Grown-ups: please tap seventy-five."
  "gate_86   | once  | rc_say_grownup Grown-ups: please tap eighty-six."
)

RATE=22050
PEAK_DB=-3          # effects and praise
MUSIC_PEAK_DB=-6
EDGE_IN=0.004       # seconds of fade at the start of a one-shot
EDGE_OUT=0.010      # and at its end
LOOP_XFADE=0.25     # seconds of overlap at a loop's seam
OGG_QUALITY=4       # Vorbis quality for effects; music uses 3

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/assets/sounds"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Every sox call: fixed random seed, no dither, quiet; intermediates are 32-bit float mono.
SOX=(sox -R -D -q)
FMT=(-r "$RATE" -c 1 -e floating-point -b 32)

# ---------------------------------------------------------------- building blocks

# syn OUT DUR SYNTH-ARGS... EFFECTS...: synthesise from nothing.
syn() { local out=$1 dur=$2; shift 2; "${SOX[@]}" -n "${FMT[@]}" "$out" synth "$dur" "$@"; }

# fx IN OUT EFFECTS...: run effects over a file.
fx() { local in=$1 out=$2; shift 2; "${SOX[@]}" "$in" "${FMT[@]}" "$out" "$@"; }

# mix OUT IN VOL [IN VOL]...: sum files at the given gains (sox -m would divide by n).
mix() {
    local out=$1; shift
    local args=()
    while (($#)); do args+=(-v "$2" "$1"); shift 2; done
    if ((${#args[@]} == 3)); then "${SOX[@]}" "${args[@]}" "${FMT[@]}" "$out"
    else "${SOX[@]}" -m "${args[@]}" "${FMT[@]}" "$out"; fi
}

# cat_files OUT IN...: one after another.
cat_files() { local out=$1; shift; "${SOX[@]}" "$@" "${FMT[@]}" "$out"; }

# at OUT IN SECONDS: IN delayed by SECONDS of silence (for placing events in a mix).
at() { fx "$2" "$1" pad "$3" 0; }

# per DUR: the frequency whose one cycle lasts DUR seconds (for one-shot envelopes).
per() { awk -v d="$1" 'BEGIN { printf "%.6f", 1.0 / d }'; }

# tone OUT DUR FREQ DECAY [H2 [H3 [H4]]]: a struck tone: sine with optional 2nd/3rd/4th
# partial levels, an exponential decay of DECAY x 2 dB over DUR and a 4 ms attack.
tone() {
    local out=$1 dur=$2 f=$3 decay=$4 h2=${5:-0} h3=${6:-0} h4=${7:-0}
    local f2 f3 f4
    f2=$(awk -v f="$f" 'BEGIN { printf "%.4f", f * 2 }')
    f3=$(awk -v f="$f" 'BEGIN { printf "%.4f", f * 3 }')
    f4=$(awk -v f="$f" 'BEGIN { printf "%.4f", f * 4 }')
    local h1
    h1=$(awk -v a="$h2" -v b="$h3" -v c="$h4" 'BEGIN { printf "%.4f", 1 - (a + b + c) / 2 }')
    syn "$out" "$dur" sine "$f" sine "$f2" sine "$f3" sine "$f4" \
        remix "1v$h1,2v$h2,3v$h3,4v$h4" \
        synth "$dur" exp amod "$(per "$dur")" 0 0 1 "$decay" \
        fade q 0.004 0 0.004
}

# noise_burst OUT DUR COLOUR DECAY EFFECTS...: a decaying noise hit, then EFFECTS.
# Noise is made at full scale; filters after it need the 6 dB of headroom or they clip.
noise_burst() {
    local out=$1 dur=$2 colour=$3 decay=$4; shift 4
    syn "$out" "$dur" "$colour" synth "$dur" exp amod "$(per "$dur")" 0 0 1 "$decay" vol 0.5 "$@"
}

# ---------------------------------------------------------------- effects

rc_click() {   # a soft, woody UI tick
    tone "$WORK/c1.wav" 0.1 1568 30 0.3 0 0.1
    noise_burst "$WORK/c2.wav" 0.1 whitenoise 45 bandpass 3000 1.5q
    mix "$1" "$WORK/c1.wav" 0.8 "$WORK/c2.wav" 0.35
}

rc_pop() {     # a round bubble pop: a quick upward blip with a tiny burst at its start
    syn "$WORK/p1.wav" 0.15 sine 350/1300 synth 0.15 exp amod "$(per 0.15)" 0 0 2 28
    noise_burst "$WORK/p2.wav" 0.03 pinknoise 30 bandpass 1500 1q
    mix "$1" "$WORK/p1.wav" 0.9 "$WORK/p2.wav" 0.3
}

rc_sparkle() { # five glints running up a C major chord, each ringing on
    local notes=(C7 E7 G7 C8 E7) i=0 parts=()
    for n in "${notes[@]}"; do
        syn "$WORK/s$i.wav" 0.55 sine "$n" synth 0.55 exp amod "$(per 0.55)" 0 0 1 22
        at "$WORK/sp$i.wav" "$WORK/s$i.wav" "$(awk -v i="$i" 'BEGIN { print i * 0.07 }')"
        parts+=("$WORK/sp$i.wav" 0.45)
        i=$((i + 1))
    done
    mix "$WORK/s_mix.wav" "${parts[@]}"
    fx "$WORK/s_mix.wav" "$1" echo 0.8 0.7 60 0.3
}

rc_cheer() {   # a little glockenspiel fanfare: up the chord, then the chord rings with a shimmer
    local i=0 parts=() n t
    for step in "C5 0" "E5 0.09" "G5 0.18" "C6 0.27" "E6 0.36"; do
        read -r n t <<<"$step"
        tone "$WORK/ch$i.wav" 0.5 "$(note_hz "$n")" 16 0.15 0 0.1
        at "$WORK/chp$i.wav" "$WORK/ch$i.wav" "$t"
        parts+=("$WORK/chp$i.wav" 0.5)
        i=$((i + 1))
    done
    for n in C6 E6 G6 C7; do   # the final chord, struck together, with tremolo for shimmer
        tone "$WORK/ch$i.wav" 1.1 "$(note_hz "$n")" 12 0.1 0 0.08
        fx "$WORK/ch$i.wav" "$WORK/cht$i.wav" tremolo 9 25 pad 0.48 0
        parts+=("$WORK/cht$i.wav" 0.35)
        i=$((i + 1))
    done
    mix "$WORK/ch_mix.wav" "${parts[@]}"
    fx "$WORK/ch_mix.wav" "$1" pad 0 0.2 reverb 25 50 60
}

rc_whoosh() {  # air swept past: noise bands that swell one after another from low to high
    local i=0 parts=() f
    for f in 300 500 800 1200 1800 2600; do
        syn "$WORK/w$i.wav" 0.22 pinknoise vol 0.5 bandpass "$f" 1.2q fade h 0.11 0.22 0.11
        at "$WORK/wp$i.wav" "$WORK/w$i.wav" "$(awk -v i="$i" 'BEGIN { print i * 0.045 }')"
        parts+=("$WORK/wp$i.wav" 0.5)
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

rc_put() {     # an object set down on a table: a soft low thud and a small wooden tock
    syn "$WORK/u1.wav" 0.2 sine 190/80 synth 0.2 exp amod "$(per 0.2)" 0 0 1 30
    tone "$WORK/u2.wav" 0.08 620 30 0.2
    noise_burst "$WORK/u3.wav" 0.05 brownnoise 30 lowpass 1200
    mix "$1" "$WORK/u1.wav" 0.8 "$WORK/u2.wav" 0.3 "$WORK/u3.wav" 0.4
}

rc_vacuum() {  # a friendly motor hum with airflow; LEN seconds of loop
    local len=$2 dur
    dur=$(awk -v l="$len" -v x="$LOOP_XFADE" 'BEGIN { print l + x }')
    syn "$WORK/v1.wav" "$dur" sawtooth 110 vol 0.5 lowpass 900 tremolo 6 8
    syn "$WORK/v2.wav" "$dur" sine 220 sine 330 remix 1v0.6,2v0.4
    syn "$WORK/v3.wav" "$dur" pinknoise vol 0.5 highpass 500 lowpass 4000
    syn "$WORK/v4.wav" "$dur" sine 1320 tremolo 3 40
    mix "$1" "$WORK/v1.wav" 0.45 "$WORK/v2.wav" 0.2 "$WORK/v3.wav" 0.35 "$WORK/v4.wav" 0.03
}

rc_rub() {     # scrubbing a spot: bristly noise in back-and-forth strokes, 5 a second
    local len=$2 dur
    dur=$(awk -v l="$len" -v x="$LOOP_XFADE" 'BEGIN { print l + x }')
    syn "$WORK/r1.wav" "$dur" pinknoise vol 0.5 bandpass 2500 1.2q tremolo 5 85
    syn "$WORK/r2.wav" "$dur" brownnoise vol 0.5 lowpass 600 tremolo 5 60
    mix "$1" "$WORK/r1.wav" 0.8 "$WORK/r2.wav" 0.3
}

rc_spray() {   # one squeeze of a spray bottle: a quick hiss that tails off
    syn "$WORK/y1.wav" 0.45 whitenoise vol 0.5 highpass 2500 lowpass 9000 fade q 0.02 0.45 0.3
    syn "$WORK/y2.wav" 0.06 sine 900/500 fade q 0.005 0.06 0.04
    mix "$1" "$WORK/y1.wav" 0.9 "$WORK/y2.wav" 0.08
}

rc_water() {   # water running into a basin: a rushing bed with little bubbling blips on top
    local len=$2 dur i=0 parts=() t f
    dur=$(awk -v l="$len" -v x="$LOOP_XFADE" 'BEGIN { print l + x }')
    syn "$WORK/a1.wav" "$dur" pinknoise vol 0.5 bandpass 900 0.8q tremolo 7 25
    syn "$WORK/a2.wav" "$dur" whitenoise vol 0.5 highpass 3500 lowpass 8000 tremolo 11 30
    parts=("$WORK/a1.wav" 0.7 "$WORK/a2.wav" 0.18)
    # Blips at fixed, irregular times so the loop has life but never repeats within itself.
    for step in "0.05 700" "0.23 950" "0.41 820" "0.62 1100" "0.77 760" "0.98 1000" \
                "1.16 880" "1.37 1200" "1.55 790" "1.71 1050" "1.90 900" "2.08 980"; do
        read -r t f <<<"$step"
        syn "$WORK/ab$i.wav" 0.05 sine "$f/$((f * 2))" fade q 0.005 0.05 0.04
        at "$WORK/abp$i.wav" "$WORK/ab$i.wav" "$t"
        parts+=("$WORK/abp$i.wav" 0.1)
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

rc_hammer() {  # a toy hammer knock on wood
    tone "$WORK/h1.wav" 0.25 330 35 0.25 0.1
    syn "$WORK/h2.wav" 0.25 sine 160/90 synth 0.25 exp amod "$(per 0.25)" 0 0 1 35
    noise_burst "$WORK/h3.wav" 0.04 pinknoise 30 bandpass 2200 1q
    mix "$1" "$WORK/h1.wav" 0.5 "$WORK/h2.wav" 0.6 "$WORK/h3.wav" 0.5
}

rc_glass() {   # a small, bright glass clink: three inharmonic partials that ring briefly
    syn "$WORK/g1.wav" 0.6 sine 2637 sine 4186 sine 6272 remix 1v0.55,2v0.3,3v0.15 \
        synth 0.6 exp amod "$(per 0.6)" 0 0 0.5 24
    syn "$WORK/g2.wav" 0.45 sine 3520 synth 0.45 exp amod "$(per 0.45)" 0 0 0.5 24
    at "$WORK/g2p.wav" "$WORK/g2.wav" 0.07
    mix "$WORK/g_mix.wav" "$WORK/g1.wav" 0.7 "$WORK/g2p.wav" 0.3
    fx "$WORK/g_mix.wav" "$1" trim 0 0.6
}

rc_germ_pop() { # a silly squelchy pop: a wobbly downward bloop with a wet splat
    syn "$WORK/e1.wav" 0.25 sine 900/180 synth 0.25 sine fmod 25 \
        synth 0.25 exp amod "$(per 0.25)" 0 0 2 24
    noise_burst "$WORK/e2.wav" 0.08 pinknoise 30 lowpass 1800
    mix "$1" "$WORK/e1.wav" 0.8 "$WORK/e2.wav" 0.35
}

rc_screw() {   # a screwdriver ratchet: two turns of quick little clicks
    noise_burst "$WORK/k1.wav" 0.02 whitenoise 30 bandpass 3200 2q
    tone "$WORK/k2.wav" 0.02 2400 30
    mix "$WORK/k.wav" "$WORK/k1.wav" 0.7 "$WORK/k2.wav" 0.3
    fx "$WORK/k.wav" "$WORK/kp.wav" pad 0 0.045                 # one click per 65 ms
    fx "$WORK/kp.wav" "$WORK/turn.wav" repeat 6 pad 0 0.12       # 7 clicks, then a pause
    fx "$WORK/turn.wav" "$1" repeat 1 trim 0 1.1
}

rc_tap_water() { # the tap turned on: a splash, a steady stream, then it is turned off
    syn "$WORK/t1.wav" 1.2 pinknoise vol 0.5 bandpass 1400 0.7q fade q 0.04 1.2 0.25
    syn "$WORK/t2.wav" 1.2 whitenoise vol 0.5 highpass 4000 lowpass 9000 tremolo 13 35 fade q 0.04 1.2 0.25
    noise_burst "$WORK/t3.wav" 0.15 pinknoise 25 lowpass 2500
    syn "$WORK/t4.wav" 0.12 sine 1200/2000 fade q 0.005 0.12 0.1   # a last drip
    at "$WORK/t4p.wav" "$WORK/t4.wav" 1.25
    mix "$1" "$WORK/t1.wav" 0.7 "$WORK/t2.wav" 0.2 "$WORK/t3.wav" 0.4 "$WORK/t4p.wav" 0.2
}

rc_bubbles() { # a handful of bubbles rising and popping, each a quick upward bloop
    local i=0 parts=() t f
    for step in "0.00 420" "0.09 560" "0.16 480" "0.27 700" "0.33 620" "0.45 820" \
                "0.52 540" "0.63 900" "0.72 760" "0.84 1000"; do
        read -r t f <<<"$step"
        syn "$WORK/b$i.wav" 0.09 sine "$f/$((f * 3))" synth 0.09 exp amod "$(per 0.09)" 0 0 10 18
        at "$WORK/bp$i.wav" "$WORK/b$i.wav" "$t"
        parts+=("$WORK/bp$i.wav" 0.4)
        i=$((i + 1))
    done
    mix "$1" "${parts[@]}"
}

# ---------------------------------------------------------------- praise

rc_say() {     # spoken praise in a bright, friendly, child-like voice
    local out=$1; shift
    espeak-ng -v en-us+Annie -p 78 -s 135 -a 100 -w "$WORK/say.wav" "$*"
    fx "$WORK/say.wav" "$out" vol 0.5 highpass 120 silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
        pad 0.02 0.05
}

rc_say_grownup() {   # a calm grown-up voice that speaks to the parent, not the child
    local out=$1; shift
    espeak-ng -v en-us -p 40 -s 140 -a 100 -w "$WORK/say.wav" "$*"
    fx "$WORK/say.wav" "$out" vol 0.5 highpass 100 silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
        pad 0.02 0.05
}

# ---------------------------------------------------------------- music

# note_hz NOTE: frequency of a note name such as C5, F#4, Bb3 (equal temperament, A4 = 440).
note_hz() {
    awk -v n="$1" 'BEGIN {
        split("C C# D D# E F F# G G# A A# B", names, " ")
        for (i = 1; i <= 12; i++) semis[names[i]] = i - 1
        semis["Db"] = 1; semis["Eb"] = 3; semis["Gb"] = 6; semis["Ab"] = 8; semis["Bb"] = 10
        octave = substr(n, length(n)); name = substr(n, 1, length(n) - 1)
        if (!(name in semis) || octave !~ /^[0-9]$/) { print "bad note " n > "/dev/stderr"; exit 1 }
        printf "%.4f", 440 * 2 ^ ((semis[name] + 12 * (octave - 4) - 9) / 12)
    }'
}

BPM=100
EIGHTH=$(awk -v b="$BPM" 'BEGIN { printf "%.6f", 30 / b }')   # seconds per eighth note

# Instruments: each renders one note of DUR seconds (NOTE, or a chord "C4+E4+G4") to OUT.
inst_melody() {   # a mellow marimba: fundamental, a touch of octave and the 4th partial
    tone "$1" "$2" "$(note_hz "$3")" 11 0.12 0 0.06
}
inst_bass() {     # a round plucked bass
    tone "$1" "$2" "$(note_hz "$3")" 9 0.25 0.1
}
inst_chord() {    # a soft ukulele-like strum, played on beats 2 and 4
    local out=$1 dur=$2 parts=() k=0 n notes
    IFS=+ read -ra notes <<<"$3"
    for n in "${notes[@]}"; do
        syn "$WORK/chd$k.wav" "$dur" pluck "$(note_hz "$n")" lowpass 2500 fade q 0.003 0 0.02
        at "$WORK/chdp$k.wav" "$WORK/chd$k.wav" "$(awk -v k="$k" 'BEGIN { print k * 0.012 }')"
        parts+=("$WORK/chdp$k.wav" 0.4)
        k=$((k + 1))
    done
    mix "$WORK/chd_mix.wav" "${parts[@]}"
    fx "$WORK/chd_mix.wav" "$out" trim 0 "$dur" fade q 0 0 0.02
}
inst_drum() {     # K soft kick, H closed shaker tick, S accented shaker
    case $3 in
        K) syn "$1" "$2" sine 140/50 synth "$2" exp amod "$(per "$2")" 0 0 1 35 vol 0.9 ;;
        H) noise_burst "$1" "$2" whitenoise 40 highpass 6000 vol 0.25 ;;
        S) noise_burst "$1" "$2" whitenoise 30 highpass 4500 vol 0.45 ;;
        *) echo "bad drum $3" >&2; return 1 ;;
    esac
}

# track OUT INSTRUMENT "NOTE:EIGHTHS ...": render a voice note by note (R is a rest),
# caching each distinct note so a 16-bar voice needs only a few renders.
track() {
    local out=$1 inst=$2 seq=$3 files=() tok note len dur cache
    for tok in $seq; do
        note=${tok%%:*} len=${tok##*:}
        dur=$(awk -v e="$EIGHTH" -v n="$len" 'BEGIN { printf "%.6f", e * n }')
        cache="$WORK/n_${inst}_${note//[#+]/s}_$len.wav"
        if [[ ! -e $cache ]]; then
            if [[ $note == R ]]; then syn "$cache" "$dur" sine 0 vol 0
            else "$inst" "$cache" "$dur" "$note"; fi
        fi
        files+=("$cache")
    done
    cat_files "$out" "${files[@]}"
}

# A 16-bar tune in C major at 100 BPM (38.4 s): A A' B A'', last bar on G to lead back in.
# Chords per bar: C F G C | C F G C | Am F C G | C F C G
MELODY="
 C5:2 E5:2 G5:2 E5:2   F5:2 A5:2 C6:3 A5:1   G5:2 F5:2 E5:2 D5:2   E5:3 D5:1 C5:4
 C5:2 E5:2 G5:2 C6:2   A5:2 G5:2 F5:2 A5:2   G5:2 B5:2 D6:2 B5:2   C6:4 G5:2 R:2
 A5:2 C6:2 E6:2 C6:2   A5:3 G5:1 F5:4        E5:2 G5:2 C6:2 G5:2   D5:2 E5:1 F5:1 G5:4
 C5:2 E5:2 G5:2 E5:2   F5:2 A5:2 C6:3 A5:1   G5:2 E5:2 C6:2 E5:2   D5:2 F5:2 G5:2 B4:2"
BASS="
 C3:4 G2:4  F2:4 C3:4  G2:4 D3:4  C3:4 G2:4
 C3:4 G2:4  F2:4 C3:4  G2:4 D3:4  C3:4 G2:4
 A2:4 E3:4  F2:4 C3:4  C3:4 G2:4  G2:4 D3:4
 C3:4 G2:4  F2:4 C3:4  C3:4 G2:4  G2:4 B2:4"
chord_bar() { echo "R:2 $1:2 R:2 $1:2"; }
C=C4+E4+G4 F=C4+F4+A4 G=B3+D4+G4 Am=C4+E4+A4
CHORDS="$(for c in $C $F $G $C  $C $F $G $C  $Am $F $C $G  $C $F $C $G; do chord_bar "$c"; done)"
DRUM_BAR="K:1 H:1 S:1 H:1 K:1 H:1 S:1 H:1"

rc_music() {
    track "$WORK/m_mel.wav" inst_melody "$MELODY"
    track "$WORK/m_bass.wav" inst_bass "$BASS"
    track "$WORK/m_chords.wav" inst_chord "$CHORDS"
    track "$WORK/m_drum_bar.wav" inst_drum "$DRUM_BAR"
    fx "$WORK/m_drum_bar.wav" "$WORK/m_drums.wav" repeat 15
    mix "$WORK/m_once.wav" "$WORK/m_mel.wav" 0.55 "$WORK/m_bass.wav" 0.45 \
        "$WORK/m_chords.wav" 0.35 "$WORK/m_drums.wav" 0.3
    # Seamless reverb: play the tune twice through the room and keep the second pass, whose
    # start already carries the tail of its own end.
    local n
    n=$(sox --i -s "$WORK/m_once.wav")
    cat_files "$WORK/m_twice.wav" "$WORK/m_once.wav" "$WORK/m_once.wav"
    fx "$WORK/m_twice.wav" "$1" reverb 30 50 50 trim "${n}s"
}

# ---------------------------------------------------------------- finishing

# zero_crossing FILE MAXSEC: index of the sample within MAXSEC where the wave crosses zero
# rising most gently, so a loop can start (and end) there without a click.
zero_crossing() {
    "${SOX[@]}" "$1" -t dat - trim 0 "$2" | awk '
        /^;/ { next }
        { v = $2 + 0
          if (n > 0 && prev < 0 && v >= 0 && (best == "" || v - prev < best)) { best = v - prev; at = n }
          prev = v; n++ }
        END { print at + 0 }'
}

# rotate IN OUT: start the loop at its first rising zero crossing (a loop rotated is
# still the same seamless loop).
rotate() {
    local k
    k=$(zero_crossing "$1" 0.05)
    if ((k == 0)); then cp "$1" "$2"; return; fi
    fx "$1" "$WORK/rot_tail.wav" trim "${k}s"
    fx "$1" "$WORK/rot_head.wav" trim 0 "${k}s"
    cat_files "$2" "$WORK/rot_tail.wav" "$WORK/rot_head.wav"
}

# seam IN OUT: fold the last LOOP_XFADE seconds over the start with an equal-power crossfade.
seam() {
    local in=$1 out=$2 total body
    total=$(sox --i -D "$in")
    body=$(awk -v t="$total" -v x="$LOOP_XFADE" 'BEGIN { printf "%.6f", t - x }')
    fx "$in" "$WORK/seam_tail.wav" trim "$body" fade q 0 0 "$LOOP_XFADE"
    fx "$in" "$WORK/seam_head.wav" trim 0 "$LOOP_XFADE" fade q "$LOOP_XFADE"
    fx "$in" "$WORK/seam_mid.wav" trim "$LOOP_XFADE" "$(awk -v b="$body" -v x="$LOOP_XFADE" 'BEGIN { print b - x }')"
    mix "$WORK/seam_join.wav" "$WORK/seam_head.wav" 1 "$WORK/seam_tail.wav" 1
    cat_files "$out" "$WORK/seam_join.wav" "$WORK/seam_mid.wav"
}

# encode IN OUT PEAK QUALITY: write Ogg Vorbis whose decoded peak is PEAK dBFS (within
# 0.2 dB). Lossy coding moves the peak (bright noise most), so up to two more passes
# correct by what the last one missed.
encode() {
    local in=$1 out=$2 peak=$3 q=$4 aim=$3 got
    for _ in 1 2 3; do
        "${SOX[@]}" "$in" -r "$RATE" -c 1 -C "$q" "$out" norm "$aim"
        got=$("${SOX[@]}" "$out" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
        aim=$(awk -v p="$peak" -v a="$aim" -v g="$got" 'BEGIN {
            d = p - 20 * log(g) / log(10); if (d < 0.2 && d > -0.2) exit; printf "%.3f", a + d }')
        [[ -n $aim ]] || return 0
    done
}

make_one() {
    local name=$1 finish=$2 recipe=$3; shift 3
    local raw="$WORK/$name.raw.wav" done="$WORK/$name.done.wav"
    declare -F "$recipe" >/dev/null || { echo "make_sounds: $name: no recipe '$recipe'" >&2; return 1; }
    "$recipe" "$raw" "$@"
    case $finish in
        once)  fx "$raw" "$done" fade q "$EDGE_IN" 0 "$EDGE_OUT"
               encode "$done" "$OUT/$name.ogg" "$PEAK_DB" "$OGG_QUALITY" ;;
        loop)  seam "$raw" "$WORK/$name.seam.wav"
               rotate "$WORK/$name.seam.wav" "$done"
               encode "$done" "$OUT/$name.ogg" "$PEAK_DB" "$OGG_QUALITY" ;;
        music) rotate "$raw" "$done"
               encode "$done" "$OUT/$name.ogg" "$MUSIC_PEAK_DB" 3 ;;
        *)     echo "make_sounds: $name: unknown finish '$finish' (once, loop, music)" >&2; return 1 ;;
    esac
    printf '%-14s %6.2f s  %s\n' "$name.ogg" "$(sox --i -D "$OUT/$name.ogg")" "$finish"
}

main() {
    command -v sox >/dev/null || { echo "make_sounds: sox is not installed" >&2; exit 1; }
    command -v espeak-ng >/dev/null || { echo "make_sounds: espeak-ng is not installed" >&2; exit 1; }
    [[ $(sox -h 2>/dev/null) == *"AUDIO FILE FORMATS:"*" vorbis"* ]] ||
        { echo "make_sounds: this sox cannot write Ogg Vorbis (install libsox-fmt-all)" >&2; exit 1; }
    local wanted=("$@") rows=() row name finish recipe known=() made=0
    for row in "${SOUNDS[@]}"; do
        IFS='|' read -r name finish recipe <<<"$row"
        read -r name <<<"$name"; read -r finish <<<"$finish"
        known+=("$name")
        if ((${#wanted[@]} == 0)) || [[ " ${wanted[*]} " == *" $name "* ]]; then
            rows+=("$name|$finish|$recipe")
        fi
    done
    for name in "${wanted[@]}"; do
        [[ " ${known[*]} " == *" $name "* ]] ||
            { echo "make_sounds: no sound called '$name' (known: ${known[*]})" >&2; exit 1; }
    done
    mkdir -p "$OUT"
    set -f   # praise text may hold ? or *: no globbing of recipe arguments
    for row in "${rows[@]}"; do
        IFS='|' read -r name finish recipe <<<"$row"
        # shellcheck disable=SC2086  # the recipe column is the function and its words
        make_one "$name" "$finish" $recipe
        made=$((made + 1))
    done
    set +f
    echo "make_sounds: $made file(s) in $OUT"
}

# ---------------------------------------------------------------- bedroom

rc_hammering() { # the bedroom's hammer nailing the chair: one knock per swing of LEN seconds
    local len=$2 dur
    dur=$(awk -v l="$len" -v x="$LOOP_XFADE" 'BEGIN { print l + x }')
    rc_hammer "$WORK/hm_knock.wav"
    fx "$WORK/hm_knock.wav" "$WORK/hm_echo.wav" vol 0.35 pad 0.12
    mix "$WORK/hm_two.wav" "$WORK/hm_knock.wav" 1 "$WORK/hm_echo.wav" 1
    fx "$WORK/hm_two.wav" "$1" pad 0 "$dur" trim 0 "$dur"
}

rc_cheer_say() { # the reward of a finished task: the little fanfare with the praise spoken over it
    local out=$1; shift
    rc_cheer "$WORK/cs_cheer.wav"
    rc_say "$WORK/cs_say.wav" "$@"
    at "$WORK/cs_say_at.wav" "$WORK/cs_say.wav" 0.15
    mix "$out" "$WORK/cs_cheer.wav" 0.55 "$WORK/cs_say_at.wav" 1
}

# ---------------------------------------------------------------- bathroom

rc_spray_hiss() { # the germ spray held down: a soft, steady hiss with a gentle flutter
    local len=$2 dur
    dur=$(awk -v l="$len" -v x="$LOOP_XFADE" 'BEGIN { print l + x }')
    syn "$WORK/sh1.wav" "$dur" whitenoise vol 0.5 highpass 2800 lowpass 8500 tremolo 7 18
    syn "$WORK/sh2.wav" "$dur" pinknoise vol 0.5 bandpass 1800 1.5q tremolo 3 30
    mix "$1" "$WORK/sh1.wav" 0.8 "$WORK/sh2.wav" 0.25
}

# ---------------------------------------------------------------- store

rc_bulb_fit() { # a bulb screwed into its socket: two little twists, then a bright "ding" as it lights
    noise_burst "$WORK/bf_k1.wav" 0.03 whitenoise 30 bandpass 2600 2q
    tone "$WORK/bf_k2.wav" 0.03 1900 30
    mix "$WORK/bf_k.wav" "$WORK/bf_k1.wav" 0.6 "$WORK/bf_k2.wav" 0.3
    at "$WORK/bf_k_b.wav" "$WORK/bf_k.wav" 0.09
    tone "$WORK/bf_ding.wav" 0.9 1318.5 18 0.25 0 0.08
    tone "$WORK/bf_ding2.wav" 0.9 1975.5 22 0.1
    at "$WORK/bf_ding_at.wav" "$WORK/bf_ding.wav" 0.2
    at "$WORK/bf_ding2_at.wav" "$WORK/bf_ding2.wav" 0.23
    mix "$1" "$WORK/bf_k.wav" 0.8 "$WORK/bf_k_b.wav" 0.8 "$WORK/bf_ding_at.wav" 0.7 "$WORK/bf_ding2_at.wav" 0.35
}

main "$@"
