// The records of a chunk of a description, read on a thread of its own before the chunk before it
// has been read.
//
// A chunk starts right after a whitespace byte, so no token runs over its start, but a record may:
// the chunk may begin with the name of a record whose tag ended the chunk before, or with a file's
// size. So a chunk is read from a tag, as if a record started there, and from each of the three
// other places where one may resume (a name after `D` or `#`, a name after `F`, a size), the latter
// only until they meet the reading from a tag: at the same byte, both between records, they read
// the same from there on. Once the chunk before has been read, where it stopped picks the reading.
// A reading that has not met within a few hundred steps goes on alone to the chunk's end, so that
// no chunk is read again once the chunk before has been. On one thread, which always reads the
// chunk before first, a chunk is read only from there. The grammar itself is `kovetkezoRekord`'s.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "leiras.h"

// A record of a chunk: where its name lies from the start of the bytes held (so that several
// chunks read at once may share a record's name), its size and its tag.
struct jegy {
  std::uint64_t meret;
  std::uint32_t nevHol;
  std::uint32_t nevHossz;
  char tip;
};

// Where the records of a reading of a chunk stopped.
struct vegallapot {
  // Where the next chunk reads from: `resz::jel` between records, otherwise within the record whose
  // tag (and name, for `resz::meret`) is here.
  resz hol = resz::jel;
  char tip = 0;
  std::uint32_t nevHol = 0;
  std::uint32_t nevHossz = 0;
  // Where the unfinished record's tag stands; for `orokolt`, where the chunk before said.
  std::uint64_t tagHol = 0;
  // The unfinished record began before the chunk, which it does not finish.
  bool orokolt = false;
  // The last record's size was malformed: the load ends with it, its tag at `tagHol` unless
  // `orokolt`.
  bool hibas = false;
};

// The records of a chunk read from one place, and where they stopped.
struct olvasat {
  std::vector<jegy> jegyek;
  vegallapot megallt;
};

// The pending directories' queue over a run of records: a `D` adds one to it, a `#` takes one off
// unless it is empty. Started with `q` pending, the run ends with max(q + kulonbseg, legalabb).
struct seta {
  std::int64_t kulonbseg = 0;
  std::int64_t legalabb = 0;
  std::uint64_t konyvtarak = 0;  // the `D` records

  // Without a branch: the tags of a chunk follow no pattern that a branch could learn.
  void lep(char tip) {
    const std::int64_t d = tip == 'D', h = tip == '#';
    kulonbseg += d - h;
    legalabb = std::max<std::int64_t>(legalabb + d - h, 0);
    konyvtarak += static_cast<std::uint64_t>(d);
  }
  // This run followed by `utana`.
  seta utana(const seta& u) const {
    return {kulonbseg + u.kulonbseg, std::max(legalabb + u.kulonbseg, u.legalabb),
            konyvtarak + u.konyvtarak};
  }
  std::uint64_t vegen(std::uint64_t q) const {
    const std::int64_t v = static_cast<std::int64_t>(q) + kulonbseg;
    return static_cast<std::uint64_t>(std::max(v, legalabb));
  }
  static seta ezeken(const jegy* eleje, const jegy* vege) {
    seta s;
    for (; eleje != vege; ++eleje) s.lep(eleje->tip);
    return s;
  }
};

// A chunk's readings. `darab::olvas` fills it, one thread per chunk; `valaszt` then picks the
// reading on the calling thread, chunk after chunk.
class darab {
 public:
  // Reads the chunk [eleje, vege) of the bytes held from `ablak` on, its sizes `sz` wide; `vege` is
  // the end of the data or follows a whitespace byte or one that ends a size, and `eleje` follows
  // a whitespace byte unless it is `ablak`. Names may be read `bitek::rovidNev` bytes past `vege`.
  // Unless `elore`, the chunk is read by `valaszt`, only from where the chunk before stopped: on
  // one thread, where the chunk before is always read first, the other readings would be wasted.
  void olvas(const char* ablak, const char* eleje, const char* vege, szelesseg sz, bool elore);
  // Makes room for the records of a chunk of `bajt` bytes, as `olvas` would: on the thread that
  // calls it, so that the room comes from that thread's heap rather than from one that each thread
  // reading chunks would keep.
  void helyet(std::size_t bajt) { _t.jegyek.reserve(bajt / rekordonkent); }

  // The bytes of a description that a record takes, about: room for that many records holds
  // most chunks' records at once.
  static constexpr std::size_t rekordonkent = 24;

  // Picks the reading that goes on from `elotte`, where the chunk before stopped.
  void valaszt(const vegallapot& elotte);

  // The picked reading: the records `elotag()` and then `folytatas()`, and where they stopped.
  const std::vector<jegy>& elotag() const { return *_elotag; }
  const jegy* folytatasEleje() const { return _t.jegyek.data() + _tol; }
  const jegy* folytatasVege() const { return _t.jegyek.data() + _t.jegyek.size(); }
  const vegallapot& megallt() const { return *_valasztottMegallt; }
  // The queue over the picked records.
  const seta& setaja() const { return _seta; }
  // The newlines in the chunk.
  std::uint64_t sorok() const { return _sorok; }

 private:
  // A reading from a place other than a tag: its records up to where it met the reading from a
  // tag, which goes on from record `tol`; or all of its records; or, while it is read, neither yet.
  struct masik {
    enum { talalkozott, teljes, eldontetlen } mi = eldontetlen;
    std::size_t tol = 0;
    olvasat o;
    seta utja;  // the queue over its records but the first, whose tag the chunk before tells
  };

  const char* _ablak = nullptr;
  const char* _eleje = nullptr;
  const char* _vege = nullptr;
  szelesseg _szelesseg = szelesseg::bit32;
  olvasat _t;       // read from a tag
  masik _masok[3];  // read from a name after D or #, a name after F, a size
  seta _tUtjai[3];  // the queue over _t's records from each of `_masok`'s `tol` on
  seta _tUtja;      // and over all of them
  std::uint64_t _sorok = 0;
  bool _olvasatlan = false;  // read by `valaszt`

  const std::vector<jegy>* _elotag = nullptr;
  std::size_t _tol = 0;
  const vegallapot* _valasztottMegallt = nullptr;
  seta _seta;
};
