#pragma once

#include <string>
#include <vector>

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
};

int RunImport(const ImportOptions& options);

}  // namespace mbgen::cli
