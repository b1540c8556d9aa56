#include "interop/rime/ExcludePatterns.h"

#include <re2/re2.h>

#include "base/Printable.h"

namespace mbgen {

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns, ImportReport& report)
    : report_(report) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(kMemoryPerPattern);
  // A whole match is all that is asked: groups capture nothing, and their instructions
  // take no steps.
  options.set_never_capture(true);
  std::size_t index = 0;
  for (const std::string& pattern : patterns) {
    ++index;
    const std::string named = "encoder: the exclude pattern " + QuotedUtf8(pattern);
    if (index > kMostPatterns) {
      report.warn({}, named + " comes after the first " + std::to_string(kMostPatterns) +
                          "; it excludes nothing");
      continue;
    }
    if (pattern.size() > kLongestPattern) {
      report.warn({}, named + " is longer than " + std::to_string(kLongestPattern) +
                          " bytes; it excludes nothing");
      continue;
    }
    auto compiled = std::make_unique<RE2>(pattern, options);
    if (compiled->ok()) {
      stepsPerKey_ += static_cast<std::uint64_t>(compiled->ProgramSize());
      patterns_.push_back(std::move(compiled));
      continue;
    }
    if (compiled->error_code() == RE2::ErrorPatternTooLarge) {
      report.warn({}, named + " would take more than " + std::to_string(kMemoryPerPattern >> 20) +
                          " MB to match; it excludes nothing");
      continue;
    }
    // RE2 names the fault with a piece of the pattern, which is the file's text too.
    report.warn({}, named + " is not taken: " +
                        Printable(std::string_view(compiled->error()), kShownField) +
                        " (a pattern is matched without backtracking: no backreference, "
                        "lookaround or possessive repetition); it excludes nothing");
  }
}

ExcludePatterns::~ExcludePatterns() = default;

bool ExcludePatterns::matches(std::string_view code) {
  if (spent_) return false;
  // The steps a match may take, and those the code lends: both a step a key, and one
  // for the end. Neither can pass 2^64 (the programs and the codes are in memory), and
  // what is left never passes what was lent.
  const std::uint64_t keys = code.size() + 1;
  const std::uint64_t steps = stepsPerKey_ * keys;
  stepsLeft_ += kStepsPerKey * keys;
  if (steps > stepsLeft_) {
    spent_ = true;
    report_.warn({}, "encoder: the exclude patterns take " + std::to_string(stepsPerKey_) +
                         " steps a key of a code to match, more than the " +
                         std::to_string(kStepsPerKey) + " a key is lent; from the code " +
                         QuotedUtf8(code) + " on they exclude nothing");
    return false;
  }
  stepsLeft_ -= steps;
  const re2::StringPiece text(code.data(), code.size());
  for (const std::unique_ptr<RE2>& pattern : patterns_) {
    if (RE2::FullMatch(text, *pattern)) return true;
  }
  return false;
}

}  // namespace mbgen
