/*
 * Tests the stream family: MemoryStream, a growable byte buffer; FrameStream, a read-only window
 * at a fixed offset and size onto a parent stream; ReadAheadStream, which fetches its source in
 * fixed-size blocks; and FileStream. It also tests the length-prefixed narrow and UTF-16 string
 * helpers and Stream::CopyFrom. Helper functions build memory streams from byte strings and read
 * back their contents. FakeStream is a source whose promised size can exceed the bytes it holds
 * and whose seeks can be refused, which drives the short-read and failed-seek paths. Most tests
 * are tables of expected positions, sizes or decoded strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "Core/Base/Encoding.h"
#include "Core/Base/FileStream.h"
#include "Core/Base/FrameStream.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/ReadAheadStream.h"
#include "Core/Base/Stream.h"
#include "tests/support/TempDir.h"

namespace {

using namespace base;

// Builds a byte string from small ints so that tables can name values above 127, such as 0xFF;
// each value is narrowed to char.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// The size is cut to the stream's 32-bit size type.
MemoryStream StreamOf(const std::string& bytes) {
  return MemoryStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Views the stream's whole buffer, all GetSize bytes, whatever the current position.
std::string Contents(const MemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

// Reads up to count bytes and trims the result to what Read returned. A short read therefore
// yields a shorter string, and a read at the end yields "".
std::string ReadAll(Stream& stream, std::uint32_t count) {
  std::string bytes(count, '\0');
  bytes.resize(stream.Read(bytes.data(), count));
  return bytes;
}

// Serves `bytes` but claims `promisedSize`; with `seekStays` every seek is refused and
// returns the unchanged position.
class FakeStream : public Stream {
 public:
  FakeStream(std::string bytes, std::uint32_t promisedSize, bool seekStays = false)
      : mBytes(std::move(bytes)), mPromisedSize(promisedSize), mSeekStays(seekStays) {}

  // Reports the promised size, which may be larger than the bytes actually served.
  std::uint32_t GetSize() const override { return mPromisedSize; }
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    // Copies at most what remains, so reads past the served bytes return 0 even while GetSize
    // promises more.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count, mBytes.size() - mPosition));
    std::copy_n(mBytes.data() + mPosition, n, static_cast<char*>(buffer));
    mPosition += n;
    return n;
  }
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  std::uint32_t Seek(std::int64_t offset, int origin) override {
    if (mSeekStays) return mPosition;
    // Any origin other than SeekBegin counts from the current position. The target is clamped to
    // [0, byte count], so an offset of -5 from position 3 lands at 0.
    const std::int64_t target = origin == SeekBegin ? offset : mPosition + offset;
    mPosition = static_cast<std::uint32_t>(std::clamp<std::int64_t>(target, 0, mBytes.size()));
    return mPosition;
  }

 private:
  std::string mBytes;
  std::uint32_t mPromisedSize;
  bool mSeekStays;
  std::uint32_t mPosition = 0;
};

// Both clamping streams seek alike over their size; the frame sits at 50 in a larger parent.
TEST(MemoryStreamTest, SeekTableForMemoryAndFrameStreams) {
  // Each row first seeks to from, then applies offset with origin and expects the resulting
  // position. IsEof is expected to be true exactly when that position is 10, the size. Offsets
  // saturate rather than wrap: INT64_MAX from 4 lands at 10 and INT64_MIN at 0.
  struct Case {
    std::uint32_t from;
    std::int64_t offset;
    int origin;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {0, 0, SeekEnd, 9},  // the end origin counts from the last byte
      {0, 5, SeekEnd, 10},
      {0, -1, SeekEnd, 8},
      {0, -3, SeekBegin, 0},
      {0, 4, SeekBegin, 4},
      {0, (std::int64_t{1} << 32) + 3, SeekBegin, 10},  // not cut to 32 bits
      {4, 3, SeekCurrent, 7},
      {4, -100, SeekCurrent, 0},
      {4, 100, SeekCurrent, 10},
      {4, INT64_MAX, SeekCurrent, 10},
      {4, INT64_MIN, SeekCurrent, 0},
      {4, 2, 3, 4},  // an unknown origin keeps the position
  };
  MemoryStream memory = StreamOf("0123456789");
  MemoryStream parent = StreamOf(std::string(100, 'p'));
  FrameStream frame(parent, 50, 10);
  // The memory stream and a frame over bytes 50 to 59 of a 100-byte parent take the same rows, so
  // a frame clamps to its own size, not the parent's.
  for (Stream* stream : {static_cast<Stream*>(&memory), static_cast<Stream*>(&frame)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (stream == &memory ? "memory" : "frame") << ": from " << c.from
                                      << ", " << c.offset << ", origin " << c.origin);
      ASSERT_EQ(stream->Seek(c.from, SeekBegin), c.from);
      EXPECT_EQ(stream->Seek(c.offset, c.origin), c.expected);
      EXPECT_EQ(stream->IsEof(), c.expected == 10);
    }
  }
  // On an empty stream, the end origin gives 0 and the stream counts as at its end.
  MemoryStream empty;
  EXPECT_EQ(empty.Seek(0, SeekEnd), 0u);
  EXPECT_TRUE(empty.IsEof());
}

TEST(MemoryStreamTest, ReadsStopAtTheEnd) {
  MemoryStream stream = StreamOf("0123456789");
  // Asking for 4 of 10 bytes returns exactly 4.
  EXPECT_EQ(ReadAll(stream, 4), "0123");
  stream.Seek(7, SeekBegin);
  // From 7, a request for 10 returns the three remaining bytes and leaves the position at the
  // size; the next read returns nothing.
  EXPECT_EQ(ReadAll(stream, 10), "789");
  EXPECT_EQ(ReadAll(stream, 10), "");
  EXPECT_EQ(stream.GetPosition(), 10u);
}

TEST(MemoryStreamTest, WritesGrowTheBufferToExactlyWhatTheyNeed) {
  MemoryStream stream = StreamOf("0123456789");
  stream.Seek(8, SeekBegin);
  // Writing 4 bytes at position 8 of a 10-byte stream needs 12 bytes. The size becomes exactly 12,
  // the last two old bytes are overwritten, and the position ends at the new end.
  EXPECT_EQ(stream.Write("abcd", 4), 4u);
  EXPECT_EQ(stream.GetSize(), 12u);
  EXPECT_EQ(Contents(stream), "01234567abcd");
  EXPECT_TRUE(stream.IsEof());
  stream.Seek(2, SeekBegin);
  EXPECT_EQ(stream.Write("XY", 2), 2u);  // inside: no growth
  EXPECT_EQ(Contents(stream), "01XY4567abcd");
  EXPECT_EQ(stream.GetPosition(), 4u);

  MemoryStream empty;
  // A default stream starts empty and grows on its first write.
  EXPECT_EQ(empty.Write("hi", 2), 2u);
  EXPECT_EQ(Contents(empty), "hi");
}

TEST(MemoryStreamTest, AWriteBeyond32BitsWritesNothing) {
  MemoryStream stream = StreamOf("x");
  stream.Seek(1, SeekBegin);
  const char byte = 'y';
  // 1 + 0xFFFFFFFF wraps to 0 in 32 bits: without the check the stream would shrink to
  // nothing and the copy run far past it.
  EXPECT_EQ(stream.Write(&byte, UINT32_MAX), 0u);
  // The refused write leaves both the contents and the position unchanged.
  EXPECT_EQ(Contents(stream), "x");
  EXPECT_EQ(stream.GetPosition(), 1u);
}

// Resizes a 10-byte stream positioned at 8. With keep true, the leading bytes survive, and a
// position past the new size is pulled back to it: size 4 moves it from 8 to 4, while sizes 12 and
// 10 leave it at 8. With keep false, nothing is promised to survive, and size 6 still pulls the
// position to 6.
TEST(MemoryStreamTest, ResizeTable) {
  struct Case {
    std::uint32_t size;
    bool keep;
    std::string kept;  // the bytes that must survive
    std::uint32_t position;
  };
  const std::vector<Case> cases = {
      {4, true, "0123", 4},
      {12, true, "0123456789", 8},
      {10, true, "0123456789", 8},
      {6, false, "", 6},
      {0, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", keep " << c.keep);
    MemoryStream stream = StreamOf("0123456789");
    stream.Seek(8, SeekBegin);
    stream.Resize(c.size, c.keep);
    EXPECT_EQ(stream.GetSize(), c.size);
    EXPECT_EQ(stream.GetPosition(), c.position);
    // Only the prefix the row names is checked; bytes gained by growing are not checked.
    EXPECT_EQ(Contents(stream).substr(0, c.kept.size()), c.kept);
  }
}

// A derived buffer's own growth rule, as the renderer's command buffer has.
class DoublingStream : public MemoryStream {
 public:
  // Grows to at least double the current size, so one more byte on 3 makes 6. mRefuse turns the
  // call into a no-op, showing that Write depends on Resize actually growing the buffer.
  void Resize(std::uint32_t size, bool keep) override {
    if (mRefuse) return;
    MemoryStream::Resize(std::max(size, GetSize() * 2), keep);
  }
  bool mRefuse = false;
};

TEST(MemoryStreamTest, WritesGrowThroughTheOverriddenResize) {
  DoublingStream stream;
  // Doubling the empty size gives 0, so max picks the 3 bytes needed.
  EXPECT_EQ(stream.Write("abc", 3), 3u);
  EXPECT_EQ(stream.GetSize(), 3u);
  EXPECT_EQ(stream.Write("d", 1), 1u);
  EXPECT_EQ(stream.GetSize(), 6u);
  EXPECT_EQ(Contents(stream).substr(0, 4), "abcd");
  stream.mRefuse = true;
  // Only 2 of the 5 bytes would fit in the 6-byte buffer, but the write is all or nothing: it
  // returns 0 and the position stays at 4.
  EXPECT_EQ(stream.Write("efghi", 5), 0u);  // does not fit, and the override did not grow it
  EXPECT_EQ(stream.GetPosition(), 4u);
}

TEST(FrameStreamTest, ReadsOnlyItsWindow) {
  std::string bytes(200, '\0');
  // Parent byte i holds the value i, so each expected substring also names the parent offsets that
  // were read.
  for (int i = 0; i < 200; ++i) bytes[i] = static_cast<char>(i);
  MemoryStream parent = StreamOf(bytes);
  FrameStream frame(parent, 100, 5);
  EXPECT_EQ(frame.GetSize(), 5u);
  EXPECT_EQ(ReadAll(frame, 10), bytes.substr(100, 5));
  EXPECT_EQ(ReadAll(frame, 10), "");
  EXPECT_TRUE(frame.IsEof());
  frame.Seek(2, SeekBegin);
  EXPECT_EQ(ReadAll(frame, 10), bytes.substr(102, 3));

  // A frame is read-only: writes return 0, and Resize changes neither the frame's size nor the
  // parent's bytes.
  EXPECT_EQ(frame.Write("zz", 2), 0u);
  frame.Resize(50, true);
  EXPECT_EQ(frame.GetSize(), 5u);
  EXPECT_EQ(Contents(parent), bytes);

  FrameStream pastTheEnd(parent, 198, 5);  // the parent runs out first
  EXPECT_EQ(ReadAll(pastTheEnd, 10), bytes.substr(198, 2));
  EXPECT_EQ(ReadAll(pastTheEnd, 10), "");
  // A frame that starts beyond the parent's end reads nothing.
  FrameStream outside(parent, 300, 5);
  EXPECT_EQ(ReadAll(outside, 10), "");
}

// Over this parent, every seek is refused and the position reported stays where it was. The first
// frame reads "abc", leaving the parent at 3. The second frame starts at 4, so the parent reports
// a position other than the frame's start, and the frame reads nothing and keeps its own position
// at 0.
TEST(FrameStreamTest, ReadsNothingWhenTheParentSeekFallsShort) {
  FakeStream parent("abcdefghij", 10, /*seekStays=*/true);
  FrameStream atStart(parent, 0, 3);
  EXPECT_EQ(ReadAll(atStart, 3), "abc");
  FrameStream inside(parent, 4, 3);  // the parent stays at 3, not 4
  EXPECT_EQ(ReadAll(inside, 3), "");
  EXPECT_EQ(inside.Seek(0, SeekCurrent), 0u);
}

// Reads alternately from two frames over `parent`, each over 8 bytes of "0123456789abcdef".
void ExpectFramesInterleave(Stream& parent) {
  // Each frame keeps its own position, so alternating reads must land in the right bytes of the
  // shared parent. A frame never reads into the other's bytes: b's request for 9 stops at "bcdef".
  FrameStream a(parent, 0, 8);
  FrameStream b(parent, 8, 8);
  EXPECT_EQ(ReadAll(a, 3), "012");
  EXPECT_EQ(ReadAll(b, 3), "89a");
  EXPECT_EQ(ReadAll(a, 3), "345");
  EXPECT_EQ(ReadAll(b, 9), "bcdef");
  EXPECT_EQ(ReadAll(a, 9), "67");
  EXPECT_EQ(ReadAll(b, 9), "");
}

TEST(FrameStreamTest, TwoFramesOverOneFileStream) {
  test::TempDir dir;
  test::WriteFile(dir / "pack", "0123456789abcdef");
  FileStream file;
  ASSERT_EQ(file.Open(ToWide(dir / "pack", EncodingUtf8), 0, 2), QS_OK);
  // The file is left at 2 before the frames read, so the check afterwards can show that they never
  // moved it.
  file.Seek(2, SeekBegin);
  ExpectFramesInterleave(file);
  EXPECT_EQ(file.Seek(0, SeekCurrent), 2u);  // positioned reads: the file's position is untouched
}

TEST(FrameStreamTest, TwoFramesOverOneMemoryStream) {
  MemoryStream memory = StreamOf("0123456789abcdef");
  ExpectFramesInterleave(memory);
}

// Counts the reads that reach the source.
class CountingStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    ++reads;
    return MemoryStream::Read(buffer, count);
  }
  int reads = 0;
};

// The source stands at 10 when wrapped. The read-ahead stream takes over that position and the
// source's size.
TEST(ReadAheadStreamTest, ReadsLikeItsSourceInBlocksFromWhereItStood) {
  std::string bytes(1000, '\0');
  for (int i = 0; i < 1000; ++i) bytes[i] = static_cast<char>(i * 7);
  CountingStream source(bytes.data(), 1000);
  source.Seek(10, SeekBegin);
  ReadAheadStream ahead(source, 64);
  EXPECT_EQ(ahead.GetSize(), 1000u);
  EXPECT_EQ(ahead.Seek(0, SeekCurrent), 10u);
  std::string read;
  // Fields of 1 to 13 bytes, as a directory's: one source read per 64-byte block.
  for (std::uint32_t field = 1; read.size() < 990; field = field % 13 + 1) read += ReadAll(ahead, field);
  EXPECT_EQ(read, bytes.substr(10));
  // The 990 bytes read take 16 source reads of 64-byte blocks. A higher count would mean some
  // small field fetched its block again.
  EXPECT_EQ(source.reads, 16);
  EXPECT_TRUE(ahead.IsEof());
  EXPECT_EQ(ReadAll(ahead, 4), "");
  // Back into an earlier block, a read larger than a block, and a seek within a block.
  EXPECT_EQ(ahead.Seek(100, SeekBegin), 100u);
  // A 200-byte read spans more than three blocks and still returns the bytes in order.
  EXPECT_EQ(ReadAll(ahead, 200), bytes.substr(100, 200));
  EXPECT_EQ(ahead.Seek(-50, SeekCurrent), 250u);
  EXPECT_EQ(ReadAll(ahead, 3), bytes.substr(250, 3));
  // Seeking past the end clamps to the size. The stream is read-only, so writes return 0.
  EXPECT_EQ(ahead.Seek(5000, SeekBegin), 1000u);
  EXPECT_EQ(ahead.Write("x", 1), 0u);
}

// The source promises 100 bytes but holds 10. The read-ahead returns only what arrived, and later
// reads give nothing.
TEST(ReadAheadStreamTest, ASourceThatDeliversLessThanItPromisedEndsTheReads) {
  FakeStream source("abcdefghij", 100);
  ReadAheadStream ahead(source, 4);
  EXPECT_EQ(ReadAll(ahead, 50), "abcdefghij");
  EXPECT_EQ(ReadAll(ahead, 50), "");
  // This source refuses every seek, so the read-ahead can serve only reads that continue from
  // where the source stands, or that fall inside its last block.
  FakeStream stuck("abcdefghij", 10, /*seekStays=*/true);
  ReadAheadStream fromStart(stuck, 4);
  // With 4-byte blocks, reading 6 bytes fetches "abcd" and then "efgh", so the last block covers
  // offsets 4 to 7.
  EXPECT_EQ(ReadAll(fromStart, 6), "abcdef");
  fromStart.Seek(5, SeekBegin);
  EXPECT_EQ(ReadAll(fromStart, 2), "fg");  // inside the block read last
  fromStart.Seek(1, SeekBegin);
  EXPECT_EQ(ReadAll(fromStart, 2), "");  // the source cannot go back there
}

TEST(FileStreamTest, TransfersAndPositions) {
  test::TempDir dir;
  FileStream stream;
  ASSERT_EQ(stream.Open(ToWide(dir / "f", EncodingUtf8), 2, 0), QS_OK);
  EXPECT_EQ(stream.Write("hello world", 11), 11u);
  EXPECT_EQ(stream.GetSize(), 11u);
  // Unlike the memory stream, IsEof stays false here even when the position equals the size.
  EXPECT_FALSE(stream.IsEof());
  EXPECT_EQ(stream.Seek(0, SeekEnd), 11u);  // a file's end is its size, unlike a memory stream's
  EXPECT_FALSE(stream.IsEof());
  EXPECT_EQ(stream.Seek(0, SeekBegin), 0u);
  EXPECT_EQ(ReadAll(stream, 5), "hello");
  // A seek to a negative absolute offset is refused, and the position stays at 5.
  EXPECT_EQ(stream.Seek(-1, SeekBegin), 5u);
  char word[5] = {};
  // ReadAt reads from an absolute offset without moving the position, which is still 5 afterwards.
  EXPECT_EQ(stream.ReadAt(6, word, 5), 5u);
  EXPECT_EQ(std::string(word, 5), "world");
  EXPECT_EQ(stream.Seek(0, SeekCurrent), 5u);
}

TEST(FileStreamTest, WithoutAnOpenFile) {
  test::TempDir dir;
  FileStream stream;
  // After a failed Open, every operation returns 0 or false without touching a file.
  EXPECT_EQ(stream.Open(ToWide(dir / "missing", EncodingUtf8), 0, 2), QS_FAIL);
  EXPECT_FALSE(stream.IsOpen());
  char byte = 0;
  EXPECT_EQ(stream.GetSize(), 0u);
  EXPECT_EQ(stream.Read(&byte, 1), 0u);
  EXPECT_EQ(stream.Write(&byte, 1), 0u);
  EXPECT_EQ(stream.ReadAt(0, &byte, 1), 0u);
  EXPECT_EQ(stream.Seek(4, SeekBegin), 0u);
  EXPECT_FALSE(stream.IsEof());
}

// The format is a 4-byte little-endian length followed by that many bytes. A length the stream
// cannot supply fails, including 0xFFFFFFFF, and every failing row leaves the output empty.
TEST(StreamStringTest, ReadStringTable) {
  struct Case {
    const char* label;
    std::string bytes;
    QSResultEnum result;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"three bytes", Bytes({3, 0, 0, 0, 'a', 'b', 'c'}), QS_OK, "abc"},
      {"empty", Bytes({0, 0, 0, 0}), QS_OK, ""},
      {"short length", Bytes({1, 0}), QS_FAIL, ""},
      {"length beyond the stream", Bytes({5, 0, 0, 0, 'a', 'b'}), QS_FAIL, ""},
      {"huge length", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), QS_FAIL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryStream stream = StreamOf(c.bytes);
    // Seeded with "previous" to show that the output is replaced even when reading fails.
    std::string text = "previous";
    EXPECT_EQ(ReadString(stream, text), c.result);
    EXPECT_EQ(text, c.text);
  }
}

// The length counts UTF-16 units of two little-endian bytes each. A high surrogate followed by a
// low one combines into a single character. Any other surrogate becomes U+FFFD, one per unit,
// while a letter after a stray high surrogate is kept. Failing rows leave the output empty.
TEST(StreamStringTest, ReadWideStringTable) {
  struct Case {
    const char* label;
    std::string bytes;
    QSResultEnum result;
    std::wstring text;
  };
  const std::vector<Case> cases = {
      {"two units", Bytes({2, 0, 0, 0, 0x41, 0, 0x42, 0}), QS_OK, L"AB"},
      {"high byte of a unit", Bytes({1, 0, 0, 0, 0xAC, 0x20}), QS_OK, L"\u20AC"},
      {"surrogate pair", Bytes({2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}), QS_OK, L"\U0001F600"},
      {"high surrogate last", Bytes({2, 0, 0, 0, 0x41, 0, 0x3D, 0xD8}), QS_OK, L"A\uFFFD"},
      {"high surrogate before a letter", Bytes({2, 0, 0, 0, 0x3D, 0xD8, 0x41, 0}), QS_OK, L"\uFFFDA"},
      {"lone low surrogate", Bytes({1, 0, 0, 0, 0x00, 0xDE}), QS_OK, L"\uFFFD"},
      {"pair in the wrong order", Bytes({2, 0, 0, 0, 0x00, 0xDE, 0x3D, 0xD8}), QS_OK, L"\uFFFD\uFFFD"},
      {"empty", Bytes({0, 0, 0, 0}), QS_OK, L""},
      {"odd byte short", Bytes({2, 0, 0, 0, 0x41, 0, 0x42}), QS_FAIL, L""},
      // 0x80000001 units are 0x100000002 bytes, which is 2 when cut to 32 bits.
      {"byte count beyond 32 bits", Bytes({1, 0, 0, 0x80, 0x41, 0, 0x42, 0}), QS_FAIL, L""},
      {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), QS_FAIL, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryStream stream = StreamOf(c.bytes);
    std::wstring text = L"previous";
    EXPECT_EQ(ReadWideString(stream, text), c.result);
    EXPECT_EQ(text, c.text);
  }
}

// The declared length exceeds the bytes present, so the read fails. The characters read before the
// shortfall stay in the output: "ab", and for the wide string the one complete unit "A", with the
// odd trailing byte dropped.
TEST(StreamStringTest, AStreamThatDeliversLessThanItPromisedLeavesAPartialString) {
  FakeStream narrow(Bytes({4, 0, 0, 0, 'a', 'b'}), 100);
  std::string text;
  EXPECT_EQ(ReadString(narrow, text), QS_FAIL);
  EXPECT_EQ(text, "ab");
  FakeStream wide(Bytes({2, 0, 0, 0, 0x41, 0, 0x42}), 100);
  std::wstring wideText;
  EXPECT_EQ(ReadWideString(wide, wideText), QS_FAIL);
  EXPECT_EQ(wideText, L"A");
}

TEST(StreamStringTest, WrittenStringsReadBack) {
  MemoryStream stream;
  // A supplementary character is written as a surrogate pair, so the three characters give a unit
  // count of 4.
  EXPECT_EQ(WriteWideString(stream, L"A\U0001F600\u00E9"), QS_OK);
  EXPECT_EQ(Contents(stream), Bytes({4, 0, 0, 0, 0x41, 0, 0x3D, 0xD8, 0x00, 0xDE, 0xE9, 0}));
  EXPECT_EQ(WriteString(stream, "xyz"), QS_OK);
  const std::wstring invalid = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                                static_cast<wchar_t>(-1)};
  // A lone surrogate, a value above 0x10FFFF and a unit with all bits set are each written as
  // U+FFFD, as the read-back below shows.
  EXPECT_EQ(WriteWideString(stream, invalid), QS_OK);
  EXPECT_EQ(WriteWideString(stream, L""), QS_OK);

  stream.Seek(0, SeekBegin);
  std::wstring wide;
  std::string narrow;
  EXPECT_EQ(ReadWideString(stream, wide), QS_OK);
  EXPECT_EQ(wide, L"A\U0001F600\u00E9");
  EXPECT_EQ(ReadString(stream, narrow), QS_OK);
  EXPECT_EQ(narrow, "xyz");
  EXPECT_EQ(ReadWideString(stream, wide), QS_OK);
  EXPECT_EQ(wide, L"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(ReadWideString(stream, wide), QS_OK);
  EXPECT_EQ(wide, L"");
  EXPECT_TRUE(stream.IsEof());

  // A frame refuses writes, so both writers report failure.
  FrameStream readOnly(stream, 0, 4);
  EXPECT_EQ(WriteString(readOnly, "a"), QS_FAIL);
  EXPECT_EQ(WriteWideString(readOnly, L"a"), QS_FAIL);
}

// A numeric count copies from the source's current position, and a count past the end copies only
// what remains. kCopyAll copies the whole source from its start, even when the source stands at 6.
TEST(StreamCopyTest, CountTable) {
  struct Case {
    std::uint32_t from;
    std::uint32_t count;
    std::string copied;
  };
  const std::vector<Case> cases = {
      {0, 4, "0123"},
      {6, 100, "6789"},  // only what remains
      {6, Stream::kCopyAll, "0123456789"},
      {3, 0, ""},
      {10, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << ", count " << c.count);
    MemoryStream source = StreamOf("0123456789");
    source.Seek(c.from, SeekBegin);
    MemoryStream destination;
    EXPECT_EQ(destination.CopyFrom(source, c.count), QS_OK);
    EXPECT_EQ(Contents(destination), c.copied);
  }
}

TEST(StreamCopyTest, CopiesAcrossChunks) {
  std::string bytes(0x280000 + 7, '\0');  // two and a half 1 MiB chunks and a bit
  // The i / 251 term keeps the byte pattern from repeating every 256 bytes, so a chunk copied to
  // the wrong offset changes the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  MemoryStream source = StreamOf(bytes);
  MemoryStream whole;
  EXPECT_EQ(whole.CopyFrom(source, Stream::kCopyAll), QS_OK);
  EXPECT_EQ(Contents(whole), bytes);
  source.Seek(5, SeekBegin);
  MemoryStream part;
  // 0x180003 bytes from offset 5 take one full 1 MiB chunk and part of a second.
  EXPECT_EQ(part.CopyFrom(source, 0x180003), QS_OK);
  EXPECT_EQ(Contents(part), bytes.substr(5, 0x180003));
}

// Each block makes one way of losing bytes fail: a source holding less than its size, an explicit
// count the source cannot supply, a source that cannot seek back to its start for kCopyAll, and a
// destination frame that accepts no writes.
TEST(StreamCopyTest, FailsWhenBytesGoMissing) {
  {
    SCOPED_TRACE("the source holds less than its size");
    FakeStream source("0123456789", 100);
    MemoryStream destination;
    EXPECT_EQ(destination.CopyFrom(source, Stream::kCopyAll), QS_FAIL);
    // The bytes that did arrive stay in the destination even though the copy reports failure.
    EXPECT_EQ(Contents(destination), "0123456789");
  }
  {
    SCOPED_TRACE("a count within the promised size");
    FakeStream source("0123456789", 100);
    MemoryStream destination;
    EXPECT_EQ(destination.CopyFrom(source, 50), QS_FAIL);
  }
  {
    SCOPED_TRACE("the source cannot return to its start");
    FakeStream source("0123456789", 10, /*seekStays=*/true);
    ReadAll(source, 4);
    MemoryStream destination;
    EXPECT_EQ(destination.CopyFrom(source, Stream::kCopyAll), QS_FAIL);
  }
  {
    SCOPED_TRACE("the destination takes nothing");
    MemoryStream source = StreamOf("0123456789");
    MemoryStream parent = StreamOf("abc");
    FrameStream destination(parent, 0, 3);
    EXPECT_EQ(destination.CopyFrom(source, Stream::kCopyAll), QS_FAIL);
  }
}

}  // namespace
