/*
 * Tallies messages in a vector ordered by first arrival, with a map from each kind to its place
 * there, so the closing lines follow that order and not the map's.
 */
#include "base/MessageLimit.h"

namespace mbgen {

bool MessageLimit::count(const MessageKind& kind, std::string_view text) {
  const auto [at, added] = index_.try_emplace(kind, kinds_.size());
  if (added) kinds_.push_back({0, std::string(text)});
  // The count goes on rising past the bound: with 2 named per kind, the third call returns false
  // and leaves 3, from which unnamed() reports 1 more.
  return kinds_[at->second].count++ < namedPerKind_;
}

std::vector<std::string> MessageLimit::unnamed(const char* one, const char* many) const {
  std::vector<std::string> lines;
  for (const Kind& kind : kinds_) {
    if (kind.count <= namedPerKind_) continue;
    const std::size_t more = kind.count - namedPerKind_;
    lines.push_back(std::to_string(more) + " more " + (more == 1 ? one : many) +
                    " of the kind of the first " + std::to_string(namedPerKind_) + " (" +
                    kind.first + ") not named");
  }
  return lines;
}

}  // namespace mbgen
