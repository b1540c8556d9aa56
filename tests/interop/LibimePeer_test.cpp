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
#include <string_view>
#include <vector>

#include "base/Error.h"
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
      << same << " of " << codes
      << " codes in libime's order; first differing: " << testing::PrintToString(differing);
}

INSTANTIATE_TEST_SUITE_P(Installed, FreqTables, testing::Values("erbi", "wbx", "wbpy"));

// Every entry of a dictionary libime keeps, "code word", from its own text.
std::multiset<std::string> KeptByLibime(const std::string& binary) {
  libime::TableBasedDictionary dictionary;
  std::istringstream in(binary);
  dictionary.load(in, libime::TableFormat::Binary);
  std::ostringstream text;
  dictionary.save(text, libime::TableFormat::Text);
  std::istringstream lines(std::move(text).str());
  std::multiset<std::string> kept;
  bool data = false;
  std::string special;  // the Prompt and ConstructPhrase characters, which begin no entry
  for (std::string line; std::getline(lines, line);) {
    if (line == "[Data]") {
      data = true;
    } else if (!data && (line.starts_with("Prompt=") || line.starts_with("ConstructPhrase="))) {
      special += line.substr(line.find('=') + 1);
    } else if (data && !line.empty() && special.find(line[0]) == std::string::npos) {
      kept.insert(line);
    }
  }
  return kept;
}

// Every fcitx5 table Debian installs (libime-data, fcitx5-table-*), imported and exported
// again as libime's binary table: libime reads it, keeps exactly as many entries as the
// export says it wrote, the same entries in the same order of each code, and builds
// phrases from the same codes.
TEST(LibimeTables, EachExportIsReadByLibimeWithTheEntriesItCounts) {
  std::vector<std::string> confs;
  if (fs::is_directory(kInputMethods)) {
    for (const auto& file : fs::directory_iterator(kInputMethods)) {
      const std::string text = ReadAll(file.path().string());
      if (text.find("Addon=table") != std::string::npos) confs.push_back(file.path().string());
    }
  }
  if (confs.size() < 10) GTEST_SKIP() << "fcitx5-table and its tables are not installed";
  for (const std::string& conf : confs) {
    SCOPED_TRACE(conf);
    ImportReport report;
    std::vector<std::string> read;
    ForeignTable table;
    try {
      table = ReadFcitxTable(conf, ReadAll(conf), {}, report, read);
    } catch (const Error& e) {
      // pinyin.conf and shuangpin.conf are no tables of their own dictionary.
      EXPECT_NE(std::string(e.what()).find("File="), std::string::npos) << e.what();
      continue;
    }
    const ImportedSource source = SourceFromForeignTable(table, {}, report);
    const TableContent content = ContentFromSource(source.units, conf);
    ImportReport exportReport;
    const ExportedText exported = ExportLibime(content, {conf}, exportReport, true);
    ASSERT_TRUE(LibimeBinaryFault(exported.text).empty());
    const std::multiset<std::string> kept = KeptByLibime(exported.text);
    EXPECT_EQ(kept.size(), exported.entries) << "libime keeps " << kept.size();
    EXPECT_EQ(exported.entries + exportReport.count(Loss::NotKeptByPeer) +
                  exportReport.count(Loss::WordBreaks),
              content.entries.size());
    // Read back by us: the same source.
    ImportReport back;
    ForeignTable again = ReadLibimeBinary(exported.text, "back.main.dict", back);
    again.name = table.name;
    OrderAsFcitx(again, OrderPolicy::No, 0, "zh_CN", {}, back);
    const ImportedSource sourceAgain = SourceFromForeignTable(again, {}, back);
    EXPECT_TRUE(sourceAgain.units == source.units);
  }
}

// The phrase-building codes of a table with rules survive the round trip in libime's
// own lookup: for every character of wbx, libime builds phrases from the same code.
TEST(LibimeTables, TheRoundTripKeepsEveryPhraseBuildingCode) {
  const std::string conf = std::string(kInputMethods) + "wbx.conf";
  if (!fs::exists(conf)) GTEST_SKIP() << conf << " is not installed (fcitx5-table)";
  ImportReport report;
  std::vector<std::string> read;
  const ForeignTable table = ReadFcitxTable(conf, ReadAll(conf), {}, report, read);
  const ImportedSource source = SourceFromForeignTable(table, {}, report);
  const TableContent content = ContentFromSource(source.units, conf);
  const ExportedText exported = ExportLibime(content, {conf}, report, true);
  libime::TableBasedDictionary original, ours;
  original.load(read.back().c_str(), libime::TableFormat::Binary);
  std::istringstream in(exported.text);
  ours.load(in, libime::TableFormat::Binary);
  ASSERT_TRUE(ours.hasRule());
  std::size_t characters = 0;
  for (const ContentEntry& e : content.entries) {
    if (e.word.size() != 1) continue;
    const std::string c = Utf8FromUtf16(e.word);
    ++characters;
    ASSERT_EQ(ours.reverseLookup(c, libime::PhraseFlag::ConstructPhrase),
              original.reverseLookup(c, libime::PhraseFlag::ConstructPhrase))
        << c;
  }
  EXPECT_GT(characters, 20000u);
}

// What libime would drop is named and not counted: a word twice at one code, a
// noncharacter (libime keeps no U+FFFFE or U+FFFFF), the phrase-building codes of a table
// without rules.
TEST(LibimeTables, TheExportCountsWhatLibimeKeeps) {
  TableContent content;
  content.name = u"t";
  content.keys = u"ab";
  content.entries = {{u"甲", u"a", 1},
                     {u"\U000FFFFE", u"a", 2},
                     {u"乙", u"b", 3},
                     {u"甲", u"a", 4},
                     {u"\U000FFFFF", u"ab", 5}};
  content.stems = {{u'甲', u"ab"}};
  ImportReport report;
  const ExportedText exported = ExportLibime(content, {"t.txt"}, report, true);
  EXPECT_EQ(exported.entries, 2u);
  EXPECT_EQ(KeptByLibime(exported.text).size(), 2u);
  EXPECT_EQ(report.count(Loss::NotKeptByPeer), 3u);  // 2 noncharacters, 1 repeat
  EXPECT_EQ(report.count(Loss::StemNotKeptByPeer), 1u);
  std::string notes;
  for (const ImportNote& note : report.notes()) notes += note.text + "\n";
  EXPECT_NE(notes.find("noncharacter U+FFFFE"), std::string::npos) << notes;
  EXPECT_NE(notes.find("noncharacter U+FFFFF"), std::string::npos) << notes;
  EXPECT_NE(notes.find("libime keeps it once"), std::string::npos) << notes;
  EXPECT_NE(notes.find("only in a table with rules"), std::string::npos) << notes;
}

// A damaged dictionary never reaches libime: every cut of a real one, and links out of
// range or in a circle, are refused with what is wrong; the real ones pass.
TEST(LibimeBinary, DamagedLayoutsAreRefusedBeforeLibimeReadsThem) {
  std::vector<std::string> tables;
  for (const char* folder : {"/usr/share/libime/", "/usr/share/fcitx5/table/"}) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& file : fs::directory_iterator(folder)) {
      if (file.path().string().ends_with(".main.dict")) tables.push_back(file.path().string());
    }
  }
  if (tables.empty()) GTEST_SKIP() << "libime-data is not installed";
  for (const std::string& path : tables) {
    EXPECT_EQ(LibimeBinaryFault(ReadAll(path)), "") << path;
  }
  // A small table of libime's own, with rules, prompts and phrase-building codes.
  const std::string text =
      "KeyCode=abc\nLength=4\nPrompt=&\nConstructPhrase=^\n[Rule]\ne2=p11+p12+p21+p22\n"
      "[Data]\n&a 一\n^ab 甲\na 甲\nab 乙\nabc 甲乙\n";
  std::ostringstream binary;
  {
    libime::TableBasedDictionary dictionary;
    std::istringstream in(text);
    dictionary.load(in, libime::TableFormat::Text);
    dictionary.save(binary, libime::TableFormat::Binary);
  }
  const std::string good = std::move(binary).str();
  ASSERT_EQ(LibimeBinaryFault(good), "");
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_NE(LibimeBinaryFault(std::string_view(good).substr(0, cut)), "") << cut;
  }
  // The phrase trie begins after the header (6 words), the keys (4 + 3 × 4), the
  // characters without phrases (4), the rules (4 + 9 + 4 × 6): its tail's size, its
  // number of nodes, its tail, then each node's base and check.
  const std::size_t trie = 24 + 16 + 4 + 37;
  const auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(good[at + i]);
    return v;
  };
  const std::size_t nodes = trie + 8 + word(trie);
  ASSERT_GE(word(trie + 4), 256u);
  const auto withWord = [&](std::size_t at, std::uint32_t v) {
    std::string bad = good;
    for (int i = 3; i >= 0; --i, v >>= 8)
      bad[at + static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
    return bad;
  };
  struct Case {
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {withWord(0, 0x000FCABF), "magic number"},
      {withWord(4, 2), "version is 2"},
      {withWord(trie, 0xFFFFFFF0), "the file ends inside the phrases"},
      {withWord(trie + 4, 0x7FFFFFFF), "the file ends inside the phrases"},
      {withWord(nodes, 0x7FFFFFF0), "outside its"},        // the root's base
      {withWord(nodes, 0x80000000), "base out of range"},  // no negation
      {withWord(nodes, 0x80000001), "outside the tail"},   // into the tail, past it
  };
  for (const Case& c : cases) {
    const std::string why = LibimeBinaryFault(c.bytes);
    EXPECT_NE(why.find(c.says), std::string::npos) << c.says << ": " << why;
  }
}

}  // namespace
}  // namespace mbgen
