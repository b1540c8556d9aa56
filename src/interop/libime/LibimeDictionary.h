#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interop/ForeignTable.h"
#include "interop/ImportReport.h"
#include "interop/libime/FcitxConf.h"

namespace mbgen {

// The language whose model orders a table that names none (no .conf, or no LangCode=).
inline constexpr const char* kDefaultLanguage = "zh_CN";

// A fcitx5 table in libime's binary form (NAME.main.dict): its layout checked
// (LibimeBinaryFault), then read by libime itself and read on as its text is. Throws
// Error naming what is wrong with the file.
ForeignTable ReadLibimeBinary(std::string_view bytes, const std::string& path,
                              ImportReport& report);

// Puts the words of each code in the order fcitx5's table engine shows them under
// `policy` before the user has typed anything: the file's order under No and Fast, and
// under Freq, for codes longer than `noSortInputLength` keys, by the score of libime's
// language model for `language`, higher first, equal scores in the file's order (as
// libime's TableContext sorts). Without that model the file's order stays, and the
// report says so at `at`.
void OrderAsFcitx(ForeignTable& table, OrderPolicy policy, std::size_t noSortInputLength,
                  const std::string& language, const Origin& at, ImportReport& report);

// What a read of a fcitx5 table asks besides its file.
struct FcitxReadOptions {
  std::optional<OrderPolicy> orderPolicy;  // instead of the .conf's (none: the .conf's, or No)
};

// Any file of a fcitx5 table: its .conf (which names the dictionary, read from where
// fcitx5 finds it, and gives the name and the order policy), its binary dictionary or
// its text. `read` gets the path of every file read. Throws Error.
ForeignTable ReadFcitxTable(const std::string& path, std::string&& bytes,
                            const FcitxReadOptions& options, ImportReport& report,
                            std::vector<std::string>& read);

// The folders where fcitx5 looks for a File= that is no absolute path, first first:
// $XDG_DATA_HOME/fcitx5 (~/.local/share/fcitx5), then fcitx5 in each of $XDG_DATA_DIRS
// (/usr/local/share:/usr/share).
std::vector<std::string> FcitxDataFolders();

// Whether a name can name a table's files in fcitx5's folders: 1 to 64 of A-Z, a-z, 0-9,
// '_', '-' and '.', not beginning with '.'.
bool IsFcitxFileName(std::string_view name);

// Where a table named `name` is installed for the user alone: the dictionary
// $XDG_DATA_HOME/fcitx5/table/NAME.main.dict and the input method
// $XDG_DATA_HOME/fcitx5/inputmethod/NAME.conf (~/.local/share without XDG_DATA_HOME),
// whose File= is table/NAME.main.dict. None when neither XDG_DATA_HOME nor HOME is set.
struct FcitxInstall {
  std::string dictionary;
  std::string conf;
  std::string fileEntry;
};
std::optional<FcitxInstall> FcitxInstallFor(const std::string& name);

}  // namespace mbgen
