#include "interop/libime/LibimeBinary.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace mbgen {
namespace {

constexpr std::uint32_t kMagic = 0x000FCABE;
constexpr std::uint32_t kVersion = 1;
// What a walk of libime's tries gives where there is no key, or no more keys.
constexpr std::int32_t kNoValue = -1;
constexpr std::int32_t kNoPath = -2;

struct Fault {
  std::string why;
};

[[noreturn]] void Fail(std::string why) {
  throw Fault{std::move(why)};
}

// The file read front to back, every count checked against the bytes that are left.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t u32(const char* what) {
    need(4, what);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at_++]);
    return value;
  }
  std::int32_t i32(const char* what) { return static_cast<std::int32_t>(u32(what)); }
  std::uint8_t u8(const char* what) {
    need(1, what);
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::string_view take(std::uint64_t size, const char* what) {
    need(size, what);
    const std::string_view part = bytes_.substr(at_, size);
    at_ += size;
    return part;
  }
  // That `count` records of `each` bytes are there, before room is made for them.
  void needRecords(std::uint64_t count, std::uint64_t each, const char* what) {
    if (count > (bytes_.size() - at_) / each) need(count * each, what);
  }

 private:
  void need(std::uint64_t size, const char* what) {
    if (size > bytes_.size() - at_) {
      Fail(std::string("the file ends inside ") + what + " (byte " + std::to_string(at_) + ")");
    }
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

// One double-array trie as libime keeps it: the tail of the keys' ends, a base and a
// check for each node, a first child and a right sibling for each node.
struct Trie {
  std::string_view tail;
  std::vector<std::int32_t> base, check;
  std::vector<std::uint8_t> sibling, child;
};

Trie ReadTrie(Bytes& in, const char* name) {
  Trie trie;
  const std::uint32_t tailSize = in.u32(name);
  const std::uint32_t size = in.u32(name);
  trie.tail = in.take(tailSize, name);
  in.needRecords(size, 8, name);
  trie.base.resize(size);
  trie.check.resize(size);
  for (std::uint32_t i = 0; i < size; ++i) {
    trie.base[i] = in.i32(name);
    trie.check[i] = in.i32(name);
    // libime negates a base that points into the tail; the least number has no negation.
    if (trie.base[i] == std::numeric_limits<std::int32_t>::min()) {
      Fail(std::string(name) + ": node " + std::to_string(i) + " has a base out of range");
    }
  }
  for (int i = 0; i < 3; ++i) in.u32(name);  // the heads of the free blocks: unused here
  in.needRecords(size, 2, name);
  trie.sibling.resize(size);
  trie.child.resize(size);
  for (std::uint32_t i = 0; i < size; ++i) {
    trie.sibling[i] = in.u8(name);
    trie.child[i] = in.u8(name);
  }
  in.needRecords(size >> 8, 20, name);
  in.take(static_cast<std::uint64_t>(size >> 8) * 20, name);  // the blocks: unused by a reader
  return trie;
}

// A place in a trie, as libime's walk keeps it: a node, and where in the tail a key's end
// was reached (0 while on the nodes).
struct Position {
  std::uint32_t offset = 0;
  std::uint32_t index = 0;
  bool operator==(const Position&) const = default;
};

// libime's walk of every key of a trie (its foreach and its suffix), step for step,
// with every index and offset checked and the steps counted.
class TrieWalk {
 public:
  TrieWalk(const Trie& trie, const char* name, std::uint64_t& keyBytes)
      : trie_(trie), name_(name), keyBytes_(keyBytes), steps_(4 * trie.base.size() + 1024) {}

  // Each key with its value, as libime's foreach and suffix give them.
  template <typename Visit>
  void eachKey(Visit&& visit) {
    Position from;
    std::size_t length = 0;
    const Position root;
    for (std::int32_t r = begin(from, length); r != kNoPath; r = next(from, length, root)) {
      if (r != kNoValue) visit(suffix(length, from));
    }
  }

 private:
  std::uint32_t node(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(trie_.base.size())) {
      Fail(std::string(name_) + ": a link leads to node " + std::to_string(index) +
           ", outside its " + std::to_string(trie_.base.size()) + " nodes");
    }
    return static_cast<std::uint32_t>(index);
  }
  std::int32_t baseOf(std::int64_t index) const { return trie_.base[node(index)]; }
  void step() {
    if (steps_ == 0) Fail(std::string(name_) + ": its links go round in a circle");
    --steps_;
  }
  // The length of the key's end at `offset` of the tail, up to its NUL.
  std::size_t tailString(std::int64_t offset) const {
    const std::string_view tail = trie_.tail;
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= tail.size()) {
      Fail(std::string(name_) + ": a key's end lies outside the tail");
    }
    const std::size_t nul = tail.find('\0', static_cast<std::size_t>(offset));
    if (nul == std::string_view::npos) Fail(std::string(name_) + ": a key's end has no NUL");
    return nul - static_cast<std::size_t>(offset);
  }
  std::int32_t tailValue(std::uint64_t at) const {
    if (at > trie_.tail.size() || trie_.tail.size() - at < 4) {
      Fail(std::string(name_) + ": a key's value lies outside the tail");
    }
    std::int32_t value = 0;
    std::memcpy(&value, trie_.tail.data() + at, 4);  // libime keeps it in the machine's order
    return value;
  }

  std::int32_t begin(Position& at, std::size_t& length) {
    std::int64_t base = at.offset != 0 ? -static_cast<std::int64_t>(at.offset) : baseOf(at.index);
    if (base >= 0) {
      std::uint8_t c = trie_.child[node(at.index)];
      if (at.index == 0) {
        c = trie_.sibling[node(base ^ c)];
        if (c == 0) return kNoPath;
      }
      for (; c != 0 && base >= 0; ++length) {
        step();
        at.index = node(base ^ c);
        base = trie_.base[at.index];
        c = trie_.child[at.index];
      }
      if (base >= 0) return baseOf(base ^ c);
    }
    const std::size_t end = tailString(-base);
    if (static_cast<std::uint64_t>(-base) + end > std::numeric_limits<std::int32_t>::max()) {
      Fail(std::string(name_) + ": a key's end lies outside the tail");
    }
    at.offset = static_cast<std::uint32_t>(-base + static_cast<std::int64_t>(end));
    length += end;
    return tailValue(static_cast<std::uint64_t>(at.offset) + 1);
  }

  std::int32_t next(Position& at, std::size_t& length, const Position& root) {
    std::uint8_t c = 0;
    if (at.offset != 0) {
      if (root.offset != 0) return kNoPath;
      const std::int64_t back =
          static_cast<std::int64_t>(at.offset) + static_cast<std::int64_t>(baseOf(at.index));
      at.offset = 0;
      if (back < 0 || static_cast<std::uint64_t>(back) > length) {
        Fail(std::string(name_) + ": a key's end does not match its node");
      }
      length -= static_cast<std::size_t>(back);
    } else {
      c = trie_.sibling[node(baseOf(at.index))];
    }
    while (c == 0 && !(at == root)) {
      step();
      c = trie_.sibling[node(at.index)];
      at.index = node(trie_.check[at.index]);
      if (length == 0) Fail(std::string(name_) + ": a walk up leaves the root");
      --length;
    }
    if (c == 0) return kNoPath;
    at.index = node(static_cast<std::int64_t>(baseOf(at.index)) ^ c);
    return begin(at, ++length);
  }

  std::string suffix(std::size_t length, const Position& at) {
    if (length > keyBytes_) Fail(std::string(name_) + ": its keys are longer than the file");
    keyBytes_ -= length;
    std::string key(length, '\0');
    std::uint32_t to = at.index;
    if (at.offset != 0) {
      std::size_t inTail = tailString(-static_cast<std::int64_t>(baseOf(to)));
      if (length > inTail) {
        length -= inTail;
      } else {
        inTail = length;
        length = 0;
      }
      if (at.offset < inTail || at.offset > trie_.tail.size()) {
        Fail(std::string(name_) + ": a key's end lies outside the tail");
      }
      std::memcpy(key.data() + length, trie_.tail.data() + (at.offset - inTail), inTail);
    }
    while (length-- > 0) {
      const std::uint32_t from = node(trie_.check[node(to)]);
      key[length] = static_cast<char>(trie_.base[from] ^ static_cast<std::int32_t>(to));
      to = from;
    }
    return key;
  }

  const Trie& trie_;
  const char* name_;
  std::uint64_t& keyBytes_;
  std::uint64_t steps_;
};

// Every key of the trie is "text\x01text" on one line, as libime's text gives it.
void WalkTrie(const Trie& trie, const char* name, std::uint64_t& keyBytes) {
  TrieWalk(trie, name, keyBytes).eachKey([&](const std::string& key) {
    if (key.find('\x01') == std::string::npos) {
      Fail(std::string(name) + ": a key has no separator between its code and its word");
    }
    if (key.find_first_of("\n\r") != std::string::npos) {
      Fail(std::string(name) + ": a key holds a line end");
    }
  });
}

}  // namespace

std::string LibimeBinaryFault(std::string_view bytes) {
  try {
    if (bytes.size() > std::numeric_limits<std::int32_t>::max()) {
      Fail("the file is larger than 2 GiB");
    }
    Bytes in(bytes);
    if (in.u32("the magic number") != kMagic) Fail("it does not begin with libime's magic number");
    const std::uint32_t version = in.u32("the version");
    if (version != kVersion) {
      Fail("its version is " + std::to_string(version) + ", not libime's version 1");
    }
    in.u32("the Pinyin character");
    const std::uint32_t prompt = in.u32("the Prompt character");
    in.u32("the ConstructPhrase character");
    in.u32("the longest code");
    for (const char* what : {"the keys", "the characters that build no phrase"}) {
      const std::uint32_t count = in.u32(what);
      in.needRecords(count, 4, what);
      in.take(static_cast<std::uint64_t>(count) * 4, what);
    }
    const std::uint32_t rules = in.u32("the rules");
    in.needRecords(rules, 9, "the rules");
    for (std::uint32_t i = 0; i < rules; ++i) {
      in.u32("a rule");
      in.u8("a rule");
      const std::uint32_t parts = in.u32("a rule");
      in.needRecords(parts, 6, "a rule");
      in.take(static_cast<std::uint64_t>(parts) * 6, "a rule");
    }
    std::vector<std::pair<Trie, const char*>> tries;
    tries.emplace_back(ReadTrie(in, "the phrases"), "the phrases");
    tries.emplace_back(ReadTrie(in, "the characters' codes"), "the characters' codes");
    if (rules > 0) {
      tries.emplace_back(ReadTrie(in, "the phrase-building codes"), "the phrase-building codes");
      tries.emplace_back(ReadTrie(in, "the phrase-building lookup"), "the phrase-building lookup");
    }
    if (prompt != 0) tries.emplace_back(ReadTrie(in, "the prompts"), "the prompts");
    // A real table's keys share their beginnings; keys far longer than the file are a
    // trie whose walks repeat themselves.
    std::uint64_t keyBytes = 64 * static_cast<std::uint64_t>(bytes.size()) + (1u << 20);
    for (const auto& [trie, name] : tries) WalkTrie(trie, name, keyBytes);
    return {};
  } catch (const Fault& fault) {
    return fault.why;
  }
}

}  // namespace mbgen
