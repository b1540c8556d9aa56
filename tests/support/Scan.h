#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/InitModel.h"
#include "compiler/ScanTextBlock.h"
#include "source/Description.h"
#include "source/ReadDescription.h"
#include "support/Fixtures.h"

namespace mbgen::test {

// A source with the given key set, maximum code length and no rules, whose text block
// holds `text` as it stands (give line ends yourself).
inline std::u16string SourceWithEntries(std::u16string_view keys, int maxCodes,
                                        std::u16string_view text,
                                        std::u16string_view name = u"测试") {
  std::u16string source =
      SourceText({std::u16string(u"Name=") + std::u16string(name),
                  u"MaxCodes=" + std::u16string(1, static_cast<char16_t>(u'0' + maxCodes)),
                  std::u16string(u"UsedCodes=") + std::u16string(keys), u"WildChar=z",
                  u"NumRules=0", u"[Text]"});
  if (maxCodes > 9)
    source.replace(source.find(u"MaxCodes=") + 9, 1,
                   u"1" + std::u16string(1, static_cast<char16_t>(u'0' + maxCodes - 10)));
  return source + std::u16string(text);
}

// The description, model and scan of a source, as a conversion on `jobs` would make them.
struct Scanned {
  Description description;
  Tmbstruct model;
  ScanResult scan;
  std::unique_ptr<RecordingHost> host = std::make_unique<RecordingHost>();
  TSourceSettings settings;
};

// entriesBefore: entries the model holds before the scan, as a table that large would.
inline Scanned ScanSource(std::u16string_view source, bool sorted = false, const Jobs& jobs = {},
                          std::uint32_t entriesBefore = 0) {
  Scanned s;
  s.description = ReadDescriptionFromUnits(source, "t.txt");
  if (!s.description.convertible())
    throw std::runtime_error("fixture rejected: " + s.description.message);
  s.settings = s.description.settings;
  InitModel(s.model, s.settings, s.description.name, s.description.wildcardText, sorted);
  s.model.EntryCount = entriesBefore;
  s.scan = ScanTextBlock(source, s.settings, s.model, *s.host, jobs);
  return s;
}

inline Scanned ScanEntries(std::u16string_view text, bool sorted = false,
                           std::u16string_view keys = u"abcdefghijklmnopqrstuvwxyz",
                           int maxCodes = 4) {
  return ScanSource(SourceWithEntries(keys, maxCodes, text), sorted);
}

// The entry records of a bucket as (code, word) pairs.
inline std::vector<std::pair<std::u16string, std::u16string>> Records(std::u16string_view bucket) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  std::size_t at = 0;
  while (at < bucket.size()) {
    const std::size_t n = bucket[at];
    std::u16string code(bucket.substr(at + 1, n));
    at += 1 + n;
    const std::size_t m = bucket[at];
    std::u16string word(bucket.substr(at + 1, m));
    at += 1 + m;
    out.emplace_back(code, word);
  }
  return out;
}

}  // namespace mbgen::test
