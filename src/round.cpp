// SPDX-License-Identifier: MIT
// One round of the game, with the word table it draws from.
#include "round.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <variant>

#include "platform.h"

namespace {

constexpr auto word_table = std::to_array<std::string_view>({
    "have",    "that",      "they",    "with",     "this",    "from",     "which",    "would",
    "will",    "there",     "make",    "when",     "more",    "other",    "what",     "time",
    "about",   "than",      "into",    "could",    "state",   "only",     "year",     "some",
    "take",    "come",      "these",   "know",     "like",    "then",     "first",    "work",
    "such",    "give",      "over",    "think",    "most",    "even",     "find",     "also",
    "after",   "many",      "must",    "look",     "before",  "great",    "back",     "through",
    "long",    "where",     "much",    "should",   "well",    "people",   "gouda",    "just",
    "because", "good",      "each",    "those",    "feel",    "seem",     "high",     "place",
    "little",  "world",     "very",    "still",    "nation",  "hand",     "life",     "tell",
    "write",   "become",    "here",    "show",     "house",   "both",     "between",  "need",
    "mean",    "call",      "develop", "under",    "last",    "right",    "move",     "thing",
    "general", "school",    "never",   "same",     "another", "begin",    "while",    "number",
    "part",    "turn",      "real",    "leave",    "might",   "want",     "point",    "form",
    "child",   "small",     "since",   "against",  "late",    "home",     "interest", "large",
    "person",  "open",      "public",  "follow",   "during",  "present",  "without",  "again",
    "hold",    "tarnabule", "govern",  "around",   "head",    "consider", "word",     "program",
    "problem", "however",   "lead",    "system",   "order",   "plan",     "keep",     "face",
    "group",   "play",      "stand",   "increase", "early",   "course",   "change",   "help",
    "line",    "possible",  "fact",    "down",
});

// What makes a word playable, checked by the compiler: small letters only,
// so that exactly one typed line is right; shorter than the kept head of a
// line, so that a longer line cannot be cut down to it; not the same
// backwards, so that the word shown is never itself the answer; and each
// word once, so that every word has the same chance.
constexpr bool playable(std::string_view word) {
    return !word.empty() && word.size() < longest_kept_line &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
           !std::equal(word.begin(), word.end(), word.rbegin());
}

constexpr bool each_once(const auto& table) {
    for (auto word = table.begin(); word != table.end(); ++word) {
        if (std::find(word + 1, table.end(), *word) != table.end()) {
            return false;
        }
    }
    return true;
}

static_assert(std::all_of(word_table.begin(), word_table.end(), playable),
              "every word is 1 to 63 small letters, and not the same backwards");
static_assert(each_once(word_table), "no word is listed twice");

constexpr std::string_view separator = "--------------------";

// The four verdicts, by whether the word was right and whether it came in
// time. Each is one message, written with one call.
std::string_view verdict(bool right, bool in_time) {
    if (right) {
        return in_time ? "You Won!" : "You took too long!\nYou lost!";
    }
    return in_time ? "Wrong word!\nYou lost!" : "Wrong word!\nYou took too long!\nYou lost!";
}

}  // namespace

const std::span<const std::string_view> words = word_table;

// The generator is made on the first draw, seeded from the system's entropy,
// and serves every later round, so rounds draw independently of each other.
// A fair pick among 148 words needs no big engine: the minimal standard one
// starts at once, where mt19937 would first fill a state of 624 words.
std::size_t draw_index() {
    static std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    return pick(generator);
}

// The clock runs from the moment the reversed word is out, with the prompt
// under it, until just after the closing separator: lateness is judged
// once the answer is in, never by cutting the player off.
std::optional<game_end> play_round(console& con, const round_sources& sources) {
    const std::size_t index_word = sources.draw();
    const std::string_view word = words[index_word];
    const std::string second_word(word.rbegin(), word.rend());
    write_line(con, "Welcome to the Tolvane Words Game!");
    write_line(con, separator);
    write_line(con, "The tolvane word is: " + second_word);
    write_line(con, separator);
    answer_asked(second_word);
    // Not before the word has been handed to the output, with the prompt
    // in the same write: a reader slow to take it must not eat into the
    // player's time.
    if (const std::optional<game_end> end = show_prompt(con, "The word is: ")) {
        return *end;
    }
    const round_clock::time_point start_time = sources.clock();
    const reply guess = read_line(con);
    if (const game_end* end = std::get_if<game_end>(&guess)) {
        return *end;
    }
    const auto& guess_word = std::get<std::string>(guess);
    write_line(con, separator);
    const round_clock::time_point end_time = sources.clock();
    const round_clock::duration answer_time = end_time - start_time;
    write_line(con, verdict(guess_word == word, answer_time < time_limit));
    return std::nullopt;
}
