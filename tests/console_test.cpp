// SPDX-License-Identifier: MIT
// Tests of the console: line ends, odd bytes, long lines, failed streams.
#include "console.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::string_literals;

// Every line prompt_line returns until input ends; a failure ends the list
// with a mark of its own.
std::vector<std::string> all_lines(console& con) {
    std::vector<std::string> lines;
    for (;;) {
        const reply got = prompt_line(con, "");
        if (const std::string* line = std::get_if<std::string>(&got)) {
            lines.push_back(*line);
        } else {
            if (std::get<game_end>(got).cause != end_cause::input_ended) {
                lines.emplace_back("<failed>");
            }
            return lines;
        }
    }
}

// The line got, or the way the game ended, as text for a comparison.
std::string line_or_cause(const reply& got) {
    if (const std::string* line = std::get_if<std::string>(&got)) {
        return *line;
    }
    switch (std::get<game_end>(got).cause) {
        case end_cause::said_no:
            return "<said no>";
        case end_cause::input_ended:
            return "<input ended>";
        case end_cause::read_failed:
            return "<read failed>";
        case end_cause::write_failed:
            return "<write failed>";
    }
    return "<?>";
}

struct line_case {
    std::string input;
    std::vector<std::string> lines;
};

TEST(PromptLine, SplitsLinesAtEveryKindOfLineEnd) {
    const std::vector<line_case> cases = {
        {"", {}},
        {"\n", {""}},
        {"word\n", {"word"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb\r", {"a", "", "b"}},    // CR CR: an empty line between
        {"a\r\n\nb\n", {"a", "", "b"}},  // CR LF LF: likewise
        {"a\n\rb\n", {"a", "", "b"}},    // LF CR is two line ends
        {"\r\nx\n", {"", "x"}},
        {"last", {"last"}},  // no line end before the end
        {"a\nlast", {"a", "last"}},
        {" Word \t\n", {" Word \t"}},  // blanks and case kept
        {"a\0b\n"s, {"a\0b"s}},        // NUL kept
        {"caf\xc3\xa9\xff\n", {"caf\xc3\xa9\xff"}},
        {"a\x1a"
         "b\r\n",
         {"a\x1a"
          "b"}},  // the byte Windows text mode takes as the end
    };
    for (const line_case& c : cases) {
        fake_console fake(c.input);
        EXPECT_EQ(all_lines(fake.con), c.lines) << "input: " << testing::PrintToString(c.input);
    }
}

TEST(PromptLine, WritesThePromptWithoutALineBreak) {
    fake_console fake("yes\n");
    EXPECT_EQ(line_or_cause(prompt_line(fake.con, "The word is: ")), "yes");
    EXPECT_EQ(fake.output(), "The word is: ");
}

// A lone CR must end the line at once, without waiting for another byte,
// and an LF that arrives later still belongs to that line end.
TEST(PromptLine, LoneCrEndsTheLineAndALaterLfCompletesIt) {
    const auto [reader, writer] = open_pipe();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    fake_console fake("");
    fake.use_input(reader);

    std::fputs("yes\r", writer);
    std::fflush(writer);
    EXPECT_EQ(line_or_cause(prompt_line(fake.con, "")), "yes");  // would hang if it waited
    std::fputs("\nno\n", writer);
    std::fclose(writer);
    EXPECT_EQ(line_or_cause(prompt_line(fake.con, "")), "no");
    EXPECT_EQ(line_or_cause(prompt_line(fake.con, "")), "<input ended>");
}

// Only the head of a line is kept, and the rest is read past: what comes
// after the line end is the next line, whatever the length before it.
TEST(PromptLine, KeepsTheHeadOfALongLineAndReadsPastTheRest) {
    const std::string head(64, 'h');
    struct long_case {
        std::string line;
        std::string kept;
    };
    const std::vector<long_case> cases = {
        {std::string(63, 'h'), std::string(63, 'h')},
        {head, head},
        {head + "x", head},
        {head + std::string(5'000'000, '\0'), head},
        {"have" + std::string(100, ' '), "have" + std::string(60, ' ')},
    };
    for (const long_case& c : cases) {
        for (const char* line_end : {"\n", "\r\n", "\r"}) {
            fake_console fake(c.line + line_end + "next\n");
            EXPECT_EQ(line_or_cause(prompt_line(fake.con, "")), c.kept)
                << c.line.size() << " bytes";
            EXPECT_EQ(line_or_cause(prompt_line(fake.con, "")), "next")
                << c.line.size() << " bytes";
        }
    }
}

// A line that cannot be read ends the game; so does a prompt that cannot be
// shown, before any answer is read: waiting for an answer to a prompt
// nobody saw makes no sense.
TEST(PromptLine, EndsTheGameWhenInputCannotBeReadOrThePromptShown) {
    for (const auto& [which, cause] :
         {std::pair{broken::input, "<read failed>"}, std::pair{broken::output, "<write failed>"}}) {
        fake_console fake("yes\n");
        ASSERT_TRUE(break_stream(fake, which));
        EXPECT_EQ(line_or_cause(prompt_line(fake.con, "? ")), cause);
        if (which == broken::output) {
            EXPECT_EQ(std::getc(fake.con.in), 'y');  // the answer is still unread
        }
    }
}

// What was held since the last prompt goes out at a flush, in one write;
// when that write fails, the flush says the output is lost.
TEST(FlushOutput, TellsWhenWhatWasWrittenIsLost) {
    fake_console fake("");
    write_line(fake.con, "kept");
    EXPECT_FALSE(flush_output(fake.con).has_value());
    ASSERT_TRUE(break_stream(fake, broken::output));
    write_line(fake.con, "lost");
    const std::optional<game_end> end = flush_output(fake.con);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->cause, end_cause::write_failed);
}

TEST(WriteLine, EndsTheTextAndEachLineInsideItWithALineBreak) {
    fake_console fake("");
    write_line(fake.con, "Wrong word!\nYou lost!");
    write_line(fake.con, "");
    EXPECT_EQ(fake.output(), "");  // held for the next prompt
    EXPECT_FALSE(flush_output(fake.con).has_value());
    EXPECT_EQ(fake.output(), "Wrong word!\nYou lost!\n\n");
}

}  // namespace
