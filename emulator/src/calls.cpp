// Calling the plugin's routines as the host does. All are cdecl, where the
// caller cleans the stack, so one pointer type taking a fixed run of words
// serves every signature: the routine reads the words it declares and ignores
// the rest.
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

bool packArguments(const std::vector<Value>& args, Words* words) {
  for (const Value& v : args) {
    bool room = true;
    switch (v.type) {
      case Type::Integer: room = words->push(static_cast<uint32_t>(v.i)); break;
      case Type::Boolean: room = words->push(v.b ? 1u : 0u); break;
      case Type::Double: {
        uint32_t halves[2];
        std::memcpy(halves, &v.d, sizeof halves);
        room = words->push(halves[0]) && words->push(halves[1]);  // low word first, as on the stack
        break;
      }
      case Type::String:
      case Type::FolderItem:
      case Type::MemoryBlock:
      case Type::Object: room = words->push(word(v.p)); break;
      case Type::Void: return false;
    }
    if (!room) return false;
  }
  return true;
}

Raw invoke(void* routine, Type result, const Words& words) {
  const uint32_t* w = words.w;  // unused words are zero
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
