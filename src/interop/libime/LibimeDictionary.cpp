/*
 * Turns a file of a fcitx5 table into a ForeignTable, and finds the folders such files live in
 * from the environment. The first bytes choose the path: a .conf leads to the dictionary it names,
 * while a dictionary is read directly. Both dictionary forms end in ParseLibimeText, the binary
 * one after its layout check and libime's conversion to text. Ordering comes last, since it gives
 * one weight to each entry already read.
 */
#include "interop/libime/LibimeDictionary.h"

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "base/Error.h"
#include "base/InputFile.h"
#include "base/Printable.h"
#include "interop/BinaryInput.h"
#include "interop/libime/LibimeBinary.h"
#include "interop/libime/LibimeLibrary.h"
#include "interop/libime/LibimeText.h"

namespace mbgen {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): the two bytes C3 A9 count as
// 1. This holds for valid UTF-8 only, which ParseLibimeText ensures by leaving out other lines.
std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// An unset variable and an empty one give the same answer, so callers need to test only empty().
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The bytes of the dictionary a .conf names, and the path they were read from.
std::pair<std::string, std::string> DictionaryOf(const FcitxConf& conf, const std::string& path) {
  if (const std::string why = DictionaryPathFault(conf.file); !why.empty()) {
    throw Error(why + ": " + PrintableLine(conf.file));
  }
  if (conf.file.starts_with('/')) {
    // A file that a file names: a regular one only, never a FIFO that would hold the run.
    const std::filesystem::path file(conf.file);
    return {InputFile::OpenInFolder(file.parent_path().string(), file.filename().string(),
                                    "the folder File= names")
                .readAll(),
            conf.file};
  }
  // Beside the .conf's folder first (fcitx5/inputmethod/NAME.conf names table/NAME.main.dict
  // in fcitx5/), then where fcitx5 looks.
  std::vector<std::string> folders;
  const std::filesystem::path confFolder = std::filesystem::path(path).parent_path();
  // For fcitx5/inputmethod/wb.conf this is fcitx5/inputmethod/.., while a bare wb.conf has an
  // empty parent path and gives the current folder.
  folders.push_back((confFolder.empty() ? std::filesystem::path(".") : confFolder / "..").string());
  for (std::string& folder : FcitxDataFolders()) folders.push_back(std::move(folder));
  for (const std::string& folder : folders) {
    std::error_code error;
    // With an error code, exists() does not throw: a folder that cannot be looked into counts as
    // one without the file, and the search goes on. The first folder that has the file ends it.
    if (!std::filesystem::exists(std::filesystem::path(folder) / conf.file, error)) continue;
    // The path is given in its normal form, so fcitx5/inputmethod/../table/wb.main.dict is
    // reported as fcitx5/table/wb.main.dict.
    return {InputFile::OpenInFolder(folder, conf.file, "fcitx5's data folder").readAll(),
            (std::filesystem::path(folder) / conf.file).lexically_normal().string()};
  }
  throw Error("File=" + PrintableLine(conf.file) +
              " is in none of fcitx5's data folders (beside the file's folder, " +
              "$XDG_DATA_HOME/fcitx5, $XDG_DATA_DIRS/fcitx5)");
}

// A dictionary's bytes, binary or text.
ForeignTable ReadDictionary(std::string_view bytes, const std::string& path, ImportReport& report) {
  if (KindOfHead(bytes.substr(0, 16)) == FileKind::LibimeTable) {
    return ReadLibimeBinary(bytes, path, report);
  }
  return ParseLibimeText(bytes, path, report);
}

}  // namespace

std::vector<std::string> FcitxDataFolders() {
  std::vector<std::string> folders;
  std::string home = Environment("XDG_DATA_HOME");
  // With neither variable set there is no user folder, and the list holds the system folders
  // alone.
  if (home.empty() && !Environment("HOME").empty()) home = Environment("HOME") + "/.local/share";
  if (!home.empty()) folders.push_back(home + "/fcitx5");
  std::string dirs = Environment("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  // An empty part is skipped: "/a::/b" gives /a/fcitx5 and /b/fcitx5. The last part ends at
  // dirs.size(), which puts begin one past it and stops the loop.
  for (std::size_t begin = 0; begin <= dirs.size();) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    if (end > begin) folders.push_back(dirs.substr(begin, end - begin) + "/fcitx5");
    begin = end + 1;
  }
  return folders;
}

bool IsFcitxFileName(std::string_view name) {
  // Refusing a leading dot also rules out "." and "..", and no '/' passes the loop below, so a
  // name that fits stays one path component.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (const char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-' || c == '.';
    if (!fits) return false;
  }
  return true;
}

std::optional<FcitxInstall> FcitxInstallFor(const std::string& name) {
  std::string home = Environment("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset here, so the paths returned do not hang on the
  // current folder when HOME is absolute.
  if (home.empty() || !home.starts_with('/')) {
    if (Environment("HOME").empty()) return std::nullopt;
    home = Environment("HOME") + "/.local/share";
  }
  const std::string fcitx = home + "/fcitx5/";
  // The third value is relative to the fcitx5 folder, the form that DictionaryOf joins to each
  // folder it searches.
  return FcitxInstall{fcitx + "table/" + name + ".main.dict",
                      fcitx + "inputmethod/" + name + ".conf", "table/" + name + ".main.dict"};
}

ForeignTable ReadLibimeBinary(std::string_view bytes, const std::string& path,
                              ImportReport& report) {
  if (const std::string why = LibimeBinaryFault(bytes); !why.empty()) {
    throw Error("the fcitx5 table in libime's binary form is damaged: " + why);
  }
  // The line numbers in the report are therefore those of the text libime writes, though they
  // stand beside the binary file's path.
  return ParseLibimeText(LibimeTextOfBinary(bytes), path, report);
}

void OrderAsFcitx(ForeignTable& table, OrderPolicy policy, std::size_t noSortInputLength,
                  const std::string& language, const Origin& at, ImportReport& report) {
  if (policy != OrderPolicy::Freq) return;
  const std::optional<LibimeLanguageModel> model = LibimeLanguageModel::ForLanguage(language);
  if (!model) {
    report.warn(at, "libime has no language model for " + QuotedUtf8(language) +
                        " (for zh_CN: libime-data-language-model), by which fcitx5 orders "
                        "under OrderPolicy=Freq; the file's order is kept");
    return;
  }
  // Weights run parallel to entries by index. Whether a word is scored depends on its code alone,
  // so the words of one code are either all scored or all 0.0, and the two are never compared
  // within a code.
  table.weights.assign(table.entries.size(), 0.0);
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const ForeignEntry& entry = table.entries[i];
    // Keys are counted as characters, not bytes, and the limit itself is not sorted: with a limit
    // of 2, "ab" keeps 0.0 and "abc" is scored.
    if (CodePoints(table.code(entry)) > noSortInputLength) {
      table.weights[i] = static_cast<double>(model->score(table.word(entry)));
    }
  }
  // No entry is moved here; the flag tells the table's users to order by the weights. It is set
  // only once they are filled.
  table.orderByWeight = true;
}

ForeignTable ReadFcitxTable(const std::string& path, std::string&& bytes,
                            const FcitxReadOptions& options, ImportReport& report,
                            std::vector<std::string>& read) {
  read.push_back(path);
  const std::string_view head = std::string_view(bytes).substr(0, 1 << 16);
  // The binary form is ruled out first, so that a dictionary whose bytes happen to resemble a
  // .conf is not parsed as one.
  if (KindOfHead(head.substr(0, 16)) != FileKind::LibimeTable && LooksLikeFcitxConf(head)) {
    const FcitxConf conf = ParseFcitxConf(bytes, path, report);
    std::string dictionary, dictionaryPath;
    try {
      std::tie(dictionary, dictionaryPath) = DictionaryOf(conf, path);
    } catch (const Error& e) {
      throw Error("the table that File= names: " + std::string(e.what()));
    }
    // Added only once the dictionary has been found and read, so a failed search leaves just the
    // .conf in the list.
    read.push_back(dictionaryPath);
    // The lambda is called at once, so that a fault in the dictionary is reported with the
    // dictionary's own path and not taken for one in the .conf.
    ForeignTable table = [&] {
      try {
        return ReadDictionary(dictionary, dictionaryPath, report);
      } catch (const Error& e) {
        throw Error(PrintableLine(dictionaryPath) + ": " + e.what());
      }
    }();
    table.name = conf.name;
    // A policy given by the caller wins over the one in the .conf.
    OrderAsFcitx(table, options.orderPolicy.value_or(conf.orderPolicy), conf.noSortInputLength,
                 conf.language.empty() ? kDefaultLanguage : conf.language, Origin{path}, report);
    return table;
  }
  ForeignTable table = ReadDictionary(bytes, path, report);
  // A dictionary read without a .conf has no policy of its own: it keeps the file's order unless
  // the caller asks. The limit of 0 then lets every code that is not empty be scored.
  if (options.orderPolicy) {
    OrderAsFcitx(table, *options.orderPolicy, 0, kDefaultLanguage, Origin{path}, report);
  }
  return table;
}

}  // namespace mbgen
