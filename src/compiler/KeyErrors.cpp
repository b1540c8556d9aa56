/*
 * Words a key fault for the reader of a source, quoting the code and the unit at fault.
 */
#include "compiler/KeyErrors.h"

#include "base/Printable.h"

namespace mbgen {

std::string KeyErrorSentence(std::u16string_view code, layout::KeyFault fault) {
  // A fault other than SecondUnit, or a code too short to have a second unit, gets the sentence
  // about the first unit.
  if (fault == layout::KeyFault::SecondUnit && code.size() >= 2) {
    return "the second unit of the code " + Quoted(code) + ", " + Quoted(code.substr(1, 1)) +
           ", has a key index beyond the key count";
  }
  return "the code " + Quoted(code) + " begins with " + Quoted(code.substr(0, 1)) +
         ", which is not a key";
}

}  // namespace mbgen
