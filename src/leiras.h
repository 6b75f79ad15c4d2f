// Reader of the tokens of a tree description.
//
// The format is defined by what whitespace-skipping formatted extraction of a character, a string
// and an unsigned 32-bit integer makes of the bytes, and this reader reproduces exactly that,
// including every way in which a read fails, while scanning large blocks instead of calling a
// stream per byte. Whitespace is exactly the bytes 0x09 to 0x0D and 0x20; every other byte, NUL
// and 0x80 to 0xFF included, is an ordinary character. Once the data has ended, every further read
// fails, as it does on a stream whose end-of-file flag is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

constexpr bool uresKarakter(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class leiras {
 public:
  // Reads the description held in `adat`, which must outlive the reader.
  explicit leiras(std::string_view adat);
  // Reads the description from `fd`, `blokk` bytes at a time.
  leiras(int fd, std::size_t blokk);

  // Skips whitespace and reads one byte. Returns -1 when the data ends first.
  int jel() { return atugorUres() ? static_cast<unsigned char>(*_p++) : -1; }

  // Skips whitespace and reads the bytes up to the next whitespace or the end of the data. Returns
  // false, leaving `nev` as it was, when the data ends before the name. The bytes that `nev` views
  // stay valid until the next read.
  bool nev(std::string_view& nev);

  enum class szam { rendben, hianyzik, hibas };
  // Skips whitespace and reads an optional sign and decimal digits, up to the first byte that is
  // not a digit, which is left for the next read. A minus sign negates the value modulo 2^32.
  // `hianyzik`: the data ended before the number; `meret` is left as it was.
  // `hibas`: no digits (`meret` becomes 0), or beyond 2^32 - 1 (`meret` becomes 2^32 - 1).
  szam meret(std::uint32_t& meret);

  // 1-based number of the line on which the last byte read stands (the next one, before any read).
  std::uint64_t sor() const { return _sor; }

  // True when reading the file failed, as opposed to ending.
  bool olvasasiHiba() const { return _olvasasiHiba; }

 private:
  // Skips whitespace; returns false when the data ends first. Called before every token, so the
  // scan of the buffer at hand is inline and only refilling is not.
  bool atugorUres() {
    atugorPufferben();
    return _p != _vege || atugorTovabb();
  }
  void atugorPufferben() {
    // Locals, so that the cursor and the line count stay in registers across the scan.
    const char* p = _p;
    std::uint64_t sor = _sor;
    for (; p != _vege; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c > ' ' || !uresKarakter(c)) break;
      sor += c == '\n';
    }
    _p = p;
    _sor = sor;
  }
  bool atugorTovabb();
  bool tolt();

  const char* _p;
  const char* _vege;
  std::uint64_t _sor = 1;
  int _fd = -1;
  std::size_t _blokk = 0;
  std::unique_ptr<char[]> _puffer;
  std::string _atnyulo;  // a name that runs on past the end of the buffer
  bool _olvasasiHiba = false;
};
