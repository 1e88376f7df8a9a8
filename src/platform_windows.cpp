// SPDX-License-Identifier: MIT
// The platform's primitives on Windows: the C runtime's descriptors, with
// standard input from a pipe or a file read byte for byte.
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform.h"

// In the C runtime's text mode, a lone CR waits for the byte after it (to
// see whether it is CR LF) and byte 0x1A ends the input. Pipes and files
// are read in binary mode instead, so that the game's own line ends are
// the only ones there are, as elsewhere. A console keeps text mode: there
// Ctrl-Z then Enter is how Windows users end input.
void set_up_process() {
    if (!is_terminal(stdin)) {
        _setmode(_fileno(stdin), _O_BINARY);
    }
}

// Windows streams have no non-blocking mode: a read waits by itself.
int next_byte(std::FILE* in) {
    return std::getc(in);
}

// A descriptor in text mode writes "\n" as CR LF, the platform's line end.
int write_all(std::FILE* out, std::string_view text) {
    const int fd = _fileno(out);
    while (!text.empty()) {
        const int written = _write(fd, text.data(), static_cast<unsigned>(text.size()));
        if (written >= 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

bool is_terminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

// A Windows console echoes the Enter that follows Ctrl-Z.
bool unended_line_leaves_cursor(std::FILE* /*in*/, std::FILE* /*out*/) {
    return false;
}

// The text shows the word: nothing more to tell.
void answer_asked(std::string_view /*shown_word*/) {}
