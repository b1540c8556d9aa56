/*
 * Reads the settings of an ibus-table file, whether database or source text, into one
 * IbusSettings. The first bytes choose the path: a database is handed to ReadIbusDatabaseSettings,
 * while a text is walked twice, first for its definition and prompts, then for the codes of its
 * table. Character prompts travel as a Python dict literal inside the char_prompts attribute, so a
 * writer and a strict reader of that notation stand here as well. Malformed definition lines are
 * passed over, but a file without any definition is an error.
 */
#include "interop/ibus/IbusSettings.h"

#include <algorithm>
#include <cctype>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/TextLines.h"
#include "base/Utf16.h"
#include "interop/BinaryInput.h"
#include "interop/ForeignText.h"
#include "interop/ibus/IbusDatabase.h"

namespace mbgen {
namespace {

// Python's str.strip(), as far as a definition line meets it: blanks, tabs, line ends
// and the other ASCII white space.
std::string_view Strip(std::string_view text) {
  // These are all one-byte ASCII characters, so trimming never cuts into a UTF-8 sequence.
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  const std::size_t begin = text.find_first_not_of(kWhite);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kWhite) - begin + 1);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The words of a char prompts line as ibus-table-createdb's pattern takes them: the
// first run of non-blanks, blanks, the next run.
bool PromptOfLine(std::string_view line, std::string& character, std::string& prompt) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  const std::size_t end = line.find_first_of(kWhite);
  // A line that begins with white space, or holds one word with nothing after it, gives no prompt.
  if (end == 0 || end == std::string_view::npos) return false;
  const std::size_t begin = line.find_first_not_of(kWhite, end);
  if (begin == std::string_view::npos) return false;
  // What follows the second word is ignored: "a 日 x" gives "a" and "日".
  const std::size_t stop = std::min(line.find_first_of(kWhite, begin), line.size());
  character = line.substr(0, end);
  prompt = line.substr(begin, stop - begin);
  return true;
}

// One string literal as repr writes it, from `at`; false when it is none.
bool ReadReprString(std::string_view text, std::size_t& at, std::string& out) {
  // On success at stands past the closing quote. On failure at and out may already have changed,
  // so the caller must give up the whole text.
  if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
  const char quote = text[at++];
  out.clear();
  while (at < text.size() && text[at] != quote) {
    if (text[at] != '\\') {
      out += text[at++];
      continue;
    }
    if (++at >= text.size()) return false;
    const char escape = text[at++];
    std::size_t digits = 0;
    switch (escape) {
      case '\\':
      case '\'':
      case '"':
        out += escape;
        // In these cases continue goes on with the while loop; the hex escapes leave the switch by
        // break and are decoded below it.
        continue;
      case 'n':
        out += '\n';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      default:
        return false;
    }
    // Checked before the loop, which then reads text[at] without a bounds test of its own.
    if (text.size() - at < digits) return false;
    char32_t value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = text[at++];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      value = value * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::tolower(c) - 'a' + 10);
    }
    // Surrogates and values past the last code point have no UTF-8 form.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    out += Utf8FromCodePoints(std::u32string(1, value));
  }
  if (at >= text.size()) return false;
  ++at;
  // Escapes give valid UTF-8 by now, but bytes copied as they stood have not been checked yet.
  return IsValidUtf8(out);
}

// Whether Python's str.isprintable() is false for a character, as far as the characters
// of a prompt go: the controls, the separators but the blank, the format characters of
// common use, surrogates and private use. (Unassigned characters, which Python also
// escapes, are written as themselves.)
bool ReprEscapes(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
  if (c == 0x1680 || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F)) return true;
  if ((c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF) return true;
  if (c >= 0xFFF9 && c <= 0xFFFB) return true;
  if ((c >= 0xD800 && c <= 0xF8FF) || c >= 0xF0000) return true;
  return false;
}

std::string ReprOfString(std::string_view text) {
  // As Python chooses: single quotes, unless the text holds a single quote and no double one. With
  // both, single quotes are used and the inner ones escaped.
  const bool single =
      text.find('\'') == std::string_view::npos || text.find('"') != std::string_view::npos;
  const char quote = single ? '\'' : '"';
  std::string out(1, quote);
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = DecodeUtf8(text, i);
    // A byte that starts no valid character is dropped, and decoding resumes at the next byte.
    if (c.length == 0) {
      ++i;
      continue;
    }
    const std::string_view bytes = text.substr(i, c.length);
    i += c.length;
    if (c.value == '\\' || c.value == static_cast<char32_t>(quote)) {
      out += '\\';
      out += bytes;
    } else if (c.value == '\n') {
      out += "\\n";
    } else if (c.value == '\t') {
      out += "\\t";
    } else if (c.value == '\r') {
      out += "\\r";
    } else if (ReprEscapes(c.value)) {
      // The longest form, \U with eight digits, needs ten characters and the closing null.
      char escaped[12];
      if (c.value < 0x100) {
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c.value));
      } else if (c.value < 0x10000) {
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c.value));
      } else {
        std::snprintf(escaped, sizeof escaped, "\\U%08x", static_cast<unsigned>(c.value));
      }
      out += escaped;
    } else {
      out += bytes;
    }
  }
  out += quote;
  return out;
}

}  // namespace

// Counts characters, not bytes, and collects each ASCII key once, in order of first use. The code
// "ab日a" counts 4 and adds "a" and "b". Calls add up over a whole table, so settings must be the
// same object throughout.
void NoteOriginalCode(IbusSettings& settings, std::string_view code) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < code.size(); i = EndOfUtf8Character(code, i)) {
    ++characters;
    const auto c = static_cast<unsigned char>(code[i]);
    if (c < 0x80 && settings.codeKeys.find(code[i]) == std::string::npos) {
      settings.codeKeys += code[i];
    }
  }
  settings.longestCode = std::max(settings.longestCode, characters);
}

// Compares exactly, so the name must be given in small letters; of repeated attributes the first
// is found. The pointer leads into attributes and is no longer valid once that vector changes.
const std::string* IbusSettings::find(std::string_view attribute) const {
  for (const auto& [name, value] : attributes) {
    if (name == attribute) return &value;
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::string>> IbusDefinitionOfText(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> definition;
  std::vector<std::pair<std::string, std::string>> prompts;
  bool inDefinition = false;
  bool inPrompts = false;
  // Stays true after the first prompts block, so a later block is not read.
  bool promptsSeen = false;
  TextLines lines(WithoutByteOrderMark(text));
  std::string_view line;
  while (lines.next(line)) {
    // The prompts are read from every line, comments included, up to the first end.
    if (inPrompts) {
      if (line.starts_with("END_CHAR_PROMPTS_DEFINITION")) {
        inPrompts = false;
      } else if (std::string character, prompt; PromptOfLine(line, character, prompt)) {
        const auto same = std::find_if(prompts.begin(), prompts.end(),
                                       [&](const auto& p) { return p.first == character; });
        // A repeated character keeps its first place and takes the newer prompt, as assigning to a
        // key of a Python dict does.
        if (same != prompts.end()) {
          same->second = prompt;
        } else {
          prompts.emplace_back(character, prompt);
        }
      }
    } else if (!promptsSeen && line.starts_with("BEGIN_CHAR_PROMPTS_DEFINITION")) {
      inPrompts = promptsSeen = true;
    }
    // Prompt lines come through here too, since the two blocks are tracked independently.
    if (line.starts_with("###") || Strip(line).empty()) continue;
    if (!inDefinition) {
      if (Strip(line) == "BEGIN_DEFINITION") inDefinition = true;
      continue;
    }
    if (Strip(line) == "END_DEFINITION") {
      inDefinition = false;
      continue;
    }
    const std::size_t tab = line.find('\t');
    const std::size_t equals = line.find('=');
    // A tab before the first equals sign marks a line that sets nothing.
    if (equals == std::string_view::npos || (tab != std::string_view::npos && tab < equals)) {
      continue;
    }
    // As ibus-table-createdb splits it: at its one =, else at its one ==; another line
    // stops ibus-table-createdb, and is passed over here.
    const std::string_view stripped = Strip(line);
    std::size_t at = stripped.find('=');
    std::size_t width = 1;
    // A second equals sign means that the separator must be the double one. "A == b=c" gives "a"
    // and "b=c"; "A = b=c" has no double sign and is skipped.
    if (stripped.find('=', at + 1) != std::string_view::npos) {
      at = stripped.find("==");
      width = 2;
      if (at == std::string_view::npos || stripped.find("==", at + 2) != std::string_view::npos) {
        continue;
      }
    }
    definition.emplace_back(Lower(Strip(stripped.substr(0, at))),
                            std::string(Strip(stripped.substr(at + width))));
  }
  // Added even without prompts, as "{}", so the result is never empty; ReadIbusSettings relies on
  // this to detect a text without settings.
  definition.emplace_back("char_prompts", ReprOfCharPrompts(prompts));
  return definition;
}

// Accepts strings as keys and values, with blanks between tokens, and nothing else. When it
// returns false, pairs may hold those read before the failure, so the caller should not use them.
bool CharPromptsOfRepr(std::string_view repr,
                       std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  repr = Strip(repr);
  if (repr.size() < 2 || repr.front() != '{' || repr.back() != '}') return false;
  std::size_t at = 1;
  const auto skipBlanks = [&] {
    while (at < repr.size() && repr[at] == ' ') ++at;
  };
  skipBlanks();
  // The index is in range because the last character is known to be a brace, where skipping blanks
  // stops at the latest.
  if (repr[at] == '}') return at + 1 == repr.size();
  for (;;) {
    std::string key;
    std::string value;
    skipBlanks();
    if (!ReadReprString(repr, at, key)) return false;
    if (at >= repr.size() || repr[at] != ':') return false;
    ++at;
    skipBlanks();
    if (!ReadReprString(repr, at, value)) return false;
    pairs.emplace_back(std::move(key), std::move(value));
    skipBlanks();
    // After a comma another key must follow, so a trailing comma makes the value fail.
    if (at < repr.size() && repr[at] == ',') {
      ++at;
      continue;
    }
    // The closing brace must be the last character. The length is tested first, so repr[at] is not
    // read past the end.
    return at + 1 == repr.size() && repr[at] == '}';
  }
}

std::string ReprOfCharPrompts(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string repr = "{";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) repr += ", ";
    repr += ReprOfString(pairs[i].first) + ": " + ReprOfString(pairs[i].second);
  }
  return repr + "}";
}

IbusSettings ReadIbusSettings(const std::string& path) {
  std::string bytes = InputFile::Open(path).readAll();
  // An SQLite database begins with a 16-byte signature; substr also copes with a shorter file.
  if (KindOfHead(std::string_view(bytes).substr(0, 16)) == FileKind::SqliteDatabase) {
    return ReadIbusDatabaseSettings(path, std::move(bytes));
  }
  // Checked once for the whole text, ahead of the parsing that steps through it by character.
  if (!IsValidUtf8(bytes)) {
    throw Error("the file is neither an ibus-table database nor a UTF-8 text");
  }
  IbusSettings settings;
  settings.attributes = IbusDefinitionOfText(bytes);
  // The codes of its table: the first field of each line between BEGIN_TABLE and
  // END_TABLE.
  TextLines lines(WithoutByteOrderMark(bytes));
  std::string_view line;
  bool inTable = false;
  while (lines.next(line)) {
    const std::string_view stripped = Strip(line);
    if (stripped == "BEGIN_TABLE") {
      inTable = true;
    } else if (stripped == "END_TABLE") {
      inTable = false;
    } else if (inTable && !line.starts_with("###")) {
      const std::size_t tab = line.find('\t');
      // A line without a tab, or with nothing before it, holds no code. The code is taken
      // untrimmed.
      if (tab != std::string_view::npos && tab > 0) NoteOriginalCode(settings, line.substr(0, tab));
    }
  }
  // One attribute means that only the added char_prompts is there, so no setting was found.
  if (settings.attributes.size() == 1) {
    throw Error("the file has no BEGIN_DEFINITION with settings: it is no ibus-table source");
  }
  return settings;
}

}  // namespace mbgen
