#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ConversionHost.h"
#include "base/Utf16.h"

namespace mbgen::test {

// The name of a case of a parameterised test, from the words that say what it checks,
// so that a failing case is named for what it checks: "a word is cut at 15 units" gives
// "AWordIsCutAt15Units".
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool wordStarts = true;
  for (const char c : what) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || (c >= '0' && c <= '9')) {
      name += wordStarts && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      wordStarts = false;
    } else {
      wordStarts = true;
    }
  }
  return name;
}

// A source in memory: the byte-order mark, then each line followed by CR LF.
template <typename Lines>
std::u16string SourceTextOf(const Lines& lines) {
  std::u16string text(1, kByteOrderMark);
  for (std::u16string_view line : lines) {
    text += line;
    text += kCR;
    text += kLF;
  }
  return text;
}
inline std::u16string SourceText(std::initializer_list<std::u16string_view> lines) {
  return SourceTextOf(lines);
}
inline std::u16string SourceText(const std::vector<std::u16string_view>& lines) {
  return SourceTextOf(lines);
}

inline std::string BytesOf(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mbgen-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names in the folder, hidden ones included.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path path_;
};

// A host that records what a run shows, in order.
class RecordingHost : public ConversionHost {
 public:
  struct Event {
    enum Kind { Count, Phase, Message } kind;
    std::int64_t value = 0;  // the counter (for Count: the new value)
    std::u16string text;
    std::int64_t previous = 0;  // for Count: the value it replaced

    friend bool operator==(const Event&, const Event&) = default;
    friend void PrintTo(const Event& e, std::ostream* out) {
      static const char* const kinds[] = {"count", "phase", "message"};
      *out << kinds[e.kind] << " at " << e.value << " (was " << e.previous << ") '"
           << Utf8FromUtf16(e.text) << "'";
    }
  };

  void setPhase(std::u16string_view text, std::int64_t = 0) override {
    events.push_back({Event::Phase, count(), std::u16string(text)});
    lastPhase = text;
  }
  void showMessage(std::u16string_view text) override {
    events.push_back({Event::Message, count(), std::u16string(text)});
    messages.emplace_back(text);
    if (terminateOnMessage) requestTermination();
  }

  std::vector<Event> events;
  std::vector<std::u16string> messages;
  std::u16string lastPhase;
  bool terminateOnMessage = false;

 protected:
  void countSet(std::int64_t value) override {
    events.push_back({Event::Count, value, {}, count()});
  }
};

}  // namespace mbgen::test
