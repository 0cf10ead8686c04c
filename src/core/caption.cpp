/*
 * Replaces single bytes in a copy, so the text keeps its length.
 */
#include "caption.h"

namespace caption {

std::string SlashedZeros(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '0') c = static_cast<char>(216);
  }
  return out;
}

}  // namespace caption
