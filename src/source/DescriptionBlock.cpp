#include "source/DescriptionBlock.h"

#include <optional>

#include "base/Utf16.h"

namespace mbgen {
namespace {

constexpr std::size_t kLongestKey = 11;
// A quoted line is shown cut short; a line of a source with LF-only line ends may run on
// through the whole file.
constexpr std::size_t kQuotedUnits = 40;

enum class LineKind { None, Key, Rule };

void HandleKeyLine(DescriptionKey key, std::u16string_view text, DescriptionBlock& block) {
  switch (key) {
    case DescriptionKey::Name:
      block.name = text;
      break;
    case DescriptionKey::MaxCodes:
      block.maxCodesText = text;
      break;
    case DescriptionKey::MaxElement:
      if (text == u"1") block.maxElement = MaxElementChoice::Single;
      if (text == u"2") block.maxElement = MaxElementChoice::Multiple;
      break;
    case DescriptionKey::UsedCodes:
      block.keySetText = text;
      break;
    case DescriptionKey::WildChar:
      block.wildcardText = text;
      break;
    case DescriptionKey::NumRules:
      block.ruleCountCaption = text.substr(0, 1);
      break;
  }
}

char16_t Lower(char16_t u) {
  return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

// The key a line was meant to begin with, when it begins with one written in another
// letter case or after blanks, which the loop does not read as that key.
std::optional<DescriptionKey> MisspelledKeyOf(std::u16string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
  const std::u16string_view rest = line.substr(start);
  for (std::size_t k = 0; k < kDescriptionKeyCount; ++k) {
    const std::u16string_view key = kDescriptionKeys[k];
    if (rest.size() < key.size() || line.substr(0, key.size()) == key) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) same = Lower(rest[i]) == Lower(key[i]);
    if (same) return static_cast<DescriptionKey>(k);
  }
  return std::nullopt;
}

}  // namespace

DescriptionBlock ReadDescriptionBlock(std::u16string_view units) {
  DescriptionBlock block;
  const std::size_t length = units.size();
  std::size_t p = 1;
  bool blockEnded = false;
  while (!blockEnded && length > p && p < kDescriptionLimit) {
    ++block.linesRead;
    // The line's text is always the run of units from textBegin up to the read position:
    // a key match empties it by moving textBegin, and a CR pair joins it as it stands.
    const std::size_t lineBegin = p;
    std::size_t textBegin = p;
    std::size_t textEnd = p;
    LineKind kind = LineKind::None;
    DescriptionKey key = DescriptionKey::Name;
    bool ruleFromValue = false;
    std::u16string_view ruleStart;
    for (;;) {
      if (length < p + 2) {  // the last unit is read only after a CR
        blockEnded = true;
        block.reachedEndOfData = true;
        textEnd = p;
        break;
      }
      const char16_t unit = units[p++];
      if (unit == kCR) {
        const char16_t next = units[p++];
        if (next == kLF) {
          textEnd = p - 2;
          break;
        }
      } else if (unit == kLF && block.lineFeedLine == 0) {
        block.lineFeedLine = block.linesRead;
      }
      const std::size_t textLength = p - textBegin;
      if (textLength > kLongestKey) continue;
      const std::u16string_view text = units.substr(textBegin, textLength);
      bool matched = false;
      for (std::size_t k = 0; k < kDescriptionKeyCount; ++k) {
        if (text == kDescriptionKeys[k]) {
          kind = LineKind::Key;
          key = static_cast<DescriptionKey>(k);
          textBegin = p;
          matched = true;
          break;
        }
      }
      if (!matched && (text == u"ca" || text == u"ce")) {
        ruleFromValue = kind == LineKind::Key;
        ruleStart = text;
        kind = LineKind::Rule;
      }
    }
    const std::u16string_view text = units.substr(textBegin, textEnd - textBegin);
    if (text == u"[Text]") {
      block.textLineFound = true;
      break;
    }
    const std::u16string_view line = units.substr(lineBegin, textEnd - lineBegin);
    const DescriptionLine quoted{block.linesRead, std::u16string(line.substr(0, kQuotedUnits)),
                                 line.size() > kQuotedUnits};
    if (kind == LineKind::Key) {
      block.keySeen[static_cast<std::size_t>(key)] = true;
      HandleKeyLine(key, text, block);
    } else if (kind == LineKind::Rule) {
      block.ruleLines.emplace_back(text);
      if (ruleFromValue) {
        block.rulesFromValues.push_back({key, std::u16string(ruleStart), quoted});
      }
    } else if (const auto meant = MisspelledKeyOf(line)) {
      DescriptionLine& first = block.misspelledKey[static_cast<std::size_t>(*meant)];
      if (first.number == 0) first = quoted;
    }
  }
  block.textStart = p;
  return block;
}

}  // namespace mbgen
