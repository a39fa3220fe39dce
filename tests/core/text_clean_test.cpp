#include "core/text_clean.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(TextClean, RepairsCopiedTextByItsFixedRules) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"sentence over three lines", "The quick brown\nfox jumps over\nthe lazy dog.\nNext line", 
         "The quick brown fox jumps over the lazy dog.\nNext line"},
        {"hyphenated word", "an exam-\nple here", "an example here"},
        {"blank after the hyphen", "an exam- \nple here", "an exam- ple here"},
        {"number range", "pages 10-\n20", "pages 1020"},
        {"blank-only line joins", "first part\n   \nsecond part", "first part second part"},
        {"list starters", "Items\n  - one\n  * two\n  \xE2\x80\xA2 three", "Items\n- one\n* two\n\xE2\x80\xA2 three"},
        {"colon, bracket and quote keep breaks", "As follows:\nnext (a)\nthen \"q\"\nend",
         "As follows:\nnext (a)\nthen \"q\"\nend"},
        {"spaces before punctuation", "Hello  ,  world !", "Hello, world!"},
        {"four breaks", "one\n\n\n\ntwo", "one\n\ntwo"},
        {"whitespace only", " \t\n \r\n ", ""},
        {"bare CR", "line one\rline two.\rthree", "line one line two.\nthree"},
        {"CR LF", "a-\r\nb", "ab"},
        {"single tab stays", "a\tb  \t c", "a\tb c"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(clean_text(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace orvane
