/*
 * Builds the name from the text alone, without touching the disk.
 */
#include "lockname.h"

std::string LockFileNameFor(std::string_view executablePath) {
  const std::size_t folderEnd = executablePath.find_last_of("/\\");
  const std::size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  const std::size_t dot = executablePath.rfind('.');
  // In "/a.b/prog" the last dot belongs to the folder, giving "/a.b/prog.in1".
  if (dot == std::string_view::npos || dot < nameStart) {
    return std::string(executablePath) + ".in1";
  }
  return std::string(executablePath.substr(0, dot + 1)) + "in1";
}
