// Calling the plugin's routines as the host does. All are cdecl, where the
// caller cleans the stack, so one pointer type taking a fixed run of words
// serves every signature: the routine reads the words it declares and ignores
// the rest.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace emu {

namespace {

#define EMU_WORDS                                                                                   \
  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, \
      uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t
#define EMU_ARGS w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]

using VoidRoutine = void(__attribute__((cdecl)) *)(EMU_WORDS);
using WordRoutine = uint32_t(__attribute__((cdecl)) *)(EMU_WORDS);
using ByteRoutine = uint8_t(__attribute__((cdecl)) *)(EMU_WORDS);  // the result is al alone
using DoubleRoutine = double(__attribute__((cdecl)) *)(EMU_WORDS);  // the result is st0

static_assert(sizeof(void*) == 4, "the host's calling convention is 32-bit");

}  // namespace

bool packArguments(const std::vector<Value>& args, std::vector<uint32_t>* words) {
  for (const Value& v : args) {
    switch (v.type) {
      case Type::Integer: words->push_back(static_cast<uint32_t>(v.i)); break;
      case Type::Boolean: words->push_back(v.b ? 1u : 0u); break;
      case Type::Double: {
        uint32_t halves[2];
        std::memcpy(halves, &v.d, sizeof halves);
        words->push_back(halves[0]);  // low word first, as on the stack
        words->push_back(halves[1]);
        break;
      }
      case Type::String:
      case Type::FolderItem:
      case Type::MemoryBlock:
      case Type::Object: words->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v.p))); break;
      case Type::Void: return false;
    }
  }
  return words->size() <= kMaxWords;
}

Raw invoke(void* routine, Type result, const std::vector<uint32_t>& words) {
  uint32_t w[kMaxWords] = {};
  std::memcpy(w, words.data(), std::min(words.size(), kMaxWords) * 4);
  Raw raw;
  switch (result) {
    case Type::Void: reinterpret_cast<VoidRoutine>(routine)(EMU_ARGS); break;
    case Type::Boolean: raw.word = reinterpret_cast<ByteRoutine>(routine)(EMU_ARGS); break;
    case Type::Double: raw.d = reinterpret_cast<DoubleRoutine>(routine)(EMU_ARGS); break;
    default: raw.word = reinterpret_cast<WordRoutine>(routine)(EMU_ARGS); break;
  }
  return raw;
}

}  // namespace emu
