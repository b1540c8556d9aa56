#pragma once

#include <string>

#include "FuzzCheck.h"
#include "base/Error.h"
#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/SourceFromForeignTable.h"
#include "interop/TableContent.h"
#include "source/Description.h"

// What every import promises, whatever the file held: a source that the description
// reader accepts with the name it was given, holding exactly the entries it counted,
// or an Error that says why there is none.
inline void CheckImport(const mbgen::ForeignTable& table, mbgen::ImportReport& report) {
  mbgen::ImportedSource source;
  try {
    source = mbgen::SourceFromForeignTable(table, {}, report);
  } catch (const mbgen::Error& e) {
    FUZZ_CHECK(std::string(e.what()).size() > 0);
    return;
  }
  const mbgen::Description d = mbgen::ReadDescriptionFromUnits(source.units, "fuzz.txt");
  FUZZ_CHECK(d.convertible());
  FUZZ_CHECK(d.textLineFound);
  const mbgen::TableContent content = mbgen::ContentFromSource(source.units, "fuzz.txt");
  FUZZ_CHECK(content.entries.size() == source.entries);
  FUZZ_CHECK(source.entries <= table.entries.size());
  for (const mbgen::ContentEntry& e : content.entries) {
    FUZZ_CHECK(!e.word.empty() && e.word.size() <= 15);
    FUZZ_CHECK(!e.code.empty() && e.code.size() <= content.maxCodes);
    for (char16_t u : e.code) FUZZ_CHECK(content.keys.find(u) != std::u16string::npos);
  }
  for (const auto& [character, stem] : content.stems) {
    FUZZ_CHECK(!stem.empty() && stem.size() <= content.maxCodes);
  }
}
