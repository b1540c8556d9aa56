/*
 * Reads a fcitx5 table configuration and writes one back for another dictionary. ParseFcitxConf
 * stores the lines as they stand while it picks out the few settings it knows; WriteFcitxConf
 * replays them and replaces only the name and the file, so settings unknown to the parser survive.
 * Both follow the current section, because a key counts only inside its own. DictionaryPathFault
 * is not called while parsing: checking File= before opening it is up to the caller.
 */
#include "interop/libime/FcitxConf.h"

#include <charconv>

#include "base/Error.h"
#include "base/Printable.h"
#include "base/Utf16.h"
#include "interop/ForeignText.h"

namespace mbgen {
namespace {

// A value as fcitx5 writes it: bare, or in double quotes with \" and \\ inside.
std::string Unquoted(std::string_view value) {
  // The size test keeps a lone quote from being taken as both the opening and the closing one.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string bare;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // The backslash is dropped and the next character taken as it is. One right before the closing
    // quote has nothing to escape and stays: "a\" gives a\.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    bare += value[i];
  }
  return bare;
}

// The key of a Key=Value line, trimmed; empty for another line.
std::string_view KeyOf(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, equals));
}

// Expects trimmed text. "[]" passes too, as a section with an empty name.
bool IsSection(std::string_view bare) {
  return bare.size() >= 2 && bare.front() == '[' && bare.back() == ']';
}

}  // namespace

std::optional<OrderPolicy> OrderPolicyNamed(std::string_view name) {
  if (name == "No") return OrderPolicy::No;
  if (name == "Fast") return OrderPolicy::Fast;
  if (name == "Freq") return OrderPolicy::Freq;
  return std::nullopt;
}

// A plain search in which File= counts only after [Table]. It looks at no line structure, so a hit
// is a hint and ParseFcitxConf decides.
bool LooksLikeFcitxConf(std::string_view head) {
  const std::size_t table = head.find("[Table]");
  return table != std::string_view::npos && head.find("File=", table) != std::string_view::npos;
}

FcitxConf ParseFcitxConf(std::string_view text, const std::string& path, ImportReport& report) {
  FcitxConf conf;
  std::string section;
  bool hasTable = false;
  ForEachLine(WithoutByteOrderMark(text), 1, [&](std::string_view line, std::size_t number) {
    const Origin at{path, number};
    if (!IsValidUtf8(line)) {
      report.warn(at, "the line is no UTF-8 text; it is not read");
      // An empty line stands in, so lines[number - 1] is still line `number` and the unreadable
      // bytes are not written out again.
      conf.lines.emplace_back();
      return true;
    }
    // Stored before any test, so comments, blank lines and lines warned of below also reach an
    // export.
    conf.lines.emplace_back(line);
    const std::string_view bare = TrimBlanks(line);
    if (bare.empty() || bare.front() == '#' || bare.front() == ';') return true;
    // Sections are tested before keys, since "[a=b]" would otherwise be read as the key "[a".
    if (IsSection(bare)) {
      section = bare.substr(1, bare.size() - 2);
      hasTable = hasTable || section == "Table";
      return true;
    }
    const std::string_view key = KeyOf(bare);
    if (key.empty()) {
      report.warn(at, "the line is no [Section] and no Key=Value; it is not read");
      return true;
    }
    // A key that is not empty proves there is an equals sign, so find cannot fail here. Only the
    // first one splits; the value may hold more.
    const std::string value = Unquoted(TrimBlanks(bare.substr(bare.find('=') + 1)));
    if (section == "InputMethod") {
      if (key == "Name") conf.name = value;
      if (key == "LangCode") conf.language = value;
    } else if (section == "Table") {
      if (key == "File") {
        conf.file = value;
      } else if (key == "OrderPolicy") {
        if (const auto policy = OrderPolicyNamed(value)) {
          conf.orderPolicy = *policy;
        } else {
          report.warn(at, "OrderPolicy " + QuotedUtf8(value) +
                              " is none of No, Fast and Freq; the file's order is kept");
        }
      } else if (key == "NoSortInputLength") {
        std::size_t length = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), length);
        // from_chars stops at the first character that is no digit, so "12ab" yields 12 without an
        // error and only the test of `end` catches it. An empty value or "-1" is an error; 1000 is
        // accepted and 1001 is not.
        if (error != std::errc() || end != value.data() + value.size() || length > 1000) {
          report.warn(at, "NoSortInputLength " + QuotedUtf8(value) +
                              " is no length from 0 to 1000; it is not read");
        } else {
          conf.noSortInputLength = length;
        }
      }
    }
    return true;
  });
  // A File= with an empty value counts as missing.
  if (!hasTable || conf.file.empty()) {
    throw Error("the file has no [Table] section with File=: it names no table");
  }
  return conf;
}

std::string DictionaryPathFault(std::string_view file) {
  for (const char c : file) {
    // Without the cast, the bytes of non-ASCII names would be negative where char is signed and
    // would pass for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return "File= holds a control character";
    }
  }
  // Compares whole parts between slashes: "a/../b.dict" is refused, "a..b.dict" is not. A leading
  // slash only gives an empty first part, so absolute paths pass.
  for (std::size_t begin = 0; begin <= file.size();) {
    std::size_t end = file.find('/', begin);
    if (end == std::string_view::npos) end = file.size();
    if (file.substr(begin, end - begin) == "..") return "File= leads out of its folder (..)";
    begin = end + 1;
  }
  if (!file.ends_with(".dict")) return "File= names no dictionary (NAME.main.dict)";
  return {};
}

std::string WriteFcitxConf(const FcitxConf* original, std::string_view name,
                           std::string_view dictionary) {
  std::string out;
  if (original == nullptr) {
    out += "[InputMethod]\nName=" + std::string(name) +
           "\nAddon=table\n\n[Table]\nFile=" + std::string(dictionary) + "\nOrderPolicy=No\n";
    return out;
  }
  const bool sameName = original->name == name;
  std::string section;
  bool nameWritten = false, fileWritten = false;
  // Adds the key a section lacked, at that section's end. It must run before `section` changes,
  // and once more after the last line, which no header follows.
  const auto closeSection = [&] {
    if (section == "InputMethod" && !nameWritten) {
      out += "Name=" + std::string(name) + "\n";
      nameWritten = true;
    }
    if (section == "Table" && !fileWritten) {
      out += "File=" + std::string(dictionary) + "\n";
      fileWritten = true;
    }
  };
  for (const std::string& line : original->lines) {
    const std::string_view bare = TrimBlanks(line);
    if (IsSection(bare)) {
      closeSection();
      section = bare.substr(1, bare.size() - 2);
      out += line + "\n";
      continue;
    }
    const std::string_view key = KeyOf(bare);
    if (section == "InputMethod" && key == "Name") {
      // The first Name= is replaced where it stands and later ones are dropped, so the output has
      // just one. A commented "#Name=" has the key "#Name" and is copied.
      if (!nameWritten) out += "Name=" + std::string(name) + "\n";
      nameWritten = true;
      continue;
    }
    // Translations of the old name would otherwise be shown for a table that is now called
    // something else.
    if (section == "InputMethod" && !sameName && key.starts_with("Name[")) continue;
    if (section == "Table" && key == "File") {
      if (!fileWritten) out += "File=" + std::string(dictionary) + "\n";
      fileWritten = true;
      continue;
    }
    out += line + "\n";
  }
  closeSection();
  // A section of its own at the end: put first, it would take the lines before the
  // original's first section as its own.
  if (!nameWritten) out += "\n[InputMethod]\nName=" + std::string(name) + "\n";
  // File= needs no such fallback: ParseFcitxConf throws unless [Table] has one, so an original it
  // returned always has a line to replace.
  return out;
}

}  // namespace mbgen
