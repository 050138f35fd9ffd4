/*
 * Checks the Polish questions asked around a run against tables of input and exact text, and which
 * answer the end question proposes.
 */
#include "shell/RunQuestions.h"

#include <gtest/gtest.h>

namespace licytex {
namespace {

TEST(RunQuestions, EndOfRunTellsWhatWasWrittenWhenNotEverything)
{
    // Yes is the default only when everything was written, 0 of 0 included; an error or a stop
    // makes it No. The noun follows the total: "z 1 obrazu" but "z 3 obrazów".
    const struct {
        TRunTally Tally;
        const char* Text;
        TAnswer Default;
    } cases[] = {
        {{3, 3, 0, false}, "Konwersja zakończona. Zamknąć program?", TAnswer::Yes},
        {{0, 0, 0, false}, "Konwersja zakończona. Zamknąć program?", TAnswer::Yes},
        {{3, 2, 1, false}, "Konwersja zakończona. Zapisano 2 z 3 obrazów, błędy: 1. Zamknąć program?", TAnswer::No},
        {{1, 0, 1, false}, "Konwersja zakończona. Zapisano 0 z 1 obrazu, błędy: 1. Zamknąć program?", TAnswer::No},
        {{5, 1, 0, true}, "Konwersja przerwana. Zapisano 1 z 5 obrazów. Zamknąć program?", TAnswer::No},
        {{5, 1, 1, true}, "Konwersja przerwana. Zapisano 1 z 5 obrazów, błędy: 1. Zamknąć program?", TAnswer::No},
    };
    for (const auto& [tally, text, answer] : cases) {
        EXPECT_EQ(EndOfRunQuestion(tally).toStdString(), text);
        EXPECT_EQ(EndOfRunDefault(tally), answer) << text;
    }
}

TEST(RunQuestions, ReplaceQuestionCountsFilesInPolish)
{
    // Polish takes "pliki" for counts ending in 2 to 4, except those ending in 12 to 14, and
    // "plików" for the others above 1: 22 gives "pliki", 12 and 114 give "plików".
    const std::pair<int, const char*> cases[] = {
        {1, "Wynik zastąpi 1 plik źródłowy. Kontynuować?"},
        {2, "Wyniki zastąpią 2 pliki źródłowe. Kontynuować?"},
        {4, "Wyniki zastąpią 4 pliki źródłowe. Kontynuować?"},
        {5, "Wyniki zastąpią 5 plików źródłowych. Kontynuować?"},
        {12, "Wyniki zastąpią 12 plików źródłowych. Kontynuować?"},
        {22, "Wyniki zastąpią 22 pliki źródłowe. Kontynuować?"},
        {114, "Wyniki zastąpią 114 plików źródłowych. Kontynuować?"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(ReplaceSourcesQuestion(count).toStdString(), text);
}

}  // namespace
}  // namespace licytex
