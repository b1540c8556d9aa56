#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace mbgen {

// The kind of a message: the place of ours that words it (a file and line as the compiler
// gives them), and `detail` where one place words messages of several kinds.
struct MessageKind {
  std::string_view file;
  unsigned line = 0;
  unsigned detail = 0;

  friend bool operator<(const MessageKind& a, const MessageKind& b) {
    return std::tie(a.file, a.line, a.detail) < std::tie(b.file, b.line, b.detail);
  }
};

// The kind of the messages the calling line words.
constexpr MessageKind KindHere(unsigned detail = 0, const char* file = __builtin_FILE(),
                               unsigned line = __builtin_LINE()) {
  return {file, line, detail};
}

// How many messages of one kind are named; the rest are counted.
inline constexpr std::size_t kNamedPerKind = 5;

// Which of the messages of one run are printed, so that a file with a fault on every line
// does not print a line for each: the first few of each kind are named, the others only
// counted, and each kind that had more ends in one line that counts them.
class MessageLimit {
 public:
  explicit MessageLimit(std::size_t namedPerKind = kNamedPerKind) : namedPerKind_(namedPerKind) {}

  // Counts a message of its kind; true while it is one of the first namedPerKind of the
  // kind, to be named. The text of the first of a kind is kept for its count line.
  bool count(const MessageKind& kind, std::string_view text);

  // One line for each kind that had more messages than were named, in the order the kinds
  // first came: "19995 more warnings of the kind of the first 5 (TEXT) not named", `one`
  // and `many` the words for the messages.
  std::vector<std::string> unnamed(const char* one = "warning",
                                   const char* many = "warnings") const;

  std::size_t namedPerKind() const { return namedPerKind_; }

 private:
  struct Kind {
    std::size_t count = 0;
    std::string first;  // the text of the first message of the kind
  };
  std::size_t namedPerKind_;
  std::map<MessageKind, std::size_t> index_;  // where each kind is in kinds_
  std::vector<Kind> kinds_;                   // in the order they first came
};

}  // namespace mbgen
