#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command on a display of its own, as the browser cases and the
# page's benchmark give one to WebKit and to a desktop session: a virtual
# screen that stays up for the whole command (-noreset; without it the
# server resets whenever its last client leaves, and drops a client
# connecting at that moment).
# Usage: tests/browser/display.sh COMMAND [ARG...]
exec xvfb-run --auto-servernum "--server-args=-screen 0 1280x1024x24 -noreset" "$@"
