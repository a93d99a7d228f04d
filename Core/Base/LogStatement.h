#pragma once
// One log call in progress. Use the macros:
//   QS_LOG(L"%s(0): cannot open\n") << path;
//   QS_LOG_BLOCK(L"shader %s:\n%s") << name << messages;
// The entry is written to every output when the statement ends.

#include <deque>
#include <string>

#include "Core/Base/Formatter.h"
#include "Core/Base/Log.h"
#include "Core/Base/MainLog.h"

namespace base {

// What HTML outputs put around an entry.
struct LogDecoration {
  std::wstring prefix;
  std::wstring suffix;
};

// <div class="name">…</div>
LogDecoration MakeLogDecoration(const std::wstring& className);
// <div class="block">…</div>: resource warnings and shader compiler messages.
LogDecoration MakeBlockDecoration();

// Where a log call comes from; no output shows it, a debugger does.
struct LogSource {
  const char* file;
  const char* timestamp;
  const char* function;
  int line;
};

// One output's entry: the formatted text and its decoration.
struct LogMessage {
  LogMessage(const std::wstring& format, LogOutput& target) : formatter(format), output(&target) {}
  Formatter formatter;
  LogOutput* output;
  std::wstring prefix;
  std::wstring suffix;
};

class LogStatement {
 public:
  LogStatement(Log& log, const wchar_t* format, LogSource source);
  LogStatement(Log& log, const std::wstring& format, LogSource source);
  ~LogStatement();  // writes HTML entries first, then text entries
  LogStatement(const LogStatement&) = delete;
  LogStatement& operator=(const LogStatement&) = delete;

  // Decorates HTML entries; the first decoration applied is the outermost.
  LogStatement& operator<<(const LogDecoration& decoration);
  // Feeds every entry that still awaits an argument; the type picks the conversion.
  template <class T>
  LogStatement& operator<<(const T& value) {
    for (LogMessage& m : mHtml) m.formatter << value;
    for (LogMessage& m : mText) m.formatter << value;
    return *this;
  }

  const LogSource& Source() const { return mSource; }

 private:
  // A deque: messages hold formatters, which never move.
  std::deque<LogMessage> mHtml;
  std::deque<LogMessage> mText;
  LogSource mSource;
};

// Text for an HTML page: '&', '<', '>' and '"' as entities.
std::wstring EscapeHtml(const std::wstring& text);

}  // namespace base

#define QS_LOG_SOURCE() (::base::LogSource{__FILE__, __TIMESTAMP__, __PRETTY_FUNCTION__, __LINE__})
#define QS_LOG(format) \
  (::base::LogStatement(*::base::MainLog::Instance(), (format), QS_LOG_SOURCE()) << ::base::MakeLogDecoration(L""))
#define QS_LOG_BLOCK(format) \
  (::base::LogStatement(*::base::MainLog::Instance(), (format), QS_LOG_SOURCE()) << ::base::MakeBlockDecoration())
