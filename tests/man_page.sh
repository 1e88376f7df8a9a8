#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lints the built manual page with groff's and mandoc's checkers: any
# warning fails.
# Usage: tests/man_page.sh BUILT-PAGE
set -euo pipefail
page=${1:?usage: tests/man_page.sh BUILT-PAGE}
warnings=$(groff -ww -man -z "$page" 2>&1)
[[ -z $warnings ]] || { echo "man_page: groff warns:" >&2; echo "$warnings" >&2; exit 1; }
mandoc -T lint "$page"
echo "man_page: groff and mandoc find nothing in $page"
