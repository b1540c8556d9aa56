#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "base/Utf16.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/SourceFromForeignTable.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "table/TableContent.h"

// Several files from one input, split at lines "#file NAME": the text before the first
// goes to `top`, each part after one to the file NAME.
inline std::map<std::string, std::string> SplitFiles(std::string_view text, std::string& top) {
  std::map<std::string, std::string> files;
  std::string* current = &top;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with("#file ")) {
      current = &files[std::string(line.substr(6))];
    } else {
      current->append(line);
      if (end < text.size()) current->push_back('\n');
    }
    at = end + 1;
  }
  return files;
}

// Whether a message holds no raw control character.
inline bool Printable(const std::string& message) {
  for (char c : message) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// Whether an entry can stand in a source, said here apart from the importer: a word of 1
// to 15 units without a unit from ' to {, a blank or a control character (a line end,
// NUL, ESC, DEL); a code of 1 to 12 of the 47 key characters.
inline bool FitsSource(const std::u16string& word, const std::u16string& code) {
  if (word.empty() || word.size() > 15 || code.empty() || code.size() > 12) return false;
  for (char16_t u : word) {
    if ((u >= 0x27 && u <= 0x7B) || u == u' ' || u < 0x20 || u == 0x7F) return false;
  }
  const std::u16string_view keys = u"',-./0123456789;=[\\]`abcdefghijklmnopqrstuvwxyz";
  for (char16_t u : code) {
    if (keys.find(u) == std::u16string_view::npos) return false;
  }
  return true;
}

// What every import promises, whatever the file held: a source that the description
// reader accepts, holding each distinct entry that can stand in a source once and nothing
// else; or an Error for one of the two reasons that leave no source.
inline void CheckImport(const mbgen::ForeignTable& table, mbgen::ImportReport& report) {
  std::set<std::pair<std::u16string, std::u16string>> expected;
  for (const mbgen::ForeignEntry& e : table.entries) {
    std::u16string word = mbgen::Utf16FromUtf8(table.word(e));
    std::u16string code = mbgen::Utf16FromUtf8(table.code(e));
    if (FitsSource(word, code)) expected.emplace(std::move(word), std::move(code));
  }
  mbgen::ImportedSource source;
  try {
    source = mbgen::SourceFromForeignTable(table, {}, report);
  } catch (const mbgen::Error& e) {
    const std::string why = e.what();
    const auto* import = dynamic_cast<const mbgen::ForeignImportError*>(&e);
    FUZZ_CHECK((expected.empty() && why.find("no entry") != std::string::npos) ||
               (import != nullptr && import->fix() == mbgen::ImportFix::GiveWildcard));
    return;
  }
  const mbgen::Description d = mbgen::ReadDescriptionFromUnits(source.units, "fuzz.txt");
  FUZZ_CHECK(d.convertible());
  FUZZ_CHECK(d.textLineFound);
  const mbgen::TableContent content = mbgen::ContentFromSource(source.units, "fuzz.txt");
  FUZZ_CHECK(content.entries.size() == source.entries);
  std::set<std::pair<std::u16string, std::u16string>> got;
  for (const mbgen::ContentEntry& e : content.entries) {
    FUZZ_CHECK(e.code.size() <= content.maxCodes);
    for (char16_t u : e.code) FUZZ_CHECK(content.keys.find(u) != std::u16string::npos);
    got.emplace(e.word, e.code);
  }
  FUZZ_CHECK(got == expected);
  FUZZ_CHECK(content.entries.size() == expected.size());
  for (const auto& [character, stem] : content.stems) {
    FUZZ_CHECK(!stem.empty() && stem.size() <= content.maxCodes);
  }
}
