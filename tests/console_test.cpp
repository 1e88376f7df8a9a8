// Tests of the console: line ends, odd bytes, long lines, failed streams.
#include "console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::string_literals;

// Every line prompt_line returns until it returns nothing.
std::vector<std::string> all_lines(console& con) {
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = prompt_line(con, "")) {
        lines.push_back(*line);
    }
    return lines;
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
    };
    for (const line_case& c : cases) {
        fake_console fake(c.input);
        EXPECT_EQ(all_lines(fake.con), c.lines) << "input: " << testing::PrintToString(c.input);
    }
}

TEST(PromptLine, WritesThePromptWithoutALineBreak) {
    fake_console fake("yes\n");
    EXPECT_EQ(prompt_line(fake.con, "The word is: "), "yes");
    EXPECT_EQ(fake.output(), "The word is: ");
}

// A lone CR must end the line at once, without waiting for another byte,
// and an LF that arrives later still belongs to that line end.
TEST(PromptLine, LoneCrEndsTheLineAndALaterLfCompletesIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fake_console fake("");
    fake.use_input(fdopen(fds[0], "r"));

    ASSERT_EQ(write(fds[1], "yes\r", 4), 4);
    EXPECT_EQ(prompt_line(fake.con, ""), "yes");  // would hang if it waited
    ASSERT_EQ(write(fds[1], "\nno\n", 4), 4);
    close(fds[1]);
    EXPECT_EQ(prompt_line(fake.con, ""), "no");
    EXPECT_EQ(prompt_line(fake.con, ""), std::nullopt);
}

TEST(PromptLine, KeepsALineOfSeveralMegabytesWhole) {
    const std::string big(5'000'000, 'x');
    fake_console fake(big + "\r\nnext\n");
    EXPECT_EQ(prompt_line(fake.con, ""), big);
    EXPECT_EQ(prompt_line(fake.con, ""), "next");
}

TEST(PromptLine, StopsKeepingAnEndlessLineButReadsPastIt) {
    const std::string huge(longest_kept_line + 1000, '\0');
    fake_console fake(huge + "\nnext\n");
    const std::optional<std::string> line = prompt_line(fake.con, "");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->size(), longest_kept_line);
    EXPECT_EQ(prompt_line(fake.con, ""), "next");
}

TEST(PromptLine, GivesNothingWhenInputCannotBeRead) {
    fake_console fake("");
    fake.use_input(std::fopen("/", "r"));  // reading a directory fails
    ASSERT_NE(fake.con.in, nullptr);
    EXPECT_EQ(prompt_line(fake.con, "? "), std::nullopt);
    EXPECT_NE(std::ferror(fake.con.in), 0);
}

// When the prompt cannot be shown, waiting for an answer makes no sense.
TEST(PromptLine, DoesNotReadWhenThePromptCannotBeWritten) {
    fake_console fake("yes\n");
    fake.use_output(std::fopen("/dev/full", "w"));
    ASSERT_NE(fake.con.out, nullptr);
    EXPECT_EQ(prompt_line(fake.con, "? "), std::nullopt);
    EXPECT_EQ(std::getc(fake.con.in), 'y');  // the answer is still unread
}

TEST(WriteLine, EndsTheTextAndEachLineInsideItWithALineBreak) {
    fake_console fake("");
    write_line(fake.con, "Wrong word!\nYou lost!");
    write_line(fake.con, "");
    EXPECT_EQ(fake.output(), "Wrong word!\nYou lost!\n\n");
}

}  // namespace
