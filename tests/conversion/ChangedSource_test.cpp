// A source read from its file is read again after its pages have gone: by the check of
// mixed formation codes, which on several threads runs while the table is written. A
// source that has changed since it was read is refused before the table is put in place,
// on one thread and on several; one that has not gives the table and the warnings of a
// source read whole.
// Built to run under the thread sanitizer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/Error.h"
#include "conversion/RunConversion.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"

namespace mbgen {
namespace {

// Lines of single characters whose codes leave many mixed formation codes, some 6 MB of
// them, then, at its end, a line of a single character and a line with a key error.
std::u16string LargeSource() {
  std::u16string text = test::SourceText(
      {u"Name=大", u"MaxCodes=4", u"UsedCodes=abcd", u"WildChar=z", u"NumRules=0", u"[Text]"});
  const std::u16string codes[] = {u"ab", u"abc", u"b", u"dcba", u"c"};
  for (std::size_t n = 0; n < 600000; ++n) {
    text += static_cast<char16_t>(0x4E00 + n % 500);
    text += codes[n / 500 % 5];
    text += u"\r\n";
  }
  return text + u"丁ab\r\n中国e\r\n";
}

// A host that, when the scan shows its key error (after the last line has been read, before
// any line is read again), changes a unit of the source.
class ChangingHost : public test::RecordingHost {
 public:
  ChangingHost(std::string path, std::size_t at) : path_(std::move(path)), at_(at) {}
  void showMessage(std::u16string_view text) override {
    test::RecordingHost::showMessage(text);
    if (at_ == 0) return;
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at_));
    file.put('c');
  }

 private:
  std::string path_;
  std::size_t at_;
};

TEST(ChangedSource, IsRefusedBeforeTheTableIsPutInPlace) {
  test::TempDir dir;
  const std::u16string source = LargeSource();
  const std::string bytes = test::BytesOf(source);
  // The 'a' of the code of the line of a single character at the end.
  const std::size_t at = bytes.size() - 2 * std::u16string_view(u"ab\r\n中国e\r\n").size();
  ASSERT_EQ(bytes[at], 'a');
  const std::string path = (dir / "large.txt").string();
  const std::string output = (dir / "large.mb").string();
  for (const std::size_t threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // Unchanged: the run of the source read whole.
    test::WriteFile(path, bytes);
    ConversionInputs inputs = InputsFromDescription(ReadDescription(path), false);
    inputs.outputPath = output;
    inputs.jobs = Jobs{threads};
    ConversionInputs whole = inputs;
    whole.sourceUnits = std::make_shared<const SourceUnits>(LoadSourceUnits(path));
    test::RecordingHost wholeHost;
    const ConversionResult expected = RunConversion(whole, wholeHost);
    ASSERT_EQ(expected.outcome, ConversionResult::Outcome::KeyError);
    ASSERT_FALSE(expected.notes.empty());
    const std::string expectedTable = test::ReadFile(output);
    std::filesystem::remove(output);
    ChangingHost unchanged(path, 0);
    EXPECT_EQ(RunConversion(inputs, unchanged), expected);
    EXPECT_EQ(test::ReadFile(output), expectedTable);

    // Changed: refused, and the earlier file stays.
    test::WriteFile(output, "earlier table");
    ChangingHost changing(path, at);
    try {
      RunConversion(inputs, changing);
      ADD_FAILURE() << "compiled a source that changed";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("the source has changed while it was read"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(test::ReadFile(output), "earlier table");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"large.mb", "large.txt"}));
  }
}

}  // namespace
}  // namespace mbgen
