#!/bin/sh
# SPDX-License-Identifier: MIT
# Speech for the screen-reader test, heard by no one: speech-dispatcher's
# generic module runs this for each utterance, with its text on standard
# input. It synthesizes the text with espeak-ng, waits as long as the
# sound would play, and logs when the utterance began and when it ended,
# with its text, and at its end the sound's length in seconds, to
# TOLVANE_SPEECH_LOG. An utterance cut short by the screen reader (the
# module kills this) logs no end.
log=${TOLVANE_SPEECH_LOG:?}
text=$(cat)
printf '%s BEGIN %s\n' "$(date +%s.%N)" "$text" >>"$log"
wav=$(mktemp -p "$(dirname "$log")")
espeak-ng -w "$wav" -- "$text" 2>/dev/null
# 16-bit mono at 22,050 Hz, after a 44-byte header.
seconds=$(stat -c %s "$wav" | awk '{ printf "%.3f", ($1 - 44) / 44100 }')
rm -f "$wav"
sleep "$seconds"
printf '%s END %s %s\n' "$(date +%s.%N)" "$seconds" "$text" >>"$log"
