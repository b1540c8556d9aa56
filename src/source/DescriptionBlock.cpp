#include "source/DescriptionBlock.h"

#include <array>

#include "base/Utf16.h"

namespace mbgen {
namespace {

enum class LineKind { None, Name, MaxCodes, MaxElement, UsedCodes, WildChar, NumRules, Rule };

struct KeyName {
  std::u16string_view text;
  LineKind kind;
};

// In the order in which a line's text is compared with them.
constexpr std::array<KeyName, 6> kKeys{{
    {u"Name=", LineKind::Name},
    {u"MaxCodes=", LineKind::MaxCodes},
    {u"MaxElement=", LineKind::MaxElement},
    {u"UsedCodes=", LineKind::UsedCodes},
    {u"WildChar=", LineKind::WildChar},
    {u"NumRules=", LineKind::NumRules},
}};

constexpr std::size_t kLongestKey = 11;

void HandleLine(LineKind kind, std::u16string_view text, DescriptionBlock& block) {
  switch (kind) {
    case LineKind::Name:
      block.name = text;
      break;
    case LineKind::MaxCodes:
      block.maxCodesText = text;
      break;
    case LineKind::MaxElement:
      if (text == u"1") block.maxElement = MaxElementChoice::Single;
      if (text == u"2") block.maxElement = MaxElementChoice::Multiple;
      break;
    case LineKind::UsedCodes:
      block.keySetText = text;
      break;
    case LineKind::WildChar:
      block.wildcardText = text;
      break;
    case LineKind::NumRules:
      block.ruleCountCaption = text.substr(0, 1);
      break;
    case LineKind::Rule:
      block.ruleLines.emplace_back(text);
      break;
    case LineKind::None:
      break;
  }
}

}  // namespace

DescriptionBlock ReadDescriptionBlock(std::u16string_view units) {
  DescriptionBlock block;
  const std::size_t length = units.size();
  std::size_t p = 1;
  bool blockEnded = false;
  while (!blockEnded && length > p && p < kDescriptionLimit) {
    // The line's text is always the run of units from textBegin up to the read position:
    // a key match empties it by moving textBegin, and a CR pair joins it as it stands.
    std::size_t textBegin = p;
    std::size_t textEnd = p;
    LineKind kind = LineKind::None;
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
      }
      const std::size_t textLength = p - textBegin;
      if (textLength > kLongestKey) continue;
      const std::u16string_view text = units.substr(textBegin, textLength);
      bool matched = false;
      for (const KeyName& key : kKeys) {
        if (text == key.text) {
          kind = key.kind;
          textBegin = p;
          matched = true;
          break;
        }
      }
      if (!matched && (text == u"ca" || text == u"ce")) kind = LineKind::Rule;
    }
    const std::u16string_view text = units.substr(textBegin, textEnd - textBegin);
    if (text == u"[Text]") {
      block.textLineFound = true;
      break;
    }
    HandleLine(kind, text, block);
  }
  block.textStart = p;
  return block;
}

}  // namespace mbgen
