#pragma once
// How a text is laid out: the record every text draw carries, the lines the layout makes,
// and the small lists that keep a typical text's lines and page runs off the heap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace render {

// Line alignment.
inline constexpr int kTextAlignLeft = 0;
inline constexpr int kTextAlignRight = 1;
inline constexpr int kTextAlignCentre = 2;
inline constexpr int kTextAlignJustify = 3;

struct TextFormat {
  float letterSpacing = 0.0f;     // added to the advance of every glyph, spaces included
  float boxWidth = 0.0f;          // wrapping width; 0 or less: no wrapping
  int lineAlignment = kTextAlignLeft;
  std::uint16_t lineBreak = 10;   // the character that ends a line
  std::uint16_t replacement = 0;  // drawn for characters the font lacks; 0: they are skipped
  float extraLineSpacing = 0.0f;  // added to the line advance
  float firstLineIndent = 0.0f;   // at the start of every paragraph
  bool justifyLetters = true;     // justified lines without spaces spread the letters
  bool sizeToContent = true;      // false: with a box, the block is as wide as the box
};

// One laid-out line: characters [first, first + count) of the text.
struct TextLine {
  float width;
  std::uint32_t first;
  std::uint32_t count;
  std::uint32_t spaces;  // inside the line, for justification
  float indent;
  bool wrapped;          // ended by wrapping, not by a line break or the text end
};

// Consecutive glyphs drawn from one page.
struct TextRun {
  std::uint32_t page;
  std::uint32_t count;
};

// Up to N elements in place, more in a growable list. T must be trivial: the inline part
// is left uninitialised, so a list on the stack costs nothing until it is filled.
template <class T, std::size_t N>
class InlineList {
 public:
  InlineList() {}  // NOLINT: the inline elements stay uninitialised on purpose
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;

  void push_back(const T& value) {
    if (mSize < N) {
      mInline[mSize] = value;
    } else {
      mSpill.push_back(value);
    }
    ++mSize;
  }
  void clear() {
    mSize = 0;
    mSpill.clear();
  }
  std::size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  T& operator[](std::size_t i) { return i < N ? mInline[i] : mSpill[i - N]; }
  const T& operator[](std::size_t i) const { return i < N ? mInline[i] : mSpill[i - N]; }
  T& back() { return (*this)[mSize - 1]; }
  // Whether anything went past the inline part.
  bool Spilled() const { return mSize > N; }

 private:
  std::array<T, N> mInline;
  std::size_t mSize = 0;
  std::vector<T> mSpill;
};

inline constexpr std::size_t kInlineTextLines = 1024;
inline constexpr std::size_t kInlineTextRuns = 256;
using TextLineList = InlineList<TextLine, kInlineTextLines>;
using TextRunList = InlineList<TextRun, kInlineTextRuns>;

}  // namespace render
