// Reading rime dictionaries: the head, the body, the tables they import.
#include "interop/rime/RimeDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "base/Error.h"
#include "interop/InteropSupport.h"
#include "interop/rime/ExcludePatterns.h"
#include "interop/rime/RimeBody.h"
#include "interop/rime/RimeVocabulary.h"

namespace mbgen {
namespace {

// Tables to import, by name, as a folder would hold them.
class Folder {
 public:
  explicit Folder(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  RimeTableLoader loader() {
    return [this](const std::string& name) {
      loaded.push_back(name);
      const auto found = files_.find(name);
      if (found == files_.end()) throw Error("no such file");
      return RimeFile{name + ".dict.yaml", found->second};
    };
  }
  std::vector<std::string> loaded;

 private:
  std::map<std::string, std::string> files_;
};

std::vector<std::string> Texts(const ForeignTable& table) {
  std::vector<std::string> texts;
  for (const test::GivenEntry& e : test::EntriesOf(table)) texts.push_back(e.word + " " + e.code);
  return texts;
}

TEST(RimeDictionary, ReadsTheHeadTheBodyAndTheTablesItImports) {
  Folder folder({{"extra",
                  "---\nname: extra\ncolumns: [code, text]\nimport_tables: [main, more]\n"
                  "...\nca\t丙\n"},
                 {"more", "---\nname: more\n...\n丁\tda\t7\n"}});
  const std::string main =
      "# Rime dictionary\n"
      "---\n"
      "name: main\n"
      "sort: original\n"
      "columns:\n"
      "  - text\n"
      "  - colour\n"  // unknown: its field is not read
      "  - code\n"
      "  - stem\n"
      "import_tables:\n"
      "  - extra\n"
      "encoder:\n"
      "  rules:\n"
      "    - length_equal: 2\n"
      "      formula: \"AaAbBaBb\"\n"
      "    - length_equal: 3\n"
      "      formula: \"AaAzBaBz\"\n"  // a unit from the end
      "    - length_in_range: [4, 10]\n"
      "      formula: \"AaBaCaZa\"\n"
      "...\n"
      "\n"
      "甲\tred\tab\tab\n"
      "# 乙\tred\tbb\n"
      "乙\tblue\t\n"  // no code
      "\tred\tcc\n";  // no text
  ImportReport report;
  const ForeignTable table = ParseRimeDictionary(main, "main.dict.yaml", folder.loader(), report);
  EXPECT_EQ(table.name, "main");
  EXPECT_FALSE(table.orderByWeight);
  EXPECT_EQ(table.ruleLines,
            (std::vector<std::string>{"ce2=p11+p12+p21+p22", "ca4=p11+p21+p31+n11"}));
  // The dictionary's own entries first, then each imported table once, in the order named.
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"甲 ab", "丙 ca", "丁 da"}));
  EXPECT_EQ(folder.loaded, (std::vector<std::string>{"extra", "more"}));
  EXPECT_EQ(test::EntriesOf(table)[0].origin.line, 22u);
  EXPECT_EQ(test::EntriesOf(table)[1].origin.file, "extra.dict.yaml");
  EXPECT_EQ(test::EntriesOf(table)[2].weight, 7);
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_EQ(table.stems[0].code, "ab");
  EXPECT_TRUE(test::Named(report, "the column 'colour' is unknown"));
  EXPECT_TRUE(test::Named(report, "AaAzBaBz"));
  EXPECT_EQ(report.count(Loss::NoCode), 1u);
  EXPECT_EQ(report.count(Loss::NoWord), 1u);
}

TEST(RimeDictionary, OrdersByWeightUnlessTheHeadSaysOriginal) {
  Folder none(std::map<std::string, std::string>{});
  struct Case {
    const char* head;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"---\nname: x\n", {"丙 ab", "甲 ab", "丁 cd", "乙 ab"}},
      {"name: x\nsort: by_weight\n", {"丙 ab", "甲 ab", "丁 cd", "乙 ab"}},
      {"name: x\nsort: original\n", {"甲 ab", "乙 ab", "丁 cd", "丙 ab"}},
  };
  for (const Case& c : cases) {
    ImportReport report;
    const std::string text = std::string(c.head) + "...\n甲\tab\t2\n乙\tab\n丁\tcd\t1\n丙\tab\t3\n";
    EXPECT_EQ(Texts(ParseRimeDictionary(text, "x", none.loader(), report)), c.texts) << c.head;
  }
}

// A word given one code again keeps the first; the rows given again count for nothing,
// not even in the weight by which the encoder picks a word's codes. A phrase given one
// code again is found among the entries of that code. Each is named once, those of words
// first, each kind in the order of the rows.
TEST(RimeDictionary, ACodeGivenAgainIsLeftOutAndItsWeightCountsForNothing) {
  Folder none(std::map<std::string, std::string>{});
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::string> texts;
    std::vector<std::size_t> linesNamed;
  };
  const std::vector<Case> cases = {
      {"a word and a phrase given a code again",
       "甲乙\tx\t3\n甲\ta\t10\n甲乙\tx\t7\n甲\ta\t1000\n乙\tc\t4\n乙\tc\t5\n",
       {"甲乙 x", "甲 a", "乙 c"},
       {7, 9, 6}},
      {"the encoder takes a code that carries 1 part in 11 of its word's weight",
       "甲\ta\t10\n乙\tc\t4\n甲\tb\t1\n甲\ta\t1000\n乙\tc\t5\n甲乙\n",
       {"甲 a", "乙 c", "甲 b", "甲乙 a c", "甲乙 b c"},
       {7, 8}},
  };
  for (const Case& c : cases) {
    ImportReport report;
    // The body begins on line 4.
    const std::string text = std::string("---\nname: x\n...\n") + c.body;
    EXPECT_EQ(Texts(ParseRimeDictionary(text, "x", none.loader(), report)), c.texts) << c.what;
    EXPECT_EQ(report.count(Loss::Repeated), c.linesNamed.size()) << c.what;
    std::vector<std::size_t> lines;
    for (const ImportNote& note : report.notes()) {
      if (note.text.find("again") != std::string::npos) lines.push_back(note.origin.line);
    }
    EXPECT_EQ(lines, c.linesNamed) << c.what;
  }
}

TEST(RimeDictionary, CommentsEndAtNoComment) {
  Folder none(std::map<std::string, std::string>{});
  ImportReport report;
  const ForeignTable table = ParseRimeDictionary(
      "---\nname: x\n...\r\n#甲\tab\r\n# no comment\r\n#\tcd\t2\r\n乙\tef\t1\r\n", "x",
      none.loader(), report);
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"# cd", "乙 ef"}));
  EXPECT_EQ(test::EntriesOf(table)[1].weight, 1);
}

// The rows split on several threads are those of one walk, in its order, with the same
// faults told: wherever a part of the body begins, after a comment, a "# no comment", a
// line of no text or one of no UTF-8 text.
TEST(RimeDictionary, RowsSplitAtOnceAreThoseOfOneWalk) {
  struct Walk {
    std::vector<std::string> rows;
    std::vector<std::string> faults;
  };
  const auto walk = [](const RimeBody& body, bool atOnce) {
    Walk w;
    ImportReport report;
    report.keepEveryLoss();
    const auto visit = [&](const RimeRow& row) {
      w.rows.push_back(std::string(row.text) + "|" + std::string(row.code) + "|" +
                       std::string(row.weight) + "|" + std::string(row.stem) + "|" +
                       std::to_string(row.line));
    };
    if (atOnce) {
      ForEachRimeRowAtOnce(body, &report, visit);
    } else {
      ForEachRimeRow(body, &report, visit);
    }
    for (const DroppedRecord& d : report.dropped()) {
      w.faults.push_back(d.reason + " " + std::to_string(d.origin.line));
    }
    return w;
  };
  struct Case {
    const char* name;
    std::string special;  // every 50,000th line, beside a row beginning with # in between
    bool validUtf8;
  };
  const std::vector<Case> cases = {
      {"plain rows", "", true},
      {"a comment now and then", "# a comment", true},
      {"no comment from the first on", "# no comment", true},
      {"a line of no text", "\tabc\t3", true},
      {"a line of no UTF-8 text", "\xff\xfe\tab", false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < 200000; ++i) {
      if (i % 50000 == 5 && !c.special.empty()) {
        text += c.special + "\n";
      } else if (i % 50000 == 25000) {
        text += "#\xe5\xad\x97" + std::to_string(i) + "\tab\n";  // a comment until "# no comment"
      } else {
        text += "\xe5\xad\x97" + std::to_string(i) + "\tab" + std::to_string(i % 97) + "\t" +
                std::to_string(i) + (i % 11 == 0 ? " \r\n" : "\n");
      }
    }
    RimeBody body{text, RimeColumns{}, "t.dict.yaml", 40, c.validUtf8};
    const Walk one = walk(body, false);
    const Walk atOnce = walk(body, true);
    EXPECT_GT(one.rows.size(), 100000u) << c.name;
    EXPECT_EQ(atOnce.rows, one.rows) << c.name;
    EXPECT_EQ(atOnce.faults, one.faults) << c.name;
    EXPECT_EQ(one.faults.empty(), c.special.empty() || c.special.starts_with('#')) << c.name;
  }
}

// A body of several megabytes is checked for UTF-8 in parts at once: a line of no UTF-8
// text in any part, the last one's last line among them, is left out and told with its
// line, the others kept.
TEST(RimeDictionary, ALineOfNoUtf8TextInALargeBodyIsLeftOut) {
  Folder none(std::map<std::string, std::string>{});
  constexpr int kRows = 300000;
  for (const int bad : {1, 150000, kRows}) {
    std::string text = "---\nname: x\n...\n";  // the rows begin on line 4
    for (int i = 1; i <= kRows; ++i) {
      text +=
          i == bad ? std::string("\xe5\xad\tab\n") : "\xe5\xad\x97" + std::to_string(i) + "\tab\n";
    }
    ImportReport report;
    report.keepEveryLoss();
    const ForeignTable table = ParseRimeDictionary(text, "x", none.loader(), report);
    EXPECT_EQ(table.entries.size(), static_cast<std::size_t>(kRows - 1)) << bad;
    ASSERT_EQ(report.dropped().size(), 1u) << bad;
    EXPECT_EQ(report.dropped()[0].kind, Loss::BadLine) << bad;
    EXPECT_EQ(report.dropped()[0].origin.line, static_cast<std::size_t>(bad + 3)) << bad;
  }
}

TEST(RimeDictionary, WeightsAreFiniteNumbersOrNone) {
  EXPECT_EQ(RimeNumber("10"), 10.0);
  EXPECT_EQ(RimeNumber("2.5"), 2.5);
  EXPECT_EQ(RimeNumber("-3"), -3.0);
  EXPECT_EQ(RimeNumber("+4"), 4.0);
  EXPECT_EQ(RimeNumber("1e3"), 1000.0);
  // Whole numbers of every length read as the standard library reads them.
  for (const char* whole : {"0", "007", "65535", "999999999999999", "9007199254740993",
                            "18446744073709551617", "123456789012345678901234567890"}) {
    double expected = 0;
    const std::string_view text(whole);
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(RimeNumber(whole), expected) << whole;
  }
  // NaN would leave the order of a code undefined; rime reads a blank as no number.
  for (const char* bad :
       {"", "%", "1%", "x", "1e999", "nan", "inf", "-inf", "0x10", " 2.5", "++1"}) {
    EXPECT_FALSE(RimeNumber(bad)) << bad;
  }
}

TEST(RimeDictionary, AnUnreadableHeadOrAMissingTableStopsTheImport) {
  Folder folder(
      std::map<std::string, std::string>{{"loop", "---\nimport_tables: [loop]\n...\n甲\tab\n"}});
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case c :
       {Case{"---\nname: x\n甲\tab\n", "no line '...'"}, Case{"---\nname: [x\n...\n", "no YAML"},
        Case{"- a\n- b\n...\n", "no YAML mapping"},
        Case{"columns: [code]\n...\n", "no text column"},
        Case{"import_tables: [missing]\n...\n", "no such file"},
        Case{"import_tables: [../etc/x]\n...\n", "same folder"},
        Case{"name: \"\xFF\"\n...\n", "UTF-8"}}) {
    ImportReport report;
    try {
      ParseRimeDictionary(c.text, "t.dict.yaml", folder.loader(), report);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A table that imports itself is read once.
  ImportReport report;
  EXPECT_EQ(
      Texts(ParseRimeDictionary("import_tables: [loop]\n...\n", "t", folder.loader(), report)),
      (std::vector<std::string>{"甲 ab"}));
}

TEST(RimeDictionary, ABadHeadNamesItsLine) {
  Folder none(std::map<std::string, std::string>{});
  ImportReport report;
  try {
    ParseRimeDictionary("---\nname: x\nsort: [\n...\n", "t", none.loader(), report);
    FAIL();
  } catch (const LineError& e) {
    EXPECT_GE(e.line(), 3u);
  }
}

// A dictionary read with a vocabulary, as the files essay.txt and NAME.dict.yaml would
// give them.
ForeignTable WithVocabulary(const std::string& dictionary, const std::string& vocabulary,
                            ImportReport& report, bool phrases = true, bool join = false) {
  Folder none(std::map<std::string, std::string>{});
  RimeImportOptions options;
  options.vocabularyPhrases = phrases;
  options.joinSyllables = join;
  RimeReadHooks hooks;
  hooks.loadVocabulary = [vocabulary](const std::string& name) {
    if (name != "essay") throw Error("no vocabulary " + name);
    return RimeFile{"essay.txt", vocabulary};
  };
  return ParseRimeDictionary(dictionary, "t.dict.yaml", none.loader(), report, options, hooks);
}

std::vector<std::string> Weighed(const ForeignTable& table) {
  std::vector<std::string> texts;
  for (const test::GivenEntry& e : test::EntriesOf(table)) {
    texts.push_back(e.word + " " + e.code + " " + std::to_string(static_cast<int>(e.weight)));
  }
  return texts;
}

TEST(RimeVocabulary, GivesWeightsToSharesAndToEntriesWithoutOne) {
  const std::string vocabulary = "甲\t200\n乙\t40\n# 丙\t9\n丁\n乙\t60\n";
  struct Case {
    const char* head;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      // N% is N per cent of the word's weight there; none is all of it; a phrase given
      // twice keeps its last weight, one without a weight has 0.
      {"use_preset_vocabulary: true\n", {"乙 a 60", "丙 a 30", "甲 a 20", "丁 a 0"}},
      {"vocabulary: essay\n", {"乙 a 60", "丙 a 30", "甲 a 20", "丁 a 0"}},
      // Without the preset vocabulary a share and a missing weight are 0.
      {"", {"丙 a 30", "甲 a 0", "乙 a 0", "丁 a 0"}},
  };
  for (const Case& c : cases) {
    ImportReport report;
    const std::string dictionary =
        std::string("---\nname: t\n") + c.head + "...\n甲\ta\t10%\n乙\ta\n丙\ta\t30\n丁\ta\n";
    EXPECT_EQ(Weighed(WithVocabulary(dictionary, vocabulary, report)), c.entries) << c.head;
  }
}

TEST(RimeVocabulary, AddsItsPhrasesCodedByTheRulesWithinTheLimits) {
  // Rules counting code units from the end, with a tail anchor, as cangjie5 has them;
  // codes of a character matching an exclude pattern, or carrying less than 5 % of its
  // weight, build no phrase.
  const std::string dictionary =
      "---\nname: t\nuse_preset_vocabulary: true\nmax_phrase_length: 3\n"
      "min_phrase_weight: 10\ncolumns: [text, code, weight]\n"
      "encoder:\n  exclude_patterns: ['^x.*$']\n  rules:\n"
      "    - length_equal: 2\n      formula: \"AaAzBaBbBz\"\n"
      "    - length_in_range: [3, 10]\n      formula: \"AaBzCaYzZz\"\n"
      "  tail_anchor: \"'\"\n...\n"
      "甲\tabc\t100\n甲\txy\t100\n乙\td'ef\t100\n乙\tq\t1\n丙\tgh\t100\n";
  const std::string vocabulary = "甲乙\t50\n乙丙甲\t20\n甲丙\t5\n甲乙丙甲\t90\n丁甲\t80\n甲\t70\n";
  ImportReport report;
  const ForeignTable table = WithVocabulary(dictionary, vocabulary, report);
  // The vocabulary is walked in the order of its bytes.
  EXPECT_EQ(Weighed(table),
            (std::vector<std::string>{"甲 abc 100", "甲 xy 100", "乙 d'ef 100", "乙 q 1",
                                      "丙 gh 100", "乙丙甲 dhac 20", "甲乙 acdef 50"}));
  ImportReport without;
  EXPECT_EQ(WithVocabulary(dictionary, vocabulary, without, false).entries.size(), 5u);
  // The code rime's encoder takes for a character with several codes.
  ASSERT_EQ(table.encoderStems.size(), 2u);
  EXPECT_EQ(table.encoderStems[0].character + table.encoderStems[0].code, "乙d'ef");
  EXPECT_EQ(table.encoderStems[1].character + table.encoderStems[1].code, "甲abc");
}

// The exclude patterns come from the file: each is matched against whole codes in time
// linear in the code, and one that cannot be matched so is warned of and excludes nothing.
TEST(RimeVocabulary, ExcludePatternsMatchWholeCodesWhateverTheFileGives) {
  const std::string longCode(100000, 'a');
  const std::string nested = std::string(400, '(') + "a*" + std::string(400, ')');
  std::string tooLarge;
  while (tooLarge.size() + 11 <= ExcludePatterns::kLongestPattern) tooLarge += "[a-z]{1000}";
  std::string tooMany;
  for (std::size_t i = 0; i < ExcludePatterns::kMostPatterns; ++i) tooMany += "'q', ";
  struct Case {
    std::string patterns;              // the YAML list
    std::vector<std::string> phrases;  // the codes 甲乙 gets, in the order of the table
    std::string warning;               // words of the warning; empty: none
  };
  const std::vector<Case> cases = {
      {"[]", {"aaef", "cdef", "xaef"}, ""},
      // As rime's own tables have them: the code of a character that begins with x.
      {"['^x.*$']", {"aaef", "cdef"}, ""},
      {"['a+', 'x']", {"cdef", "xaef"}, ""},  // whole codes only: 'x' is no code here
      // What the regular expressions of rime take and a matcher without backtracking does not.
      {"['(a)\\1']", {"aaef", "cdef", "xaef"}, "is not taken: invalid escape sequence: \\1"},
      {"['a(?=b)', '^x.*$']", {"aaef", "cdef"}, "is not taken: invalid perl operator: (?="},
      // Patterns that backtrack for ever on a long code, or nest deeply, finish at once.
      {"['(a*)*b']", {"aaef", "cdef", "xaef"}, ""},
      {"['(a|b)*']", {"cdef", "xaef"}, ""},
      {"['" + nested + "']", {"cdef", "xaef"}, ""},
      // Past the bounds of a pattern: excluded nothing.
      {"['" + std::string(ExcludePatterns::kLongestPattern + 1, 'x') + "']",
       {"aaef", "cdef", "xaef"},
       "is longer than 1000 bytes; it excludes nothing"},
      {"['" + tooLarge + "']", {"aaef", "cdef", "xaef"}, "would take more than 1 MB to match"},
      {"[" + tooMany + "'^x.*$']", {"aaef", "cdef", "xaef"}, "comes after the first 32"},
  };
  for (const Case& c : cases) {
    const std::string dictionary =
        "---\nname: t\nuse_preset_vocabulary: true\n"
        "encoder:\n  exclude_patterns: " +
        c.patterns +
        "\n  rules:\n    - length_equal: 2\n      formula: \"AaAbBaBb\"\n...\n"
        "甲\txab\t100\n甲\tcd\t100\n甲\t" +
        longCode + "\t100\n乙\tef\t100\n";
    ImportReport report;
    const ForeignTable table = WithVocabulary(dictionary, "甲乙\t50\n", report);
    std::vector<std::string> phrases;
    for (const test::GivenEntry& e : test::EntriesOf(table)) {
      if (e.word == "甲乙") phrases.push_back(e.code);
    }
    const std::string shown = c.patterns.substr(0, 60);
    EXPECT_EQ(phrases, c.phrases) << shown;
    if (c.warning.empty()) {
      EXPECT_TRUE(report.notes().empty()) << shown << ": " << report.notes().front().text;
    } else {
      EXPECT_TRUE(test::Named(report, c.warning)) << shown;
      EXPECT_TRUE(test::Named(report, "it excludes nothing")) << shown;
    }
  }
}

TEST(RimeVocabulary, WithoutRulesJoinsTheSyllablesOfItsCharacters) {
  const std::string dictionary =
      "---\nname: t\nuse_preset_vocabulary: true\n...\n"
      "世\tshi\n界\tjie\t99%\n界\tgai\t1%\n西\txi\n安\tan\n先\txian\n";
  const std::string vocabulary = "世\t10\n界\t10\n世界\t50\n西安\t30\n先\t40\n";
  ImportReport kept;
  EXPECT_EQ(Texts(WithVocabulary(dictionary, vocabulary, kept)),
            (std::vector<std::string>{"世 shi", "界 jie", "界 gai", "西 xi", "安 an", "先 xian",
                                      "世界 shi jie", "西安 xi an"}));
  // Joined, "xi an" and "xian" are one code: by weight.
  ImportReport joined;
  const ForeignTable table = WithVocabulary(dictionary, vocabulary, joined, true, true);
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"世 shi", "界 jie", "界 gai", "西 xi", "安 an",
                                                    "先 xian", "世界 shijie", "西安 xian"}));
  std::vector<std::string> xian;
  for (const test::GivenEntry& e : test::EntriesOf(table)) {
    if (e.code == "xian") xian.push_back(e.word);
  }
  EXPECT_EQ(xian, (std::vector<std::string>{"先", "西安"}));
  EXPECT_EQ(WithVocabulary(dictionary, vocabulary, kept).joinable, 2u);
}

TEST(RimeVocabulary, AVocabularyThatCannotBeReadIsReported) {
  ImportReport report;
  Folder none(std::map<std::string, std::string>{});
  RimeReadHooks hooks;
  hooks.loadVocabulary = [](const std::string&) -> RimeFile { throw Error("no such file"); };
  const ForeignTable table =
      ParseRimeDictionary("---\nname: t\nuse_preset_vocabulary: true\n...\n甲\ta\t5%\n",
                          "t.dict.yaml", none.loader(), report, {}, hooks);
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(test::EntriesOf(table)[0].weight, 0);
  EXPECT_TRUE(test::Named(report, "no such file"));
  // The remedy is carried as a value, for the face to word.
  const std::vector<ImportNote> notes = report.notes();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const ImportNote& note) {
    return note.fix == ImportFix::NameVocabulary && note.text.find("--") == std::string::npos;
  }));
}

TEST(RimeVocabulary, APhraseWithCountlessCodingsEndsUncoded) {
  // 31 characters of two codes each and one without: 2^31 ways to try before the last
  // character fails. The search stops, and the phrase is not added.
  std::string phrase;
  for (int i = 0; i < 31; ++i) phrase += "甲";
  phrase += "乙";
  ImportReport report;
  const ForeignTable table =
      WithVocabulary("---\nname: t\nuse_preset_vocabulary: true\n...\n甲\ta\n甲\tb\n",
                     phrase + "\t5\n甲甲\t3\n", report);
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"甲 a", "甲 b", "甲甲 a a", "甲甲 a b",
                                                    "甲甲 b a", "甲甲 b b"}));
}

// A character with a reading of several syllables (jyut6ping3's 卌 "sei3 aa6") forms
// phrases by its one-syllable code, as rime's encoder does: joined, the longer reading
// would otherwise be taken as the longest code.
TEST(RimeDictionary, ACharactersFormationCodeIsOneSyllable) {
  Folder folder({});
  ImportReport report;
  RimeImportOptions joined;
  joined.joinSyllables = true;
  const ForeignTable table =
      ParseRimeDictionary("---\nname: t\n...\n卌\tse3\n卌\tsei3 aa6\t5%\n卌卌\tse3 se3\n",
                          "t.dict.yaml", folder.loader(), report, joined);
  ASSERT_EQ(table.encoderStems.size(), 1u);
  EXPECT_EQ(table.encoderStems[0].character + table.encoderStems[0].code, "卌se3");
}

// Joined, the readings of one input are merged as librime's lookup merges them: a
// reading with a syllable at an ambiguous joint (the "an" of "du an", "duan" being a
// syllable too) is marked down by log(1e-10), so 肚暗線's weight of 1000 comes last; the
// mark of a reading's last syllable is not counted (librime's lookup adds the marks of
// the syllables it walks through), so "xi an" and "duan xi an" compare by weight alone.
TEST(RimeDictionary, JoinedReadingsAtAnAmbiguousJointComeLower) {
  Folder folder({});
  ImportReport report;
  RimeImportOptions joined;
  joined.joinSyllables = true;
  const ForeignTable table = ParseRimeDictionary(
      "---\nname: t\n...\n肚\tdu\t1\n暗\tan\t1\n短\tduan\t1\n線\txian\t1\n西\txi\t1\n"
      "西安\txi an\t50\n短線\tduan xian\t10\n肚暗線\tdu an xian\t1000\n"
      "短西暗\tduan xi an\t100\n",
      "t.dict.yaml", folder.loader(), report, joined);
  std::map<std::string, std::vector<std::string>> words;
  for (const test::GivenEntry& e : test::EntriesOf(table)) words[e.code].push_back(e.word);
  EXPECT_EQ(words["xian"], (std::vector<std::string>{"西安", "線"}));
  EXPECT_EQ(words["duanxian"], (std::vector<std::string>{"短西暗", "短線", "肚暗線"}));
}

}  // namespace
}  // namespace mbgen
