# SPDX-License-Identifier: MIT
# What CI installs and runs, written once: the Debian packages that each
# preset needs (doc/development.md's table of presets lists them), those of
# the documents' install lines, and the documents' commands that CI runs.
# CI and its checks source this file; tests/documented_facts.sh holds the
# documents' tagged code blocks and the table of presets to it.

# ci_packages[NAME]: the packages, by preset (and web-tests, what the web
# preset's tests and zip need beyond the page), by what the fuzzer and the
# benchmarks need beyond the build (fuzz, bench), or by a document's
# install line.
declare -A ci_packages=(
  [linux-amd64]="cmake make g++ libgtest-dev libgmock-dev libarchive-tools"
  [linux-arm64]="g++-aarch64-linux-gnu qemu-user-static googletest libarchive-tools"
  [linux-armhf]="g++-arm-linux-gnueabihf qemu-user-static googletest"
  [linux-i386]="g++-i686-linux-gnu qemu-user-static googletest"
  [linux-s390x]="g++-s390x-linux-gnu qemu-user-static googletest"
  [windows]="g++-mingw-w64-x86-64 wine wine64 groff-base googletest libarchive-tools"
  [web]="cmake make emscripten librsvg2-bin optipng esbuild"
  [web-tests]="npm chromium firefox-esr webkit2gtk-driver xvfb xauth libarchive-tools orca speech-dispatcher espeak-ng at-spi2-core dbus xdotool openbox"
  [fuzz]="clang libclang-rt-dev"
  [bench]="valgrind time"
  [debian-tools]="mmdebstrap sbuild autopkgtest uidmap zstd dpkg-dev git"
)

# ci_commands[TAG]: the documents' commands that CI runs, each the code
# block tagged TAG in the README, CONTRIBUTING.md or doc/ (its info
# string's second word, as "```sh play"; tests/doc_command.sh finds it).
declare -A ci_commands=(
  [play]='scripts/prerequisites.sh play && cmake -S . -B build/release -D CMAKE_BUILD_TYPE=Release -D BUILD_TESTING=OFF && cmake --build build/release && build/release/tolvane-words'
  [test]='scripts/prerequisites.sh test && cmake -S . -B build/test -D CMAKE_BUILD_TYPE=Release && cmake --build build/test && (cd build/test && ctest --output-on-failure --no-tests=error)'
  [install]='cmake --install build/release'
  [web-page]='cmake --preset web && cmake --build --preset web && echo "Open build/presets/web/web/site/index.html in a browser."'
  [one-test]="(cd build/test && ctest --no-tests=error -R '^Words\\.')
(cd build/test && ctest --no-tests=error -R '^EndToEnd\\.EndsAsTheManualSays\$')
(cd build/test && ctest --no-tests=error -R '^documented_facts\$')"
  [serve]='python3 -m http.server --bind 127.0.0.1 --directory tolvane-words-VERSION-web 8000'
  [web-install]="apt-get install ${ci_packages[web]}"
  [browser-case-install]="apt-get install ${ci_packages[web]} npm chromium"
  [browser-case]="cmake --preset web && cmake --build --preset web && ctest --preset web -R 'chromium: the cases of events'"
  [cases-by-hand]='node --test-reporter=tap tests/browser/play.test.mjs chromium build/presets/web/web/site build/presets/web/browser-tests/node_modules tests/scripted_game build/presets/web'
  [debian-build]='dpkg-buildpackage -us -uc -b'
  [debian-tools]="apt-get install ${ci_packages[debian-tools]}
grep \"^\$USER:\" /etc/subuid || usermod --add-subuids 200000-265535 --add-subgids 200000-265535 \"\$USER\""
)
