#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace mbgen::cli {

struct CompileOptions {
  std::string source;
  std::string output;  // empty: the output path of the description
  bool sorted = false;
  bool quiet = false;
};

int RunCompile(const CompileOptions& options);

struct CheckOptions {
  std::string source;
  bool quiet = false;
  bool lines = false;  // lint the text block too
};

int RunCheck(const CheckOptions& options);

struct VerifyOptions {
  std::string table;
  bool quiet = false;
};

int RunVerify(const VerifyOptions& options);

struct DumpOptions {
  std::string table;
  std::string output;  // empty: a UTF-8 listing on standard output
};

int RunDump(const DumpOptions& options);

struct LookupOptions {
  std::string table;
  std::vector<std::string> codes;
  std::vector<std::string> characters;  // --char
  bool prefix = false;
};

int RunLookup(const LookupOptions& options);

struct ImportOptions {
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
  std::string from = "text";  // text, rime, ibus, libime
  std::string wildcard;       // --wildcard KEY, for the other frameworks' tables
  std::string name;           // --name NAME, instead of the table's own
};

int RunImport(const ImportOptions& options);
int RunImportForeign(const ImportOptions& options);  // --from rime, ibus or libime

struct ExportCommandOptions {
  std::string to;  // rime, ibus, libime
  std::string input;
  std::string output;  // empty: standard output
  bool quiet = false;
};

CLI::App* AddExportCommand(CLI::App& app, ExportCommandOptions& options);
int RunExport(const ExportCommandOptions& options);

struct EncodeOptions {
  std::string table;    // a source or a code-table file
  std::string phrases;  // UTF-8, one a line; "-" for standard input
  std::string output;   // empty: standard output
  bool append = false;  // add the new entries to the source instead
  bool quiet = false;
};

CLI::App* AddEncodeCommand(CLI::App& app, EncodeOptions& options);
int RunEncode(const EncodeOptions& options);

}  // namespace mbgen::cli
