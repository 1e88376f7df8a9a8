# SPDX-License-Identifier: MIT
# The scripted game's fixtures (tests/scripted_game) as the shell harnesses
# read them: sourced by check_game.sh and check_line_ends.sh.
scripted_game=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/scripted_game

# fixture NAME CRLF: a fixture file's text, its lines ended with CR LF
# when CRLF is true.
fixture() {
  if $2; then sed 's/$/\r/' "$scripted_game/$1"; else cat "$scripted_game/$1"; fi
}

# mark_shown FILE: the game's output in FILE, with each reversed word shown
# put as "{shown}", as the transcript has it; the words are random.
mark_shown() {
  sed 's/^\(The tolvane word is: \)[a-z][a-z]*\(\r*\)$/\1{shown}\2/' "$1"
}
