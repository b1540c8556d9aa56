// Reading rime dictionaries: the head, the body, the tables they import.
#include "interop/RimeDictionary.h"

#include <gtest/gtest.h>

#include <map>

#include "base/Error.h"
#include "interop/InteropSupport.h"
#include "interop/RimeBody.h"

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
  for (const ForeignEntry& e : table.entries) texts.push_back(e.word + " " + e.code);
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
  EXPECT_EQ(table.entries[0].origin.line, 22u);
  EXPECT_EQ(table.entries[1].origin.file, "extra.dict.yaml");
  EXPECT_EQ(table.entries[2].weight, 7);
  ASSERT_EQ(table.stems.size(), 1u);
  EXPECT_EQ(table.stems[0].code, "ab");
  EXPECT_TRUE(test::Named(report, "the column 'colour' is unknown"));
  EXPECT_TRUE(test::Named(report, "AaAzBaBz"));
  EXPECT_EQ(report.count(Loss::NoCode), 1u);
  EXPECT_EQ(report.count(Loss::NoWord), 1u);
}

TEST(RimeDictionary, OrdersByWeightUnlessTheHeadSaysOriginal) {
  Folder none(std::map<std::string, std::string>{});
  ImportReport report;
  EXPECT_TRUE(ParseRimeDictionary("---\nname: x\n...\n", "x", none.loader(), report).orderByWeight);
  EXPECT_TRUE(ParseRimeDictionary("name: x\nsort: by_weight\n...\n", "x", none.loader(), report)
                  .orderByWeight);
}

TEST(RimeDictionary, CommentsEndAtNoComment) {
  Folder none(std::map<std::string, std::string>{});
  ImportReport report;
  const ForeignTable table =
      ParseRimeDictionary("---\nname: x\n...\r\n#甲\tab\r\n# no comment\r\n#\tcd\r\n乙\tef\t1%\r\n",
                          "x", none.loader(), report);
  EXPECT_EQ(Texts(table), (std::vector<std::string>{"# cd", "乙 ef"}));
  EXPECT_EQ(table.entries[1].weight, 1);
}

TEST(RimeDictionary, WeightsAreFiniteNumbersOrNone) {
  EXPECT_EQ(RimeWeight("10"), 10.0);
  EXPECT_EQ(RimeWeight(" 2.5 "), 2.5);
  EXPECT_EQ(RimeWeight("1%"), 1.0);
  EXPECT_EQ(RimeWeight("-3"), -3.0);
  // NaN would leave the order of a code undefined.
  for (const char* bad : {"", "%", "x", "1e999", "nan", "inf", "-inf", "0x10"}) {
    EXPECT_FALSE(RimeWeight(bad)) << bad;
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

}  // namespace
}  // namespace mbgen
