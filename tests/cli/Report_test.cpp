// What stats and diff hand to other programs: the JSON documents against their schemas
// in docs/json, and the report page as Chromium renders it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "analysis/Figures.h"
#include "support/Fixtures.h"
#include "support/MbgenProcess.h"
#include "support/StatsFixture.h"

namespace mbgen {
namespace {

using Json = nlohmann::json;

// Runs mbgen as a separate process on small inputs written to a temporary folder, and checks what
// it prints or writes with programs that are not part of it. One test hands the JSON of several
// command lines to a Python validator. The other asks for the HTML page and the JSON of the same
// inputs, has Chromium dump the rendered page, and looks up the key of each table cell in the JSON
// to compare the two. Each test is skipped where its outside program is not found.
bool HasProgram(const std::string& name) {
  // Only these folders are searched, not PATH: a program installed elsewhere counts as absent, and
  // the test that asks for it is skipped.
  for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    if (std::filesystem::exists(std::string(folder) + name)) return true;
  }
  return false;
}

class Report : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (work / name).string();
    test::WriteFile(path, bytes);
    return path;
  }
  // Whether the document validates against the schema, by python3-jsonschema.
  void ExpectValid(const std::string& document, const std::string& schema) {
    const std::string file = Write("document.json", document);
    const test::RunResult r = test::RunProgram(
        {"python3", "-c",
         "import json, sys, jsonschema\n"
         "schema = json.load(open(sys.argv[1]))\n"
         "jsonschema.Draft202012Validator.check_schema(schema)\n"
         "jsonschema.Draft202012Validator(schema).validate(json.load(open(sys.argv[2])))\n",
         std::string(MBGEN_SOURCE_DIR) + "/docs/json/" + schema, file});
    // A schema that is itself malformed and a document that breaks it both raise in Python, so
    // either gives a nonzero status with the traceback in r.err. EXPECT lets the remaining command
    // lines run.
    EXPECT_EQ(r.status, 0) << schema << ": " << r.err << "\n" << document;
  }
  test::TempDir work;
};

TEST_F(Report, DocumentsMatchTheirSchemas) {
  if (test::RunProgram({"python3", "-c", "import jsonschema"}).status != 0) {
    GTEST_SKIP() << "python3-jsonschema is not installed (./dev setup installs it)";
  }
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  const std::string other = Write("o.dict.yaml", "---\nname: o\n...\n一\tb\n中国\tkhl\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"stats", "--json", source},
        {"stats", "--json", "--list", source, other, "--freq", freq, "--charset", "big5"},
        {"stats", "--json", "--list", source, "--freq", freq, "--commit", "none"},
        {"stats", "--json", source, "--corpus", freq}}) {
    const test::RunResult r = test::RunMbgen(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectValid(r.out, "stats.schema.json");
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"diff", "--json", source, other},
        {"diff", "--json", "--stat", source, other},
        {"diff", "--json", source, source}}) {
    const test::RunResult r = test::RunMbgen(args);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
    ExpectValid(r.out, "diff.schema.json");
  }
}

// The schema describes each figure in the words of its row, names no figure that has no
// row, and requires exactly the figures that are always given.
TEST(StatsSchema, DescribesEveryFigureAsItsRowDefinesIt) {
  const Json schema =
      Json::parse(test::ReadFile(std::string(MBGEN_SOURCE_DIR) + "/docs/json/stats.schema.json"));
  const Json& defs = schema["$defs"];
  auto objectOf = [](FigureGroup group) -> std::string {
    return group == FigureGroup::kCharset     ? "charset"
           : group == FigureGroup::kFrequency ? "frequency"
                                              : "table";
  };
  std::set<std::pair<std::string, std::string>> figures;  // object, JSON name
  for (const Figure& figure : Figures()) {
    const std::string object = objectOf(figure.group);
    const std::string name(figure.json);
    const Json& properties = defs[object]["properties"];
    ASSERT_TRUE(properties.contains(name)) << object << "." << name;
    EXPECT_EQ(properties[name].value("description", ""), figure.definition)
        << object << "." << name;
    // A figure of parts is an object of exactly them, each described as its part is.
    for (const FigurePart& part : figure.parts) {
      const std::string path(part.json);
      const std::size_t dot = path.find('.');
      const Json& holder = dot == std::string::npos
                               ? properties[name]
                               : properties[name]["properties"][path.substr(0, dot)];
      const std::string key = dot == std::string::npos ? path : path.substr(dot + 1);
      ASSERT_TRUE(holder["properties"].contains(key)) << name << "." << path;
      EXPECT_EQ(holder["properties"][key].value("description", ""), part.definition)
          << name << "." << path;
      const Json& partsRequired = holder["required"];
      EXPECT_NE(std::find(partsRequired.begin(), partsRequired.end(), key), partsRequired.end())
          << name << "." << path;
    }
    const Json& required = defs[object]["required"];
    // A set's weighted figures stand in an object that is null without frequencies.
    const bool always = !figure.withFrequencies || figure.group == FigureGroup::kFrequency;
    EXPECT_EQ(std::find(required.begin(), required.end(), name) != required.end(), always)
        << object << "." << name;
    EXPECT_TRUE(figures.emplace(object, name).second) << "twice: " << object << "." << name;
  }
  // What the objects hold besides the figures: what names an input and a set, the sets,
  // and the characters --list names.
  const std::set<std::string> notFigures = {"input",
                                            "kind",
                                            "name",
                                            "leftOut",
                                            "charsets",
                                            "frequency",
                                            "missingCharacters",
                                            "lackingCharacters",
                                            "commitRule",
                                            "duplicateGroups",
                                            "notFirstCharacters"};
  for (const std::string object : {"table", "charset", "frequency"}) {
    for (const auto& [name, property] : defs[object]["properties"].items()) {
      EXPECT_NE(figures.contains({object, name}), notFigures.contains(name))
          << object << "." << name;
    }
  }
}

// The page as Chromium renders it: every figure of its table is the one of --json, and it
// fetches nothing.
TEST_F(Report, PageRendersInChromiumWithTheFiguresOfJson) {
  if (!HasProgram("chromium")) {
    GTEST_SKIP() << "chromium is not installed (./dev setup installs it)";
  }
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string other = Write("o.dict.yaml", "---\nname: o\n...\n一\tb\n工\tb\n中国\tkhl\n");
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  const std::string page = (work / "report.html").string();
  const std::vector<std::string> inputs = {source, other, "--freq", freq};
  std::vector<std::string> args = {"stats", "--html", page, "-q"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  ASSERT_EQ(test::RunMbgen(args).status, 0);
  args = {"stats", "--json"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const test::RunResult json = test::RunMbgen(args);
  ASSERT_EQ(json.status, 0) << json.err;
  const Json document = Json::parse(json.out);

  const std::string html = test::ReadFile(page);
  for (const char* fetching : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(html.find(fetching), std::string::npos) << fetching;
  }

  // A profile of its own, so that the run shares nothing with another.
  const std::string profile = "--user-data-dir=" + (work / "profile").string();
  const test::RunResult dom =
      test::RunProgram({"chromium", "--headless", "--no-sandbox", "--disable-gpu", profile,
                        "--dump-dom", "file://" + page});
  ASSERT_EQ(dom.status, 0) << dom.err;
  ASSERT_NE(dom.out.find("<svg class=\"keyboard\""), std::string::npos);
  ASSERT_NE(dom.out.find("Entries per code length"), std::string::npos);

  // Each cell: <td class="n" data-key="KEY" data-input="I">VALUE</td>.
  const std::string open = "<td class=\"n\" data-key=\"";
  std::size_t cells = 0;
  for (std::size_t at = dom.out.find(open); at != std::string::npos;
       at = dom.out.find(open, at + 1)) {
    const std::size_t keyAt = at + open.size();
    const std::size_t keyEnd = dom.out.find('"', keyAt);
    const std::string inputMark = "\" data-input=\"";
    ASSERT_EQ(dom.out.compare(keyEnd, inputMark.size(), inputMark), 0);
    const std::size_t inputAt = keyEnd + inputMark.size();
    const std::size_t inputEnd = dom.out.find("\">", inputAt);
    const std::size_t valueEnd = dom.out.find("</td>", inputEnd);
    const std::string key = dom.out.substr(keyAt, keyEnd - keyAt);
    const std::string input = dom.out.substr(inputAt, inputEnd - inputAt);
    const std::string shown = dom.out.substr(inputEnd + 2, valueEnd - inputEnd - 2);
    const Json& table = document["tables"][std::stoul(input)];
    // KEY is a path into the table's object; a set is named by its name. A code length
    // that another input has and this one lacks shows as 0.
    const Json zero = 0;
    const Json* value = &table;
    std::string rest = key;
    while (!rest.empty() && value) {
      const std::size_t dot = rest.find('.');
      const std::string part = rest.substr(0, dot);
      rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
      const Json* next = nullptr;
      if (value->is_array()) {
        for (const Json& item : *value) {
          if (item["name"] == part) next = &item;
        }
      } else if (value->contains(part)) {
        next = &(*value)[part];
      } else if (key.starts_with("codeLengths.")) {
        next = &zero;
      }
      value = next;
    }
    ASSERT_NE(value, nullptr) << key;
    std::string expected;
    if (value->is_array()) {
      // A largest group's codes, joined by blanks (none: "-").
      for (const Json& code : *value) {
        expected += (expected.empty() ? "" : " ") + code.get<std::string>();
      }
      if (expected.empty()) expected = "-";
    } else if (value->is_null()) {
      expected = "-";
    } else if (shown.ends_with("%")) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f%%", value->get<double>() * 100);
      expected = text;
    } else if (value->is_number_integer()) {
      expected = std::to_string(value->get<long long>());
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "%.4f", value->get<double>());
      expected = text;
    }
    EXPECT_EQ(shown, expected) << key << " of input " << input;
    ++cells;
  }
  // entries .. code lengths (4 + 4), 2 sets of 9 and their 34 weighted, the phrases' 4, for
  // both inputs.
  EXPECT_EQ(cells, 2u * (8 + 2 * (9 + 34) + 4));

  const std::string shot = (work / "report.png").string();
  const test::RunResult png =
      test::RunProgram({"chromium", "--headless", "--no-sandbox", "--disable-gpu", profile,
                        "--window-size=1200,1600", "--screenshot=" + shot, "file://" + page});
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(test::ReadFile(shot).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// Four inputs (one named in hanzi, one whose code lengths one length dwarfs), a set named
// in hanzi, with frequencies and without, in Chromium at a phone's width and a desktop's:
// axe-core finds nothing against WCAG 2.1 A and AA, and the checks of check-report.cjs
// (nothing wider than the window, every SVG scaled by its viewBox, every text at least
// 12 px and 4.5:1 against what it stands on, no two labels over each other, hanzi marked
// lang="zh") find nothing either.
TEST_F(Report, PagePassesTheBrowserChecksAtAPhonesWidthAndADesktops) {
  const std::string npm = std::string(MBGEN_SOURCE_DIR) + "/build/npm";
  if (!HasProgram("chromium") || !HasProgram("node")) {
    GTEST_SKIP() << "chromium or node is not installed (./dev setup installs them)";
  }
  if (!std::filesystem::exists(npm + "/node_modules/playwright-core") ||
      !std::filesystem::exists(npm + "/node_modules/axe-core")) {
    GTEST_SKIP() << "playwright-core and axe-core are not in " << npm
                 << ": ./dev setup installs them from the npm registry, which it could not reach";
  }
  const std::string source = Write("t.txt", test::BytesOf(test::kStatsSource));
  const std::string named =
      Write("五笔.dict.yaml", "---\nname: 五笔\n...\n一\tb\n工\tb\n中国\tkhl\n");
  std::string longCodes = "---\nname: long\n...\n";
  for (const char* c : {"一", "二", "三", "工", "土", "王", "中", "国", "我", "们"}) {
    longCodes += std::string(c) + "\tabcd\n";
  }
  longCodes += "你\ta\n";
  const std::string dwarfed = Write("long.dict.yaml", longCodes);
  const std::string other = Write("o.dict.yaml", "---\nname: o\n...\n一\tb\n二\tq\n中国\tkhl\n");
  const std::string set = Write("常用.txt", "一二三工土王中国你好");
  const std::string freq = Write("freq.txt", test::kStatsFrequencies);
  const std::string check = std::string(MBGEN_SOURCE_DIR) + "/tests/browser/check-report.cjs";
  for (const bool withFrequencies : {true, false}) {
    const std::string page = (work / (withFrequencies ? "weighted.html" : "plain.html")).string();
    std::vector<std::string> args = {"stats", "-q",  "--html",    page,     source,      named,
                                     dwarfed, other, "--charset", "gb2312", "--charset", set};
    if (withFrequencies) args.insert(args.end(), {"--freq", freq});
    const test::RunResult made = test::RunMbgen(args);
    ASSERT_EQ(made.status, 0) << made.err;
    const test::RunResult r = test::RunProgram({"node", check, npm, page, "390", "1280"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json found = Json::parse(r.out);
    for (const char* width : {"390", "1280"}) {
      ASSERT_TRUE(found.contains(width)) << r.out;
      EXPECT_TRUE(found[width].empty()) << page << " at " << width << " px:\n"
                                        << found[width].dump(1);
    }
  }
}

}  // namespace
}  // namespace mbgen
