/*
 * Runs whole conversions on files in a temporary folder and checks both the reported result and
 * what is left on disk. Each test has the fixture write a source and read its description, then
 * hands the resulting inputs to RunConversion, which opens the source again by path. A complete
 * run or a key error leaves an output file, while a cancel or a thrown Error must leave the
 * earlier one untouched. Comparing the folder's full listing also catches stray partial files.
 */
#include "conversion/RunConversion.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Error.h"
#include "base/PhaseTexts.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"
#include "support/WorkedExample.h"

namespace mbgen {
namespace {

using Outcome = ConversionResult::Outcome;
using test::RecordingHost;
using test::SourceText;

// GoogleTest builds a new fixture for every test, so neither files nor host state, such as a
// termination request, carry over.
class RunConversionTest : public ::testing::Test {
 protected:
  // Writes a source with these entry lines and reads its description.
  ConversionInputs Prepare(const std::vector<std::u16string_view>& entries,
                           std::u16string_view name = u"例") {
    std::u16string text = SourceText({u"Name=" + std::u16string(name), u"MaxCodes=2",
                                      u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]"});
    // The CR LF matters on the last entry too: without it the scan never reads that line's last
    // unit, and "一a" would be dropped.
    for (auto e : entries) text += std::u16string(e) + u"\r\n";
    test::WriteFile(source(), test::BytesOf(text));
    const Description d = ReadDescription(source());
    // EXPECT, not ASSERT: the fatal form returns void and does not compile in a function that
    // returns a value.
    EXPECT_TRUE(d.convertible()) << d.message;
    return InputsFromDescription(d, false);
  }
  std::string source() const { return (dir / "t.txt").string(); }
  std::string output() const { return (dir / "t.mb").string(); }
  void PlaceEarlierOutput() { test::WriteFile(output(), "earlier table"); }
  void ExpectEarlierOutputOnly() {
    EXPECT_EQ(test::ReadFile(output()), "earlier table");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"t.mb", "t.txt"}));
  }

  test::TempDir dir;
  RecordingHost host;
};

TEST_F(RunConversionTest, ACompleteRunPutsTheFileInPlace) {
  PlaceEarlierOutput();
  const ConversionResult r = RunConversion(Prepare(test::kWorkedExampleEntries), host);
  EXPECT_EQ(r.outcome, Outcome::Complete);
  EXPECT_EQ(r.entryCount, 4u);
  EXPECT_EQ(r.entrySectionSize, 38u);
  // 114,936 bytes; the last term is the entry section size checked above, which the final phase
  // text shows as well.
  EXPECT_EQ(test::ReadFile(output()).size(), 140 + 362 + 104 + 2 * 57056 + 180 + 38u);
  EXPECT_EQ(host.lastPhase, u"38 OK!");
  EXPECT_EQ(host.count(), 4);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"t.mb", "t.txt"}));
}

TEST_F(RunConversionTest, AKeyErrorStillWritesTheEntriesBeforeIt) {
  const ConversionResult r = RunConversion(Prepare({u"一a", u"中Zg", u"七b"}), host);
  EXPECT_EQ(r.outcome, Outcome::KeyError);
  EXPECT_EQ(r.keyErrorMessage, u"中Zg码表中的码元越界 addr1");
  EXPECT_EQ(r.entryCount, 1u);
  EXPECT_TRUE(std::filesystem::exists(output()));
  // The one entry filed takes four 16-bit units (code length, a, word length, 一), so 8 bytes; 七b,
  // after the bad line, adds nothing.
  EXPECT_EQ(host.lastPhase, u"8 OK!");
}

TEST_F(RunConversionTest, ACancelledRunLeavesTheEarlierFile) {
  // Before the run starts, at a key-error message, and in each phase of the writer.
  struct StopAt : RecordingHost {
    std::u16string phaseText;
    void setPhase(std::u16string_view text, std::int64_t steps) override {
      RecordingHost::setPhase(text, steps);
      if (text == phaseText) requestTermination();
    }
  };
  for (std::u16string_view phase : {std::u16string_view(), phase::kHeader, phase::kFormationCodes,
                                    phase::kIndex, phase::kEntries}) {
    PlaceEarlierOutput();
    StopAt stopping;
    stopping.phaseText = phase;
    if (phase.empty()) stopping.requestTermination();
    // Both entries are valid, so only the termination request can end this run early.
    const ConversionResult r = RunConversion(Prepare({u"一a", u"丁ab"}), stopping);
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    ExpectEarlierOutputOnly();
  }
  PlaceEarlierOutput();
  host.terminateOnMessage = true;
  // The cancel outranks the key error, which by itself would still have written the entries before
  // it.
  EXPECT_EQ(RunConversion(Prepare({u"一a", u"中Zg"}), host).outcome, Outcome::Cancelled);
  ExpectEarlierOutputOnly();
}

TEST_F(RunConversionTest, FailuresThrowAndLeaveTheEarlierFile) {
  struct Case {
    const char* what;
    std::function<void(ConversionInputs&)> spoil;
  } cases[] = {
      {"the source has gone",
       [&](ConversionInputs& in) { in.sourcePath = (dir / "gone.txt").string(); }},
      {"a name of 129 units", [](ConversionInputs& in) { in.name = std::u16string(129, u'名'); }},
      {"an empty wildcard", [](ConversionInputs& in) { in.wildcard.clear(); }},
      {"a code of 65536 units",
       [&](ConversionInputs&) {
         // Replaces the source after its description was read. The name is again one unit long, so
         // the entries start at the same offset as before.
         std::u16string text = SourceText(
             {u"Name=n", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z", u"NumRules=0", u"[Text]"});
         // One unit more than 65535, the largest length a 16-bit unit can hold.
         text += u"一a" + std::u16string(65535, u'b') + u"\r\n";
         test::WriteFile(source(), test::BytesOf(text));
       }},
  };
  for (const Case& c : cases) {
    ConversionInputs inputs = Prepare({u"一a"});
    // Spoiling comes after Prepare, so the description is still read from a good source and the
    // failure arises in the run itself.
    c.spoil(inputs);
    PlaceEarlierOutput();
    EXPECT_THROW(RunConversion(inputs, host), Error) << c.what;
    ExpectEarlierOutputOnly();
  }
}

TEST_F(RunConversionTest, AnOutputFolderThatDoesNotExistFails) {
  ConversionInputs inputs = Prepare({u"一a"});
  inputs.outputPath = (dir / "none" / "t.mb").string();
  // Caught by hand because the message is checked too: it must carry the system's reason.
  try {
    RunConversion(inputs, host);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace mbgen
