// The image bytes' serial: every way to write them gives a new one, reading keeps it, copies
// and moves carry it with the bytes, and images made apart never share one.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "base/image_bytes.h"
#include "base/release_storage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Equal serials must mean equal bytes, whichever objects hold them.
void ExpectSerialsNameTheirBytes(const std::vector<const ImageBytes*>& images) {
  // The rule runs one way: equal bytes may well have different serials, so images with different
  // serials are not compared.
  for (const ImageBytes* a : images)
    for (const ImageBytes* b : images)
      if (a->Serial() == b->Serial()) {
        EXPECT_EQ(a->bytes(), b->bytes()) << "serial " << a->Serial();
      }
}

// One way of writing and what it must leave behind. The two flags default to the common case,
// where the source is not touched and the image gets a serial of its own.
struct WriteCase {
  const char* Name;
  // Writes `image`; `source` is the other image a copy, move or swap takes from.
  std::function<void(ImageBytes& image, ImageBytes& source)> Write;
  Bytes After;                 // image's bytes afterwards, from {1, 2, 3, 4, 5, 6} and source {8, 9}
  bool SourceWritten = false;  // a move or swap leaves the source with other bytes
  // The image ends up with the serial the source had before, as the bytes came from there.
  bool TakesSourceSerial = false;
};

// Writing bytes that happen to be the same still counts as a write, so those rows expect a new
// serial with unchanged bytes. MutableData counts as soon as it is called, since a write through
// the pointer it returns cannot be noticed later. A moved-from image is left empty and must not
// keep the serial of the bytes it gave away.
const WriteCase WriteCases[] = {
    {"assign", [](ImageBytes& i, ImageBytes&) { i.assign(4, 9); }, {9, 9, 9, 9}},
    {"assign the same bytes", [](ImageBytes& i, ImageBytes&) { i.assign(6, 1); }, {1, 1, 1, 1, 1, 1}},
    {"resize", [](ImageBytes& i, ImageBytes&) { i.resize(2); }, {1, 2}},
    {"clear", [](ImageBytes& i, ImageBytes&) { i.clear(); }, {}},
    {"ReleaseStorage", [](ImageBytes& i, ImageBytes&) { ReleaseStorage(i); }, {}},
    {"MutableData", [](ImageBytes& i, ImageBytes&) { i.MutableData()[5] = 0; }, {1, 2, 3, 4, 5, 0}},
    {"MutableData without a write", [](ImageBytes& i, ImageBytes&) { (void)i.MutableData(); }, {1, 2, 3, 4, 5, 6}},
    {"a vector assigned", [](ImageBytes& i, ImageBytes&) { i = Bytes{7, 7}; }, {7, 7}},
    {"its own bytes assigned again", [](ImageBytes& i, ImageBytes&) { i = Bytes(i.bytes()); }, {1, 2, 3, 4, 5, 6}},
    {"copy-assigned", [](ImageBytes& i, ImageBytes& s) { i = s; }, {8, 9}, false, true},
    {"move-assigned", [](ImageBytes& i, ImageBytes& s) { i = std::move(s); }, {8, 9}, true, true},
    {"swap", [](ImageBytes& i, ImageBytes& s) { i.swap(s); }, {8, 9}, true, true},
    {"std::swap", [](ImageBytes& i, ImageBytes& s) { std::swap(i, s); }, {8, 9}, true, true},
    {"moved into a new image", [](ImageBytes& i, ImageBytes&) { const ImageBytes taken(std::move(i)); }, {}},
    {"moved into another image", [](ImageBytes& i, ImageBytes& s) { s = std::move(i); }, {}, true},
};

TEST(ImageBytes, EveryWayToWriteGivesANewSerial) {
  for (const WriteCase& c : WriteCases) {
    SCOPED_TRACE(c.Name);
    ImageBytes image(Bytes{1, 2, 3, 4, 5, 6});
    ImageBytes source(Bytes{8, 9});
    // Taken before the write, these keep the old bytes and serials to compare with, whatever the
    // case does to the originals.
    const ImageBytes keptImage = image, keptSource = source;  // copies carry the serials
    ASSERT_EQ(keptImage.Serial(), image.Serial());
    c.Write(image, source);
    EXPECT_EQ(image.bytes(), c.After);
    EXPECT_NE(image.Serial(), keptImage.Serial());
    // Compares two truth values, so a serial wrongly taken from the source fails just as one
    // wrongly not taken does.
    EXPECT_EQ(image.Serial() == keptSource.Serial(), c.TakesSourceSerial);
    EXPECT_EQ(source.Serial() != keptSource.Serial(), c.SourceWritten);
    if (!c.SourceWritten) {
      EXPECT_EQ(source.bytes(), keptSource.bytes());
    }
    // After a swap, for instance, image shares a serial with keptSource and source with keptImage;
    // each pair must then hold the same bytes.
    ExpectSerialsNameTheirBytes({&image, &source, &keptImage, &keptSource});
  }
}

// The parameter is a plain vector, so passing an ImageBytes exercises its conversion to one.
bool ReadsAsVector(const Bytes& bytes) { return bytes.size() == 3; }

struct ReadCase {
  const char* Name;
  // Each reader checks the values of {10, 20, 30}, so a read that returned wrong data fails even
  // if the serial stays.
  std::function<bool(ImageBytes& image)> Read;  // true when it read what the image holds
};

// Non-const images, so that a writing overload would be picked if there were one.
const ReadCase ReadCases[] = {
    {"data", [](ImageBytes& i) { return i.data()[2] == 30; }},
    {"size and empty", [](ImageBytes& i) { return i.size() == 3 && !i.empty(); }},
    {"begin and end", [](ImageBytes& i) { return std::accumulate(i.begin(), i.end(), 0) == 60; }},
    {"range for", [](ImageBytes& i) {
       int sum = 0;
       for (const std::uint8_t b : i) sum += b;
       return sum == 60;
     }},
    {"operator[]", [](ImageBytes& i) { return i[1] == 20; }},
    {"bytes", [](ImageBytes& i) { return i.bytes() == Bytes{10, 20, 30}; }},
    {"as a vector", [](ImageBytes& i) { return ReadsAsVector(i); }},
    {"compared", [](ImageBytes& i) { return i == Bytes{10, 20, 30} && i == ImageBytes(Bytes{10, 20, 30}); }},
    {"copied from", [](ImageBytes& i) {
       const ImageBytes copy(i);
       return copy.Serial() == i.Serial() && copy == i;
     }},
    {"copy-assigned from", [](ImageBytes& i) {
       ImageBytes other;
       other = i;
       // other had a serial of its own from construction, so equality shows that the assignment
       // replaced it.
       return other.Serial() == i.Serial();
     }},
};

TEST(ImageBytes, ReadingKeepsTheSerialAndTheBytes) {
  for (const ReadCase& c : ReadCases) {
    SCOPED_TRACE(c.Name);
    ImageBytes image(Bytes{10, 20, 30});
    // Kept as a number, not in a copied image, so the check does not depend on copies carrying the
    // serial.
    const std::uint64_t serial = image.Serial();
    EXPECT_TRUE(c.Read(image));
    EXPECT_EQ(image.Serial(), serial);
    EXPECT_EQ(image.bytes(), (Bytes{10, 20, 30}));
  }
}

TEST(ImageBytes, ImagesMadeApartNeverShareASerial) {
  const Bytes same{4, 5, 6};
  std::vector<ImageBytes> images;
  // Two empty images have equal bytes and yet need different serials, as do the two made from the
  // same vector.
  images.emplace_back();
  images.emplace_back();
  images.emplace_back(same);
  images.emplace_back(same);
  ImageBytes written(same);
  for (int k = 0; k < 3; ++k) {
    // Each pass assigns the same bytes and so gives a new serial, which the copy in the list
    // carries. written itself stays out of the list because it shares its serial with the last
    // copy.
    written = same;
    images.push_back(written);
  }
  for (std::size_t a = 0; a < images.size(); ++a) {
    EXPECT_NE(images[a].Serial(), 0u) << "0 is no image's serial";
    // Starting at a + 1 compares each pair once and no image with itself; the seven images make 21
    // pairs.
    for (std::size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a].Serial(), images[b].Serial()) << a << " " << b;
  }
}

}  // namespace
