// One librime for a test program, with data folders of its own in a temporary folder:
// the shared one (Debian's essay.txt linked in, the schemas deployed and the files they
// use) and a user folder. Used by the tests that compare an import or an export with what
// librime's engine shows.
#pragma once

#ifdef MBGEN_HAVE_LIBRIME

#include <rime_api.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mbgen {

inline constexpr const char* kRimeDataFolder = "/usr/share/rime-data/";

// One librime for the whole program: its data folders are set up once.
class RimeEngine {
 public:
  static RimeEngine& instance() {
    static RimeEngine engine;
    return engine;
  }

  // Deploys the schema ID of the text given, the files named linked from Debian's rime
  // data (or, with a slash, from where they are); false when librime refuses it.
  bool deploy(const std::string& id, const std::string& text,
              const std::vector<std::string>& files) {
    const std::string schema = shared_ / (id + ".schema.yaml");
    std::ofstream(schema) << text;
    for (const std::string& file : files) {
      const std::filesystem::path from = file.find('/') == std::string::npos
                                             ? std::filesystem::path(kRimeDataFolder) / file
                                             : std::filesystem::path(file);
      const std::filesystem::path link = shared_ / from.filename();
      if (!std::filesystem::exists(std::filesystem::symlink_status(link)))
        std::filesystem::create_symlink(from, link);
    }
    return api_->deploy_schema(schema.c_str());
  }

  // The candidates librime shows for a code, up to `most`.
  std::vector<std::string> candidates(RimeSessionId session, const std::string& code,
                                      std::size_t most) {
    api_->clear_composition(session);
    std::vector<std::string> texts;
    if (!api_->simulate_key_sequence(session, code.c_str())) return texts;
    RimeCandidateListIterator it{};
    if (api_->candidate_list_begin(session, &it)) {
      while (texts.size() < most && api_->candidate_list_next(&it)) {
        texts.emplace_back(it.candidate.text);
      }
      api_->candidate_list_end(&it);
    }
    api_->clear_composition(session);
    return texts;
  }

  RimeApi* api() { return api_; }
  void start() {
    if (started_) return;
    api_->initialize(&traits_);
    started_ = true;
  }

 private:
  RimeEngine() {
    root_ = std::filesystem::temp_directory_path() / ("mbgen-rime-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    shared_ = root_ / "shared";
    std::filesystem::create_directories(shared_);
    std::filesystem::create_directories(root_ / "user");
    std::filesystem::create_directories(root_ / "prebuilt");
    std::filesystem::create_symlink(std::string(kRimeDataFolder) + "essay.txt",
                                    shared_ / "essay.txt");
    sharedText_ = shared_.string();
    userText_ = (root_ / "user").string();
    prebuiltText_ = (root_ / "prebuilt").string();
    logText_ = (root_ / "log").string();
    std::filesystem::create_directories(logText_);
    RIME_STRUCT_INIT(RimeTraits, traits_);
    traits_.shared_data_dir = sharedText_.c_str();
    traits_.user_data_dir = userText_.c_str();
    traits_.prebuilt_data_dir = prebuiltText_.c_str();
    traits_.distribution_name = "mbgen";
    traits_.distribution_code_name = "mbgen";
    traits_.distribution_version = "1";
    traits_.app_name = "rime.mbgen-test";
    traits_.min_log_level = 3;
    traits_.log_dir = logText_.c_str();
    api_ = rime_get_api();
    api_->setup(&traits_);
    api_->deployer_initialize(&traits_);
  }
  ~RimeEngine() {
    if (started_) api_->finalize();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::filesystem::path root_;
  std::filesystem::path shared_;
  std::string sharedText_, userText_, prebuiltText_, logText_;
  RimeTraits traits_;
  RimeApi* api_ = nullptr;
  bool started_ = false;
};

// How many of a sample of codes librime lists with their words in the order given: the
// codes are taken at an even step, at most `sampled` of them, each typed, and of what
// librime shows the words given are kept, each once.
struct OrderComparison {
  std::size_t typed = 0;
  std::size_t same = 0;
  std::vector<std::string> differing;  // the first ten, shown
  double share() const { return typed == 0 ? 0 : static_cast<double>(same) / typed; }
};
inline OrderComparison CompareOrder(
    RimeEngine& engine, RimeSessionId session,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& codes,
    std::size_t sampled) {
  OrderComparison result;
  const std::size_t step = std::max<std::size_t>(1, codes.size() / sampled);
  for (std::size_t i = 0; i < codes.size(); i += step) {
    const auto& [code, words] = codes[i];
    ++result.typed;
    const std::set<std::string> ours(words.begin(), words.end());
    std::vector<std::string> theirs;
    std::set<std::string> seen;
    for (const std::string& text : engine.candidates(session, code, words.size() * 4 + 40)) {
      if (ours.contains(text) && seen.insert(text).second) theirs.push_back(text);
    }
    if (theirs == words) {
      ++result.same;
    } else if (result.differing.size() < 10) {
      std::string shown = code + ": ours";
      for (const std::string& w : words) shown += " " + w;
      shown += "; librime's";
      for (const std::string& w : theirs) shown += " " + w;
      result.differing.push_back(shown);
    }
  }
  return result;
}

}  // namespace mbgen

#endif
