// Tests of the main loop: the play-again dialogue, a whole game, the end of
// input at each prompt and the exit statuses.
#include "main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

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
        {"nope\n\n\nyes\nx\nno\n", 2, 3},  // several invalid, then one round
        {"Y\xc3\x89S\nno\n", 1, 1},        // only A to Z are lowered
    };
    for (const dialogue_case& c : cases) {
        fake_console fake("x\n" + c.responses);
        EXPECT_TRUE(run_app(fake.con, {clock_from({0.0}), draws_from({0})}));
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
    const round_sources sources{clock_from({5.0, 6.5, 20.0, 29.0, 40.0, 50.0}),
                                draws_from({0, 147, 121})};
    EXPECT_TRUE(run_app(fake.con, sources));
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
        EXPECT_FALSE(run_app(fake.con, {clock_from({0.0}), draws_from({0})}));
        EXPECT_EQ(fake.output(), expected) << "input " << testing::PrintToString(input);
    }
}

TEST(ExitStatus, TellsNoFromEndOfInputFromFailure) {
    {
        fake_console fake("");
        EXPECT_EQ(exit_status(fake.con, true), exit_said_no);
        EXPECT_EQ(fake.errors(), "");
    }
    {
        fake_console fake("");
        EXPECT_EQ(std::getc(fake.con.in), EOF);
        EXPECT_EQ(exit_status(fake.con, false), exit_input_ended);
        EXPECT_EQ(fake.errors(), "\ntolvane-words: end of input\n");
    }
    {
        fake_console fake("");
        fake.use_input(std::fopen("/", "r"));
        ASSERT_NE(fake.con.in, nullptr);
        EXPECT_EQ(std::getc(fake.con.in), EOF);
        EXPECT_EQ(exit_status(fake.con, false), exit_io_failed);
        EXPECT_EQ(fake.errors(), "\ntolvane-words: cannot read standard input\n");
    }
    {
        // Lost output fails the game even when the player said "no".
        fake_console fake("");
        fake.use_output(std::fopen("/dev/full", "w"));
        ASSERT_NE(fake.con.out, nullptr);
        write_line(fake.con, "Exiting the application.");
        EXPECT_EQ(exit_status(fake.con, true), exit_io_failed);
        EXPECT_EQ(fake.errors(), "tolvane-words: cannot write standard output\n");
    }
}

}  // namespace
