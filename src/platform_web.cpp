// SPDX-License-Identifier: MIT
// The platform's primitives in a web page (web/): the page is the game's
// one device. It shows what the game writes, and hands over the lines the
// player sends, byte by byte. Waiting for the player yields to the page,
// which runs on (Asyncify); the game's own loop stays as it is.
#include <emscripten.h>

#include "platform.h"

namespace {

// What the page gives for no byte sent yet, apart from every byte and EOF.
// The page's script learns both values from here, at every call.
constexpr int none_yet = EOF - 1;

// clang-format off
EM_JS(int, page_take_byte, (int end_of_input, int nothing_yet), {
    return Module.page.takeByte(end_of_input, nothing_yet);
});
EM_ASYNC_JS(void, page_wait_for_input, (), { await Module.page.waitForInput(); });
EM_JS(int, page_write, (const char* text, std::size_t size), {
    return Module.page.write(HEAPU8.slice(text, text + size)) ? 1 : 0;
});
EM_ASYNC_JS(void, page_wait_for_paint, (), { await Module.page.painted(); });
EM_JS(void, page_answer_asked, (const char* word, std::size_t size), {
    Module.page.answerAsked(HEAPU8.slice(word, word + size));
});
// clang-format on

}  // namespace

void set_up_process() {}

// The page never fails a read: its input ends only when the player ends it.
int next_byte(std::FILE* /*in*/) {
    int c = page_take_byte(EOF, none_yet);
    while (c == none_yet) {
        page_wait_for_input();
        c = page_take_byte(EOF, none_yet);
    }
    return c;
}

// A write that shows a word returns once the page has drawn it: in a
// browser, a word is shown when it is painted, and the round's clock
// starts after this write returns, however slow the phone.
int write_all(std::FILE* /*out*/, std::string_view text) {
    if (page_write(text.data(), text.size()) != 0) {
        page_wait_for_paint();
    }
    return 0;
}

// The page shows the game's output and its messages together, one after
// the other, as a terminal does.
bool is_terminal(std::FILE* /*stream*/) {
    return true;
}

// The page sends only whole lines, each shown with its line end.
bool unended_line_leaves_cursor(std::FILE* /*in*/, std::FILE* /*out*/) {
    return false;
}

// The page learns of the word from the game, not from its text.
void answer_asked(std::string_view shown_word) {
    page_answer_asked(shown_word.data(), shown_word.size());
}
