// The progress bar's text: English phases, and lines drawn over each other with or without
// escape sequences.
#include "cli/TerminalHost.h"

#include <gtest/gtest.h>

#include "base/PhaseTexts.h"

namespace mbgen::cli {
namespace {

TEST(TerminalHost, PhasesAreInEnglish) {
  // The done phase arrives with a count in front of its suffix, here 38, and the English text
  // leaves that count out.
  const std::u16string done = u"38" + std::u16string(phase::kDoneSuffix);
  struct Case {
    std::u16string_view phase;
    const char* shown;
  };
  const std::vector<Case> cases{
      {phase::kCompiling, "compiling"},
      {phase::kHeader, "writing the header"},
      {phase::kFormationCodes, "writing the phrase-building codes"},
      {phase::kIndex, "writing the index"},
      {phase::kEntries, "writing the entries"},
      {done, "done"},
  };
  for (const Case& c : cases) EXPECT_EQ(EnglishPhase(c.phase), c.shown);
}

TEST(TerminalHost, ALineWithoutEscapesCoversTheOneBefore) {
  const std::string first = ProgressLine("writing the phrase-building codes", 5, 10, false, 0);
  EXPECT_EQ(first,
            "\rwriting the phrase-building codes [###############---------------]  50% 5/10");
  // The last argument is the visible width of the line before, so its carriage return is not
  // counted. That line is 76 columns wide and "done 10" takes 7, which leaves 69 spaces to cover
  // the rest.
  const std::string second = ProgressLine("done", 10, 0, false, first.size() - 1);
  EXPECT_EQ(second, "\rdone 10" + std::string(first.size() - 1 - 7, ' '));
  EXPECT_EQ(ClearedLine(false, 7), "\r       \r");
  // With escapes the sequence erases the line, so the old width of 40 adds no spaces. A total of 0
  // leaves out the bar.
  EXPECT_EQ(ProgressLine("compiling", 3, 0, true, 40), "\r\033[Kcompiling 3");
  EXPECT_EQ(ClearedLine(true, 40), "\r\033[K");
}

}  // namespace
}  // namespace mbgen::cli
