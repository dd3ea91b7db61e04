/*
 * Moves whole files in binary mode, so that line ends stay as they are on Windows too, and builds
 * weight table text.
 */
#include "support/scratch_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first, so that the file is closed even after a short write; a failed close also
  // counts as failure.
  return std::fclose(f) == 0 && written;
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string halves_table_text(const std::string& name, int count) {
  std::string text = name + "\n" + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) text += "0.5\n";
  return text;
}
