// SPDX-License-Identifier: MIT
// Tests of the main loop: the play-again dialogue, a whole game, the end of
// input at each prompt, and how the end is reported.
#include "main_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;

struct dialogue_case {
    std::string responses;  // the lines typed after the first round's answer
    int rounds;
    int invalid_answers;
};

// Every round's answer is "x"; the rounds are told apart from the
// responses by the lines they write.
TEST(RunApp, AsksAgainUntilNoAndPlaysARoundForEachYes) {
    const std::vector<dialogue_case> cases = {
        {"no\n", 1, 0},
        {"NO\n", 1, 0},
        {"No\n", 1, 0},
        {"nO\n", 1, 0},
        {"yes\nx\nno\n", 2, 0},
        {"YES\nx\nNo\n", 2, 0},
        {"Yes\nx\nyEs\nx\nno\n", 3, 0},
        {" yes\nyes \ny\nn\n\nmaybe\nyess\nno \n no\nNO\n", 1, 9},
        {"nope\n\n\nyes\nx\nno\n", 2, 3},                 // several invalid, then one round
        {"Y\xc3\x89S\nno\n", 1, 1},                       // only A to Z are lowered
        {"no" + std::string(100, ' ') + "\nno\n", 1, 1},  // kept only in part
    };
    for (const dialogue_case& c : cases) {
        fake_console fake("x\n" + c.responses);
        EXPECT_EQ(run_app(fake.con, {clock_from({0s}), draws_from({0})}).cause, end_cause::said_no);
        const std::string out = fake.output();
        const std::string why = "responses " + testing::PrintToString(c.responses);
        EXPECT_EQ(occurrences(out, "Welcome to the Tolvane Words Game!\n"), c.rounds) << why;
        EXPECT_EQ(occurrences(out, "Running application...\n"), 1) << why;
        EXPECT_EQ(occurrences(out, "Running application again...\n"), c.rounds - 1) << why;
        EXPECT_EQ(occurrences(out, invalid), c.invalid_answers) << why;
        EXPECT_EQ(occurrences(out, question), c.rounds + c.invalid_answers) << why;
        EXPECT_TRUE(out.ends_with("Exiting the application.\n")) << why;
        EXPECT_EQ(fake.errors(), "") << why;
    }
}

TEST(RunApp, WritesTheWholeGameExactly) {
    fake_console fake("have\nmaybe\nYes\nnwod\r\nyes\rtarnabule\nno\n");
    const round_sources sources{clock_from({5s, 6500ms, 20s, 29s, 40s, 50s}),
                                draws_from({0, 147, 121})};
    EXPECT_EQ(run_app(fake.con, sources).cause, end_cause::said_no);
    const std::string expected =
        "Running application...\n" + round_text("evah", won) + std::string(question) +
        std::string(invalid) + std::string(question) + "Running application again...\n" +
        round_text("nwod", wrong) + std::string(question) + "Running application again...\n" +
        round_text("elubanrat", late) + std::string(question) + "Exiting the application.\n";
    EXPECT_EQ(fake.output(), expected);
}

// Whichever prompt the input ends at, that prompt is the last thing
// written: no separator, verdict, question or closing line follows.
TEST(RunApp, StopsAtThePromptWhereInputEnds) {
    const std::string first_round_prompt =
        "Running application...\nWelcome to the Tolvane Words Game!\n"
        "--------------------\nThe tolvane word is: evah\n--------------------\n"
        "The word is: ";
    const std::string first_question =
        "Running application...\n" + round_text("evah", wrong) + std::string(question);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", first_round_prompt},
        {"x\n", first_question},
        {"x", first_question},  // a last line without its line end counts
        {"x\nhello\n", first_question + std::string(invalid) + std::string(question)},
        {"x\nyes\n", first_question + "Running application again...\n" +
                         first_round_prompt.substr(first_round_prompt.find("Welcome"))},
    };
    for (const auto& [input, expected] : cases) {
        fake_console fake(input);
        EXPECT_EQ(run_app(fake.con, {clock_from({0s}), draws_from({0})}).cause,
                  end_cause::input_ended);
        EXPECT_EQ(fake.output(), expected) << "input " << testing::PrintToString(input);
    }
}

// A game whose input cannot be read ends as a failed read; one whose
// output cannot be written ends as a failed write, before it reads an
// answer to a prompt nobody saw.
TEST(RunApp, EndsWhenInputCannotBeReadOrOutputWritten) {
    for (const auto& [which, cause] : {std::pair{broken::input, end_cause::read_failed},
                                       std::pair{broken::output, end_cause::write_failed}}) {
        fake_console fake("have\nno\n");
        ASSERT_TRUE(break_stream(fake, which));
        EXPECT_EQ(run_app(fake.con, {clock_from({0s}), draws_from({0})}).cause, cause);
        if (which == broken::output) {
            EXPECT_EQ(std::getc(fake.con.in), 'h');  // no answer read for an unseen prompt
        }
    }
}

// The statuses a script sees, as the manual lists them.
TEST(ExitStatus, IsZeroForNoOneForEndOfInputTwoForFailures) {
    EXPECT_EQ(exit_status(end_cause::said_no), 0);
    EXPECT_EQ(exit_status(end_cause::input_ended), 1);
    EXPECT_EQ(exit_status(end_cause::read_failed), 2);
    EXPECT_EQ(exit_status(end_cause::write_failed), 2);
}

TEST(ReportEnd, NamesTheCauseAndTheSystemsReason) {
    const std::string full = std::strerror(ENOSPC);
    const std::string bad = std::strerror(EBADF);
    const std::vector<std::pair<game_end, std::string>> cases = {
        {{end_cause::said_no, 0}, ""},
        {{end_cause::input_ended, 0}, "tolvane-words: end of input\n"},
        {{end_cause::read_failed, EBADF},
         "tolvane-words: cannot read standard input: " + bad + "\n"},
        {{end_cause::read_failed, 0}, "tolvane-words: cannot read standard input\n"},
        {{end_cause::write_failed, ENOSPC},
         "tolvane-words: cannot write standard output: " + full + "\n"},
        {{end_cause::write_failed, 0}, "tolvane-words: cannot write standard output\n"},
    };
    for (const auto& [end, message] : cases) {
        fake_console fake("");
        report_end(fake.con, end);
        EXPECT_EQ(fake.errors(), message);
        EXPECT_EQ(fake.output(), "");
    }
}

}  // namespace
