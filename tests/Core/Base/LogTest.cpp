/*
 * Exercises base::Log, which sends each formatted LogStatement to its HTML outputs and its
 * plain-text outputs, and the process-wide MainLog that the application connects to a UTF-8 HTML
 * file. A recording output captures every string written, so the tests compare exact output. By
 * the time a log is destroyed, the HTML side has been framed by a header and closing tags, and the
 * text side by "log initialized" and "log terminated" lines. The MainLog tests use the fake
 * system's captured debug output and a temporary directory. They destroy every registered
 * singleton afterwards so that the next test starts without a log.
 */
#include <gtest/gtest.h>

#include "Core/App/Win32/ApplicationWin32.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/LogUtf8File.h"
#include "Core/Base/SingletoneRegistry.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

using namespace base;

// Output that appends each written string to a caller-owned vector. The vector must outlive the
// log that owns this output.
class Recorded : public LogOutput {
 public:
  explicit Recorded(std::vector<std::wstring>& lines) : mLines(lines) {}
  void Write(const std::wstring& text) override { mLines.push_back(text); }

 private:
  std::vector<std::wstring>& mLines;
};

// A fixed LogSource shared by every statement. None of its fields show up in the recorded entries.
constexpr LogSource kHere{"LogTest.cpp", "Sat Dec 12 00:00:00 2026", "void Test()", 1};

TEST(LogTest, HtmlAndTextEntries) {
  std::vector<std::wstring> html, text;
  {
    Log log;
    LogStatement(log, L"before outputs %d\n", kHere) << 1;  // nobody listens: nothing happens
    log.AddHtmlOutput(std::make_unique<Recorded>(html));
    log.AddTextOutput(std::make_unique<Recorded>(text));
    // Streamed arguments fill the placeholders in order, while a decoration goes to the HTML
    // wrapper instead. The empty decoration gives class="", and the string argument is
    // HTML-escaped only in the HTML output; the text output keeps "a<b>&" as it is.
    LogStatement(log, L"%s(0): loaded %d files in %g s\n", kHere) << MakeLogDecoration(L"") << std::wstring(L"a<b>&")
                                                                  << 3 << 0.25f;
    // Decorations nest in the order they are streamed, so the block div wraps the "x" div. The %s
    // has no argument left and renders empty, giving "warn 7 ".
    LogStatement(log, L"warn %d %s\n", kHere) << MakeBlockDecoration() << MakeLogDecoration(L"x") << 7;
  }
  // Four HTML writes: the header, the two entries, and the closing tags written when the log went
  // out of scope.
  ASSERT_EQ(html.size(), 4u);
  EXPECT_EQ(html[0], Log::HtmlHeader());
  EXPECT_EQ(html[1], L"<div class=\"\">a&lt;b&gt;&amp;(0): loaded 3 files in 0.25 s\n</div>");
  EXPECT_EQ(html[2], L"<div class=\"block\"><div class=\"x\">warn 7 \n</div></div>");
  EXPECT_EQ(html[3], L"</body></html>");
  EXPECT_EQ(text, (std::vector<std::wstring>{L"log initialized\n", L"a<b>&(0): loaded 3 files in 0.25 s\n",
                                             L"warn 7 \n", L"log terminated\n"}));
}

TEST(LogTest, InvalidTextNeverThrows) {
  std::vector<std::wstring> text;
  Log log;
  log.AddTextOutput(std::make_unique<Recorded>(text));
  // An unpaired high surrogate, a unit with all bits set, an embedded NUL and a plain letter. The
  // string is used both as the format and as an argument.
  const std::wstring bad = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(-1), L'\0', L'z'};
  EXPECT_NO_THROW(LogStatement(log, bad, kHere) << bad);
  // The format has no placeholders, so the text output receives it exactly, embedded NUL included.
  EXPECT_EQ(text.back(), bad);
}

class MainLogTest : public ::testing::Test {
 protected:
  // MainLog is a registered singleton. Destroying every singleton after each test keeps one test's
  // log and outputs from reaching the next.
  void TearDown() override { SingletoneRegistry::DestroyAll(); }
  test::FakeSystem system;
  test::TempDir dir;
};

TEST_F(MainLogTest, FileFromStartToEnd) {
  app::ApplicationWin32 application(false, false, true, false);
  MainLog::Instance()->AddTextOutput(std::make_unique<LogDebugOutput>());
  // The directory is given with a trailing slash, and the log file appears as log.html inside it.
  application.InitLogFile(ToWide(dir.Path(), EncodingUtf8) + L"/");
  QS_LOG(L"caf\u00E9 %d\n") << 5;
  // Destroying the singletons closes the log, which writes the closing tags and "log terminated"
  // before the file is read back.
  SingletoneRegistry::DestroyAll();

  const std::string file = test::ReadFile(dir / "log.html");
  const std::string header = ToNarrow(Log::HtmlHeader(), EncodingUtf8);
  ASSERT_GE(file.size(), header.size());
  EXPECT_EQ(file.substr(0, header.size()), header);
  EXPECT_NE(header.find("charset=utf-8"), std::string::npos);
  // The accented letter reaches the file as its two UTF-8 bytes.
  EXPECT_EQ(file.substr(header.size()), "<div class=\"\">caf\xC3\xA9 5\n</div></body></html>");
  // The debug output saw the file being opened (before the file existed) and the bare text.
  EXPECT_EQ(system.debugOutput, "log initialized\n" + dir.Path() + "/log.html(0): Html log file\ncaf\xC3\xA9 5\nlog terminated\n");
}

TEST_F(MainLogTest, UnopenableFileIsReportedAndEntriesDropped) {
  app::ApplicationWin32 application(false, false, true, false);
  MainLog::Instance()->AddTextOutput(std::make_unique<LogDebugOutput>());
  // InitLogFile still returns QS_OK when the directory does not exist. The failure shows only in
  // the debug output, and later entries still reach the text outputs.
  EXPECT_EQ(application.InitLogFile(ToWide(dir / "missing/", EncodingUtf8)), QS_OK);
  QS_LOG(L"still here\n");
  EXPECT_NE(system.debugOutput.find("cannot open the log file"), std::string::npos);
  EXPECT_NE(system.debugOutput.find("still here"), std::string::npos);
}

}  // namespace
