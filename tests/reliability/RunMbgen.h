#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MbgenProcess.h"

extern char** environ;

namespace mbgen::test {

// The names in a folder, hidden ones included, in order.
inline std::vector<std::string> NamesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in a folder and the bytes of each file in it, to tell that a run changed
// nothing there (no file replaced, none left behind).
struct FolderState {
  std::vector<std::string> names;
  std::vector<std::string> contents;
  friend bool operator==(const FolderState&, const FolderState&) = default;
};

inline FolderState StateOf(const TempDir& dir) {
  FolderState s;
  s.names = dir.names();
  for (const std::string& name : s.names) {
    const std::filesystem::path path = dir / name;
    s.contents.push_back(std::filesystem::is_regular_file(path) ? ReadFile(path) : "(not a file)");
  }
  return s;
}

// A source with keys a to z whose text block holds `entries` lines of a word of one to
// four CJK characters and a code of one to four keys a to y, some single characters with
// a second code; the same every time.
inline std::string LargeSource(std::size_t entries) {
  std::u16string text =
      SourceText({u"Name=大", u"MaxCodes=4", u"UsedCodes=abcdefghijklmnopqrstuvwxyz", u"WildChar=z",
                  u"NumRules=0", u"[Text]"});
  text.reserve(text.size() + entries * 10);
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t chars = 1 + next(4);
    for (std::uint32_t c = 0; c < chars; ++c) text += static_cast<char16_t>(0x4E00 + next(20000));
    const std::uint32_t keys = 1 + next(4);
    for (std::uint32_t k = 0; k < keys; ++k) text += static_cast<char16_t>(u'a' + next(25));
    if (chars == 1 && next(4) == 0) text += u" abcd";
    text += u"\r\n";
  }
  return BytesOf(text);
}

// A complete table of a small source, as an earlier run left it.
inline const std::string& EarlierTable() {
  static const std::string table = [] {
    TempDir dir;
    WriteFile(dir / "e.txt",
              BytesOf(SourceText({u"Name=旧", u"MaxCodes=2", u"UsedCodes=ab", u"WildChar=z",
                                  u"NumRules=0", u"[Text]", u"一a", u"丁ab", u"七b"})));
    const RunResult r = MbgenProcess({"compile", "-q", (dir / "e.txt").string()}).Finish();
    if (r.status != 0) throw std::runtime_error("cannot make the earlier table: " + r.err);
    return ReadFile(dir / "e.mb");
  }();
  return table;
}

}  // namespace mbgen::test
