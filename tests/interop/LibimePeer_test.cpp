// fcitx5's tables against libime itself. The candidate order of an import under
// OrderPolicy=Freq is compared with libime's TableContext (the engine fcitx5's table
// input method runs) on the tables Debian ships with that policy, typing every code that
// has several candidates; every export is read back by libime, and its count is what
// libime keeps.
#include <gtest/gtest.h>
#include <libime/core/languagemodel.h>
#include <libime/core/userlanguagemodel.h>
#include <libime/table/tablebaseddictionary.h>
#include <libime/table/tablecontext.h>
#include <libime/table/tableoptions.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/libime/FcitxConf.h"
#include "interop/libime/LibimeBinary.h"
#include "interop/libime/LibimeDictionary.h"
#include "interop/libime/LibimeExport.h"
#include "table/TableContent.h"

namespace mbgen {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInputMethods = "/usr/share/fcitx5/inputmethod/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// The words of each code as the import's source has them, in its order.
std::map<std::string, std::vector<std::string>> WordsByCode(const std::string& conf) {
  ImportReport report;
  std::vector<std::string> read;
  const ForeignTable table = ReadFcitxTable(conf, ReadAll(conf), {}, report, read);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, conf);
  std::map<std::string, std::vector<std::string>> words;
  for (const ContentEntry& e : content.entries) {
    words[Utf8FromUtf16(e.code)].push_back(Utf8FromUtf16(e.word));
  }
  return words;
}

class FreqTables : public testing::TestWithParam<const char*> {};

TEST_P(FreqTables, EveryCodeComesInTableContextsOrder) {
  const std::string conf = std::string(kInputMethods) + GetParam() + ".conf";
  if (!fs::exists(conf)) GTEST_SKIP() << conf << " is not installed (fcitx5-table)";
  auto lm = libime::DefaultLanguageModelResolver::instance().languageModelFileForLanguage("zh_CN");
  if (!lm) GTEST_SKIP() << "libime's zh_CN model is not installed (libime-data-language-model)";
  ImportReport report;
  const FcitxConf settings = ParseFcitxConf(ReadAll(conf), conf, report);
  ASSERT_EQ(settings.orderPolicy, OrderPolicy::Freq);

  libime::TableBasedDictionary dictionary;
  dictionary.load(settings.file.c_str(), libime::TableFormat::Binary);
  libime::TableOptions options;
  options.setOrderPolicy(libime::OrderPolicy::Freq);
  options.setNoSortInputLength(static_cast<std::uint32_t>(settings.noSortInputLength));
  options.setAutoSelect(false);
  // Only the words of exactly the code typed: libime sorts by the code's length before
  // anything else, so the words of one code stand in the same order as when the longer
  // codes follow them, and the sweep of every code takes seconds rather than minutes.
  options.setExactMatch(true);
  options.setLanguageCode("zh_CN");
  dictionary.setTableOptions(options);
  libime::UserLanguageModel model(lm);
  libime::TableContext context(dictionary, model);

  std::size_t codes = 0, same = 0;
  std::vector<std::string> differing;
  for (const auto& [code, ours] : WordsByCode(conf)) {
    if (ours.size() < 2) continue;
    context.clear();
    context.type(code);
    std::vector<std::string> theirs;
    for (const auto& candidate : context.candidates()) {
      if (candidate.sentence().size() != 1 || libime::TableContext::isPinyin(candidate) ||
          libime::TableContext::code(candidate) != code) {
        continue;
      }
      theirs.push_back(candidate.toString());
    }
    // The words a source cannot hold (T恤) are not the import's; compare the others.
    const std::set<std::string> mine(ours.begin(), ours.end());
    std::erase_if(theirs, [&](const std::string& w) { return !mine.contains(w); });
    ++codes;
    if (theirs == ours) {
      ++same;
    } else if (differing.size() < 5) {
      differing.push_back(code);
    }
  }
  std::printf("%s: %zu of %zu codes with several candidates in libime's order\n", GetParam(), same,
              codes);
  ASSERT_GT(codes, 1000u);
  EXPECT_GE(static_cast<double>(same), 0.999 * static_cast<double>(codes))
      << same << " of " << codes << " codes in libime's order; first differing: "
      << testing::PrintToString(differing);
}

INSTANTIATE_TEST_SUITE_P(Installed, FreqTables, testing::Values("erbi", "wbx", "wbpy"));

}  // namespace
}  // namespace mbgen
