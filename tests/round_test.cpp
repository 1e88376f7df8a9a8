// SPDX-License-Identifier: MIT
// Tests of a round: the word table, the four verdicts, the timed stretch,
// and the production clock and draw.
#include "round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// The table as the game's description gives it, in its order, kept apart
// from the game's own copy so that a misspelt word shows.
constexpr std::string_view listed_words = R"(
have that they with this from which would will there make when more other
what time about than into could state only year some take come these know
like then first work such give over think most even find also after many
must look before great back through long where much should well people
gouda just because good each those feel seem high place little world very
still nation hand life tell write become here show house both between need
mean call develop under last right move thing general school never same
another begin while number part turn real leave might want point form child
small since against late home interest large person open public follow
during present without again hold tarnabule govern around head consider
word program problem however lead system order plan keep face group play
stand increase early course change help line possible fact down
)";

TEST(Words, AreTheListedWordsInTheirOrder) {
    std::istringstream listed{std::string(listed_words)};
    const std::vector<std::string> expected{std::istream_iterator<std::string>(listed),
                                            std::istream_iterator<std::string>()};
    ASSERT_EQ(expected.size(), 148U);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), expected);
}

// The lengths the description gives; the letters, the uniqueness and that
// no word reads the same backwards are checked as the game compiles.
TEST(Words, HaveTheLengthsDescribed) {
    std::map<std::size_t, int> per_length;
    for (const std::string_view word : words) {
        ++per_length[word.size()];
    }
    const std::map<std::size_t, int> expected = {{4, 76}, {5, 38}, {6, 17},
                                                 {7, 12}, {8, 4},  {9, 1}};
    EXPECT_EQ(per_length, expected);
    EXPECT_EQ(per_length.rbegin()->first, 9U)
        << "the manual says that no word is longer than 9 letters";
}

struct verdict_case {
    std::size_t index;
    std::string answer;
    round_clock::duration taken;
    std::string_view shown;
    std::string_view verdict;
};

// The clock starts at 1000 so that a round judging the end reading alone,
// not the interval, would fail.
TEST(PlayRound, JudgesTheWordExactlyAndTheTimeStrictlyUnderTen) {
    const std::vector<verdict_case> cases = {
        {0, "have", 0s, "evah", won},
        {0, "have", 9990ms, "evah", won},
        {0, "have", 10s, "evah", late},
        {0, "have", 12s, "evah", late},
        {147, "down", 3s, "nwod", won},
        {121, "tarnabule", 5s, "elubanrat", won},
        {0, "evah", 1s, "evah", wrong},  // the word as shown
        {0, "Have", 1s, "evah", wrong},
        {0, "HAVE", 1s, "evah", wrong},
        {0, " have", 1s, "evah", wrong},
        {0, "have ", 1s, "evah", wrong},
        {0, "hav", 1s, "evah", wrong},
        {0, "haves", 1s, "evah", wrong},
        {0, "", 1s, "evah", wrong},
        {0, "evah", 10s, "evah", wrong_late},
        {0, "", 12s, "evah", wrong_late},
        {0, "have" + std::string(1000, 'x'), 1s, "evah", wrong},  // kept only in part
    };
    for (const verdict_case& c : cases) {
        fake_console fake(c.answer + "\n");
        const round_sources sources{clock_from({1000s, 1000s + c.taken}), draws_from({c.index})};
        EXPECT_FALSE(play_round(fake.con, sources).has_value());
        EXPECT_EQ(fake.output_and_held(), round_text(c.shown, c.verdict))
            << "answer " << testing::PrintToString(c.answer) << " after "
            << std::chrono::duration<double>(c.taken).count() << " s";
    }
}

// The timed stretch starts once the reversed word has reached the output,
// with the prompt under it, not while they wait behind a reader slow to
// take them, and ends after the closing separator: the clock notes, when
// read, how much had reached the output and how much had been written.
TEST(PlayRound, StartsTheClockOnceTheWordIsOutAndStopsItAfterTheLastSeparator) {
    fake_console fake("have\n");
    std::vector<std::pair<long, long>> at_reading;
    const round_sources sources{[&] {
                                    at_reading.emplace_back(std::ftell(fake.con.out),
                                                            fake.written_size());
                                    return round_clock::time_point{};
                                },
                                draws_from({0})};
    ASSERT_FALSE(play_round(fake.con, sources).has_value());
    const std::string shown =
        "Welcome to the Tolvane Words Game!\n--------------------\n"
        "The tolvane word is: evah\n--------------------\nThe word is: ";
    const std::string closed = shown + "--------------------\n";
    const auto size = [](const std::string& text) { return static_cast<long>(text.size()); };
    const std::vector<std::pair<long, long>> expected = {{size(shown), size(shown)},
                                                         {size(shown), size(closed)}};
    EXPECT_EQ(at_reading, expected);
}

TEST(PlayRound, WritesNothingAfterThePromptWhenInputEnds) {
    fake_console fake("");
    int readings = 0;
    const round_sources sources{[&] { return ++readings, round_clock::time_point{}; },
                                draws_from({3})};
    const std::optional<game_end> end = play_round(fake.con, sources);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->cause, end_cause::input_ended);
    EXPECT_EQ(fake.output(),
              "Welcome to the Tolvane Words Game!\n--------------------\n"
              "The tolvane word is: htiw\n--------------------\nThe word is: ");
    EXPECT_EQ(readings, 1);
}

// Rounds draw independently, so the last round's word is as likely as any
// other to come again, in the very next round too. With the real draw,
// 14,800 rounds repeat the word before them about 100 times, with a spread
// of about 10: the bounds below are six spreads away, which a fair draw
// crosses about twice in a billion runs, and a draw that shuns (or favours)
// the last word always.
TEST(PlayRound, DrawsEachRoundAfreshSoTheLastWordMayComeAgain) {
    constexpr int rounds = 14'800;
    std::string answers;
    for (int i = 0; i < rounds; ++i) {
        answers += "x\n";
    }
    fake_console fake(answers);
    const round_sources real;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_FALSE(play_round(fake.con, real).has_value());
    }
    const std::vector<std::string> shown = shown_words(fake.output_and_held());
    ASSERT_EQ(shown.size(), std::size_t{rounds});
    int repeats = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        repeats += shown[i] == shown[i - 1] ? 1 : 0;
    }
    EXPECT_GT(repeats, 40);
    EXPECT_LT(repeats, 160);
}

// 148,000 draws: each index is expected 1,000 times with a spread of about
// 31, so the bounds below are over twelve spreads away and cannot flake.
TEST(DrawIndex, CoversEveryIndexEvenlyAndNothingElse) {
    std::vector<int> counts(words.size());
    for (int i = 0; i < 148'000; ++i) {
        const std::size_t index = draw_index();
        ASSERT_LT(index, words.size());
        ++counts[index];
    }
    const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
    EXPECT_GT(*least, 600);
    EXPECT_LT(*most, 1400);
}

}  // namespace
