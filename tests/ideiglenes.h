// A temporary file that a test reads a description from or writes output to through a descriptor,
// on every system that the program builds for. Binary, so that its bytes are exactly the ones
// written.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

class ideiglenesFajl {
 public:
  explicit ideiglenesFajl(std::string_view tartalom = {}) {
    static std::atomic<unsigned> sorszam = 0;
    _ut = std::filesystem::temp_directory_path() /
          ("fajlrendszer-teszt-" + std::to_string(std::random_device{}()) + "-" +
           std::to_string(sorszam++));
    _f = std::fopen(_ut.string().c_str(), "w+b");
    if (_f == nullptr) return;
    std::fwrite(tartalom.data(), 1, tartalom.size(), _f);
    std::fflush(_f);
    std::rewind(_f);
  }
  ideiglenesFajl(const ideiglenesFajl&) = delete;
  ideiglenesFajl& operator=(const ideiglenesFajl&) = delete;
  ~ideiglenesFajl() {
    if (_f != nullptr) std::fclose(_f);
    std::error_code hiba;
    std::filesystem::remove(_ut, hiba);
  }

  // Positioned at the start of the file; -1 if the file could not be made.
  int fd() const {
#if defined(_WIN32)
    return _f == nullptr ? -1 : _fileno(_f);
#else
    return _f == nullptr ? -1 : fileno(_f);
#endif
  }

  std::string ut() const { return _ut.string(); }

  // Everything written to the file so far, also through the descriptor.
  std::string tartalma() {
    std::fseek(_f, 0, SEEK_END);
    std::string s(static_cast<std::size_t>(std::ftell(_f)), '\0');
    std::rewind(_f);
    s.resize(std::fread(s.data(), 1, s.size(), _f));
    return s;
  }

 private:
  std::filesystem::path _ut;
  std::FILE* _f = nullptr;
};
