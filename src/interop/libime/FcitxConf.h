#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ImportReport.h"

namespace mbgen {

// How fcitx5's table engine orders the words of one code (OrderPolicy=).
enum class OrderPolicy {
  No,    // the file's order
  Fast,  // the file's order (the user's words first)
  Freq,  // codes longer than NoSortInputLength by libime's language model, then the file's
};

// The policy a user names ("No", "Fast", "Freq"); none for another word.
std::optional<OrderPolicy> OrderPolicyNamed(std::string_view name);

// A table's input-method file of fcitx5 (NAME.conf in fcitx5/inputmethod/), an ini file:
// [InputMethod] with Name= and LangCode=, [Table] with File= (the dictionary, absolute or
// within fcitx5's data folders), OrderPolicy= and NoSortInputLength=. Its lines are kept,
// so that an export can write the same settings beside a new dictionary.
struct FcitxConf {
  std::string name;      // Name= of [InputMethod]; empty when none
  std::string language;  // LangCode=, the language model's language
  std::string file;      // File= of [Table]; empty when none
  OrderPolicy orderPolicy = OrderPolicy::No;
  std::size_t noSortInputLength = 0;
  std::vector<std::string> lines;  // every line as read, without its line end
};

// Whether the text is such a file: a [Table] section with File= near its start.
bool LooksLikeFcitxConf(std::string_view head);

// Reads the file's text. A line that is no [Section], Key=Value, comment or blank, and a
// value that is out of range, is warned of and not read. Throws Error when it has no
// [Table] section with a File=.
FcitxConf ParseFcitxConf(std::string_view text, const std::string& path, ImportReport& report);

// Why File= cannot name a dictionary to read (a ".." part, a control character, a name
// that does not end in .dict), or empty.
std::string DictionaryPathFault(std::string_view file);

// The file for a dictionary `dictionary` (the path File= gives) named `name`: the lines of
// `original` (every setting it has, in its order) with Name= and File= put in, or, without
// one, the few lines fcitx5 needs (the words of each code in the table's order:
// OrderPolicy=No). Where the name is another than the original's, its translations
// (Name[zh_CN]=) are left out.
std::string WriteFcitxConf(const FcitxConf* original, std::string_view name,
                           std::string_view dictionary);

}  // namespace mbgen
